// The exact steps between doubles and decimals: a double rounded to a
// count of decimal digits in wide integers, a decimal read back into the
// nearest double, and the quick reading of a decimal's text. Each is exact
// or gives up; none is needed for a correct result, only for a fast one.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/base/num_quick.h"
#include "engine/base/num_quick_steps.h"

namespace ov::num_quick {
namespace {

// --- Rounding by an exact quotient --------------------------------------------

// 5^0 ... 5^22: the odd parts of the exact powers of ten.
constexpr auto kPowersOfFive = [] {
  std::array<std::uint64_t, 23> five{};
  five[0] = 1;
  for (std::size_t i = 1; i < five.size(); ++i) five[i] = five[i - 1] * 5;
  return five;
}();

// The exact quotient |x| / 10^p, for |x| = m * 2^e, rounded to an integer
// (ties to even) together with the quotient cut off; none when the steps
// would leave 128 bits.
struct Scaled {
  std::uint64_t rounded = 0;
  std::uint64_t cut = 0;
};

int bit_length(unsigned __int128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  const auto low = static_cast<std::uint64_t>(v);
  if (high) return 128 - __builtin_clzll(high);
  return low ? 64 - __builtin_clzll(low) : 0;
}

std::optional<Scaled> scaled_quotient(std::uint64_t m, int e, int p) {
  using u128 = unsigned __int128;
  // |x| / 10^p = m * 5^-p * 2^(e-p) when p <= 0, m * 2^(e-p) / 5^p otherwise.
  u128 num = m;
  u128 den = 1;
  if (p <= 0)
    num *= kPowersOfFive[-p];
  else
    den = kPowersOfFive[p];
  const int shift = e - p;
  if (shift >= 0) {
    if (bit_length(num) + shift > 125) return std::nullopt;
    num <<= shift;
  } else {
    if (bit_length(den) - shift > 125) return std::nullopt;
    den <<= -shift;
  }
  const u128 q = num / den;
  const u128 r = num - q * den;
  if (q > UINT64_MAX - 1) return std::nullopt;
  Scaled out{static_cast<std::uint64_t>(q), static_cast<std::uint64_t>(q)};
  if (2 * r > den || (2 * r == den && (q & 1))) ++out.rounded;
  return out;
}

}  // namespace

std::optional<Rounded> round_to_scaled_digits(double x, int digits) {
  if (digits < 1 || digits > 15) return std::nullopt;
  const std::optional<BinaryParts> parts = normal_parts(x);
  if (!parts) return std::nullopt;
  const auto [m, e] = *parts;
  const std::uint64_t low = static_cast<std::uint64_t>(kExactTens[digits - 1]);
  // |x| lies in [2^(e+52), 2^(e+53)): its decimal exponent is this one or the next.
  int k = static_cast<int>(std::floor((e + 52) * 0.30102999566398120));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int p = k - (digits - 1);
    if (p < -22 || p > 22) return std::nullopt;
    auto q = scaled_quotient(m, e, p);
    if (!q) return std::nullopt;
    if (q->cut >= low * 10) {
      ++k;
    } else if (q->cut < low) {
      --k;
    } else {
      return Rounded{q->rounded, p};
    }
  }
  return std::nullopt;
}

// --- Rounding small numbers ---------------------------------------------------
// Below the exact powers of ten (x < 1e-11 or so at 12 digits), x = m * 2^e
// divided by 10^p = 10^-q is m * 5^q * 2^(e+q): a product of at most 53 + 128
// bits shifted right, exact in three 64-bit words while 5^q fits 128 bits.

namespace {

Wide multiply(std::uint64_t m, u128 p) {
  const u128 low = u128{m} * static_cast<std::uint64_t>(p);
  const u128 high = u128{m} * static_cast<std::uint64_t>(p >> 64);
  const u128 sum = low + (high << 64);
  return {sum, static_cast<std::uint64_t>(high >> 64) + (sum < low ? 1 : 0)};
}

// v * 2^t, for a product below 2^192.
Wide shifted_left(std::uint64_t v, int t) {
  if (t < 64) return {u128{v} << t, 0};
  if (t < 128) {
    const u128 upper = u128{v} << (t - 64);
    return {upper << 64, static_cast<std::uint64_t>(upper >> 64)};
  }
  return {0, v << (t - 128)};
}

// a - b, for a >= b.
Wide minus(const Wide& a, const Wide& b) { return {a.low - b.low, a.high - b.high - (a.low < b.low ? 1 : 0)}; }

bool less(const Wide& a, const Wide& b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }

// Whether a exceeds p, and whether it equals it.
bool exceeds(const Wide& a, u128 p) { return a.high != 0 || a.low > p; }
bool equals(const Wide& a, u128 p) { return a.high == 0 && a.low == p; }

// n cut at bit s (0 < s < 192): the 64 bits from s up, whether any bit lies
// above them, and n's rounding to a multiple of 2^s (ties to even) there:
// whether the bit below s is set and, if so, whether anything below it or
// the lowest bit kept is odd.
struct Cut {
  std::uint64_t upper = 0;
  bool overflow = false;  // bits above the 64 kept
  bool up = false;        // the rounding goes up
};

Cut cut_at(const Wide& n, int s) {
  // The words of n, the lowest first, and zeros above.
  const std::uint64_t w[5] = {static_cast<std::uint64_t>(n.low), static_cast<std::uint64_t>(n.low >> 64), n.high, 0, 0};
  const int word = s / 64, offset = s % 64;
  Cut cut;
  // (v << 1) << (63 - offset) is v << (64 - offset), and zero for offset 0.
  cut.upper = (w[word] >> offset) | ((w[word + 1] << 1) << (63 - offset));
  cut.overflow = (w[word + 1] >> offset) != 0 || w[word + 2] != 0;
  const int half = s - 1, half_word = half / 64, half_offset = half % 64;
  if (((w[half_word] >> half_offset) & 1) == 0) return cut;
  bool sticky = (w[half_word] & ((std::uint64_t{1} << half_offset) - 1)) != 0;
  for (int i = 0; i < half_word; ++i) sticky = sticky || w[i] != 0;
  cut.up = sticky || (cut.upper & 1) != 0;
  return cut;
}

// 10^0 ... 10^19.
constexpr auto kIntegerTens = [] {
  std::array<std::uint64_t, 20> ten{};
  ten[0] = 1;
  for (std::size_t i = 1; i < ten.size(); ++i) ten[i] = ten[i - 1] * 10;
  return ten;
}();

}  // namespace

std::optional<SmallRounding> round_small(double x, int digits) {
  if (digits < 1 || digits > 17) return std::nullopt;
  const std::optional<BinaryParts> parts = normal_parts(x);
  if (!parts) return std::nullopt;
  const auto [m, e] = *parts;
  const std::uint64_t low = kIntegerTens[digits - 1];
  int k = ((e + 52) * 78913) >> 18;  // floor((e + 52) * log10(2)): this decade or the next
  // q is digits - 1 - k or one less; outside both the steps below give up.
  if (digits - 1 - k < 0 || digits - 1 - k > 56) return std::nullopt;
  // The double nearest to 10^(k+1) tells which, but for x right at it; the
  // digit count below mends that.
  if (std::fabs(x) >= nearest_ten(k + 1)) ++k;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int q = (digits - 1) - k;
    if (q < 0 || q > 55) return std::nullopt;
    const int s = -(e + q);
    if (s <= 0 || s >= 192) return std::nullopt;
    const Wide n = multiply(m, kWidePowersOfFive[q]);
    const Cut cut = cut_at(n, s);
    if (cut.overflow || cut.upper >= low * 10) {  // too many digits
      ++k;
    } else if (cut.upper < low) {
      --k;
    } else {
      return SmallRounding{Rounded{cut.upper + (cut.up ? 1 : 0), -q}, m, n, s, cut.up};
    }
  }
  return std::nullopt;
}

// --- Reading a decimal back ---------------------------------------------------

namespace {

// The neighbours of a positive normal double (the next one up may be inf).
double next_up(double z) {
  std::uint64_t bits;
  std::memcpy(&bits, &z, sizeof bits);
  ++bits;
  std::memcpy(&z, &bits, sizeof z);
  return z;
}

double next_down(double z) {
  std::uint64_t bits;
  std::memcpy(&bits, &z, sizeof bits);
  --bits;
  std::memcpy(&z, &bits, sizeof z);
  return z;
}

// The double nearest to digits * 10^-q, ties to even, from an estimate
// c * 2^e: the estimate moves by one unit in the last place until the exact
// value lies within half a unit of it (a quarter below a power of two, whose
// lower neighbour is nearer). Multiplied by 2^(1-e) * 10^q the distance is
// the integer digits * 2^t - 2c * 5^q, t = 1 - e - q, and half a unit is 5^q.
// None when t would be negative (digits beyond 2^53 and q below 5) or the
// steps cannot tell.
//
// The estimate fl(fl(digits) * fl(10^-q)) carries three roundings of at most
// 2^-53, so it lies within three units of the value, and the distance within
// 6 * 5^q: below 2^127 for q <= 53, so it can be reckoned modulo 2^128.
// Rarely needed: kept out of line, off the quick route's way.
[[gnu::noinline]] std::optional<double> settle_within_128_bits(std::uint64_t digits, int q, double z) {
  const u128 five = kWidePowersOfFive[q];
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::optional<BinaryParts> c = normal_parts(z);
    if (!c) return std::nullopt;
    const int t = 1 - c->e - q;
    if (t < 0) return std::nullopt;
    const u128 exact = t < 128 ? u128{digits} << t : 0;
    const u128 distance = exact - u128{2 * c->m} * five;
    if (distance >> 127 == 0) {
      if (distance > five) {
        z = next_up(z);
        continue;
      }
      return distance == five && (c->m & 1) ? next_up(z) : z;
    }
    // 5^q is odd: half of it is never reached exactly.
    const bool power_of_two = c->m == (std::uint64_t{1} << 52);
    const u128 below = -distance;
    if (below > (power_of_two ? five >> 1 : five)) {
      z = next_down(z);
      continue;
    }
    return !power_of_two && below == five && (c->m & 1) ? next_down(z) : z;
  }
  return std::nullopt;
}

// The same in 192 bits, for any q up to 55.
[[gnu::noinline]] std::optional<double> settle_within_192_bits(std::uint64_t digits, int q, double z) {
  const u128 five = kWidePowersOfFive[q];
  const int length = 64 - __builtin_clzll(digits);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::optional<BinaryParts> c = normal_parts(z);
    if (!c) return std::nullopt;
    const int t = 1 - c->e - q;
    if (t < 0 || length + t > 191) return std::nullopt;
    const Wide exact = shifted_left(digits, t);
    const Wide candidate = multiply(2 * c->m, five);
    if (!less(exact, candidate)) {
      const Wide above = minus(exact, candidate);
      if (exceeds(above, five)) {
        z = next_up(z);
        continue;
      }
      return equals(above, five) && (c->m & 1) ? next_up(z) : z;
    }
    const bool power_of_two = c->m == (std::uint64_t{1} << 52);
    const Wide below = minus(candidate, exact);
    if (exceeds(below, power_of_two ? five >> 1 : five)) {
      z = next_down(z);
      continue;
    }
    return !power_of_two && equals(below, five) && (c->m & 1) ? next_down(z) : z;
  }
  return std::nullopt;
}

// 2^K / 5^q cut to an integer, with K chosen so that it lies in
// [2^127, 2^128), for q = 0 ... 55: the reciprocals of the powers of five,
// by long division.
struct Reciprocal {
  u128 value = 0;
  int k = 0;
};

constexpr auto kReciprocalsOfFive = [] {
  std::array<Reciprocal, 56> out{};
  out[0] = {u128{1} << 127, 127};
  for (std::size_t q = 1; q < out.size(); ++q) {
    const u128 five = kWidePowersOfFive[q];
    int length = 0;
    while (length < 128 && (five >> length) != 0) ++length;
    // 5^q lies in (2^(length-1), 2^length), so 2^(127+length) / 5^q lies in (2^127, 2^128).
    const int k = 127 + length;
    u128 quotient = 0, remainder = 1;
    for (int i = 0; i < k; ++i) {
      const bool carry = (remainder >> 127) != 0;
      remainder <<= 1;
      quotient <<= 1;
      if (carry || remainder >= five) {
        remainder -= five;
        quotient |= 1;
      }
    }
    out[q] = {quotient, k};
  }
  return out;
}();

// The double nearest to digits * 10^-q (0 <= q <= 55, digits not zero) when
// the reciprocal of 5^q tells it. With the digits shifted up to 64 bits,
// d * 2^-z, and the reciprocal r = 2^K / 5^q less a fraction, the value is
// d * (r + f) * 2^-(z+q+K), f < 1: the product d * r falls short of the exact
// one by less than 2^64, which changes the top 128 bits by at most one. Unless
// the bits below the rounding bit there are all ones (a carry could reach it)
// or all zeros (the value could lie on the half way), the top bits round as
// the exact product does. None in those rare cases.
std::optional<double> nearest_double_quickly(std::uint64_t digits, int q) {
  const int z = __builtin_clzll(digits);
  const std::uint64_t d = digits << z;
  const Reciprocal& r = kReciprocalsOfFive[static_cast<std::size_t>(q)];
  const u128 low = u128{d} * static_cast<std::uint64_t>(r.value);
  const u128 high = u128{d} * static_cast<std::uint64_t>(r.value >> 64);
  const u128 top = high + (low >> 64);  // at least 2^126
  const auto upper = static_cast<std::uint64_t>(top >> 64);
  const auto lower = static_cast<std::uint64_t>(top);
  // The upper word holds 63 or 64 bits: above `shift` the 53 bits of the
  // double and the rounding bit.
  const int shift = static_cast<int>(upper >> 63) + 9;
  const std::uint64_t below = (std::uint64_t{1} << shift) - 1;
  const std::uint64_t rest = upper & below;
  if ((rest == 0 && lower == 0) || (rest == below && lower == ~std::uint64_t{0})) return std::nullopt;
  const std::uint64_t kept = upper >> shift;
  std::uint64_t mantissa = (kept >> 1) + (kept & 1);
  // The leading bit of the product d * r lies at 128 + 53 above the shift.
  int exponent = shift + 181 - z - q - r.k;
  if (mantissa >> 53 != 0) {
    mantissa >>= 1;
    ++exponent;
  }
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(exponent + 1023) << 52) | (mantissa & ((std::uint64_t{1} << 52) - 1));
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

// The double nearest to digits * 10^-q (0 <= q <= 55, digits not zero), ties
// to even, without text.
bool nearest_double(std::uint64_t digits, int q, double& out) {
  if (digits == 0 || q < 0 || q > 55) return false;
  std::optional<double> v = nearest_double_quickly(digits, q);
  if (!v) {
    const double z = static_cast<double>(digits) * kNegativeTens[q];
    v = q <= 53 ? settle_within_128_bits(digits, q, z) : settle_within_192_bits(digits, q, z);
  }
  if (v) out = *v;
  return v.has_value();
}

std::optional<bool> reads_back(const SmallRounding& r) {
  if (r.s > 126) return std::nullopt;
  const u128 dropped = r.n.low & ((u128{1} << r.s) - 1);
  const u128 distance = r.up ? (u128{1} << r.s) - dropped : dropped;
  const u128 five = kWidePowersOfFive[static_cast<std::size_t>(-r.rounded.scale)];
  const bool power_of_two = r.m == (std::uint64_t{1} << 52);
  const u128 scaled = distance * (!r.up && power_of_two ? 4 : 2);
  return scaled < five || (scaled == five && (r.m & 1) == 0);
}

}  // namespace ov::num_quick
