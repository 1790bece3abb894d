/*
 * Computes the script's ** operator by picking a rule from the kinds of the two operands. Plain
 * Int and Float pairs are settled first, then the mp and symbolic hooks may claim the pair, and
 * after them come the complex, fraction, big integer and double rules. Integer powers stay exact
 * for exponents of zero or more and go through doubles for negative ones. Exact results are
 * bounded by an estimate of their size before they are computed. The rules call one another: a
 * fraction exponent that is whole returns to the dispatcher as an Int, and a negative double with
 * a fractional exponent moves on to the complex power.
 */
#include "engine/script/pow.h"

#include <cmath>
#include <utility>

#include "engine/script/arith.h"
#include "engine/sym/operators.h"

namespace ov {

namespace {

bool is_integer_kind(const Value& v) { return v.is_small_int() || v.is_bigint(); }

// Bool, Int, BigInt, Float or Mpf.
bool is_number(const Value& v) { return is_integer_kind(v) || v.is_float() || v.is_mpf(); }

// Raised from the exponent or a size estimate, before any large power is computed.
PyError too_big() { return err_unsupported("an integer beyond 64 bits"); }

// Both operands as doubles (the base first), then float_pow.
PyResult doubles_pow(const Value& a, const Value& b) {
  OV_TRY(double x, value_to_f64(a));
  OV_TRY(double y, value_to_f64(b));
  return float_pow(x, y);
}

mpz_class to_mpz(const Value& v) {
  if (v.is_bigint()) return v.as_bigint();
  return mpz_class(static_cast<long>(v.small_int()));
}

// Two Bool or Int operands.
PyResult small_int_pow(std::int64_t f, std::int64_t e) {
  // A negative exponent gives a Float even where the result is whole: 2 ** -1 is 0.5 and 1 ** -1
  // is 1.0.
  if (e < 0) {
    if (f == 0) return err_zero_division();
    return float_pow(static_cast<double>(f), static_cast<double>(e));
  }
  // Powers of -1, 0 and 1 never grow, so they are answered before the exponent limit below: (-1)
  // ** 2**40 is 1. 0 ** 0 is 1.
  if (f == -1) return Value::from_int((e & 1) ? -1 : 1);
  if (f == 0) return Value::from_int(e == 0 ? 1 : 0);
  if (f == 1) return Value::from_int(1);
  if (e >= (std::int64_t{1} << 32)) return too_big();
  std::int64_t result = 1, p = f;
  std::uint64_t n = static_cast<std::uint64_t>(e);
  bool overflow = false;
  // Square and multiply: for 3 ** 5 the result goes 3, then 243 = 3 * 81, while p goes 3, 9, 81.
  while (n != 0) {
    if ((n & 1) && __builtin_mul_overflow(result, p, &result)) {
      overflow = true;
      break;
    }
    n >>= 1;
    // p is not squared after the last bit, since that could report an overflow the result does not
    // have: 2 ** 62 ends with p at 2**32, whose square exceeds 64 bits.
    if (n != 0 && __builtin_mul_overflow(p, p, &p)) {
      overflow = true;
      break;
    }
  }
  if (!overflow) return Value::from_int(result);
  // After an overflow result and p hold wrapped values, so the power starts again from f.
  return bigint_pow(mpz_class(static_cast<long>(f)), static_cast<std::uint64_t>(e));
}

// Two integers of which one is a BigInt.
PyResult big_int_pow(const Value& a, const Value& b) {
  bool negative_exponent = b.is_bigint() ? sgn(b.as_bigint()) < 0 : b.small_int() < 0;
  if (negative_exponent) return doubles_pow(a, b);
  mpz_class base = to_mpz(a);
  // Bases 0, 1 and -1 are settled first because their powers stay small even when the exponent
  // fits no machine word.
  if (sgn(base) == 0) return Value::from_int(0);
  if (base == 1) return Value::from_int(1);
  if (base == -1) {
    bool odd = b.is_bigint() ? mpz_odd_p(b.as_bigint().get_mpz_t()) : (b.small_int() & 1);
    return Value::from_int(odd ? -1 : 1);
  }
  std::uint64_t e;
  if (b.is_bigint()) {
    if (!mpz_fits_ulong_p(b.as_bigint().get_mpz_t())) return too_big();
    e = mpz_get_ui(b.as_bigint().get_mpz_t());
  } else {
    e = static_cast<std::uint64_t>(b.small_int());
  }
  return bigint_pow(base, e);
}

// The Fraction rule: either operand a Fraction.
PyResult fraction_rule(const Value& a, const Value& b) {
  std::optional<std::int64_t> e;
  if (b.is_small_int()) {
    e = b.small_int();
  } else if (b.is_fraction() && b.as_fraction().get_den() == 1) {
    mpz_srcptr num = b.as_fraction().get_num_mpz_t();
    if (!mpz_fits_slong_p(num)) return too_big();
    e = mpz_get_si(num);
  }
  if (e) {
    if (is_integer_kind(a)) {
      // Here b is the Fraction, as a is an integer. A negative exponent keeps the result exact: 2
      // ** Fraction(-3, 1) is 1/8, where the Int exponent -3 would give a Float.
      if (*e < 0) {
        OV_TRY(mpq_class q, fraction_pow(mpq_class(to_mpz(a)), *e));
        return fraction_value(std::move(q));
      }
      // The new pair holds no Fraction, so this call cannot come back here.
      return value_pow(a, Value::from_int(*e));
    }
    if (a.is_float() || a.is_mpf()) return doubles_pow(a, b);
    if (a.is_fraction()) {
      OV_TRY(mpq_class q, fraction_pow(a.as_fraction(), *e));
      return fraction_value(std::move(q));
    }
    return unsupported_operand("**");
  }
  if (is_number(a) || a.is_fraction()) return doubles_pow(a, b);
  return unsupported_operand("**");
}

// 1 / q by the scaled quotient.
PyResultOf<CPair> complex_reciprocal(CPair q) {
  double abs_re = std::fabs(q.re), abs_im = std::fabs(q.im);
  // Dividing by the larger part avoids squaring both parts, which could overflow. For 3+4i the
  // second branch has t = 0.75 and den = 6.25, giving 0.12-0.16i.
  if (abs_re >= abs_im) {
    if (q.re == 0.0) return err_zero_division();
    double t = q.im / q.re;
    double den = q.re + q.im * t;
    return CPair{(1.0 + 0.0 * t) / den, (0.0 - t) / den};
  }
  if (abs_im >= abs_re) {
    double t = q.re / q.im;
    double den = q.re * t + q.im;
    return CPair{t / den, -1.0 / den};
  }
  // Reached only when a part is NaN, as both comparisons are then false.
  return CPair{NAN, NAN};
}

// a ** n for n >= 0 by binary powering with complex products.
CPair complex_powu(CPair a, std::int64_t n) {
  CPair r{1.0, 0.0}, p = a;
  for (std::int64_t mask = 1; mask <= n; mask <<= 1) {
    if (n & mask) r = complex_mul(r, p);
    p = complex_mul(p, p);
  }
  return r;
}

}  // namespace

PyResult float_pow(double x, double y) {
  // The order of these tests matters: y = 0 gives 1 even for a NaN base, and a base of 1 gives 1
  // even for a NaN exponent.
  if (y == 0.0) return Value::from_float(1.0);
  if (std::isnan(x)) return Value::from_float(NAN);
  if (std::isnan(y)) return Value::from_float(x == 1.0 ? 1.0 : NAN);
  if (std::isfinite(y)) {
    if (y < 0.0 && x == 0.0) return err_zero_division();
    // A negative base with a fractional exponent has a complex result: -8.0 ** (1/3), with the
    // base negative, is about 1+1.732i.
    if (x < 0.0 && std::floor(y) != y) {
      OV_TRY(CPair c, complex_pow(CPair{x, 0.0}, CPair{y, 0.0}));
      return Value::from_complex(c.re, c.im);
    }
  }
  double r = std::pow(x, y);
  // An infinity made from finite operands is an overflow error, as with 2.0 ** 1024.0; one that
  // comes from an infinite operand is returned.
  if (std::isfinite(x) && std::isfinite(y) && std::isinf(r)) return err_overflow();
  return Value::from_float(r);
}

PyResultOf<CPair> complex_pow(CPair a, CPair b) {
  const double x = a.re, y = a.im, c = b.re, d = b.im;
  CPair r;
  // Small whole exponents use repeated products, which avoid the rounding of the polar form:
  // (1+2i) ** 2 is exactly -3+4i. A negative one takes the reciprocal of the positive power.
  if (d == 0.0 && std::isfinite(c) && std::floor(c) == c && std::fabs(c) <= 100.0) {
    auto n = static_cast<std::int64_t>(c);
    if (n >= 1) {
      r = complex_powu(a, n);
    } else {
      CPair q = n == 0 ? CPair{1.0, 0.0} : complex_powu(a, -n);
      OV_TRY(r, complex_reciprocal(q));
    }
  } else if (c == 0.0 && d == 0.0) {
    r = CPair{1.0, 0.0};
  } else if (x == 0.0 && y == 0.0) {
    if (c < 0.0 || d != 0.0 || std::isnan(d)) return err_zero_division();
    r = CPair{0.0, 0.0};
  } else {
    // Polar form: the length is m**c / exp(at*d) and the angle at*c + d*log(m). For i ** i, m = 1
    // and at = pi/2, so the length is about 0.2079 and the angle 0.
    double m = std::hypot(x, y);
    double len = std::pow(m, c);
    double at = std::atan2(y, x);
    double phase = at * c;
    if (d != 0.0 || std::isnan(d)) {
      len = len / std::exp(at * d);
      phase = phase + d * std::log(m);
    }
    r = CPair{len * std::cos(phase), len * std::sin(phase)};
  }
  bool finite_args = std::isfinite(x) && std::isfinite(y) && std::isfinite(c) && std::isfinite(d);
  if (finite_args && (!std::isfinite(r.re) || !std::isfinite(r.im))) return err_overflow();
  return r;
}

PyResult bigint_pow(const mpz_class& base, std::uint64_t e) {
  std::size_t bits = bit_length(base);
  // Zero has no bits and must leave first, or bits - 1 would wrap around.
  if (bits == 0) return Value::from_int(e == 0 ? 1 : 0);
  std::uint64_t size;
  // A base of `bits` bits is at least 2**(bits-1) in magnitude, so e * (bits-1) is a lower bound:
  // 10 ** 100 is estimated at 300 bits and has 333.
  if (__builtin_mul_overflow(e, static_cast<std::uint64_t>(bits - 1), &size) || size > kMaxIntBits)
    return too_big();
  if (e == 0) return Value::from_int(1);
  if (bits == 1) return Value::from_int(sgn(base) < 0 && (e & 1) ? -1 : 1);
  mpz_class z;
  mpz_pow_ui(z.get_mpz_t(), base.get_mpz_t(), static_cast<unsigned long>(e));
  return bigint_to_value(std::move(z));
}

PyResultOf<mpq_class> fraction_pow(const mpq_class& q, std::int64_t e) {
  // Checking the range first also keeps the negation of e below from overflowing.
  if (e > kMaxExactPower || e < -kMaxExactPower) return err_unsupported("an exact power beyond 100000");
  mpz_class num = q.get_num(), den = q.get_den();
  if (e < 0) {
    if (sgn(num) == 0) return err_zero_division();
    std::swap(num, den);
    // The swap can leave the sign in the denominator, which GMP requires to be positive: (-2/3) **
    // -3 becomes (-3/2) ** 3, or -27/8.
    if (sgn(den) < 0) {
      num = -num;
      den = -den;
    }
    e = -e;
  }
  // Each part is bounded as an integer power is, before it is computed.
  for (const mpz_class* part : {&num, &den}) {
    std::uint64_t size;
    const std::uint64_t bits = sgn(*part) ? mpz_sizeinbase(part->get_mpz_t(), 2) : 0;
    if (bits > 1 && (__builtin_mul_overflow(static_cast<std::uint64_t>(e), bits - 1, &size) || size > kMaxIntBits))
      return too_big();
  }
  // Powers of coprime parts stay coprime: the result is in lowest terms.
  mpq_class r;
  mpz_pow_ui(r.get_num_mpz_t(), num.get_mpz_t(), static_cast<unsigned long>(e));
  mpz_pow_ui(r.get_den_mpz_t(), den.get_mpz_t(), static_cast<unsigned long>(e));
  return r;
}

PyResult value_pow(const Value& a, const Value& b) {
  if (a.is_small_int() && b.is_small_int()) return small_int_pow(a.small_int(), b.small_int());
  if (a.is_float() && b.is_float()) return float_pow(a.as_float(), b.as_float());
  // A Float and an Int: no hook or exact rule takes the pair, and the last
  // rule takes both as doubles.
  if (a.is_float() && b.is_int()) return float_pow(a.as_float(), static_cast<double>(b.as_int()));
  if (a.is_int() && b.is_float()) return float_pow(static_cast<double>(a.as_int()), b.as_float());
  // An empty result means the hook declined the pair, and the next rule is tried.
  if (mp_hook_operands(a, b))
    if (auto r = mp_binary_hook(a, b, "**")) return std::move(*r);
  if (sym_hook_operands(a, b))
    if (auto r = expr_binary_op(a, b, "**")) return std::move(*r);
  if (a.is_complex() || b.is_complex()) {
    auto x = value_to_complex(a);
    auto y = x ? value_to_complex(b) : std::nullopt;
    if (x && y) {
      OV_TRY(CPair c, complex_pow(CPair{x->real(), x->imag()}, CPair{y->real(), y->imag()}));
      return Value::from_complex(c.re, c.im);
    }
  }
  if (a.is_fraction() || b.is_fraction()) return fraction_rule(a, b);
  if (a.is_small_int() && b.is_small_int()) return small_int_pow(a.small_int(), b.small_int());
  if (is_integer_kind(a) && is_integer_kind(b)) return big_int_pow(a, b);
  if (!is_number(a) || !is_number(b)) return unsupported_operand("**");
  return doubles_pow(a, b);
}

}  // namespace ov
