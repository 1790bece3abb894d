// Expressions at the working precision.
#include "engine/mp/expr_eval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/mp/kernels.h"

namespace ov {

namespace {

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

std::uint64_t int_bits(std::uint64_t p) { return std::max<std::uint64_t>(p, 64); }

// The caller chooses R, so R + 64 could wrap past 2^64 to a tiny precision; the sum stays at the
// maximum instead.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

MpFloat unary(MpfrUnary f, const MpFloat& x, std::uint64_t bits) {
  MpFloat r(bits);
  f(r.raw(), x.raw(), MPFR_RNDN);
  return r;
}

// a / b at `bits` bits.
MpFloat quotient(const MpFloat& a, const MpFloat& b, std::uint64_t bits) {
  MpFloat r(bits);
  mpfr_div(r.raw(), a.raw(), b.raw(), MPFR_RNDN);
  return r;
}

// At least 64 bits wide, but the width never matters for 1, which is exact; the quotient's own
// precision decides the rounding.
MpFloat one(std::uint64_t p) { return MpFloat::from_i64(1, int_bits(p)); }

bool finite_zero(const MpFloat& x) { return x.is_zero(); }
// A number of negative sign other than NaN (negative zero and -inf included).
bool negative_sign(const MpFloat& x) { return !x.is_nan() && x.is_negative(); }

// A double as a signed 64-bit integer, saturating; NaN gives 0.
std::int64_t saturating_i64(double d) {
  // NaN must go first: it fails both comparisons below, and casting it to an integer is undefined.
  if (std::isnan(d)) return 0;
  // The bound is 2^63, since the largest signed value, 2^63 - 1, has no double of its own. -2^63
  // does have one and converts exactly, so the lower test is strict.
  if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// B^n at P bits for an integer n; for n < 0, 1 over B^|n|.
MpEvalResult integer_power(const MpFloat& b, std::int64_t n, std::uint64_t P) {
  // Tested before the power is taken, as the reciprocal of 0 would otherwise come out as an
  // infinity rather than a failure.
  if (n < 0 && finite_zero(b)) return EvalFailure::DivisionByZero;
  // Negating in unsigned arithmetic keeps the smallest n valid: -2^63 has magnitude 2^63, which a
  // signed negation would overflow.
  const unsigned long mag = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  MpFloat r(P);
  mpfr_pow_ui(r.raw(), b.raw(), mag, MPFR_RNDN);
  r = mpf_round(std::move(r), P);
  if (n >= 0) return r;
  // The power is rounded before it is inverted: for 2^-3, r is 8 and the result 0.125.
  return mpf_round(quotient(one(P), r, P), P);
}

// Walks the expression recursively and hands the first failure straight up. P is read once, at
// construction, so one walk uses one precision throughout.
class MpEvaluator {
 public:
  MpEvaluator(const MpBinding& binding, std::uint64_t rational_bits)
      : binding_(binding), R_(std::max<std::uint64_t>(rational_bits, 1)), P_(get_precision()) {}

  MpEvalResult eval(const Expr& e) {
    switch (e.kind()) {
      case ExprKind::Number: return number(e.number());
      case ExprKind::Pi: return mpf_round(mp_const_pi(P_), P_);
      case ExprKind::E: return mpf_round(mp_const_e(P_), P_);
      case ExprKind::Symbol: return symbol(e.name());
      case ExprKind::Add: return fold(e, mpfr_add);
      case ExprKind::Mul: return fold(e, mpfr_mul);
      case ExprKind::Pow: return power(e);
      case ExprKind::Func: return function(e);
      default: return EvalFailure::Undefined;  // zoo, nan
    }
  }

 private:
  using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

  // p/q: p rounded to R bits, divided by q at R + 64 bits, rounded to R.
  MpFloat number(const mpq_class& q) const {
    // The numerator passes through max(P, 64) bits before R. For 1/3 with R = 53, 1 is divided by
    // 3 at 117 bits and the quotient rounded to 53.
    MpFloat num = mpf_round(bigint_to_mpf(q.get_num(), P_), R_);
    if (mpz_cmp_ui(q.get_den_mpz_t(), 1) == 0) return num;
    MpFloat den = bigint_to_mpf(q.get_den(), P_);
    return mpf_round(quotient(num, den, saturating_add(R_, 64)), R_);
  }

  MpEvalResult symbol(const std::string& name) const {
    for (std::size_t i = 0; i < binding_.names.size(); ++i) {
      if (binding_.names[i] != name) continue;
      // The first match decides: a later parameter of the same name is not tried, even when this
      // one has no value.
      if (i >= binding_.values.size()) return EvalFailure::Undefined;
      // The bound value keeps its own precision; rounding to P happens in the operation that uses
      // it.
      return binding_.values[i];
    }
    return EvalFailure::Undefined;
  }

  // Works left to right and rounds to P after each step, so the order of the operands can change
  // the last bits. It needs at least one operand, and a zero factor does not hide a failure in a
  // later one.
  MpEvalResult fold(const Expr& e, MpfrBinary op) {
    const auto& items = e.args();
    MpEvalResult first = eval(items[0]);
    if (!first.ok()) return first;
    MpFloat acc = std::move(first).value();
    for (std::size_t i = 1; i < items.size(); ++i) {
      MpEvalResult r = eval(items[i]);
      if (!r.ok()) return r;
      MpFloat next(P_);
      op(next.raw(), acc.raw(), r.value().raw(), MPFR_RNDN);
      acc = mpf_round(std::move(next), P_);
    }
    return acc;
  }

  MpEvalResult power(const Expr& e) {
    MpEvalResult base = eval(e.base());
    if (!base.ok()) return base;
    const MpFloat& b = base.value();
    const Expr& c = e.exponent();
    // An integer exponent is read exactly from the expression, not through number(), which could
    // round it to R bits.
    if (c.is(ExprKind::Number) && mpz_cmp_ui(c.number().get_den_mpz_t(), 1) == 0) {
      const mpz_class& k = c.number().get_num();
      if (!mpz_fits_slong_p(k.get_mpz_t())) return EvalFailure::Overflow;
      return integer_power(b, k.get_si(), P_);
    }
    // An exponent of exactly 1/2 becomes a square root; a base of negative zero or -inf is refused
    // along with negative numbers.
    if (c.is(ExprKind::Number) && mpq_cmp_si(c.number().get_mpq_t(), 1, 2) == 0) {
      if (negative_sign(b)) return EvalFailure::NotReal;
      return mpf_round(unary(mpfr_sqrt, b, P_), P_);
    }
    MpEvalResult ex = eval(c);
    if (!ex.ok()) return ex;
    return general_power(b, ex.value());
  }

  MpEvalResult general_power(const MpFloat& b, const MpFloat& x) const {
    // Zero bases are settled here: 0^-2 fails, 0^0 is 1, and 0^2 is 0.
    if (finite_zero(b)) {
      if ((x.is_inf() && x.is_negative()) || (!x.is_nan() && !x.is_inf() && x.is_negative())) {
        return EvalFailure::DivisionByZero;
      }
      return mpf_round(MpFloat::from_i64(x.is_zero() ? 1 : 0, int_bits(P_)), P_);
    }
    if (negative_sign(b)) {
      // NaN and infinite exponents are not integers for MPFR, so with a negative base they end
      // here as well. (-2)^3 goes on to integer_power and gives -8.
      if (mpfr_integer_p(x.raw()) == 0) return EvalFailure::NotReal;
      return integer_power(b, saturating_i64(mpf_to_f64(x)), P_);
    }
    return mpf_round(mp_pow(b, x, P_), P_);
  }

  MpEvalResult function(const Expr& e) {
    MpEvalResult arg = eval(e.arg());
    if (!arg.ok()) return arg;
    MpEvalResult r = mp_func_eval(e.func(), arg.value(), P_);
    if (!r.ok()) return r;
    return mpf_round(std::move(r).value(), P_);
  }

  // Held by reference: the binding, and the arrays its spans view, must outlive the evaluator.
  const MpBinding& binding_;
  const std::uint64_t R_;
  const std::uint64_t P_;
};

MpEvalResult logarithm(const MpFloat& x, std::uint64_t bits) {
  if (x.is_nan()) return x;
  if (x.is_inf() && !x.is_negative()) return x;
  // The sign is tested before zero, so -0 is NotReal while +0 goes on to give -inf.
  if (x.is_negative()) return EvalFailure::NotReal;  // -inf, a negative number, -0
  if (x.is_zero()) {
    MpFloat r(bits);
    mpfr_set_inf(r.raw(), -1);
    return r;
  }
  return unary(mpfr_log, x, bits);
}

// 1 / sin x (csc) or cos x / sin x (cot).
MpEvalResult over_sine(const MpFloat& x, std::uint64_t bits, bool cotangent) {
  MpFloat s = mp_sin(x, bits);
  if (finite_zero(s)) return EvalFailure::DivisionByZero;
  return quotient(cotangent ? mp_cos(x, bits) : one(bits), s, bits);
}

MpEvalResult arc(MpfrUnary f, const MpFloat& x, std::uint64_t bits) {
  // The range is judged on x read as a double. NaN compares false and passes through to f, which
  // returns NaN.
  if (std::fabs(mpf_to_f64(x)) > 1) return EvalFailure::NotReal;
  return unary(f, x, bits);
}

MpEvalResult absolute(const MpFloat& x, std::uint64_t bits) {
  if (x.is_nan()) return x;
  // Never narrower than x, so taking the absolute value loses no bits here; function() rounds to P
  // afterwards.
  return unary(mpfr_abs, x, std::max<std::uint64_t>(bits, x.prec()));
}

}  // namespace

MpEvalResult expr_eval_mpf(const Expr& e, const MpBinding& binding, std::uint64_t rational_bits) {
  return MpEvaluator(binding, rational_bits).eval(e);
}

// Special cases are left to MPFR, which gives NaN for a negative finite base with a non-integral
// exponent; general_power turns that case into NotReal before calling.
MpFloat mp_pow(const MpFloat& x, const MpFloat& y, std::uint64_t bits) {
  MpFloat r(bits);
  mpfr_pow(r.raw(), x.raw(), y.raw(), MPFR_RNDN);
  return r;
}

MpFloat bigint_to_mpf(const mpz_class& z, std::uint64_t bits) {
  MpFloat r(int_bits(bits));
  mpfr_set_z(r.raw(), z.get_mpz_t(), MPFR_RNDN);
  return r;
}

MpEvalResult mp_func_eval(FuncKind kind, const MpFloat& x, std::uint64_t bits) {
  switch (kind) {
    case FuncKind::sin: return mp_sin(x, bits);
    case FuncKind::cos: return mp_cos(x, bits);
    case FuncKind::tan: return unary(mpfr_tan, x, bits);
    // No zero test as in csc and cot: pi/2 is irrational, so no binary number has a cosine of
    // exactly 0, whereas the sine is 0 at x = 0.
    case FuncKind::sec: return quotient(one(bits), mp_cos(x, bits), bits);
    case FuncKind::csc: return over_sine(x, bits, false);
    case FuncKind::cot: return over_sine(x, bits, true);
    case FuncKind::asin: return arc(mpfr_asin, x, bits);
    case FuncKind::acos: return arc(mpfr_acos, x, bits);
    case FuncKind::atan: return unary(mpfr_atan, x, bits);
    case FuncKind::sinh: return unary(mpfr_sinh, x, bits);
    case FuncKind::cosh: return unary(mpfr_cosh, x, bits);
    case FuncKind::tanh: return unary(mpfr_tanh, x, bits);
    case FuncKind::exp: return mp_exp(x, bits);
    case FuncKind::log: return logarithm(x, bits);
    case FuncKind::Abs: return absolute(x, bits);
  }
  return EvalFailure::Undefined;
}

}  // namespace ov
