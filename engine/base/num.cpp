#include "engine/base/num.h"

#include <algorithm>
#include <array>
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
  std::size_t size = 0;
  int exponent = 0;
  std::string_view digits() const { return {buf, size}; }
};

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

// The powers of ten a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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

// x rounded to `digits` (1 to 15) significant digits and read back, in
// double arithmetic, for the common case: m = |x| * 10^k (k within 22) lies
// in [10^(digits-1), 10^digits), so the exact product lies in that decade
// too (or just below its bottom, where rounding at the decade below gives
// the same value), and differs from m by at most m's half spacing, 1/16.
// Unless m's fraction lies that close to one half, rounding m to an integer
// rounds the exact product alike, and the integer over 10^k is read back as
// read_rounded does. None when it cannot tell; the exact steps decide then.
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
  if (std::fabs(fraction - 0.5) <= 0.0625) return std::nullopt;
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

// An unsigned number of three 64-bit words, the lowest first.
struct Wide {
  std::uint64_t w[3] = {0, 0, 0};
  bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
  // Whether any of the bits below `s` is set.
  bool any_below(int s) const {
    for (int i = 0; i < 3 && s > 0; ++i, s -= 64) {
      const std::uint64_t mask = s >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << s) - 1;
      if (w[i] & mask) return true;
    }
    return false;
  }
  // The number shifted right by s (0 < s < 192), the bits above 128 dropped.
  u128 shifted(int s) const {
    const int word = s / 64, offset = s % 64;
    const auto at = [this](int i) { return i < 3 ? w[i] : std::uint64_t{0}; };
    std::uint64_t out[2];
    for (int i = 0; i < 2; ++i)
      out[i] = offset == 0 ? at(word + i) : (at(word + i) >> offset) | (at(word + i + 1) << (64 - offset));
    return (u128{out[1]} << 64) | out[0];
  }
  // Whether the number is below 2^(s + 64): shifted(s) then fits 64 bits.
  bool below(int s) const {
    for (int i = 2; i >= 0; --i)
      if (w[i] != 0) return i * 64 + (64 - __builtin_clzll(w[i])) <= s + 64;
    return true;
  }
};

Wide multiply(std::uint64_t m, u128 p) {
  const u128 low = u128{m} * static_cast<std::uint64_t>(p);
  const u128 high = u128{m} * static_cast<std::uint64_t>(p >> 64);
  Wide r;
  r.w[0] = static_cast<std::uint64_t>(low);
  const u128 middle = (low >> 64) + static_cast<std::uint64_t>(high);
  r.w[1] = static_cast<std::uint64_t>(middle);
  r.w[2] = static_cast<std::uint64_t>(high >> 64) + static_cast<std::uint64_t>(middle >> 64);
  return r;
}

// |x| = m * 2^e rounded to `digits` (1 to 17) significant digits, ties to
// even, when the scale 10^p = 10^-q lies in 1e-55 ... 1e-23: the digits with
// what the rounding dropped (|x| * 10^q = n / 2^s exactly). None otherwise
// (and for subnormal or non-finite x). There are no ties there: a tie would
// need m divisible by 2^68.
struct SmallRounding {
  Rounded rounded;
  std::uint64_t m = 0;
  Wide n;
  int s = 0;
  bool up = false;  // rounded away from zero
};

std::optional<SmallRounding> round_small(double x, int digits) {
  if (digits < 1 || digits > 17) return std::nullopt;
  const std::optional<BinaryParts> parts = normal_parts(x);
  if (!parts) return std::nullopt;
  const auto [m, e] = *parts;
  const auto low = static_cast<std::uint64_t>(kExactTens[digits - 1]);
  int k = ((e + 52) * 78913) >> 18;  // floor((e + 52) * log10(2)): this decade or the next
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int q = (digits - 1) - k;
    if (q < 23 || q > 55) return std::nullopt;
    const int s = -(e + q);
    if (s <= 0 || s >= 192) return std::nullopt;
    const Wide n = multiply(m, kWidePowersOfFive[q]);
    if (!n.below(s)) {  // ten digits too many at least
      ++k;
      continue;
    }
    const auto cut = static_cast<std::uint64_t>(n.shifted(s));
    if (cut >= low * 10) {
      ++k;
    } else if (cut < low) {
      --k;
    } else {
      const bool up = n.bit(s - 1) && (n.any_below(s - 1) || (cut & 1));
      return SmallRounding{Rounded{cut + (up ? 1 : 0), -q}, m, n, s, up};
    }
  }
  return std::nullopt;
}

// Whether the decimal r.rounded reads back as x. Its distance from |x|,
// times 10^q * 2^s, is the dropped part of n (or 2^s less it when rounded
// up); x's half spacing, so scaled, is 5^q / 2 (5^q / 4 below a power of two,
// whose lower neighbour is nearer). A decimal right on the half way reads as
// x when m is even. Needs s <= 126; none otherwise.
std::optional<bool> reads_back(const SmallRounding& r) {
  if (r.s > 126) return std::nullopt;
  const u128 dropped = ((u128{r.n.w[1]} << 64) | r.n.w[0]) & ((u128{1} << r.s) - 1);
  const u128 distance = r.up ? (u128{1} << r.s) - dropped : dropped;
  const u128 five = kWidePowersOfFive[static_cast<std::size_t>(-r.rounded.scale)];
  const bool power_of_two = r.m == (std::uint64_t{1} << 52);
  const u128 scaled = distance * (!r.up && power_of_two ? 4 : 2);
  return scaled < five || (scaled == five && (r.m & 1) == 0);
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

// d from digits * 10^scale (digits below 10^16, not zero), trailing zeros
// dropped by halves: at most 15 of them (8 + 4 + 2 + 1).
void set_decimal(std::uint64_t digits, int scale, Decimal& d) {
  int zeros = 0;
  for (const int count : {8, 4, 2, 1}) {
    const auto ten = static_cast<std::uint64_t>(kExactTens[count]);
    if (digits % ten == 0) {
      digits /= ten;
      zeros += count;
    }
  }
  auto written = std::to_chars(d.buf, d.buf + sizeof d.buf, digits);
  d.size = static_cast<std::size_t>(written.ptr - d.buf);
  d.exponent = scale + zeros + static_cast<int>(d.size) - 1;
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

const char* non_finite_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return nullptr;
}

// The repr of the digits D (at most 17) with decimal exponent X, written at p;
// returns the end.
char* write_repr(char* p, bool negative, std::string_view D, int X) {
  const auto put = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  if (negative) *p++ = '-';
  if (X < -4 || X > 15) {
    *p++ = D[0];
    if (D.size() > 1) {
      *p++ = '.';
      put(D.substr(1));
    }
    *p++ = 'e';
    *p++ = X < 0 ? '-' : '+';
    const unsigned a = static_cast<unsigned>(X < 0 ? -X : X);
    if (a < 10) *p++ = '0';
    return std::to_chars(p, p + 4, a).ptr;
  }
  if (X < 0) {
    put("0.");
    p = std::fill_n(p, -X - 1, '0');
    put(D);
    return p;
  }
  const std::size_t int_len = static_cast<std::size_t>(X) + 1;
  if (D.size() > int_len) {
    put(D.substr(0, int_len));
    *p++ = '.';
    put(D.substr(int_len));
  } else {
    put(D);
    p = std::fill_n(p, int_len - D.size(), '0');
    put(".0");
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
  if (step == Short::Unknown) step = small_decimal(x, d);
  if (step == Short::Longer || (step == Short::Unknown && !short_decimal(x, d))) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    split_scientific(buf, r.ptr, d);
  }
  return write_repr(out, x < 0, d.digits(), d.exponent);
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
  if (auto fast = round_to_digits_exactly(x, static_cast<int>(digits))) return *fast;
  if (auto r = round_small(x, static_cast<int>(digits)))
    if (auto v = read_rounded_text(r->rounded)) return x < 0 ? -*v : *v;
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
  std::size_t int_digits = 0, frac_digits = 0;
  bool nonzero = false;
  std::int64_t lead10 = 0;
  // The significant digits while there are at most 15 of them (then they
  // make an exact double), and their count.
  std::uint64_t mantissa = 0;
  std::size_t significant = 0;
  auto take = [&](char c) {
    if (!nonzero && c == '0') return;
    if (++significant <= 15) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
  };
  while (i < n && is_digit(text[i])) {
    if (!nonzero && text[i] != '0') {
      nonzero = true;
      lead10 = -static_cast<std::int64_t>(int_digits);  // adjusted below
    }
    take(text[i]);
    ++int_digits;
    ++i;
  }
  if (nonzero) lead10 += static_cast<std::int64_t>(int_digits) - 1;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) {
      ++frac_digits;
      if (!nonzero && text[i] != '0') {
        nonzero = true;
        lead10 = -static_cast<std::int64_t>(frac_digits);
      }
      take(text[i]);
      ++i;
    }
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
