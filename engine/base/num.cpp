#include "engine/base/num.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/unicode.h"

namespace ov {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits and decimal exponent of a finite, non-zero double as written by
// to_chars in scientific form: "d.ddde+XX" → D = "dddd", X = XX.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal split_scientific(const char* first, const char* last) {
  Decimal d;
  const char* p = first;
  if (p != last && *p == '-') ++p;
  d.digits.reserve(static_cast<std::size_t>(last - p));
  while (p != last && *p != 'e') {
    if (*p != '.') d.digits.push_back(*p);
    ++p;
  }
  if (p != last) {
    ++p;  // 'e'
    bool neg = false;
    if (p != last && (*p == '+' || *p == '-')) {
      neg = *p == '-';
      ++p;
    }
    int e = 0;
    std::from_chars(p, last, e);
    d.exponent = neg ? -e : e;
  }
  return d;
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

const char* non_finite_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return nullptr;
}

// A double has at most 767 significant decimal digits; beyond that the
// rounding to p digits is exact and "%g" drops the trailing zeros, so every
// larger count gives the same text.
constexpr unsigned kMaxUsefulDigits = 800;

}  // namespace

std::string float_repr(double x) {
  if (const char* t = non_finite_text(x)) return t;
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  Decimal d = split_scientific(buf, r.ptr);
  const std::string& D = d.digits;
  const int X = d.exponent;
  std::string out;
  if (x < 0) out.push_back('-');
  if (X < -4 || X > 15) {
    out.push_back(D[0]);
    if (D.size() > 1) {
      out.push_back('.');
      out.append(D, 1);
    }
    append_exponent(out, X);
  } else if (X < 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-X - 1), '0');
    out.append(D);
  } else {
    const std::size_t int_len = static_cast<std::size_t>(X) + 1;
    if (D.size() > int_len) {
      out.append(D, 0, int_len);
      out.push_back('.');
      out.append(D, int_len);
    } else {
      out.append(D);
      out.append(int_len - D.size(), '0');
      out.append(".0");
    }
  }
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
  Decimal d = split_scientific(buf, r.ptr);
  const std::string_view D = d.digits;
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
  while (i < n && is_digit(text[i])) {
    if (!nonzero && text[i] != '0') {
      nonzero = true;
      lead10 = -static_cast<std::int64_t>(int_digits);  // adjusted below
    }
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
