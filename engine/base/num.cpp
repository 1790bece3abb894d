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

#include "engine/base/num_decimal.h"
#include "engine/base/num_quick.h"
#include "engine/base/unicode.h"

namespace ov {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

// The shortest digits that read back as x (finite, not zero), the nearest
// of them to x, as the standard library's shortest round-trip form gives
// them.
void shortest_digits(double x, Decimal& d) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  split_scientific(buf, r.ptr, d);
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

// A plain decimal text taken apart.
struct DecimalText {
  bool negative = false;
  std::size_t body = 0;  // where the digits begin, after the sign
  // The significant digits (from the first non-zero one on) while there are
  // at most 19 of them (then they fit 64 bits), and their count: what the
  // quick reader takes.
  std::uint64_t mantissa = 0;
  std::size_t significant = 0;
  std::size_t frac_digits = 0;  // digits after the point
  std::int64_t exp10 = 0;       // the written exponent, saturated far outside the range of doubles
  // Whether a digit is not zero, and the decimal exponent of the first that
  // is, relative to the written exponent.
  bool nonzero = false;
  std::int64_t lead10 = 0;
};

// Digits, an optional point and digits, at least one digit in all, from i on.
bool scan_mantissa(std::string_view text, std::size_t& i, DecimalText& d) {
  const std::size_t n = text.size();
  const auto take_digits = [&] {
    for (; i < n && is_digit(text[i]); ++i, ++d.significant)
      if (d.significant < 19) d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
  };
  while (i < n && text[i] == '0') ++i;
  take_digits();
  const std::size_t int_digits = i - d.body;
  if (d.significant != 0) {
    d.nonzero = true;
    d.lead10 = static_cast<std::int64_t>(d.significant) - 1;
  }
  if (i < n && text[i] == '.') {
    const std::size_t frac_start = ++i;
    if (!d.nonzero) {
      while (i < n && text[i] == '0') ++i;
      if (i < n && is_digit(text[i])) {
        d.nonzero = true;
        d.lead10 = -static_cast<std::int64_t>(i - frac_start + 1);
      }
    }
    take_digits();
    d.frac_digits = i - frac_start;
  }
  return int_digits + d.frac_digits != 0;
}

// An optional exponent from i on: 'e' or 'E', an optional sign, digits.
bool scan_exponent(std::string_view text, std::size_t& i, DecimalText& d) {
  const std::size_t n = text.size();
  if (i == n || (text[i] != 'e' && text[i] != 'E')) return true;
  ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  for (; i < n && is_digit(text[i]); ++i)
    if (d.exp10 < 1'000'000'000'000) d.exp10 = d.exp10 * 10 + (text[i] - '0');
  if (negative) d.exp10 = -d.exp10;
  return i != start;
}

// |value| of a scanned text by the standard reader, correctly rounded:
// +inf on overflow, 0 on underflow.
double read_standard(std::string_view text, const DecimalText& d) {
  double v = 0;
  const auto r = std::from_chars(text.data() + d.body, text.data() + text.size(), v, std::chars_format::general);
  // Out of range is either overflow or underflow; a value of at least 1 can
  // only overflow.
  if (r.ec == std::errc::result_out_of_range)
    return d.nonzero && d.lead10 + d.exp10 >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return v;
}

}  // namespace

char* write_float_repr(char* out, double x) {
  const auto put = [out](std::string_view text) { return std::copy(text.begin(), text.end(), out); };
  if (const char* t = non_finite_text(x)) return put(t);
  if (x == 0) return put(std::signbit(x) ? "-0.0" : "0.0");
  Decimal d;
  if (!num_quick::shortest_digits(x, d)) shortest_digits(x, d);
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
  if (auto quick = num_quick::round_to_digits(x, static_cast<int>(digits))) return *quick;
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, static_cast<int>(digits) - 1);
  return *parse_decimal(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

bool digits_stable(double x, double relative_error, unsigned digits) {
  if (relative_error == 0) return true;
  if (!(relative_error < 0.25)) return false;
  if (auto quick = num_quick::digits_stable(x, relative_error, static_cast<int>(digits))) return *quick;
  // The two ends of the reach, widened by a rounding of their own.
  const double a = std::fabs(x);
  const double reach = relative_error * (1 + 0x1p-50) + 0x1p-52;
  return round_to_digits(a * (1 - reach), digits) == round_to_digits(a * (1 + reach), digits);
}

std::optional<double> round_to_stable_digits(double x, double relative_error, unsigned digits) {
  return num_quick::round_to_stable_digits(x, relative_error, static_cast<int>(digits));
}

std::string complex_part_repr(double x) {
  if (const char* t = non_finite_text(x)) return t;
  std::string s = float_repr(x);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

namespace {

// Whether the decimal m 10^scale of a scanned text is a double exactly; a
// no for more than 19 significant digits (trailing zeros among them).
bool decimal_exact(const DecimalText& d, std::int64_t scale) {
  if (!d.nonzero) return true;
  if (d.significant > 19) return false;
  std::uint64_t m = d.mantissa;
  std::int64_t ten = scale;
  while (m % 10 == 0) {
    m /= 10;
    ++ten;
  }
  constexpr std::uint64_t kWhole = std::uint64_t{1} << 53;
  // A whole number m 10^ten: a double up to 2^53, m at most 2^53 / 10^ten
  // (10^16 is beyond it).
  static constexpr auto kMostTimesTen = [] {
    std::array<std::uint64_t, 16> most{};
    std::uint64_t power = 1;
    for (std::uint64_t& m : most) {
      m = kWhole / power;
      power *= 10;
    }
    return most;
  }();
  if (ten >= 0) return ten < 16 && m <= kMostTimesTen[static_cast<std::size_t>(ten)];
  // m 10^-k is (m / 5^k) 2^-k: a double where 5^k divides m, and the power
  // of two stays in the normal range.
  if (ten < -1000) return false;
  for (; ten < 0; ++ten) {
    if (m % 5 != 0) return false;
    m /= 5;
  }
  return m <= kWhole;
}

// parse_decimal, telling whether the double is the decimal where `exact`
// asks.
std::optional<double> read_decimal_text(std::string_view text, bool* exact) {
  DecimalText d;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  d.body = i;
  if (!scan_mantissa(text, i, d) || !scan_exponent(text, i, d) || i != text.size()) return std::nullopt;
  const std::int64_t scale = d.exp10 - static_cast<std::int64_t>(d.frac_digits);
  if (exact) *exact = decimal_exact(d, scale);
  if (double v; num_quick::read_decimal(d.mantissa, d.significant, scale, v)) return d.negative ? -v : v;
  const double v = read_standard(text, d);
  return d.negative ? -v : v;
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) { return read_decimal_text(text, nullptr); }

std::optional<double> parse_decimal(std::string_view text, bool& exact) { return read_decimal_text(text, &exact); }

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

std::string group_digits(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace ov
