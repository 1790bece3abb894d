// Expressions evaluated at the working precision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mp/expr_eval.h"
#include "helpers.h"
#include "tests/engine/sym/helpers.h"

namespace ov::mptest {
namespace {

using K = FuncKind;
using Failure = EvalFailure;
using symtest::fn;
using symtest::n;
using symtest::pw;
using symtest::q;
using symtest::sum;
using symtest::sym;

// The one variable name that eval_x binds; any other symbol, such as y, stays unbound.
const std::vector<std::string> kX = {"x"};

// The expression with x bound to v (or nothing bound), rationals at R bits.
MpEvalResult eval_x(const Expr& e, std::optional<MpFloat> v, std::uint64_t R = 136) {
  // Without v the value list stays empty while the name list still holds x, so the calls that pass
  // nullopt use expressions with no variable.
  std::vector<MpFloat> values;
  if (v) values.push_back(*v);
  return expr_eval_mpf(e, MpBinding{kX, values}, R);
}

// 1/3 rounded to `bits` bits.
MpFloat third(std::uint64_t bits) {
  // 1 is exact at any width, so the division is the single rounding.
  MpFloat t(bits);
  mpfr_set_ui(t.raw(), 1, MPFR_RNDN);
  mpfr_div_ui(t.raw(), t.raw(), 3, MPFR_RNDN);
  return t;
}

// The ASSERT keeps value() from being read on a failed result. It leaves this helper but not the
// calling test, which goes on with its next check.
void expect_value(const MpEvalResult& r, const MpFloat& want) {
  ASSERT_TRUE(r.ok()) << "failure " << static_cast<int>(r.failure());
  EXPECT_TRUE(same(r.value(), want)) << text(r.value()) << " vs " << text(want);
}

void expect_failure(const MpEvalResult& r, Failure f) {
  ASSERT_FALSE(r.ok()) << text(r.value());
  EXPECT_EQ(r.failure(), f);
}

// Two precisions are in play: R for turning rationals into floats, and the one set by AtPrecision
// for the arithmetic. The first sum uses 136 bits for both, the second sets them apart.
TEST(ExprEvalMpf, RationalsAtTheCallersBitsTheRestAtWorkingPrecision) {
  AtPrecision p(136);
  const Expr x = sym("x");
  // 1/3 divided at 200 bits and rounded to 136, then 4 added at 136 bits.
  MpFloat want(136);
  mpfr_add_ui(want.raw(), mpf_round(third(200), 136).raw(), 4, MPFR_RNDN);
  expect_value(eval_x(sum({pw(x, n(2)), q(1, 3)}), D(2)), want);
  // Rationals at 30 bits while the sum runs at 136.
  MpFloat low(136);
  // 1/3 at 30 bits is off by a little under 2^-32, far above the last place of a 136-bit sum, so
  // using the wrong precision for the rational changes the result.
  mpfr_add_ui(low.raw(), third(30).raw(), 4, MPFR_RNDN);
  expect_value(eval_x(sum({x, q(1, 3)}), D(4), 30), low);
  expect_value(eval_x(Expr::pi(), std::nullopt), mp_const_pi(136));
}

TEST(ExprEvalMpf, IntegerConversionsUseSixtyFourBits) {
  AtPrecision p(60);
  MpEvalResult r = eval_x(q(1, 3), std::nullopt, 60);
  ASSERT_TRUE(r.ok());
  // mpfr_cmp compares values and ignores the widths of its operands.
  EXPECT_EQ(mpfr_cmp(r.value().raw(), third(60).raw()), 0);
  // Ten bits are asked for and 64 come back: 64 is the floor for integer conversion.
  EXPECT_EQ(bigint_to_mpf(mpz_class(5), 10).prec(), 64u);
}

TEST(ExprEvalMpf, PowersLogarithmsAndFunctions) {
  AtPrecision p(128);
  const Expr x = sym("x");
  // 2^70 does not fit a 64-bit exponent. The row using it expects Overflow even at base 1, where
  // the power itself would be 1.
  const Expr two70 = Expr::number(mpq_class("1180591620717411303424"));
  struct Case {
    const char* what;
    Expr e;
    std::optional<double> x;
    std::optional<double> value;  // none: the failure below
    // Read only when value is empty; the rows with a value put Undefined here as filler.
    Failure failure;
  };
  // A zero base gives 1 at exponent 0, 0 above it and a division by zero below it. A negative base
  // needs an integer exponent, so (-8)**(1/3) is NotReal and not -2. log at 0 yields minus
  // infinity as a value, whereas csc and cot fail there.
  const std::vector<Case> cases = {
      {"y unbound", sym("y"), 1.0, std::nullopt, Failure::Undefined},
      {"zoo", Expr::complex_infinity(), 1.0, std::nullopt, Failure::Undefined},
      {"1/x at 0", pw(x, n(-1)), 0.0, std::nullopt, Failure::DivisionByZero},
      {"0**x at -0.5", pw(n(0), x), -0.5, std::nullopt, Failure::DivisionByZero},
      {"0**x at 0", pw(n(0), x), 0.0, 1.0, Failure::Undefined},
      {"0**x at 2.5", pw(n(0), x), 2.5, 0.0, Failure::Undefined},
      {"(-8)**(1/3)", pw(n(-8), q(1, 3)), std::nullopt, std::nullopt, Failure::NotReal},
      {"(-8)**x at 3", pw(n(-8), x), 3.0, -512.0, Failure::Undefined},
      {"(-8)**x at 2.5", pw(n(-8), x), 2.5, std::nullopt, Failure::NotReal},
      {"sqrt(-4)", pw(n(-4), q(1, 2)), std::nullopt, std::nullopt, Failure::NotReal},
      {"x**(2**70)", pw(x, two70), 1.0, std::nullopt, Failure::Overflow},
      {"log(x) at 0", fn(K::log, x), 0.0, -INFINITY, Failure::Undefined},
      {"log(x) at -1", fn(K::log, x), -1.0, std::nullopt, Failure::NotReal},
      {"asin(2)", fn(K::asin, n(2)), std::nullopt, std::nullopt, Failure::NotReal},
      {"csc(x) at 0", fn(K::csc, x), 0.0, std::nullopt, Failure::DivisionByZero},
      {"cot(x) at 0", fn(K::cot, x), 0.0, std::nullopt, Failure::DivisionByZero},
      {"sec(x) at 0", fn(K::sec, x), 0.0, 1.0, Failure::Undefined},
      {"Abs(x) at -3", fn(K::Abs, x), -3.0, 3.0, Failure::Undefined},
      {"Abs(x) at -inf", fn(K::Abs, x), -INFINITY, INFINITY, Failure::Undefined},
      {"exp(x) at 0", fn(K::exp, x), 0.0, 1.0, Failure::Undefined},
      {"x**3 at -2", pw(x, n(3)), -2.0, -8.0, Failure::Undefined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<MpFloat> bound;
    if (c.x) bound = D(*c.x);
    MpEvalResult r = eval_x(c.e, bound);
    if (c.value) {
      // The expected values are small integers or infinities, exact at 128 bits, so no tolerance
      // is needed.
      expect_value(r, D(*c.value, 128));
    } else {
      expect_failure(r, c.failure);
    }
  }
}

TEST(ExprEvalMpf, GeneralPowerAtWorkingPrecision) {
  AtPrecision p(200);
  // 2**x at x = 1/2 is sqrt(2) at 200 bits.
  MpEvalResult r = eval_x(pw(n(2), sym("x")), D(0.5));
  // MPFR's square root is correctly rounded, so the general power must match it to the last of the
  // 200 bits.
  MpFloat want(200);
  mpfr_sqrt_ui(want.raw(), 2, MPFR_RNDN);
  expect_value(r, want);
  // The direct call must agree with the evaluator; 64-bit operands do not limit the 200-bit
  // result.
  expect_value(MpEvalResult(mp_pow(D(2), D(0.5), 200)), want);
}

}  // namespace
}  // namespace ov::mptest
