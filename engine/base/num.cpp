#include "engine/base/num.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/unicode.h"

namespace ov {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A double has at most 767 significant decimal digits; beyond that the
// rounding to p digits is exact and "%g" drops the trailing zeros, so every
// larger count gives the same text.
constexpr unsigned kMaxUsefulDigits = 800;

// The digits and decimal exponent of a finite, non-zero double as written by
// to_chars in scientific form: "d.ddde+XX" → D = "dddd", X = XX.
struct Decimal {
  char buf[kMaxUsefulDigits + 8];
  std::size_t start = 0;  // the digits begin at buf + start
  std::size_t size = 0;
  int exponent = 0;
  std::string_view digits() const { return {buf + start, size}; }
};

// "00", "01", ... "99": two digits at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the two digits of v (below 100) at p.
void put_pair(char* p, unsigned v) { std::memcpy(p, &kDigitPairs[2 * v], 2); }

void split_scientific(const char* first, const char* last, Decimal& d) {
  // Counted in locals: stores through d.buf (chars) could alias d's other
  // members, so the compiler would reload them on every step.
  std::size_t size = 0;
  char* digits = d.buf;
  const char* p = first;
  if (p != last && *p == '-') ++p;
  for (; p != last && *p != 'e'; ++p)
    if (*p != '.') digits[size++] = *p;
  int e = 0;
  bool neg = false;
  if (p != last) {
    ++p;  // 'e'
    if (p != last && (*p == '+' || *p == '-')) {
      neg = *p == '-';
      ++p;
    }
    for (; p != last; ++p) e = e * 10 + (*p - '0');
  }
  d.size = size;
  d.exponent = neg ? -e : e;
}

void append_exponent(std::string& out, int x) {
  out.push_back('e');
  out.push_back(x < 0 ? '-' : '+');
  unsigned a = static_cast<unsigned>(x < 0 ? -x : x);
  if (a < 10) out.push_back('0');
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, a);
  out.append(buf, r.ptr);
}

std::string_view strip_trailing_zeros(std::string_view s) {
  while (!s.empty() && s.back() == '0') s.remove_suffix(1);
  return s;
}

// The doubles nearest to 10^0 ... 10^55.
constexpr double kNearestTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                   1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27,
                                   1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41,
                                   1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55};

// The powers of ten a double holds exactly: the first 23 of them.
constexpr const double* kExactTens = kNearestTens;

// Whether 10^k is one of the powers of ten a double holds exactly (|k| <= 22).
constexpr bool exact_ten_power(int k) { return k >= -22 && k <= 22; }

// a * 10^k, by one exact power of ten (exact_ten_power(k) holds).
inline double scaled_by_ten(double a, int k) { return k >= 0 ? a * kExactTens[k] : a / kExactTens[-k]; }

// A to_chars scientific text of at most 15 digits whose scale is an exact
// power of ten (within 1e22): the digits and the power are both exact
// doubles, so one multiplication or division rounds once, exactly as a full
// reader would. None for any other text.
std::optional<double> read_short_decimal(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::uint64_t m = 0;
  int count = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') continue;
    m = m * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (++count > 15) return std::nullopt;
  }
  if (i + 2 >= text.size()) return std::nullopt;
  int exponent = 0;
  std::from_chars(text.data() + i + 2, text.data() + text.size(), exponent);
  if (text[i + 1] == '-') exponent = -exponent;
  const int scale = exponent - (count - 1);
  if (!exact_ten_power(scale)) return std::nullopt;
  const double v = scaled_by_ten(static_cast<double>(m), scale);
  return negative ? -v : v;
}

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

// |x| rounded to `digits` significant digits: rounded * 10^scale, the
// digits at most 10^digits (when the rounding carries) and the scale an exact
// power of ten (within 1e22). None for zero, subnormals, non-finite x and
// scales beyond 1e22.
struct Rounded {
  std::uint64_t digits = 0;
  int scale = 0;
};

// |x| = m * 2^e with m of 53 bits, for a normal finite x; none otherwise.
struct BinaryParts {
  std::uint64_t m = 0;
  int e = 0;
};

std::optional<BinaryParts> normal_parts(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0 || biased == 0x7ff) return std::nullopt;
  return BinaryParts{(bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52), biased - 1075};
}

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

// The double nearest to a Rounded: one exact product or quotient of exact
// doubles, so it is correctly rounded (Clinger's condition).
double read_rounded(const Rounded& r) {
  return scaled_by_ten(static_cast<double>(r.digits), r.scale);
}

// x to `digits` significant digits and read back, by exact integer steps,
// when the scale is an exact power of ten (Clinger's condition, as in
// read_short_decimal) and x is normal; none otherwise.
std::optional<double> round_to_digits_exactly(double x, int digits) {
  const std::optional<Rounded> r = round_to_scaled_digits(x, digits);
  if (!r) return std::nullopt;
  const double v = read_rounded(*r);
  return x < 0 ? -v : v;
}

// Half the spacing of the doubles just below 10^d, d = 1 ... 15 (the first
// entry unused): the most by which a double in [10^(d-1), 10^d) can miss an
// exact product it rounds. 10^d lies in (2^(L-1), 2^L) for
// L = floor(d * log2(10)) + 1, where the spacing is 2^(L-53).
constexpr auto kHalfSpacingBelowTens = [] {
  std::array<double, 16> half{};
  std::uint64_t ten = 1;
  for (std::size_t d = 0; d < half.size(); ++d, ten *= 10) {
    int length = 0;
    while ((ten >> length) != 0) ++length;
    double h = 1;
    for (int i = length - 54; i < 0; ++i) h /= 2;
    for (int i = 0; i < length - 54; ++i) h *= 2;
    half[d] = h;
  }
  return half;
}();

// x rounded to `digits` (1 to 15) significant digits and read back, in
// double arithmetic, for the common case: m = |x| * 10^k (k within 22) lies
// in [10^(digits-1), 10^digits), so the exact product lies in that decade
// too (or just below its bottom, where rounding at the decade below gives
// the same value), and differs from m by at most m's half spacing (2^-14 at
// 12 digits, 1/16 at 15). Unless m's fraction lies that close to one half,
// rounding m to an integer rounds the exact product alike, and the integer
// over 10^k is read back as read_rounded does. None when it cannot tell; the
// exact steps decide then.
std::optional<double> round_to_digits_quickly(double x, int digits) {
  if (digits < 1 || digits > 15) return std::nullopt;
  const double a = std::fabs(x);
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0 || biased == 0x7ff) return std::nullopt;
  // floor((biased - 1023) * log10(2)): the decade of |x| or the one below.
  int k = digits - 1 - (((biased - 1023) * 78913) >> 18);
  if (!exact_ten_power(k)) return std::nullopt;
  double m = scaled_by_ten(a, k);
  const double top = kExactTens[digits];
  if (m >= top) {
    if (!exact_ten_power(--k)) return std::nullopt;
    m = scaled_by_ten(a, k);
  }
  if (!(m >= kExactTens[digits - 1] && m < top)) return std::nullopt;
  const double whole = static_cast<double>(static_cast<std::uint64_t>(m));
  const double fraction = m - whole;
  // Far from half way the table need not be read.
  const double off_half = std::fabs(fraction - 0.5);
  if (off_half <= 0.0625 && off_half <= kHalfSpacingBelowTens[digits]) return std::nullopt;
  const double rounded = fraction > 0.5 ? whole + 1 : whole;
  const double v = k >= 0 ? rounded / kExactTens[k] : rounded * kExactTens[-k];
  return x < 0 ? -v : v;
}

// --- Rounding small numbers ---------------------------------------------------
// Below the exact powers of ten (x < 1e-11 or so at 12 digits), x = m * 2^e
// divided by 10^p = 10^-q is m * 5^q * 2^(e+q): a product of at most 53 + 128
// bits shifted right, exact in three 64-bit words while 5^q fits 128 bits.

using u128 = unsigned __int128;

// 5^0 ... 5^55: the powers of five within 128 bits.
constexpr auto kWidePowersOfFive = [] {
  std::array<u128, 56> five{};
  five[0] = 1;
  for (std::size_t i = 1; i < five.size(); ++i) five[i] = five[i - 1] * 5;
  return five;
}();

// The doubles nearest to 10^0 ... 10^-60.
constexpr double kNegativeTens[] = {
    1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
    1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22, 1e-23, 1e-24, 1e-25, 1e-26, 1e-27, 1e-28, 1e-29, 1e-30, 1e-31,
    1e-32, 1e-33, 1e-34, 1e-35, 1e-36, 1e-37, 1e-38, 1e-39, 1e-40, 1e-41, 1e-42, 1e-43, 1e-44, 1e-45, 1e-46, 1e-47,
    1e-48, 1e-49, 1e-50, 1e-51, 1e-52, 1e-53, 1e-54, 1e-55, 1e-56, 1e-57, 1e-58, 1e-59, 1e-60};

// The double nearest to 10^k, for -60 <= k <= 55.
double nearest_ten(int k) { return k >= 0 ? kNearestTens[k] : kNegativeTens[-k]; }

// An unsigned number below 2^192: high * 2^128 + low.
struct Wide {
  u128 low = 0;
  std::uint64_t high = 0;
};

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

// |x| = m * 2^e rounded to `digits` (1 to 17) significant digits, ties to
// even, when the scale 10^p = 10^-q lies in 1e-55 ... 1 and |x| * 10^q has
// bits below its point (e + q < 0): the digits with what the rounding dropped
// (|x| * 10^q = n / 2^s exactly, the dropped part n mod 2^s). None otherwise
// (and for subnormal or non-finite x).
struct SmallRounding {
  Rounded rounded;
  std::uint64_t m = 0;
  Wide n;
  int s = 0;
  bool up = false;  // rounded away from zero
};

// 10^0 ... 10^19.
constexpr auto kIntegerTens = [] {
  std::array<std::uint64_t, 20> ten{};
  ten[0] = 1;
  for (std::size_t i = 1; i < ten.size(); ++i) ten[i] = ten[i - 1] * 10;
  return ten;
}();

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

// The double nearest to digits * 10^-q (0 <= q <= 55, digits not zero), ties
// to even, without text.
std::optional<double> nearest_double(std::uint64_t digits, int q) {
  if (digits == 0 || q < 0 || q > 55) return std::nullopt;
  if (const std::optional<double> v = nearest_double_quickly(digits, q)) return v;
  const double z = static_cast<double>(digits) * kNegativeTens[q];
  return q <= 53 ? settle_within_128_bits(digits, q, z) : settle_within_192_bits(digits, q, z);
}

// Whether the decimal r.rounded reads back as x. Its distance from |x|,
// times 10^q * 2^s, is the dropped part of n (or 2^s less it when rounded
// up); x's half spacing, so scaled, is 5^q / 2 (5^q / 4 below a power of two,
// whose lower neighbour is nearer). A decimal right on the half way reads as
// x when m is even. Needs s <= 126; none otherwise.
std::optional<bool> reads_back(const SmallRounding& r) {
  if (r.s > 126) return std::nullopt;
  const u128 dropped = r.n.low & ((u128{1} << r.s) - 1);
  const u128 distance = r.up ? (u128{1} << r.s) - dropped : dropped;
  const u128 five = kWidePowersOfFive[static_cast<std::size_t>(-r.rounded.scale)];
  const bool power_of_two = r.m == (std::uint64_t{1} << 52);
  const u128 scaled = distance * (!r.up && power_of_two ? 4 : 2);
  return scaled < five || (scaled == five && (r.m & 1) == 0);
}

// --- Small numbers in one step ------------------------------------------------
// |x| * 10^k in double arithmetic, by the double nearest to 10^k, is within
// 2^-52 of the exact product, relatively: two roundings of at most 2^-53.
// Unless the product lies that close to a point where the rounding turns, it
// tells the digits, and the exact steps are needed only to read them back.

// m = |x| * 10^k in double arithmetic, with k in 23..55 chosen so that m lies
// below 10^digits and, unless the exact product lies just below a power of
// ten, at or above 10^(digits-1). None for other k and for subnormal or
// non-finite x.
struct Estimate {
  double m = 0;
  int k = 0;
};

std::optional<Estimate> scaled_into_decade(double a, int digits) {
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0 || biased == 0x7ff) return std::nullopt;
  // floor((biased - 1023) * log10(2)): the decade of |x| or the one below.
  int k = digits - 1 - (((biased - 1023) * 78913) >> 18);
  if (k < 23 || k > 55) return std::nullopt;
  double m = a * kNearestTens[k];
  if (m >= kExactTens[digits]) {
    if (--k < 23) return std::nullopt;
    m = a * kNearestTens[k];
  }
  return Estimate{m, k};
}

// x rounded to `digits` (1 to 15) significant digits and read back, for x
// below 1e-8 or so: as round_to_digits_quickly, with the scale of the
// estimate's error (10^digits * 2^-51, room to spare) in place of 1/16, and
// the digits read back by exact steps. None when it cannot tell.
std::optional<double> round_small_quickly(double x, int digits) {
  if (digits < 1 || digits > 15) return std::nullopt;
  const std::optional<Estimate> estimate = scaled_into_decade(std::fabs(x), digits);
  if (!estimate) return std::nullopt;
  const double m = estimate->m;
  const double top = kExactTens[digits];
  const double error = top * 0x1p-51;
  if (!(m - error >= kExactTens[digits - 1] && m + error < top)) return std::nullopt;
  const double whole = static_cast<double>(static_cast<std::uint64_t>(m));
  const double fraction = m - whole;
  if (std::fabs(fraction - 0.5) <= error) return std::nullopt;
  const auto rounded = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  const std::optional<double> v = nearest_double(rounded, estimate->k);
  if (!v) return std::nullopt;
  return x < 0 ? -*v : *v;
}

// A Rounded read back through its text, correctly rounded.
std::optional<double> read_rounded_text(const Rounded& r) {
  char buf[48];
  char* p = std::to_chars(buf, buf + 24, r.digits).ptr;
  *p++ = 'e';
  p = std::to_chars(p, buf + sizeof buf, r.scale).ptr;
  double v = 0;
  auto read = std::from_chars(buf, p, v);
  if (read.ec != std::errc() || read.ptr != p) return std::nullopt;
  return v;
}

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

const char* non_finite_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return nullptr;
}

// How far past the end of a piece write_repr may write, and read past the end
// of D: each piece is copied whole in one fixed-size step, the next piece
// overwriting what lies beyond it.
constexpr std::size_t kReprSlack = 24;

// The repr of the digits D (at most 17, with kReprSlack bytes readable from
// D.data()) with decimal exponent X, written at p, which has room for the text
// and kReprSlack bytes more; returns the end.
char* write_repr(char* p, bool negative, std::string_view D, int X) {
  const auto put = [&p](const char* s, std::size_t n) {
    std::memcpy(p, s, kReprSlack);
    p += n;
  };
  if (negative) *p++ = '-';
  if (X < -4 || X > 15) {
    *p++ = D[0];
    if (D.size() > 1) {
      *p++ = '.';
      put(D.data() + 1, D.size() - 1);
    }
    *p++ = 'e';
    *p++ = X < 0 ? '-' : '+';
    unsigned a = static_cast<unsigned>(X < 0 ? -X : X);  // below 400
    if (a >= 100) {
      *p++ = static_cast<char>('0' + a / 100);
      a %= 100;
    }
    put_pair(p, a);
    return p + 2;
  }
  if (X < 0) {
    std::memcpy(p, "0.000", 5);  // "0." and up to three zeros
    p += 1 - X;
    put(D.data(), D.size());
    return p;
  }
  const std::size_t int_len = static_cast<std::size_t>(X) + 1;
  if (D.size() > int_len) {
    put(D.data(), int_len);
    *p++ = '.';
    put(D.data() + int_len, D.size() - int_len);
  } else {
    put(D.data(), D.size());
    std::memcpy(p, "0000000000000000", 16);  // up to 15 zeros
    p += int_len - D.size();
    *p++ = '.';
    *p++ = '0';
  }
  return p;
}

}  // namespace

char* write_float_repr(char* out, double x) {
  const auto put = [out](std::string_view text) { return std::copy(text.begin(), text.end(), out); };
  if (const char* t = non_finite_text(x)) return put(t);
  if (x == 0) return put(std::signbit(x) ? "-0.0" : "0.0");
  Decimal d;
  Short step = one_step_decimal(x, d);
  if (step == Short::Unknown) step = one_step_small_decimal(x, d);
  if (step == Short::Unknown) step = small_decimal(x, d);
  if (step == Short::Unknown && short_decimal(x, d)) step = Short::Found;
  if (step == Short::Longer) step = longer_decimal(x, d);
  if (step != Short::Found) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    split_scientific(buf, r.ptr, d);
  }
  // Written in full-size pieces, then copied out whole.
  char text[kMaxFloatReprSize + kReprSlack];
  const std::size_t size = static_cast<std::size_t>(write_repr(text, x < 0, d.digits(), d.exponent) - text);
  std::memcpy(out, text, kMaxFloatReprSize);
  return out + size;
}

void append_float_repr(std::string& out, double x) {
  char text[kMaxFloatReprSize];
  const char* end = write_float_repr(text, x);
  out.append(text, static_cast<std::size_t>(end - text));
}

std::string float_repr(double x) {
  std::string out;
  append_float_repr(out, x);
  return out;
}

std::string format_number(double x, unsigned digits) {
  if (const char* t = non_finite_text(x)) return t;
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  const unsigned p = std::max(1u, digits);
  const unsigned work = std::min(p, kMaxUsefulDigits);
  // Sign, first digit, point, digits, "e-308": well within this size.
  char buf[kMaxUsefulDigits + 32];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific,
                         static_cast<int>(work - 1));
  Decimal d;
  split_scientific(buf, r.ptr, d);
  const std::string_view D = d.digits();
  const int X = d.exponent;
  std::string out;
  if (std::signbit(x)) out.push_back('-');
  if (X < -4 || static_cast<long long>(X) >= static_cast<long long>(p)) {
    out.push_back(D[0]);
    std::string_view rest = strip_trailing_zeros(D.substr(1));
    if (!rest.empty()) {
      out.push_back('.');
      out.append(rest);
    }
    append_exponent(out, X);
  } else if (X < 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-X - 1), '0');
    out.append(strip_trailing_zeros(D));
  } else {
    const std::size_t int_len = static_cast<std::size_t>(X) + 1;
    out.append(D.substr(0, int_len));
    std::string_view rest = strip_trailing_zeros(D.substr(std::min(int_len, D.size())));
    if (!rest.empty()) {
      out.push_back('.');
      out.append(rest);
    }
  }
  return out;
}

double round_to_digits(double x, unsigned digits) {
  if (auto quick = round_to_digits_quickly(x, static_cast<int>(digits))) return *quick;
  if (auto quick = round_small_quickly(x, static_cast<int>(digits))) return *quick;
  if (auto r = round_small(x, static_cast<int>(digits))) {
    std::optional<double> v = nearest_double(r->rounded.digits, -r->rounded.scale);
    if (!v) v = read_rounded_text(r->rounded);
    if (v) return x < 0 ? -*v : *v;
  }
  if (auto fast = round_to_digits_exactly(x, static_cast<int>(digits))) return *fast;
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, static_cast<int>(digits) - 1);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  if (auto exact = read_short_decimal(text)) return *exact;
  double v = 0;
  auto read = std::from_chars(text.data(), text.data() + text.size(), v);
  if (read.ec == std::errc() && read.ptr == text.data() + text.size()) return v;
  return *parse_decimal(text);
}

std::string complex_part_repr(double x) {
  if (const char* t = non_finite_text(x)) return t;
  std::string s = float_repr(x);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

std::optional<double> parse_decimal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t body = i;
  // Mantissa: digits, optional point, digits; at least one digit in all.
  // lead10 is the decimal exponent of the first non-zero digit, relative to
  // the explicit exponent.
  bool nonzero = false;
  std::int64_t lead10 = 0;
  // The significant digits (from the first non-zero one on) while there are
  // at most 19 of them (then they fit 64 bits; up to 15 they make an exact
  // double), and their count.
  std::uint64_t mantissa = 0;
  std::size_t significant = 0;
  const auto take_digits = [&] {
    for (; i < n && is_digit(text[i]); ++i, ++significant)
      if (significant < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
  };
  while (i < n && text[i] == '0') ++i;
  take_digits();
  const std::size_t int_digits = i - body;
  if (significant != 0) {
    nonzero = true;
    lead10 = static_cast<std::int64_t>(significant) - 1;
  }
  std::size_t frac_digits = 0;
  if (i < n && text[i] == '.') {
    const std::size_t frac_start = ++i;
    if (!nonzero) {
      while (i < n && text[i] == '0') ++i;
      if (i < n && is_digit(text[i])) {
        nonzero = true;
        lead10 = -static_cast<std::int64_t>(i - frac_start + 1);
      }
    }
    take_digits();
    frac_digits = i - frac_start;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  std::int64_t exp10 = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      eneg = text[i] == '-';
      ++i;
    }
    const std::size_t estart = i;
    while (i < n && is_digit(text[i])) {
      // Saturate: anything this large is far outside the double range.
      if (exp10 < 1'000'000'000'000) exp10 = exp10 * 10 + (text[i] - '0');
      ++i;
    }
    if (i == estart) return std::nullopt;
    if (eneg) exp10 = -exp10;
  }
  if (i != n) return std::nullopt;

  // At most 15 digits and a scale that is an exact power of ten: one
  // correctly rounded product or quotient of two exact doubles (Clinger).
  const std::int64_t scale = exp10 - static_cast<std::int64_t>(frac_digits);
  if (significant <= 15 && scale >= -22 && scale <= 22) {
    const double digits = static_cast<double>(mantissa);
    const double v = scale >= 0 ? digits * kExactTens[scale] : digits / kExactTens[-scale];
    return negative ? -v : v;
  }
  // Small numbers and long digit strings: by exact integer steps.
  if (significant <= 19 && scale < 0 && scale >= -55)
    if (const std::optional<double> v = nearest_double(mantissa, static_cast<int>(-scale)))
      return negative ? -*v : *v;

  double v = 0;
  const char* first = text.data() + body;
  const char* last = text.data() + n;
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range is either overflow or underflow; a value of at least 1
    // can only overflow.
    v = (nonzero && lead10 + exp10 >= 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc() || r.ptr != last) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view t = uni::trim(text);
  double sign = 1.0;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    if (t.front() == '-') sign = -1.0;
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;

  if (t.size() <= 8) {
    std::string lower(t);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "inf" || lower == "infinity") return sign * std::numeric_limits<double>::infinity();
    if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();
  }

  std::string plain;
  plain.reserve(t.size());
  bool has_digit = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '_') {
      if (i == 0 || i + 1 == t.size() || !is_digit(t[i - 1]) || !is_digit(t[i + 1])) return std::nullopt;
      continue;
    }
    if (is_digit(c)) {
      has_digit = true;
    } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
      return std::nullopt;
    }
    plain.push_back(c);
  }
  if (!has_digit) return std::nullopt;
  const char first = plain.front();
  if (first == 'e' || first == 'E' || first == '+' || first == '-') return std::nullopt;
  std::optional<double> v = parse_decimal(plain);
  if (!v) return std::nullopt;
  return sign * *v;
}

}  // namespace ov
