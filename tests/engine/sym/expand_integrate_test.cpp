// Expansion and antiderivatives.
#include <gtest/gtest.h>

#include "engine/sym/expand.h"
#include "engine/sym/integrate.h"
#include "helpers.h"

namespace ov::symtest {
namespace {

using K = FuncKind;

// Checks expr_expand and antiderivative, for the most part by printed text. Expansion multiplies
// out products and positive integer powers of sums, also inside function arguments, up to a fixed
// exponent. Integration covers polynomials in x and sin, cos or exp of a linear argument, with
// factors free of x carried along. The other integrands tried are refused with one common error.
// The helper integral turns either outcome into a string, so a table row can compare it directly.
TEST(SymExpand, MultipliesOutSumsOnly) {
  Expr x = sym("x"), x1 = sum({x, n(1)});
  struct Case {
    const char* what;
    Expr e;
    const char* want;
  };
  // Expansion goes from the inside out: (x + 1)**2 + 1 first becomes x**2 + 2*x + 2, whose square
  // is x**4 + 4*x**3 + 8*x**2 + 8*x + 4. It enters the argument of sin but leaves the exponent of
  // 2**((x + 1)**2) as it stands.
  const Case cases[] = {
      {"(x + 1)**2", pw(x1, n(2)), "x**2 + 2*x + 1"},
      {"(x + 1)*(x - 1)", prod({x1, sum({x, n(-1)})}), "x**2 - 1"},
      {"sin((x + 1)**2)", fn(K::sin, pw(x1, n(2))), "sin(x**2 + 2*x + 1)"},
      {"(x + 1)**65", pw(x1, n(65)), "(x + 1)**65"},
      {"(x + 1)**-2", pw(x1, n(-2)), "(x + 1)**(-2)"},
      {"(x + 1)**(1/2)", expr_sqrt(x1), "sqrt(x + 1)"},
      {"x**2", pw(x, n(2)), "x**2"},
      {"2**((x + 1)**2)", pw(n(2), pw(x1, n(2))), "2**((x + 1)**2)"},
      {"x*(x + 1)**2 + 1", sum({prod({x, pw(x1, n(2))}), n(1)}), "x**3 + 2*x**2 + x + 1"},
      {"((x + 1)**2 + 1)**2", pw(sum({pw(x1, n(2)), n(1)}), n(2)), "x**4 + 4*x**3 + 8*x**2 + 8*x + 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(expr_expand(c.e)), c.want) << c.what;
}

TEST(SymExpand, PowerBoundIsSixtyFour) {
  Expr x1 = sum({sym("x"), n(1)});
  Expr e64 = expr_expand(pw(x1, n(64)));
  ASSERT_TRUE(e64.is(ExprKind::Add));
  // The 64th power of a two-term sum has one term for each degree from 0 to 64, hence 65.
  EXPECT_EQ(e64.args().size(), 65u);
  Expr p65 = pw(x1, n(65));
  // One step past the bound the very same tree must come back, which is stronger than equal text.
  EXPECT_TRUE(expr_eq(expr_expand(p65), p65));
}

std::string integral(const Expr& f) {
  PyResultOf<Expr> r = antiderivative(f, "x");
  // An unexpected refusal then appears as readable text in the failed comparison, and the missing
  // result is not dereferenced.
  if (!r.ok()) return "error: " + r.error().message;
  return text(*r);
}

TEST(SymIntegrate, Antiderivatives) {
  Expr x = sym("x"), y = sym("y"), a = sym("a");
  struct Case {
    const char* what;
    Expr f;
    const char* want;
  };
  // For a linear argument the result is divided by the slope, whether a number or a symbol:
  // sin(2*x) gives -cos(2*x)/2 and sin(a*x) gives -cos(a*x)/a. (x + 1)**2 is integrated term by
  // term, so its result lacks the constant 1/3 that (x + 1)**3/3 would bring in. A function of y
  // alone counts as a constant.
  const Case cases[] = {
      {"3x**2 + 2", sum({prod({n(3), pw(x, n(2))}), n(2)}), "x**3 + 2*x"},
      {"sin(y)", fn(K::sin, y), "x*sin(y)"},
      {"0", n(0), "0"},
      {"sin(2x)", fn(K::sin, prod({n(2), x})), "-cos(2*x)/2"},
      {"sin(a x)", fn(K::sin, prod({a, x})), "-cos(a*x)/a"},
      {"3 cos(x)", prod({n(3), fn(K::cos, x)}), "3*sin(x)"},
      {"exp(2x + 1)", fn(K::exp, sum({prod({n(2), x}), n(1)})), "exp(2*x + 1)/2"},
      {"(x + 1)**2", pw(sum({x, n(1)}), n(2)), "x**3/3 + x**2 + x"},
      {"y*x", prod({y, x}), "y*x**2/2"},
      {"x + sin(x)", sum({x, fn(K::sin, x)}), "x**2/2 - cos(x)"},
      {"cos(x + 1)*y + x", sum({prod({y, fn(K::cos, sum({x, n(1)}))}), x}), "x**2/2 + y*sin(x + 1)"},
      {"exp(x)", fn(K::exp, x), "exp(x)"},
      {"E", Expr::e(), "E*x"},
  };
  for (const Case& c : cases) EXPECT_EQ(integral(c.f), c.want) << c.what;
}

TEST(SymIntegrate, CanonicalShapes) {
  Expr x = sym("x"), y = sym("y");
  // y*x: the product of 1/2, y and x**2 (the symbol orders before the power).
  PyResultOf<Expr> yx = antiderivative(prod({y, x}), "x");
  ASSERT_TRUE(yx.ok());
  // Comparing trees also fixes the order of the factors and the place of the coefficient 1/2.
  EXPECT_TRUE(expr_eq(*yx, raw_mul({q(1, 2), y, raw_pow(x, n(2))})));
  // x + sin(x): the canonical sum of x**2/2 and -cos(x).
  PyResultOf<Expr> xs = antiderivative(sum({x, fn(K::sin, x)}), "x");
  ASSERT_TRUE(xs.ok());
  EXPECT_TRUE(expr_eq(*xs, sum({neg(fn(K::cos, x)), prod({q(1, 2), pw(x, n(2))})})));
}

TEST(SymIntegrate, RefusesOtherIntegrands) {
  Expr x = sym("x");
  struct Case {
    const char* what;
    Expr f;
  };
  // One refused term fails the whole sum: sin(x) can be integrated, but sin(x) + x**513 cannot,
  // because the exponent is too large. That power is a raw node, so it enters the integrator
  // exactly as written.
  const Case cases[] = {
      {"x*exp(x)", prod({x, fn(K::exp, x)})},
      {"sin(x)*cos(x)", prod({fn(K::sin, x), fn(K::cos, x)})},
      {"sin(x)**2", pw(fn(K::sin, x), n(2))},
      {"log(x)", fn(K::log, x)},
      {"1/x", pw(x, n(-1))},
      {"sin(x**2)", fn(K::sin, pw(x, n(2)))},
      {"tan(x)", fn(K::tan, x)},
      {"sqrt(x)", expr_sqrt(x)},
      {"x**513", raw_pow(x, n(513))},
      {"sin(x) + x**513", sum({fn(K::sin, x), raw_pow(x, n(513))})},
  };
  for (const Case& c : cases) {
    PyResultOf<Expr> r = antiderivative(c.f, "x");
    ASSERT_TRUE(r.is_err()) << c.what;
    EXPECT_EQ(r.error().kind, PyErrorKind::Unsupported) << c.what;
    EXPECT_EQ(r.error().message, "integrate of a non-polynomial") << c.what;
  }
}

TEST(SymIntegrate, CoefficientList) {
  Expr x = sym("x");
  EXPECT_EQ(text(integrate_coeffs({n(0)}, "x")), "0");
  // Coefficients start at the constant term, and the one at degree k is divided by k + 1: a gives
  // a*x, and 3/2 at degree 2 gives x**3/2.
  EXPECT_EQ(text(integrate_coeffs({sym("a"), n(0), q(3, 2)}, "x")), "x**3/2 + a*x");
}

}  // namespace
}  // namespace ov::symtest
