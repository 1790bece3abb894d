// Polynomials over the rationals and coefficient lists of expressions.
#include <gtest/gtest.h>

#include <initializer_list>
#include <variant>

#include "engine/script/arith.h"
#include "engine/sym/coeffs.h"
#include "engine/sym/poly.h"
#include "helpers.h"

namespace ov::symtest {
namespace {

// The polynomial in x with integer coefficients, lowest degree first.
Poly Px(std::initializer_list<long> c) {
  // Px({-1, 0, 1}) is x**2 - 1, and an empty list is the zero polynomial.
  std::vector<mpq_class> q;
  for (long v : c) q.emplace_back(v);
  return poly_from_coeffs(std::move(q), "x");
}

// The display text of the polynomial's expression.
std::string poly_text(const Poly& p) { return text(poly_as_expr(p)); }

TEST(SymPoly, ResultsAreTrimmed) {
  // Both degrees cancel, and the sum must be an empty list and not two zeros. The generator's name
  // survives even though no term is left.
  Poly z = poly_add(Px({1, 1}), Px({-1, -1}));
  EXPECT_TRUE(z.coeffs.empty());
  EXPECT_EQ(z.gen, "x");
  EXPECT_TRUE(poly_from_coeffs({0, 0}, "x").coeffs.empty());
  EXPECT_TRUE(poly_mul(Px({1, 1}), Px({})).coeffs.empty());
  EXPECT_EQ(poly_text(poly_add(Px({1, 2, 3}), Px({0, -2}))), "3*x**2 + 1");
  EXPECT_EQ(poly_text(poly_neg(Px({1, -2}))), "2*x - 1");
}

TEST(SymPoly, ProductsAndPowers) {
  EXPECT_EQ(poly_text(poly_mul(Px({1, 1}), Px({-1, 1}))), "x**2 - 1");
  // The zeroth power is 1 even for the zero polynomial, while its higher powers stay zero.
  EXPECT_EQ(poly_text(poly_pow(Px({}), 0)), "1");
  EXPECT_TRUE(poly_pow(Px({}), 3).coeffs.empty());
  EXPECT_EQ(poly_text(poly_pow(Px({1, 1}), 3)), "x**3 + 3*x**2 + 3*x + 1");
  // The generator of the first operand.
  Poly y = poly_from_coeffs({1, 1}, "y");
  EXPECT_EQ(poly_mul(y, Px({1, 1})).gen, "y");
}

TEST(SymPoly, LongDivision) {
  auto [q, r] = poly_divmod(Px({-1, 0, 1}), Px({-1, 1}));
  EXPECT_EQ(poly_text(q), "x + 1");
  EXPECT_TRUE(r.coeffs.empty());
  // The dividend has a lower degree than the divisor, so the quotient is zero and the dividend
  // comes back as the remainder.
  auto [q2, r2] = poly_divmod(Px({1}), Px({0, 1}));
  EXPECT_TRUE(q2.coeffs.empty());
  EXPECT_EQ(poly_text(r2), "1");
  // Division works over the rationals: x**2 divided by 2*x gives x/2, a step that integer
  // coefficients could not take, and 1 is left over.
  auto [q3, r3] = poly_divmod(Px({1, 0, 1}), Px({0, 2}));
  EXPECT_EQ(poly_text(q3), "x/2");
  EXPECT_EQ(poly_text(r3), "1");
}

TEST(SymPoly, MonicAndGcd) {
  // 2*x + 1 is divided by its leading 2. The zero polynomial has no leading coefficient to divide
  // by and is returned as zero.
  EXPECT_EQ(poly_text(poly_monic(Px({1, 2}))), "x + 1/2");
  EXPECT_TRUE(poly_monic(Px({})).coeffs.empty());
  // x**2 - 1 and (x - 1)**2 share x - 1. The gcd comes out monic, also when one operand is zero:
  // the other operand 4*x + 2 is then scaled to x + 1/2, on whichever side it stands.
  EXPECT_EQ(poly_text(poly_gcd(Px({-1, 0, 1}), Px({1, -2, 1}))), "x - 1");
  EXPECT_EQ(poly_text(poly_gcd(Px({2, 4}), Px({}))), "x + 1/2");
  EXPECT_EQ(poly_text(poly_gcd(Px({}), Px({2, 4}))), "x + 1/2");
  EXPECT_TRUE(poly_gcd(Px({}), Px({})).coeffs.empty());
  // Polynomials without a common factor give the constant 1.
  EXPECT_EQ(poly_text(poly_gcd(Px({1, 1}), Px({2, 1}))), "1");
}

TEST(SymPoly, CalculusAndHorner) {
  // The constant of integration is zero, so integrating the zero polynomial gives zero again.
  EXPECT_EQ(poly_text(poly_integrate(Px({2, 0, 3}))), "x**3 + 2*x");
  EXPECT_TRUE(poly_integrate(Px({})).coeffs.empty());
  EXPECT_EQ(poly_text(poly_integrate(Px({1, 1}))), "x**2/2 + x");
  EXPECT_EQ(poly_text(poly_diff(Px({5, 0, 3}))), "6*x");
  EXPECT_TRUE(poly_diff(Px({5})).coeffs.empty());
  // At 1/2 the terms are 1 - 3/2 + 1/2 = 0, so the value is an exact zero.
  EXPECT_EQ(poly_horner(Px({1, -3, 2}).coeffs, mpq_class(1, 2)), 0);
  // 1 - 2/3 + 4/9 = 7/9, again without rounding.
  EXPECT_EQ(poly_horner(Px({1, 1, 1}).coeffs, mpq_class(-2, 3)), mpq_class(7, 9));
  EXPECT_EQ(poly_horner({}, mpq_class(5)), 0);
}

TEST(SymPoly, SquareFreeList) {
  struct Factor {
    const char* poly;
    unsigned long multiplicity;
  };
  // The expected split of p into a leading number and monic factors with their multiplicities;
  // lead times the factors raised to those multiplicities gives p back.
  struct Case {
    const char* what;
    Poly p;
    long lead;
    std::vector<Factor> factors;
  };
  Poly x2_x1_3 = poly_mul(Px({0, 0, 1}), poly_pow(Px({1, 1}), 3));
  // Factors are grouped by multiplicity and not split further: x**3 - x stays whole although it
  // equals x*(x - 1)*(x + 1), since each root is simple. The list runs from the lowest
  // multiplicity upwards, so x + 2 comes before x - 1 in the last row. A constant has a lead and
  // no factors, and zero has lead 0.
  const Case cases[] = {
      {"2x^2 + 4x + 2", Px({2, 4, 2}), 2, {{"x + 1", 2}}},
      {"x^3 - x", Px({0, -1, 0, 1}), 1, {{"x**3 - x", 1}}},
      {"x^2 (x + 1)^3", x2_x1_3, 1, {{"x", 2}, {"x + 1", 3}}},
      {"5", Px({5}), 5, {}},
      {"zero", Px({}), 0, {}},
      {"-3 (x - 1)^2 (x + 2)", poly_mul(Px({-3}), poly_mul(poly_pow(Px({-1, 1}), 2), Px({2, 1}))), -3,
       {{"x + 2", 1}, {"x - 1", 2}}},
  };
  for (const Case& c : cases) {
    SqfList s = poly_sqf_list(c.p);
    EXPECT_EQ(s.lead, c.lead) << c.what;
    // The loop indexes both lists by the same i, so a difference in length must stop the test
    // first.
    ASSERT_EQ(s.factors.size(), c.factors.size()) << c.what;
    for (std::size_t i = 0; i < c.factors.size(); ++i) {
      EXPECT_EQ(poly_text(s.factors[i].factor), c.factors[i].poly) << c.what;
      EXPECT_EQ(s.factors[i].multiplicity, c.factors[i].multiplicity) << c.what;
    }
  }
}

TEST(SymPoly, SquareFreePart) {
  // The repeated factor is kept once and the number -3 * -1 style scaling plays no part here: (x -
  // 1)*(x + 2) is x**2 + x - 2.
  EXPECT_EQ(poly_text(poly_sqf_part(poly_mul(poly_pow(Px({-1, 1}), 2), Px({2, 1})))), "x**2 + x - 2");
  // A nonzero constant has 1 as its square-free part, while zero stays zero.
  EXPECT_EQ(poly_text(poly_sqf_part(Px({5}))), "1");
  EXPECT_TRUE(poly_sqf_part(Px({})).coeffs.empty());
  // Both the coefficient 3 and the repeated root drop out of 3*x**2.
  EXPECT_EQ(poly_text(poly_sqf_part(Px({0, 0, 3}))), "x");
}

std::vector<std::string> texts(const std::vector<Expr>& list) {
  std::vector<std::string> out;
  for (const Expr& e : list) out.push_back(text(e));
  return out;
}

TEST(SymCoeffs, CoefficientLists) {
  Expr x = sym("x"), y = sym("y");
  Expr xy2 = sum({prod({x, y}), n(2)});
  using V = std::vector<std::string>;
  // The same expression is read in x and then in y: the symbol that is not the generator moves
  // into the coefficients.
  EXPECT_EQ(texts(*expr_poly_coeffs(xy2, "x")), (V{"2", "y"}));
  EXPECT_EQ(texts(*expr_poly_coeffs(xy2, "y")), (V{"2", "x"}));
  EXPECT_EQ(texts(*expr_poly_coeffs(fn(FuncKind::sin, y), "x")), (V{"sin(y)"}));
  EXPECT_EQ(texts(*expr_poly_coeffs(x, "x")), (V{"0", "1"}));
  // The product is multiplied out first, and the missing first-degree term appears as an explicit
  // "0".
  EXPECT_EQ(texts(*expr_poly_coeffs(prod({sum({x, n(1)}), sum({x, n(-1)})}), "x")), (V{"-1", "0", "1"}));
  // x*(y + 1) - x*y - x: the list keeps its zero top entry.
  Expr vanishing = sum({prod({x, sum({y, n(1)})}), neg(prod({x, y})), neg(x)});
  EXPECT_EQ(texts(*expr_poly_coeffs(vanishing, "x")), (V{"0", "0"}));
  // The rational form of the same expression is trimmed to the empty list. The length of the
  // expression list therefore cannot be taken as the degree plus one.
  EXPECT_TRUE(std::get<Poly>(expr_rational_coeffs(vanishing, "x")).coeffs.empty());
  // (x + y)**2 in x is y**2 + 2*y*x + x**2, listed from degree 0.
  EXPECT_EQ(texts(*expr_poly_coeffs(pw(sum({x, y}), n(2)), "x")), (V{"y**2", "2*y", "1"}));
  // There is no list when x sits inside a function, under a negative or fractional exponent, or in
  // the exponent itself. One such term is enough to refuse a whole sum.
  EXPECT_FALSE(expr_poly_coeffs(fn(FuncKind::sin, x), "x"));
  EXPECT_FALSE(expr_poly_coeffs(pw(x, n(-1)), "x"));
  EXPECT_FALSE(expr_poly_coeffs(expr_sqrt(x), "x"));
  EXPECT_FALSE(expr_poly_coeffs(pw(n(2), x), "x"));
  EXPECT_FALSE(expr_poly_coeffs(sum({x, fn(FuncKind::log, x)}), "x"));
}

TEST(SymCoeffs, PowerBound) {
  Expr x1 = sum({sym("x"), n(1)});
  auto c512 = expr_poly_coeffs(raw_pow(x1, n(512)), "x");
  ASSERT_TRUE(c512);
  // Degrees 0 to 512 make 513 entries. The entry at degree 1 is the binomial coefficient 512 over
  // 1, which is 512.
  ASSERT_EQ(c512->size(), 513u);
  EXPECT_EQ(text((*c512)[1]), "512");
  EXPECT_EQ(text((*c512)[512]), "1");
  // One past the bound is refused, and on the next line also for a bare x, where nothing would
  // have to be multiplied out.
  EXPECT_FALSE(expr_poly_coeffs(raw_pow(x1, n(513)), "x"));
  EXPECT_FALSE(expr_poly_coeffs(raw_pow(sym("x"), n(513)), "x"));
  EXPECT_TRUE(expr_poly_coeffs(raw_pow(sym("y"), n(513)), "x"));  // free of x: a constant
}

TEST(SymCoeffs, RationalCoefficients) {
  Expr x = sym("x");
  // The result holds either a polynomial or the reason for refusal, so the alternative is checked
  // before it is read.
  auto ok = expr_rational_coeffs(sum({pw(x, n(2)), prod({q(1, 2), x})}), "x");
  ASSERT_TRUE(std::holds_alternative<Poly>(ok));
  EXPECT_EQ(poly_text(std::get<Poly>(ok)), "x**2 + x/2");
  EXPECT_EQ(std::get<Poly>(ok).gen, "x");
  auto trimmed = expr_rational_coeffs(prod({sum({x, n(1)}), sum({x, n(-1)})}), "x");
  EXPECT_EQ(std::get<Poly>(trimmed).coeffs.size(), 3u);
  // Two refusals are told apart: sqrt(x) is not a polynomial in x at all, while y*x and x + pi
  // are, but with the coefficients y and pi, which are not rational numbers.
  EXPECT_EQ(std::get<CoeffFailure>(expr_rational_coeffs(expr_sqrt(x), "x")), CoeffFailure::NotPolynomial);
  EXPECT_EQ(std::get<CoeffFailure>(expr_rational_coeffs(prod({sym("y"), x}), "x")), CoeffFailure::NotRational);
  EXPECT_EQ(std::get<CoeffFailure>(expr_rational_coeffs(sum({x, pi()}), "x")), CoeffFailure::NotRational);
  EXPECT_TRUE(std::get<Poly>(expr_rational_coeffs(n(0), "x")).coeffs.empty());
}

TEST(SymCoeffs, HasSymbol) {
  // The search descends through the function and the power, and it compares whole names: "xy" does
  // not count as containing x.
  Expr e = fn(FuncKind::sin, pw(sym("xy"), n(2)));
  EXPECT_TRUE(expr_has_symbol(e, "xy"));
  EXPECT_FALSE(expr_has_symbol(e, "x"));
  EXPECT_FALSE(expr_has_symbol(pi(), "x"));
}

TEST(SymPolyValue, UnaryMinus) {
  Poly p = Poly{{mpq_class(1), mpq_class(0), mpq_class(1)}, "x", nullptr};
  PyResult r = unary_minus(poly_to_value(p));
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->is_poly());
  EXPECT_EQ(value_repr(*r), "Poly(-x**2 - 1, x, domain='QQ')");
  // Negating zero must leave the coefficient list empty.
  PyResult zero = unary_minus(poly_to_value(Poly{{}, "x", nullptr}));
  ASSERT_TRUE(zero.ok());
  EXPECT_TRUE(zero->poly().coeffs.empty());
  // Stands for x*y + 1, with the coefficients kept as expressions and the rational list left
  // empty.
  auto coeffs = Rc<ExprList>::make(std::vector<Expr>{n(1), sym("y")});
  // Coefficient expressions are negated one by one.
  PyResult irrational = unary_minus(poly_to_value(Poly{{}, "x", coeffs}));
  ASSERT_TRUE(irrational.ok());
  EXPECT_EQ(value_repr(*irrational), "Poly(-x*y - 1, x, domain='QQ')");
}

}  // namespace
}  // namespace ov::symtest
