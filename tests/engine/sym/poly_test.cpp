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
Poly P(std::initializer_list<long> c) {
  std::vector<mpq_class> q;
  for (long v : c) q.emplace_back(v);
  return poly_from_coeffs(std::move(q), "x");
}

// The display text of the polynomial's expression.
std::string show(const Poly& p) { return text(poly_as_expr(p)); }

TEST(SymPoly, ResultsAreTrimmed) {
  Poly z = poly_add(P({1, 1}), P({-1, -1}));
  EXPECT_TRUE(z.coeffs.empty());
  EXPECT_EQ(z.gen, "x");
  EXPECT_TRUE(poly_from_coeffs({0, 0}, "x").coeffs.empty());
  EXPECT_TRUE(poly_mul(P({1, 1}), P({})).coeffs.empty());
  EXPECT_EQ(show(poly_add(P({1, 2, 3}), P({0, -2}))), "3*x**2 + 1");
  EXPECT_EQ(show(poly_neg(P({1, -2}))), "2*x - 1");
}

TEST(SymPoly, ProductsAndPowers) {
  EXPECT_EQ(show(poly_mul(P({1, 1}), P({-1, 1}))), "x**2 - 1");
  EXPECT_EQ(show(poly_pow(P({}), 0)), "1");
  EXPECT_TRUE(poly_pow(P({}), 3).coeffs.empty());
  EXPECT_EQ(show(poly_pow(P({1, 1}), 3)), "x**3 + 3*x**2 + 3*x + 1");
  // The generator of the first operand.
  Poly y = poly_from_coeffs({1, 1}, "y");
  EXPECT_EQ(poly_mul(y, P({1, 1})).gen, "y");
}

TEST(SymPoly, LongDivision) {
  auto [q, r] = poly_divmod(P({-1, 0, 1}), P({-1, 1}));
  EXPECT_EQ(show(q), "x + 1");
  EXPECT_TRUE(r.coeffs.empty());
  auto [q2, r2] = poly_divmod(P({1}), P({0, 1}));
  EXPECT_TRUE(q2.coeffs.empty());
  EXPECT_EQ(show(r2), "1");
  auto [q3, r3] = poly_divmod(P({1, 0, 1}), P({0, 2}));
  EXPECT_EQ(show(q3), "x/2");
  EXPECT_EQ(show(r3), "1");
}

TEST(SymPoly, MonicAndGcd) {
  EXPECT_EQ(show(poly_monic(P({1, 2}))), "x + 1/2");
  EXPECT_TRUE(poly_monic(P({})).coeffs.empty());
  EXPECT_EQ(show(poly_gcd(P({-1, 0, 1}), P({1, -2, 1}))), "x - 1");
  EXPECT_EQ(show(poly_gcd(P({2, 4}), P({}))), "x + 1/2");
  EXPECT_EQ(show(poly_gcd(P({}), P({2, 4}))), "x + 1/2");
  EXPECT_TRUE(poly_gcd(P({}), P({})).coeffs.empty());
  EXPECT_EQ(show(poly_gcd(P({1, 1}), P({2, 1}))), "1");
}

TEST(SymPoly, CalculusAndHorner) {
  EXPECT_EQ(show(poly_integrate(P({2, 0, 3}))), "x**3 + 2*x");
  EXPECT_TRUE(poly_integrate(P({})).coeffs.empty());
  EXPECT_EQ(show(poly_integrate(P({1, 1}))), "x**2/2 + x");
  EXPECT_EQ(show(poly_diff(P({5, 0, 3}))), "6*x");
  EXPECT_TRUE(poly_diff(P({5})).coeffs.empty());
  EXPECT_EQ(poly_horner(P({1, -3, 2}).coeffs, mpq_class(1, 2)), 0);
  EXPECT_EQ(poly_horner(P({1, 1, 1}).coeffs, mpq_class(-2, 3)), mpq_class(7, 9));
  EXPECT_EQ(poly_horner({}, mpq_class(5)), 0);
}

TEST(SymPoly, SquareFreeList) {
  struct Factor {
    const char* poly;
    unsigned long multiplicity;
  };
  struct Case {
    const char* what;
    Poly p;
    long lead;
    std::vector<Factor> factors;
  };
  Poly x2_x1_3 = poly_mul(P({0, 0, 1}), poly_pow(P({1, 1}), 3));
  const Case cases[] = {
      {"2x^2 + 4x + 2", P({2, 4, 2}), 2, {{"x + 1", 2}}},
      {"x^3 - x", P({0, -1, 0, 1}), 1, {{"x**3 - x", 1}}},
      {"x^2 (x + 1)^3", x2_x1_3, 1, {{"x", 2}, {"x + 1", 3}}},
      {"5", P({5}), 5, {}},
      {"zero", P({}), 0, {}},
      {"-3 (x - 1)^2 (x + 2)", poly_mul(P({-3}), poly_mul(poly_pow(P({-1, 1}), 2), P({2, 1}))), -3,
       {{"x + 2", 1}, {"x - 1", 2}}},
  };
  for (const Case& c : cases) {
    SqfList s = poly_sqf_list(c.p);
    EXPECT_EQ(s.lead, c.lead) << c.what;
    ASSERT_EQ(s.factors.size(), c.factors.size()) << c.what;
    for (std::size_t i = 0; i < c.factors.size(); ++i) {
      EXPECT_EQ(show(s.factors[i].factor), c.factors[i].poly) << c.what;
      EXPECT_EQ(s.factors[i].multiplicity, c.factors[i].multiplicity) << c.what;
    }
  }
}

TEST(SymPoly, SquareFreePart) {
  EXPECT_EQ(show(poly_sqf_part(poly_mul(poly_pow(P({-1, 1}), 2), P({2, 1})))), "x**2 + x - 2");
  EXPECT_EQ(show(poly_sqf_part(P({5}))), "1");
  EXPECT_TRUE(poly_sqf_part(P({})).coeffs.empty());
  EXPECT_EQ(show(poly_sqf_part(P({0, 0, 3}))), "x");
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
  EXPECT_EQ(texts(*expr_poly_coeffs(xy2, "x")), (V{"2", "y"}));
  EXPECT_EQ(texts(*expr_poly_coeffs(xy2, "y")), (V{"2", "x"}));
  EXPECT_EQ(texts(*expr_poly_coeffs(fn(FuncKind::sin, y), "x")), (V{"sin(y)"}));
  EXPECT_EQ(texts(*expr_poly_coeffs(x, "x")), (V{"0", "1"}));
  EXPECT_EQ(texts(*expr_poly_coeffs(prod({sum({x, n(1)}), sum({x, n(-1)})}), "x")), (V{"-1", "0", "1"}));
  // x*(y + 1) - x*y - x: the list keeps its zero top entry.
  Expr vanishing = sum({prod({x, sum({y, n(1)})}), neg(prod({x, y})), neg(x)});
  EXPECT_EQ(texts(*expr_poly_coeffs(vanishing, "x")), (V{"0", "0"}));
  EXPECT_TRUE(std::get<Poly>(expr_rational_coeffs(vanishing, "x")).coeffs.empty());
  EXPECT_EQ(texts(*expr_poly_coeffs(pw(sum({x, y}), n(2)), "x")), (V{"y**2", "2*y", "1"}));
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
  ASSERT_EQ(c512->size(), 513u);
  EXPECT_EQ(text((*c512)[1]), "512");
  EXPECT_EQ(text((*c512)[512]), "1");
  EXPECT_FALSE(expr_poly_coeffs(raw_pow(x1, n(513)), "x"));
  EXPECT_FALSE(expr_poly_coeffs(raw_pow(sym("x"), n(513)), "x"));
  EXPECT_TRUE(expr_poly_coeffs(raw_pow(sym("y"), n(513)), "x"));  // free of x: a constant
}

TEST(SymCoeffs, RationalCoefficients) {
  Expr x = sym("x");
  auto ok = expr_rational_coeffs(sum({pw(x, n(2)), prod({q(1, 2), x})}), "x");
  ASSERT_TRUE(std::holds_alternative<Poly>(ok));
  EXPECT_EQ(show(std::get<Poly>(ok)), "x**2 + x/2");
  EXPECT_EQ(std::get<Poly>(ok).gen, "x");
  auto trimmed = expr_rational_coeffs(prod({sum({x, n(1)}), sum({x, n(-1)})}), "x");
  EXPECT_EQ(std::get<Poly>(trimmed).coeffs.size(), 3u);
  EXPECT_EQ(std::get<CoeffFailure>(expr_rational_coeffs(expr_sqrt(x), "x")), CoeffFailure::NotPolynomial);
  EXPECT_EQ(std::get<CoeffFailure>(expr_rational_coeffs(prod({sym("y"), x}), "x")), CoeffFailure::NotRational);
  EXPECT_EQ(std::get<CoeffFailure>(expr_rational_coeffs(sum({x, pi()}), "x")), CoeffFailure::NotRational);
  EXPECT_TRUE(std::get<Poly>(expr_rational_coeffs(n(0), "x")).coeffs.empty());
}

TEST(SymCoeffs, HasSymbol) {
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
  PyResult zero = unary_minus(poly_to_value(Poly{{}, "x", nullptr}));
  ASSERT_TRUE(zero.ok());
  EXPECT_TRUE(zero->poly().coeffs.empty());
  auto coeffs = Rc<ExprList>::make(std::vector<Expr>{n(1), sym("y")});
  // Coefficient expressions are negated one by one.
  PyResult irrational = unary_minus(poly_to_value(Poly{{}, "x", coeffs}));
  ASSERT_TRUE(irrational.ok());
  EXPECT_EQ(value_repr(*irrational), "Poly(-x*y - 1, x, domain='QQ')");
}

}  // namespace
}  // namespace ov::symtest
