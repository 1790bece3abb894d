// Numeric evaluation of expressions and the runtime conversions built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "engine/script/builtins.h"
#include "engine/script/cmath.h"
#include "engine/script/math.h"
#include "engine/script/order.h"
#include "engine/sym/eval.h"
#include "helpers.h"

namespace ov::symtest {
namespace {

using K = FuncKind;
using F = EvalFailure;

// Evaluates expressions to doubles with two evaluators, the strict expr_eval_f64 and
// expr_eval_f64_ieee, and expects from each either an exact double or a particular failure. Rows
// of EvalCase go through run, which binds x with Bound or passes EmptyEnv, and expect_outcome
// compares the result. The rows mark where the two differ, mainly at infinities, poles and very
// large exponents. The last tests take expressions through the runtime's conversions, calls and
// comparison, where the evaluator's separate failures become a single type error.
constexpr double kInf = std::numeric_limits<double>::infinity();

// x bound to one value.
struct Bound {
  double x;
  // Names other than x stay unbound, which is how the rows with y reach the unbound-symbol
  // failure.
  std::optional<double> operator()(std::string_view name) const {
    if (name == "x") return x;
    return std::nullopt;
  }
};

// A value or a failure, comparable in tables.
struct Outcome {
  bool ok;
  double value;
  F failure;
};
// The failure member is a filler here: expect_outcome does not read it when ok is true.
Outcome value(double v) { return {true, v, F::Undefined}; }
// Likewise the 0.0 is not compared for a failure.
Outcome fails(F f) { return {false, 0.0, f}; }

// Compares doubles exactly, without a tolerance. A failed ASSERT_EQ leaves this function alone, so
// run goes on with the remaining rows, and it also keeps value() from being read on a failed
// result.
void expect_outcome(const EvalResult& r, const Outcome& want, const std::string& what) {
  ASSERT_EQ(r.ok(), want.ok) << what;
  if (!want.ok) {
    EXPECT_EQ(r.failure(), want.failure) << what;
    return;
  }
  // NaN is unequal to itself, so an equality check could not pass for it. Equality also takes -0.0
  // and 0.0 as the same, so the sign of a zero needs a check of its own.
  if (std::isnan(want.value)) EXPECT_TRUE(std::isnan(r.value())) << what;
  else EXPECT_EQ(r.value(), want.value) << what;
}

// One expression with the result wanted from each evaluator, so that a row shows directly where
// they agree and where they differ.
struct EvalCase {
  const char* what;
  Expr e;
  std::optional<double> x;  // the binding of x, if any
  Outcome strict;
  Outcome ieee;
};

void run(const std::vector<EvalCase>& cases) {
  for (const EvalCase& c : cases) {
    // Tests whether a binding is present, not whether it is nonzero: the rows with x = 0.0 still
    // take this branch.
    if (c.x) {
      Bound env{*c.x};
      expect_outcome(expr_eval_f64(c.e, env), c.strict, std::string(c.what) + " (strict)");
      expect_outcome(expr_eval_f64_ieee(c.e, env), c.ieee, std::string(c.what) + " (ieee)");
    } else {
      expect_outcome(expr_eval_f64(c.e, EmptyEnv), c.strict, std::string(c.what) + " (strict)");
      expect_outcome(expr_eval_f64_ieee(c.e, EmptyEnv), c.ieee, std::string(c.what) + " (ieee)");
    }
  }
}

// The double nearest to pi/2 lies slightly off the true value, so its cosine is tiny but not zero
// and sec gives a large finite number instead of a pole.
const double kHalfPi = std::numbers::pi / 2;

TEST(SymEval, BothEvaluators) {
  Expr x = sym("x");
  const std::optional<double> none;
  // The strict evaluator fails for the exponent 2147483648 even at x = 1, where the power is
  // plainly 1, but accepts 2147483647. It lets pi**1000 overflow to infinity yet refuses
  // exp(1000). At the poles in this table it reports Undefined where the other reports
  // DivisionByZero, and log(0) is Undefined against minus infinity. Both treat a fractional power
  // of a negative base as not real, even x**(1/3) at -4, which has a real cube root.
  run({
      {"x + 1, unbound", sum({x, n(1)}), none, fails(F::Undefined), fails(F::Undefined)},
      {"pi**1000", pw(pi(), n(1000)), none, value(kInf), value(kInf)},
      {"exp(1000)", fn(K::exp, n(1000)), none, fails(F::Undefined), value(kInf)},
      {"x**2147483648, x = 1", pw(x, n(2147483648L)), 1.0, fails(F::Undefined), value(1.0)},
      {"x**2147483648, x = 2", pw(x, n(2147483648L)), 2.0, fails(F::Undefined), value(kInf)},
      {"x**2147483648, x = -1", pw(x, n(2147483648L)), -1.0, fails(F::Undefined), value(-1.0)},
      {"x**-2147483649, x = 1", pw(x, n(-2147483649L)), 1.0, fails(F::Undefined), value(1.0)},
      {"x**2147483647, x = -1", pw(x, n(2147483647L)), -1.0, value(-1.0), value(-1.0)},
      {"x**(1/2), x = -4", expr_sqrt(x), -4.0, fails(F::NotReal), fails(F::NotReal)},
      {"x**(1/3), x = -4", pw(x, q(1, 3)), -4.0, fails(F::NotReal), fails(F::NotReal)},
      {"x**3, x = -4", pw(x, n(3)), -4.0, value(-64.0), value(-64.0)},
      {"x**(-1), x = 0", pw(x, n(-1)), 0.0, fails(F::Undefined), fails(F::DivisionByZero)},
      {"x**(-1/3), x = 0", pw(x, q(-1, 3)), 0.0, fails(F::Undefined), fails(F::DivisionByZero)},
      {"x**(1/2), x = 4", expr_sqrt(x), 4.0, value(2.0), value(2.0)},
      {"log(x), x = 0", fn(K::log, x), 0.0, fails(F::Undefined), value(-kInf)},
      {"log(x), x = -1", fn(K::log, x), -1.0, fails(F::NotReal), fails(F::NotReal)},
      {"asin(x), x = 1", fn(K::asin, x), 1.0, value(kHalfPi), value(kHalfPi)},
      {"asin(x), x = 1.5", fn(K::asin, x), 1.5, fails(F::NotReal), fails(F::NotReal)},
      {"acos(x), x = -1.5", fn(K::acos, x), -1.5, fails(F::NotReal), fails(F::NotReal)},
      {"csc(x), x = 0", fn(K::csc, x), 0.0, fails(F::Undefined), fails(F::DivisionByZero)},
      {"cot(x), x = 0", fn(K::cot, x), 0.0, fails(F::Undefined), fails(F::DivisionByZero)},
      {"sec(x), x near pi/2", fn(K::sec, x), kHalfPi, value(1.0 / std::cos(kHalfPi)), value(1.0 / std::cos(kHalfPi))},
      {"Abs(x), x = -2", fn(K::Abs, x), -2.0, value(2.0), value(2.0)},
      {"zoo", zoo(), none, fails(F::Undefined), fails(F::Undefined)},
      {"nan", nan(), none, fails(F::Undefined), fails(F::Undefined)},
      {"E*pi", prod({Expr::e(), pi()}), none, value(2.718281828459045 * 3.141592653589793),
       value(2.718281828459045 * 3.141592653589793)},
      {"1/3", q(1, 3), none, value(1.0 / 3.0), value(1.0 / 3.0)},
  });
}

TEST(SymEval, FinitenessAndOrder) {
  Expr x = sym("x");
  const std::optional<double> none;
  // Raw nodes are used where a canonical builder could change what is tested: pi**1000 - pi**1000
  // must not cancel to 0 before evaluation, and 1 + 1 must remain a computed exponent. They also
  // fix the operand order. With log(-1) placed first the answer is NotReal, while in y**(log(-x))
  // the unbound base y is met first and the answer is Undefined.
  run({
      // An infinite integer power passes, a sum or product of it does not.
      {"pi**1000 + 1", sum({pw(pi(), n(1000)), n(1)}), none, fails(F::Undefined), value(kInf)},
      {"2*pi**1000", prod({n(2), pw(pi(), n(1000))}), none, fails(F::Undefined), value(kInf)},
      {"pi**1000 - pi**1000", raw_add({pw(pi(), n(1000)), neg(pw(pi(), n(1000)))}), none, fails(F::Undefined),
       value(std::numeric_limits<double>::quiet_NaN())},
      // A rational beyond the double range; a rational below the subnormals.
      {"10**400", pw(n(10), n(400)), none, fails(F::Undefined), value(std::numeric_limits<double>::quiet_NaN())},
      {"-10**-400", neg(pw(n(10), n(-400))), none, value(-0.0), value(-0.0)},
      {"x = inf", x, kInf, fails(F::Undefined), value(kInf)},
      // The first failure in order wins: log(-1) before the unbound y.
      {"log(-x) + y, x = 1", raw_add({fn(K::log, neg(x)), sym("y")}), 1.0, fails(F::NotReal), fails(F::NotReal)},
      {"y**(log(-x)), x = 1", raw_pow(sym("y"), fn(K::log, neg(x))), 1.0, fails(F::Undefined), fails(F::Undefined)},
      // A non-integer exponent of a negative base; an integral one.
      {"x**Abs(pi), x = -8", raw_pow(x, fn(K::Abs, pi())), -8.0, fails(F::NotReal), fails(F::NotReal)},
      {"x**(1 + 1), x = -3", raw_pow(x, raw_add({n(1), n(1)})), -3.0, value(9.0), value(9.0)},
  });
  // The table's equality check would accept 0.0 for this row, so the sign bit is tested
  // separately: a negative rational too small for a double must round to -0.0.
  EXPECT_TRUE(std::signbit(expr_eval_f64(neg(pw(n(10), n(-400))), EmptyEnv).value()));
}

TEST(SymEval, FailuresAsErrors) {
  struct Row {
    F failure;
    PyError error;
  };
  // Overflow and Undefined both become value errors and differ in the name given in parentheses,
  // so the full error is compared. The evaluator rows above do not expect Overflow, which makes
  // this table the check on its text.
  const Row rows[] = {
      {F::DivisionByZero, err_zero_division()},
      {F::Overflow, err_value("the expression is not defined there (OverflowError)")},
      {F::Undefined, err_value("the expression is not defined there (ValueError)")},
      {F::NotReal, err_value("the expression is not real there")},
  };
  for (const Row& r : rows) EXPECT_EQ(eval_failure_to_error(r.failure), r.error);
}

TEST(SymEval, RuntimeConversions) {
  Expr x = sym("x");
  Value root2 = expr_to_value(expr_sqrt(n(2)));
  // The result is dereferenced on the next line, so a failure has to stop the test here.
  ASSERT_TRUE(value_to_f64(root2).ok());
  EXPECT_EQ(*value_to_f64(root2), 1.4142135623730951);
  auto z = value_to_complex(root2);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->real(), 1.4142135623730951);
  EXPECT_EQ(z->imag(), 0.0);
  // Four different causes share this one error: an unbound symbol, a number beyond the double
  // range, the logarithm of a negative number and complex infinity. The evaluator's own reason
  // does not come through the conversion.
  const PyError not_float = err_type("Cannot convert expression to float");
  for (const Expr& e : {sum({x, n(1)}), pw(n(10), n(400)), fn(K::log, n(-1)), zoo()}) {
    PyResultOf<double> r = value_to_f64(expr_to_value(e));
    ASSERT_TRUE(r.is_err()) << text(e);
    EXPECT_EQ(r.error(), not_float) << text(e);
  }
  // The complex conversion reports an unbound symbol by an empty result and carries no error.
  EXPECT_FALSE(value_to_complex(expr_to_value(sum({x, n(1)}))));
}

TEST(SymEval, RuntimeCallsOnExpressions) {
  Value root2 = expr_to_value(expr_sqrt(n(2)));
  PyResult f = builtin_float(root2);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->as_float(), 1.4142135623730951);
  // The integer 2 is wrapped as an expression here, so math.sqrt has to evaluate its argument
  // before taking the root.
  PyResult s = math_call("sqrt", expr_to_value(n(2)));
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->as_float(), 1.4142135623730951);
  PyResult c = cmath_call("sqrt", expr_to_value(pi()));
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->complex_re(), std::sqrt(3.141592653589793));
  // An expression is compared with a plain float by its numeric value: 1.414... is below 1.5.
  PyResult lt = value_lt(root2, Value::from_float(1.5));
  ASSERT_TRUE(lt.ok());
  EXPECT_TRUE(lt->as_bool());
  // 2*pi is about 6.283 and the fraction is dropped, giving 6.
  PyResult i = builtin_int(expr_to_value(prod({n(2), pi()})));
  ASSERT_TRUE(i.ok());
  EXPECT_EQ(i->as_int(), 6);
}

}  // namespace
}  // namespace ov::symtest
