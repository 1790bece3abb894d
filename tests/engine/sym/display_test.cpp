// The text form of canonical expressions, the repr of symbolic values and
// the unary minus of an expression value.
#include <gtest/gtest.h>

#include "engine/script/arith.h"
#include "engine/script/value.h"
#include "helpers.h"

namespace ov::symtest {
namespace {

using K = FuncKind;

// Compares printed text with literal strings, first for bare expressions, then for values printed
// by value_repr. Since most inputs go through the canonical builders, a row tests simplification
// and printing together: 1 divided by x**(3/2) has to come out as x**(-3/2). The denominator cases
// are put together from raw nodes instead, so the root reaches the printer unsimplified. The unary
// minus cases wrap an expression or polynomial as a value, negate it and read the text of the
// result.
TEST(SymDisplay, CanonicalTexts) {
  Expr x = sym("x"), y = sym("y");
  Expr x1 = expr_add(x, n(1));
  struct Case {
    Expr e;
    const char* text;
  };
  // Printed order does not follow the order of construction: 1 + x and x + 1 both give "x + 1",
  // and a constant term comes last even behind a negative term, as in "-x + 1". Without a
  // constant, -x + y gives "y - x". A lone x**(-2) keeps its exponent, while 3*x**(-2) is written
  // as a quotient.
  const Case cases[] = {
      {neg(x), "-x"},
      {prod({n(-1), pw(x, n(-1))}), "-1/x"},
      {prod({q(1, 2), pw(n(2), q(1, 2))}), "sqrt(2)/2"},
      {expr_sub(n(1), x), "-x + 1"},
      {expr_sub(x, n(1)), "x - 1"},
      {expr_sub(x, q(1, 2)), "x - 1/2"},
      {sum({pw(x, n(2)), prod({n(-3), x}), n(-1)}), "x**2 - 3*x - 1"},
      {expr_add(n(1), x), "x + 1"},
      {expr_add(neg(x), y), "y - x"},
      {expr_add(expr_sqrt(x), x), "x + sqrt(x)"},
      {expr_add(fn(K::sin, x), n(1)), "sin(x) + 1"},
      {prod({n(3), x, y}), "3*x*y"},
      {expr_div(x, n(2)), "x/2"},
      {expr_div(neg(x), prod({n(2), y})), "-x/(2*y)"},
      {expr_div(n(3), pw(x, n(2))), "3/x**2"},
      {expr_div(n(1), prod({x, y})), "1/(x*y)"},
      {prod({x1, expr_add(x, n(2))}), "(x + 1)*(x + 2)"},
      {pw(n(2), x), "2**x"},
      {pw(n(-2), x), "(-2)**x"},
      {pw(q(1, 2), x), "(1/2)**x"},
      {pw(x, pi()), "x**pi"},
      {expr_sqrt(prod({x, y})), "sqrt(x*y)"},
      {pw(x1, q(-1, 2)), "1/sqrt(x + 1)"},
      {pw(x, n(-1)), "1/x"},
      {pw(x1, n(-1)), "1/(x + 1)"},
      {pw(x1, n(3)), "(x + 1)**3"},
      {pw(x, n(-2)), "x**(-2)"},
      {pw(x, q(3, 2)), "x**(3/2)"},
      {pw(prod({n(2), x}), q(1, 3)), "(2*x)**(1/3)"},
      {pw(x, expr_add(y, n(1))), "x**(y + 1)"},
      {pw(x, prod({n(2), y})), "x**(2*y)"},
      {pw(x, fn(K::sin, y)), "x**(sin(y))"},
      {fn(K::sin, x1), "sin(x + 1)"},
      {expr_sqrt(x1), "sqrt(x + 1)"},
      {fn(K::exp, x), "exp(x)"},
      {fn(K::Abs, x), "Abs(x)"},
      {expr_div(x, expr_sqrt(n(3))), "x*sqrt(3)/3"},
      {expr_div(n(1), pw(x, q(3, 2))), "x**(-3/2)"},
      {prod({x, pw(x1, q(-1, 2))}), "x/sqrt(x + 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.e), c.text);
  mpz_class big;
  // GMP computes 2**200 separately as the reference. The length is 61 because 200 * log10(2) is
  // about 60.2.
  mpz_ui_pow_ui(big.get_mpz_t(), 2, 200);
  std::string digits = text(pw(n(2), n(200)));
  EXPECT_EQ(digits, big.get_str(10));
  EXPECT_EQ(digits.size(), 61u);
}

// A reciprocal root of a number whose root splits: the product is one
// denominator and is parenthesised.
TEST(SymDisplay, DenominatorThatSplits) {
  Expr x = sym("x");
  // The root of 8 is 2*sqrt(2), so two factors land under the slash; the root of 4 is the single
  // number 2, which needs no parentheses.
  EXPECT_EQ(text(raw_mul({x, raw_pow(n(8), q(-1, 2))})), "x/(2*sqrt(2))");
  EXPECT_EQ(text(raw_mul({x, raw_pow(n(4), q(-1, 2))})), "x/2");
}

TEST(SymDisplay, ValueRepr) {
  Expr x = sym("x"), y = sym("y");
  EXPECT_EQ(value_repr(expr_to_value(expr_sub(pw(x, n(2)), n(1)))), "x**2 - 1");
  // Coefficients run from the constant upwards, so 3, 0, 2 is 2*x**2 + 3.
  Poly p{{mpq_class(3), mpq_class(0), mpq_class(2)}, "x", nullptr};
  EXPECT_EQ(value_repr(poly_to_value(p)), "Poly(2*x**2 + 3, x, domain='QQ')");
  // With an expression list present the terms are printed from it: the rational list is empty
  // here, yet 1 and y give x*y + 1.
  auto coeffs = Rc<ExprList>::make(std::vector<Expr>{n(1), y});
  EXPECT_EQ(value_repr(poly_to_value(Poly{{}, "x", coeffs})), "Poly(x*y + 1, x, domain='QQ')");
}

TEST(SymDisplay, UnaryMinus) {
  Expr x = sym("x");
  struct Case {
    Expr e;
    const char* text;
  };
  // The minus is distributed over a sum, so -(1 - x) reads "x - 1" and not a parenthesised
  // negation.
  for (const Case& c : {Case{x, "-x"}, Case{expr_sub(n(1), x), "x - 1"}, Case{neg(x), "x"}}) {
    PyResult r = unary_minus(expr_to_value(c.e));
    ASSERT_TRUE(r.ok()) << c.text;
    ASSERT_TRUE(r->is_expr());
    EXPECT_EQ(value_repr(*r), c.text);
  }
  PyResult r = unary_minus(poly_to_value(Poly{{mpq_class(1)}, "x", nullptr}));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(value_repr(*r), "Poly(-1, x, domain='QQ')");
}

}  // namespace
}  // namespace ov::symtest
