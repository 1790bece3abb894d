/*
 * Turns script arguments and text into exact rationals. Arguments are dispatched by kind: two
 * numbers are divided, a float is converted to its ratio, and a string goes through the text
 * reader, whose result or error is passed on. That reader takes off the sign, then reads either a
 * ratio with '/' or a decimal with an optional point and exponent, and puts the sign back last.
 * Digits are checked before they reach the big-integer conversion, which relies on that check.
 */
#include "engine/script/fraction.h"

#include <string>
#include <utility>

#include "engine/base/unicode.h"
#include "engine/script/arith.h"

namespace ov {

namespace {

bool all_ascii_digits(std::string_view s) {
  // True for an empty text, so a caller that needs a digit must test for that itself.
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits only (checked by the caller); an empty text reads as 0.
mpz_class read_digits(std::string_view digits) {
  if (digits.empty()) return 0;
  mpz_class z;
  // The copy supplies the terminating null that a string_view lacks, and the explicit base 10
  // keeps leading zeros from meaning octal.
  mpz_set_str(z.get_mpz_t(), std::string(digits).c_str(), 10);
  return z;
}

// An optional sign and at least one digit, within the signed 64-bit range.
std::optional<std::int64_t> read_exponent(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || !all_ascii_digits(s)) return std::nullopt;
  // Accumulated as a negative number so that the most negative value fits.
  std::int64_t v = 0;
  for (char c : s) {
    if (__builtin_mul_overflow(v, 10, &v) || __builtin_sub_overflow(v, c - '0', &v)) return std::nullopt;
  }
  if (negative) return v;
  // Reached by "9223372036854775808" without a minus, whose negation would overflow.
  if (v == INT64_MIN) return std::nullopt;
  return -v;
}

PyError invalid_literal(std::string_view text) {
  return err_value("Invalid literal for Fraction: " + str_repr(text));
}

}  // namespace

PyResultOf<mpq_class> fraction_from_text(std::string_view text) {
  std::string_view s = uni::trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  mpq_class q;
  if (auto slash = s.find('/'); slash != std::string_view::npos) {
    std::string_view num = s.substr(0, slash), den = s.substr(slash + 1);
    if (num.empty() || den.empty() || !all_ascii_digits(num) || !all_ascii_digits(den)) return invalid_literal(text);
    mpz_class d = read_digits(den);
    // Must precede canonicalize, which would divide by zero.
    if (sgn(d) == 0) return err_zero_division();
    q = mpq_class(read_digits(num), d);
    // GMP arithmetic expects lowest terms and the two-part constructor does not reduce, so 6/8
    // becomes 3/4 here.
    q.canonicalize();
  } else {
    std::string_view mantissa = s;
    std::int64_t exponent = 0;
    if (auto e = s.find_first_of("eE"); e != std::string_view::npos) {
      mantissa = s.substr(0, e);
      auto exp = read_exponent(s.substr(e + 1));
      if (!exp) return invalid_literal(text);
      exponent = *exp;
    }
    std::string_view int_digits = mantissa, frac_digits;
    if (auto dot = mantissa.find('.'); dot != std::string_view::npos) {
      int_digits = mantissa.substr(0, dot);
      frac_digits = mantissa.substr(dot + 1);
    }
    if ((int_digits.empty() && frac_digits.empty()) || !all_ascii_digits(int_digits) ||
        !all_ascii_digits(frac_digits))
      return invalid_literal(text);
    // E = exponent - number of fraction digits, without a machine overflow.
    __int128 scale = static_cast<__int128>(exponent) - static_cast<__int128>(frac_digits.size());
    if (scale < -kMaxDecimalExponent || scale > kMaxDecimalExponent)
      return err_unsupported("a decimal exponent beyond 100000");
    std::string digits;
    digits.reserve(int_digits.size() + frac_digits.size());
    digits.append(int_digits).append(frac_digits);
    mpz_class d = read_digits(digits);
    mpz_class power;
    // The bound above keeps this power to at most 10^100000 and the cast in range. "1.25e-3" has
    // scale -3 - 2 = -5, so q is 125/100000, reduced to 1/800.
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(scale < 0 ? -scale : scale));
    if (scale >= 0) {
      q = mpq_class(d * power);
    } else {
      q = mpq_class(d, power);
      q.canonicalize();
    }
  }
  if (negative) q = -q;
  return q;
}

PyResult builtin_fraction(std::span<const Value> args) {
  if (args.empty() || args.size() > 2) return err_type("Fraction() takes one or two arguments");
  if (args.size() == 2) {
    if (!is_ratio_kind(args[0]) || !is_ratio_kind(args[1])) return unsupported_operand("Fraction");
    RatioView n(args[0]), d(args[1]);
    // Tested first because mpq_div must not get a zero divisor.
    if (mpq_sgn(d.get()) == 0) return err_zero_division();
    return fraction_of(mpq_div, n.get(), d.get());
  }
  const Value& x = args[0];
  if (x.is_float()) {
    OV_TRY(mpq_class q, float_to_ratio(x.as_float()));
    return fraction_value(std::move(q));
  }
  if (x.is_str()) {
    OV_TRY(mpq_class q, fraction_from_text(x.as_str()));
    return fraction_value(std::move(q));
  }
  if (auto q = value_to_ratio(x)) return fraction_value(std::move(*q));
  return err_type("argument should be a string or a Rational instance");
}

}  // namespace ov
