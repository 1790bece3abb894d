// The quick route of float_repr's digits: the shortest digits that read
// back as a double, found in one step or a few exact ones for the common
// doubles (at most 15 digits, small SI values, 16 and 17 digits away from
// powers of two) and written eight at a time.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/base/num_quick.h"
#include "engine/base/num_quick_steps.h"

namespace ov::num_quick {
namespace {

// The eight digits of v (below 10^8), leading zeros included, as bytes of
// value 0 to 9, the first digit in the lowest byte: the halves of four digits
// split into pairs and the pairs into digits side by side in one word, each
// division by 100 or 10 a multiplication and a shift exact over its range.
std::uint64_t eight_digits(std::uint32_t v) {
  const std::uint64_t halves = v / 10000 | (std::uint64_t{v % 10000} << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007f'0000007full;
  const std::uint64_t pairs = ((halves - 100 * hundreds) << 16) + hundreds;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f'000f000full;
  return tens + ((pairs - 10 * tens) << 8);
}

// Eight digits from eight_digits written at p as characters.
void put_digits(char* p, std::uint64_t digits) {
  std::uint64_t text = digits + 0x30303030'30303030ull;
  if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
  std::memcpy(p, &text, sizeof text);
}

// How many zeros begin and end 16 digits that are not all zeros, given as
// two words from eight_digits.
struct ZeroEnds {
  int leading = 0;
  int trailing = 0;
};

ZeroEnds zero_ends(std::uint64_t first, std::uint64_t second) {
  return {first ? __builtin_ctzll(first) / 8 : 8 + __builtin_ctzll(second) / 8,
          second ? __builtin_clzll(second) / 8 : 8 + __builtin_clzll(first) / 8};
}

// d from digits * 10^scale (digits not zero, below 10^17): all 16 or 17
// places written, then the zeros at both ends left out.
void set_decimal(std::uint64_t digits, int scale, Decimal& d) {
  constexpr std::uint64_t kSixteenDigits = 10'000'000'000'000'000;
  char* p = d.buf;
  int width = 16;
  if (digits >= kSixteenDigits) {
    width = 17;
    *p++ = static_cast<char>('0' + digits / kSixteenDigits);
    digits %= kSixteenDigits;
  }
  const std::uint64_t first = eight_digits(static_cast<std::uint32_t>(digits / 100000000));
  const std::uint64_t second = eight_digits(static_cast<std::uint32_t>(digits % 100000000));
  put_digits(p, first);
  put_digits(p + 8, second);
  ZeroEnds ends;
  if (width == 16)
    ends = zero_ends(first, second);
  else
    ends.trailing = digits == 0 ? 16 : zero_ends(first, second).trailing;
  d.start = static_cast<std::size_t>(ends.leading);
  d.size = static_cast<std::size_t>(width - ends.leading - ends.trailing);
  d.exponent = scale + ends.trailing + static_cast<int>(d.size) - 1;
}

// The shortest digits that read back as x, for a finite non-zero x that
// needs at most 15 of them (the common case: inputs and tidied outputs).
// x rounded to 15 digits reads back as x, or x needs more. When it does, it
// is the only number of 15 digits that reads back (their spacing exceeds x's
// rounding interval), so any shorter form that reads back is this one with
// trailing zeros dropped: the digits without those zeros are the shortest
// round-trip form. False when x needs more digits or a step cannot be done
// exactly (to_chars then writes it).
bool short_decimal(double x, Decimal& d) {
  const std::optional<Rounded> r = round_to_scaled_digits(x, 15);
  if (!r || read_rounded(*r) != std::fabs(x)) return false;
  set_decimal(r->digits, r->scale, d);
  return true;
}

// What the one-step search for x's shortest digits found.
enum class Short : std::uint8_t {
  Found,    // the digits are in d
  Longer,   // no decimal of at most 15 digits reads back as x
  Unknown,  // the step could not tell: slower steps decide
};

// x's digits when it needs at most 15, in one step: with k chosen so that
// m = |x| * 10^k lies in (10^14, 10^15), a decimal of at most 15 digits that
// reads back as x, D = n * 10^-k, has |n - m| < 0.18 (x's half spacing times
// 10^k is below 0.12, m's rounding at most 0.0625), so n is m rounded to the
// nearest integer. n / 10^k is a quotient of exact doubles (|k| <= 22), so
// correctly rounded: it equals |x| exactly when D reads back. No other
// decimal of at most 15 digits does (15 digits survive the trip through a
// double), so n is x rounded to 15 digits, as short_decimal finds it. When
// it does not read back, no such D exists.
Short one_step_decimal(double x, Decimal& d) {
  const double a = std::fabs(x);
  // Whole numbers, the commonest case, need no scaling.
  if (a < 1e15 && a == static_cast<double>(static_cast<std::uint64_t>(a))) {
    set_decimal(static_cast<std::uint64_t>(a), 0, d);
    return Short::Found;
  }
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int binary_exponent = static_cast<int>(bits >> 52) - 1023;
  // The decimal exponent is floor(binary_exponent * log10(2)) (in fixed point,
  // exact over the whole range) or the next one.
  int k = 14 - ((binary_exponent * 78913) >> 18);
  if (!exact_ten_power(k)) return Short::Unknown;
  double m = scaled_by_ten(a, k);
  if (m >= 1e15) {
    if (!exact_ten_power(--k)) return Short::Unknown;
    m = scaled_by_ten(a, k);
  }
  const auto n = static_cast<std::uint64_t>(m + 0.5);
  const double nd = static_cast<double>(n);
  if (n != 0 && nd < 1e15 && (k >= 0 ? nd / kExactTens[k] : nd * kExactTens[-k]) == a) {
    set_decimal(n, -k, d);
    return Short::Found;
  }
  // Outside the open interval the exact product may lie in another decade
  // (m == 1e14 for a power of ten just below one), where D would not be an
  // integer times 10^-k.
  return m > 1e14 && m < 1e15 ? Short::Longer : Short::Unknown;
}

// x's digits when it is small (below 1e-8 or so) and needs at most 15, in one
// step, as one_step_decimal finds them: with m = |x| * 10^k in (10^14, 10^15)
// by the estimate, a decimal of at most 15 digits that reads back as x,
// D = n * 10^-k, has |n - m| < 0.34 (x's half spacing times 10^k is below
// 0.12, the estimate's error below 0.23), so n is m rounded to the nearest
// integer, and the exact steps tell whether it reads back. Within half a unit
// of the ends of the decade it cannot tell.
Short one_step_small_decimal(double x, Decimal& d) {
  const double a = std::fabs(x);
  const std::optional<Estimate> estimate = scaled_into_decade(a, 15);
  if (!estimate || !(estimate->m >= 1e14 + 0.5 && estimate->m <= 1e15 - 0.5)) return Short::Unknown;
  const auto n = static_cast<std::uint64_t>(estimate->m + 0.5);
  const std::optional<double> back = nearest_double(n, estimate->k);
  if (!back) return Short::Unknown;
  if (*back != a) return Short::Longer;
  set_decimal(n, -estimate->k, d);
  return Short::Found;
}

// x's digits when it is small (below 1e-8 or so): x rounded to 15 digits,
// exactly, and whether that reads back. It is the nearest decimal of at most
// 15 digits, so when it does not, none does.
Short small_decimal(double x, Decimal& d) {
  const std::optional<SmallRounding> r = round_small(x, 15);
  if (!r) return Short::Unknown;
  const std::optional<bool> back = reads_back(*r);
  if (!back) return Short::Unknown;
  if (!*back) return Short::Longer;
  set_decimal(r->rounded.digits, r->rounded.scale, d);
  return Short::Found;
}

// x's shortest digits when no decimal of at most 15 digits reads back as x:
// the nearest decimal of 16 digits when it reads back, else the nearest of
// 17, which always does. Of the shortest digits that read back these are the
// nearest to x (ties to even), as to_chars gives them: x's rounding interval
// is symmetric, so when any decimal of 16 digits lies in it the nearest one
// does. Not so for a power of two, whose lower neighbour is nearer: Unknown
// then, as when a step cannot be done exactly.
Short longer_decimal(double x, Decimal& d) {
  const std::optional<BinaryParts> parts = normal_parts(x);
  if (!parts || parts->m == std::uint64_t{1} << 52) return Short::Unknown;
  for (const int digits : {16, 17}) {
    const std::optional<SmallRounding> r = round_small(x, digits);
    if (!r) return Short::Unknown;
    std::optional<bool> back = reads_back(*r);
    if (!back) {
      const std::optional<double> v = nearest_double(r->rounded.digits, -r->rounded.scale);
      if (!v) return Short::Unknown;
      back = *v == std::fabs(x);
    }
    if (*back) {
      set_decimal(r->rounded.digits, r->rounded.scale, d);
      return Short::Found;
    }
  }
  return Short::Unknown;
}

}  // namespace

bool shortest_digits(double x, Decimal& d) {
  Short step = one_step_decimal(x, d);
  if (step == Short::Unknown) step = one_step_small_decimal(x, d);
  if (step == Short::Unknown) step = small_decimal(x, d);
  if (step == Short::Unknown && short_decimal(x, d)) step = Short::Found;
  if (step == Short::Longer) step = longer_decimal(x, d);
  return step == Short::Found;
}

}  // namespace ov::num_quick
