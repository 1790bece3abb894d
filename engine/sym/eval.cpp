// Numeric evaluation of expressions in double precision.
#include "engine/sym/eval.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/value/value.h"

namespace ov {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kE = 2.718281828459045;

bool is_integer(const mpq_class& q) { return mpz_cmp_ui(q.get_den_mpz_t(), 1) == 0; }
bool is_half(const mpq_class& q) { return mpq_cmp_si(q.get_mpq_t(), 1, 2) == 0; }

// An integer exponent as a 32-bit int: clamped to the nearer end of the
// range, or none when it lies outside and clamping is not asked for.
std::optional<long> int32_exponent(const mpz_class& k, bool clamp) {
  // The range is that of a 32-bit int although the values are held in a long. The fit test must
  // precede get_si, which would otherwise drop high bits.
  constexpr long lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  if (mpz_fits_slong_p(k.get_mpz_t())) {
    long v = k.get_si();
    if (v >= lo && v <= hi) return v;
  }
  if (!clamp) return std::nullopt;
  return sgn(k) < 0 ? lo : hi;
}

// One evaluator for both rule sets: Ieee lets infinities and NaN through,
// the strict one turns them into Undefined (but for integer powers and
// square roots) and never names a division by zero.
template <bool Ieee>
class Evaluator {
 public:
  // Only a reference to the environment is kept, so it has to outlive the evaluator; the entry
  // points below use each evaluator for a single call.
  explicit Evaluator(const EvalEnv& env) : env_(env) {}

  EvalResult eval(const Expr& e) {
    switch (e.kind()) {
      // Integer powers and square roots may therefore give an infinity even under the strict
      // rules. With x = 1e200, x**2 alone is infinite, x**2 + 1 is Undefined because the sum is
      // tested, and atan(x**2) is finite again.
      case ExprKind::Pow: return power(e);  // checks finiteness itself
      default: return finite(plain(e));
    }
  }

 private:
  // The strict finiteness test.
  static EvalResult finite(EvalResult r) {
    if (!Ieee && r.ok() && !std::isfinite(r.value())) return EvalFailure::Undefined;
    return r;
  }

  EvalResult plain(const Expr& e) {
    switch (e.kind()) {
      case ExprKind::Number: return number(e.number());
      case ExprKind::Pi: return kPi;
      case ExprKind::E: return kE;
      case ExprKind::Symbol: {
        std::optional<double> v = env_(e.name());
        if (!v) return EvalFailure::Undefined;
        return *v;
      }
      case ExprKind::Add: return fold(e, /*product=*/false);
      case ExprKind::Mul: return fold(e, /*product=*/true);
      case ExprKind::Func: return function(e);
      default: return EvalFailure::Undefined;  // zoo, nan
    }
  }

  static EvalResult number(const mpq_class& q) {
    double d = nearest_double(q);
    // A rational too large for a double has no usable value: the IEEE rules continue with NaN
    // rather than infinity, the strict ones stop.
    if (std::isinf(d)) {
      if (Ieee) return std::numeric_limits<double>::quiet_NaN();
      return EvalFailure::Undefined;
    }
    return d;
  }

  // The strict sum starts from 0.0 and the product from 1.0; the IEEE ones
  // from their first operand.
  EvalResult fold(const Expr& e, bool product) {
    const auto& items = e.args();
    std::size_t i = 0;
    double acc = product ? 1.0 : 0.0;
    // Starting from the first operand preserves a sum of negative zeros, as 0.0 + -0.0 would give
    // 0.0. This branch needs at least one operand.
    if (Ieee) {
      EvalResult first = eval(items[0]);
      if (!first.ok()) return first;
      acc = first.value();
      i = 1;
    }
    for (; i < items.size(); ++i) {
      EvalResult r = eval(items[i]);
      // Evaluation runs left to right and stops at the first failure, so the order of the operands
      // decides which failure is reported.
      if (!r.ok()) return r;
      acc = product ? acc * r.value() : acc + r.value();
    }
    return acc;
  }

  EvalResult power(const Expr& e) {
    EvalResult base = eval(e.base());
    if (!base.ok()) return base;
    const double b = base.value();
    const Expr& c = e.exponent();
    // The exponent is inspected as an exact rational before any rounding to double, so a fraction
    // very close to an integer or to 1/2 does not take these two paths.
    if (c.is(ExprKind::Number) && is_integer(c.number())) return integer_power(b, c.number().get_num());
    if (c.is(ExprKind::Number) && is_half(c.number())) {
      // Neither -0.0 nor NaN is below 0, so both go on to std::sqrt. A base of -4 gives NotReal.
      if (b < 0) return EvalFailure::NotReal;
      return std::sqrt(b);
    }
    EvalResult exponent = eval(c);
    if (!exponent.ok()) return exponent;
    // This is the one kind of power whose result passes the strict finiteness test.
    return finite(real_power(b, exponent.value()));
  }

  static EvalResult integer_power(double b, const mpz_class& k) {
    // An exponent outside the 32-bit range is clamped under the IEEE rules and is Undefined under
    // the strict ones. Within the range, its conversion to double is exact.
    std::optional<long> n = int32_exponent(k, Ieee);
    if (!n) return EvalFailure::Undefined;
    // 1/x at 0 ends here: DivisionByZero under the IEEE rules, Undefined under the strict ones.
    if (b == 0.0 && *n < 0) return Ieee ? EvalFailure::DivisionByZero : EvalFailure::Undefined;
    return std::pow(b, static_cast<double>(*n));
  }

  static EvalResult real_power(double b, double e) {
    if (Ieee) {
      if (b == 0.0 && e < 0) return EvalFailure::DivisionByZero;
      // Only finite non-integer exponents are refused; infinities and NaN go on to std::pow.
      // Integer values still occur here when the exponent is not a literal number: (-3)**y with y
      // = 2 gives 9.
      if (b < 0 && std::isfinite(e) && e != std::trunc(e)) return EvalFailure::NotReal;
    } else {
      // The negated equality makes a NaN exponent count as non-integer, so with a negative base it
      // gives NotReal here.
      if (b < 0 && !(e == std::trunc(e))) return EvalFailure::NotReal;
      if (b == 0.0 && e < 0) return EvalFailure::Undefined;
    }
    return std::pow(b, e);
  }

  EvalResult function(const Expr& e) {
    EvalResult arg = eval(e.arg());
    if (!arg.ok()) return arg;
    return apply(e.func(), arg.value());
  }

  static EvalResult apply(FuncKind k, double x) {
    switch (k) {
      case FuncKind::sin: return std::sin(x);
      case FuncKind::cos: return std::cos(x);
      case FuncKind::tan: return std::tan(x);
      case FuncKind::sec: return 1.0 / std::cos(x);
      case FuncKind::csc:
        // The strict rules need no test of their own: 1.0 / 0.0 is infinite, and the finiteness
        // test in eval turns it into Undefined. The same holds for cot.
        if (Ieee && std::sin(x) == 0.0) return EvalFailure::DivisionByZero;
        return 1.0 / std::sin(x);
      case FuncKind::cot:
        if (Ieee && std::sin(x) == 0.0) return EvalFailure::DivisionByZero;
        return std::cos(x) / std::sin(x);
      case FuncKind::asin:
      case FuncKind::acos:
        // NaN fails this comparison and passes through std::asin or std::acos as NaN.
        if (std::fabs(x) > 1) return EvalFailure::NotReal;
        return k == FuncKind::asin ? std::asin(x) : std::acos(x);
      case FuncKind::atan: return std::atan(x);
      case FuncKind::sinh: return std::sinh(x);
      case FuncKind::cosh: return std::cosh(x);
      case FuncKind::tanh: return std::tanh(x);
      case FuncKind::exp: return std::exp(x);
      case FuncKind::log: return logarithm(x);
      case FuncKind::Abs: return std::fabs(x);
    }
    return EvalFailure::Undefined;
  }

  static EvalResult logarithm(double x) {
    if (x < 0) return EvalFailure::NotReal;
    // Under the IEEE rules the logarithm of 0 is a value that later steps can use: exp(log(x)) at
    // x = 0 gives 0. The comparison also holds for -0.0.
    if (x == 0.0) return Ieee ? EvalResult(-std::numeric_limits<double>::infinity()) : EvalFailure::Undefined;
    return std::log(x);
  }

  const EvalEnv& env_;
};

}  // namespace

EvalResult expr_eval_f64(const Expr& e, const EvalEnv& env) { return Evaluator<false>(env).eval(e); }

EvalResult expr_eval_f64_ieee(const Expr& e, const EvalEnv& env) { return Evaluator<true>(env).eval(e); }

PyError eval_failure_to_error(EvalFailure f) {
  switch (f) {
    case EvalFailure::DivisionByZero: return err_zero_division();
    // The evaluator above does not produce Overflow itself; this mapping also serves the failures
    // of series_eval, as used for derivatives.
    case EvalFailure::Overflow: return err_value("the expression is not defined there (OverflowError)");
    case EvalFailure::Undefined: return err_value("the expression is not defined there (ValueError)");
    case EvalFailure::NotReal: return err_value("the expression is not real there");
  }
  return err_value("the expression is not defined there (ValueError)");
}

PyResultOf<double> expr_value_f64(const Expr& e) {
  EvalResult r = expr_eval_f64(e, EmptyEnv);
  // Every failure becomes the same type error, so the reason is lost to the caller. The strict
  // rules apply, including their exception for a power at the top, whose value may be infinite.
  if (!r.ok()) return err_type("Cannot convert expression to float");
  return r.value();
}

}  // namespace ov
