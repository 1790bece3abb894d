// Substitution and differentiation.
#include <gtest/gtest.h>

#include "engine/sym/diff.h"
#include "engine/sym/subs.h"
#include "helpers.h"

namespace ov::symtest {
namespace {

using K = FuncKind;

TEST(SymDiff, RulesByVariant) {
  Expr x = sym("x"), y = sym("y"), z = sym("z");
  struct Case {
    const char* what;
    Expr e;
    const char* want;
  };
  // Results are compared as printed text, so the order of terms and the unsimplified form are part
  // of the expectation: x/(x + 1) stays a sum of two fractions. For x**x the factor log(x) + 1
  // comes from differentiating the exponent and the base. Symbols other than x and powers of pi
  // are constants and give 0, but zoo and nan give nan.
  const Case cases[] = {
      {"x**3", pw(x, n(3)), "3*x**2"},
      {"sqrt(x)", expr_sqrt(x), "1/(2*sqrt(x))"},
      {"x**x", pw(x, x), "(log(x) + 1)*x**x"},
      {"sin(2x)", fn(K::sin, prod({n(2), x})), "2*cos(2*x)"},
      {"exp(x**2)", fn(K::exp, pw(x, n(2))), "2*x*exp(x**2)"},
      {"log(x)", fn(K::log, x), "1/x"},
      {"Abs(x)", fn(K::Abs, x), "x/Abs(x)"},
      {"asin(x)", fn(K::asin, x), "1/sqrt(-x**2 + 1)"},
      {"atan(x)", fn(K::atan, x), "1/(x**2 + 1)"},
      {"tan(x)", fn(K::tan, x), "tan(x)**2 + 1"},
      {"acos(x)", fn(K::acos, x), "-1/sqrt(-x**2 + 1)"},
      {"cot(x)", fn(K::cot, x), "-cot(x)**2 - 1"},
      {"csc(x)", fn(K::csc, x), "-csc(x)*cot(x)"},
      {"sec(x)", fn(K::sec, x), "tan(x)*sec(x)"},
      {"tanh(x)", fn(K::tanh, x), "-tanh(x)**2 + 1"},
      {"cosh(3x)", fn(K::cosh, prod({n(3), x})), "3*sinh(3*x)"},
      {"cos(x)", fn(K::cos, x), "-sin(x)"},
      {"2**x", pw(n(2), x), "2**x*log(2)"},
      {"x/(x + 1)", expr_div(x, sum({x, n(1)})), "-x/(x + 1)**2 + 1/(x + 1)"},
      {"y", y, "0"},
      {"pi**2", pw(pi(), n(2)), "0"},
      {"zoo", zoo(), "nan"},
      {"nan", nan(), "nan"},
      {"x*y*z", prod({x, y, z}), "y*z"},
      {"x + y + 3", sum({x, y, n(3)}), "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(expr_diff(c.e, "x")), c.want) << c.what;
}

TEST(SymDiff, ConstantArgumentNeverBuildsTheOuterDerivative) {
  // Built raw: log(0) and csc(0) would give zoo, and zoo * 0 is nan.
  EXPECT_EQ(text(expr_diff(raw_fn(K::log, n(0)), "x")), "0");
  EXPECT_EQ(text(expr_diff(raw_fn(K::csc, n(0)), "x")), "0");
  // The argument y does not depend on x, so a symbolic argument can be constant as well as a
  // number.
  EXPECT_EQ(text(expr_diff(fn(K::sin, sym("y")), "x")), "0");
}

// These cases compare trees with expr_eq instead of text, because the printed form hides the
// structure: 1/(2*sqrt(x)) is really a product of 1/2 and a power of x.
TEST(SymDiff, StructureOfResults) {
  Expr x = sym("x");
  // sin(2*x): the product of 2 and cos(2*x).
  EXPECT_TRUE(expr_eq(expr_diff(fn(K::sin, prod({n(2), x})), "x"), raw_mul({n(2), fn(K::cos, prod({n(2), x}))})));
  // sqrt(x): (1/2) * x**(-1/2).
  EXPECT_TRUE(expr_eq(expr_diff(expr_sqrt(x), "x"), raw_mul({q(1, 2), raw_pow(x, q(-1, 2))})));
  // log(x): x**(-1).
  EXPECT_TRUE(expr_eq(expr_diff(fn(K::log, x), "x"), raw_pow(x, n(-1))));
  // Variable names compare by their bytes.
  EXPECT_EQ(text(expr_diff(sym("xy"), "x")), "0");
  // One name is a prefix of the other, tried in both directions, so a comparison that stops at the
  // shorter name would fail here.
  EXPECT_EQ(text(expr_diff(sym("x"), "xy")), "0");
}

TEST(SymSubs, ReplacesAllAtOnceAndRebuilds) {
  Expr x = sym("x"), y = sym("y");
  struct Case {
    const char* what;
    Expr e;
    SubsPairs pairs;
    const char* want;
  };
  // The swap shows that pairs apply at once: x - 2*y becomes y - 2*x, while one pair after the
  // other would give -y and then -x. For a repeated name the earlier pair counts. The changed
  // nodes are rebuilt with simplification, so sin(-y) becomes -sin(y), (-3)**2 becomes 9 and x - x
  // becomes 0.
  const Case cases[] = {
      {"swap", expr_sub(x, prod({n(2), y})), {{"x", y}, {"y", x}}, "y - 2*x"},
      {"first pair wins", x, {{"x", n(1)}, {"x", n(2)}}, "1"},
      {"odd function", fn(K::sin, x), {{"x", neg(y)}}, "-sin(y)"},
      {"power of a number", pw(x, n(2)), {{"x", n(-3)}}, "9"},
      {"division by zero", expr_div(x, y), {{"y", n(0)}}, "zoo"},
      {"exact value", fn(K::sin, x), {{"x", pi()}}, "0"},
      {"cancellation", expr_sub(x, y), {{"y", x}}, "0"},
      {"exponent", pw(n(2), x), {{"x", n(10)}}, "1024"},
      {"no match", sum({x, n(1)}), {{"z", n(5)}}, "x + 1"},
      {"no pairs", sum({x, n(1)}), {}, "x + 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(expr_subs(c.e, c.pairs)), c.want) << c.what;
}

TEST(SymSubs, UnmatchedTreeIsShared) {
  Expr e = sum({sym("x"), n(1)});
  // A pair whose name does not occur must leave an equal tree, with no change from rebuilding.
  EXPECT_TRUE(expr_eq(expr_subs(e, {{"z", n(5)}}), e));
  Expr c = n(7);
  // A number contains no symbol to replace, and here the stricter same() is asked for instead of
  // expr_eq.
  EXPECT_TRUE(expr_subs(c, {{"x", n(1)}}).same(c));
}

}  // namespace
}  // namespace ov::symtest
