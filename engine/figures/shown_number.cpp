#include "engine/figures/shown_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/base/num.h"
#include "engine/core/units.h"

namespace ov::fig {
namespace {

// The most a decimal's exponent may say: far beyond any number a request or
// an answer writes, far within what the digit positions add to it.
constexpr std::int64_t kMaxExponent = std::int64_t{1} << 60;
// The most digits tried to tell a number from a landmark; a number closer
// still is shown whole.
constexpr std::size_t kMostDigitsTried = 40;

// A decimal as its significant digits: d1.d2d3... x 10^exponent, without
// leading or trailing zeros; no digits for zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The exponent after "e" or "E" at `at`, and where it ends; none when no
// digits follow or it passes kMaxExponent.
std::optional<std::int64_t> exponent_at(std::string_view text, std::size_t& at) {
  if (at == text.size() || (text[at] != 'e' && text[at] != 'E')) return std::int64_t{0};
  ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  std::int64_t e = 0;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), e);
  if (ec != std::errc() || end == text.data() + at || e > kMaxExponent) return std::nullopt;
  at = static_cast<std::size_t>(end - text.data());
  return negative ? -e : e;
}

// A plain decimal: an optional sign, digits with an optional point, an
// optional exponent; none for anything else.
std::optional<Decimal> read_decimal(std::string_view text) {
  Decimal d;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) d.negative = text[at++] == '-';
  std::int64_t seen = 0, leading_zeros = 0, point = -1;
  for (; at < text.size() && (is_digit(text[at]) || (text[at] == '.' && point < 0)); ++at) {
    if (text[at] == '.') {
      point = seen;
      continue;
    }
    if (d.digits.empty() && text[at] == '0') ++leading_zeros;
    else d.digits += text[at];
    ++seen;
  }
  if (seen == 0) return std::nullopt;
  const std::optional<std::int64_t> e = exponent_at(text, at);
  if (!e || at != text.size()) return std::nullopt;
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  if (point < 0) point = seen;
  d.exponent = d.digits.empty() ? 0 : point - leading_zeros - 1 + *e;
  return d;
}

// Rounded to p (>= 1) significant digits, ties to even, as "%g" rounds.
Decimal rounded(const Decimal& d, std::size_t p) {
  if (d.digits.size() <= p) return d;
  Decimal r{d.negative, d.digits.substr(0, p), d.exponent};
  const char next = d.digits[p];
  const bool tie_odd = next == '5' && d.digits.size() == p + 1 && (d.digits[p - 1] - '0') % 2 == 1;
  if (next > '5' || (next == '5' && d.digits.size() > p + 1) || tie_odd) {
    std::size_t k = p;
    while (k > 0 && r.digits[k - 1] == '9') --k;
    if (k == 0) {  // all nines: a one at the next power of ten
      r.digits.resize(1);
      r.digits[0] = '1';
      ++r.exponent;
    } else {
      ++r.digits[k - 1];
      r.digits.resize(k);
    }
  }
  r.digits.erase(r.digits.find_last_not_of('0') + 1);
  return r;
}

void append_integer(std::string& out, std::int64_t n) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
  out.append(buffer, end);
}

// C's "%g" at precision p of a non-zero decimal already rounded to p digits.
std::string g_text(const Decimal& d, std::size_t p) {
  std::string out = d.negative ? "-" : "";
  const std::string& s = d.digits;
  const std::int64_t x = d.exponent;
  if (x < -4 || x >= static_cast<std::int64_t>(p)) {
    out += s[0];
    if (s.size() > 1) out.append(".").append(s, 1);
    out += x < 0 ? "e-" : "e+";
    if (x > -10 && x < 10) out += '0';
    append_integer(out, x < 0 ? -x : x);
  } else if (x < 0) {
    out.append("0.").append(static_cast<std::size_t>(-x - 1), '0').append(s);
  } else {
    const std::size_t whole = static_cast<std::size_t>(x) + 1;
    out.append(s, 0, whole);
    if (s.size() < whole) out.append(whole - s.size(), '0');
    if (s.size() > whole) out.append(".").append(s, whole);
  }
  return out;
}

// The values a number in a unit may be mistaken for when its digits are
// cut: 0; either way 1 for a number of no dimension (100 in %) and the speed
// of light for a speed (1 in c); and absolute zero in a unit with an offset
// (-273.15 in degC). A unit that does not read has 0 alone.
class Landmarks {
 public:
  explicit Landmarks(std::string_view unit) {
    if (unit.empty() || unit == "1") {
      one_ = Decimal{false, "1", 0};
      return;
    }
    const Fallible<Unit> in = read_unit(unit);
    const Fallible<Unit> light = read_unit("c");
    if (!in.ok() || !light.ok()) return;
    if (in->offset != 0) absolute_zero_ = decimal_of(-in->offset / in->factor);
    else if (in->dim.dimensionless()) one_ = decimal_of(1 / in->factor);
    else if (in->dim == light->dim) one_ = decimal_of(light->factor / in->factor);
  }

  // Whether a number's text at p significant digits reads as one of them.
  bool read_in(std::string_view text, std::size_t p) const {
    if (absolute_zero_ && text == g_text(rounded(*absolute_zero_, p), p)) return true;
    if (text.starts_with('-')) text.remove_prefix(1);
    return text == "0" || (one_ && text == g_text(rounded(*one_, p), p));
  }

  // Whether the decimal is one of them.
  bool held_by(const Decimal& d) const {
    const auto same = [&](const Decimal& landmark) {
      return d.digits == landmark.digits && d.exponent == landmark.exponent;
    };
    return d.digits.empty() || (one_ && same(*one_)) ||
           (absolute_zero_ && d.negative == absolute_zero_->negative && same(*absolute_zero_));
  }

 private:
  static std::optional<Decimal> decimal_of(double x) {
    char buffer[kMaxFloatReprSize];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    return read_decimal(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }

  std::optional<Decimal> one_;            // the landmark besides 0 either way, positive
  std::optional<Decimal> absolute_zero_;  // with its sign
};

// d, which is none of the landmarks, at the fewest digits (at least
// `digits`) that do not read as one; whole when even many digits would.
std::string told_apart(const Decimal& d, std::size_t digits, const Landmarks& landmarks) {
  for (std::size_t p = digits; p <= std::max(digits, kMostDigitsTried); ++p) {
    std::string text = g_text(rounded(d, p), p);
    if (!landmarks.read_in(text, p)) return text;
  }
  return g_text(d, std::max(d.digits.size(), kMostDigitsTried + 1));
}

// The decimal of a number whose text at `digits` digits reads as a landmark
// the number is not; none for any other (and for one beyond the doubles).
std::optional<Decimal> misread(std::string_view decimal, double x, std::string_view text, unsigned digits,
                               const Landmarks& landmarks) {
  if (!std::isfinite(x) || !landmarks.read_in(text, std::max(digits, 1u))) return std::nullopt;
  std::optional<Decimal> d = read_decimal(decimal);
  if (!d || landmarks.held_by(*d)) return std::nullopt;
  return d;
}

}  // namespace

std::string shown_decimal(std::string_view decimal, unsigned digits, std::string_view unit) {
  const std::optional<double> x = parse_decimal(decimal);
  if (!x) return std::string(decimal);
  std::string text = format_number(*x, digits);
  const Landmarks landmarks(unit);
  if (const std::optional<Decimal> d = misread(decimal, *x, text, digits, landmarks))
    return told_apart(*d, std::max(digits, 1u), landmarks);
  return text;
}

std::string shown_number(double x, unsigned digits, std::string_view unit) {
  if (!std::isfinite(x)) return format_number(x, digits);
  return shown_decimal(float_repr(x), digits, unit);
}

std::string echoed_decimal(std::string_view decimal, unsigned digits, std::string_view unit) {
  const std::optional<double> x = parse_decimal(decimal);
  if (!x) return std::string(decimal);
  // A zero typed with a sign reads "-0" in digits, which is no number typed.
  if (*x == 0 && std::signbit(*x)) return std::string(decimal);
  std::string text = format_number(*x, digits);
  return misread(decimal, *x, text, digits, Landmarks(unit)) ? std::string(decimal) : text;
}

}  // namespace ov::fig
