// Canonical sums and products, order, equality, free symbols and the
// expression of a polynomial.
#include <gtest/gtest.h>

#include "helpers.h"

namespace ov::symtest {
namespace {

// Most tests here feed tables of labelled pairs to expect_all: the left side goes through the
// builders under test, while the right side spells out the exact tree they must produce, operand
// order included. The comparison is structural, so two expressions equal in value but different in
// shape fail. The remaining tests check comparison, symbol collection and undefined values
// directly, and polynomial conversion against the same kind of spelled-out tree. The tests share
// no state, so each can run alone.
struct Case {
  const char* what;
  Expr got;
  Expr want;
};

// A failed row doesn't stop the loop, so one run reports each mismatch in a table, with its label
// and both sides as text.
void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_TRUE(expr_eq(c.got, c.want)) << c.what << ": got " << text(c.got) << ", want " << text(c.want);
}

// Like terms merge by adding their coefficients: 3x - x becomes 2x, and x - x drops out to leave
// 0. Infinity absorbs a finite term, but two infinities give nan, and nan wins over both.
TEST(SymBuilders, Sums) {
  Expr x = sym("x"), y = sym("y");
  expect_all({
      {"empty sum", sum({}), n(0)},
      {"x - x", sum({x, neg(x)}), n(0)},
      {"x + x", sum({x, x}), raw_mul({n(2), x})},
      {"2 + 3", sum({n(2), n(3)}), n(5)},
      {"3x - x", sum({prod({n(3), x}), neg(x)}), raw_mul({n(2), x})},
      {"xy + 2xy", sum({prod({x, y}), prod({n(2), x, y})}), raw_mul({n(3), x, y})},
      {"zoo + x", sum({zoo(), x}), zoo()},
      {"zoo + zoo", sum({zoo(), zoo()}), nan()},
      {"nan + zoo", sum({nan(), zoo()}), nan()},
      {"nested sums flatten", sum({sum({x, n(1)}), sum({y, n(-1)})}), raw_add({x, y})},
      // The number first, then the terms in canonical order.
      {"y + 1 + x", sum({y, n(1), x}), raw_add({n(1), x, y})},
      {"2(x + 1) distributes", prod({n(2), sum({x, n(1)})}), raw_add({n(2), raw_mul({n(2), x})})},
  });
  // Terms equal in value but not in form stay apart.
  Expr s2 = pw(fn(FuncKind::sin, x), n(2)), c2 = pw(fn(FuncKind::cos, x), n(2));
  // Checking the kind is enough here: had the two squares been folded to 1, the result would be a
  // number, not an Add.
  EXPECT_TRUE(sum({s2, c2}).is(ExprKind::Add));
}

// Powers of one base merge by adding exponents: x times x**2 is x**3, and E counts as exp(1), so E
// exp(x) is exp(1 + x). A symbol times a sum stays a product, unlike a number times a sum. Zero
// times x is 0, yet zero times infinity is nan, so zero can't short-circuit before the other
// factors are seen. The Abs row expects x and x**2 as separate factors, not x**3.
TEST(SymBuilders, Products) {
  Expr x = sym("x"), y = sym("y"), E = Expr::e();
  Expr abs_x = fn(FuncKind::Abs, x);
  expect_all({
      {"empty product", prod({}), n(1)},
      {"0 zoo", prod({n(0), zoo()}), nan()},
      {"0 x", prod({n(0), x}), n(0)},
      {"2 zoo", prod({n(2), zoo()}), zoo()},
      {"x y", prod({x, y}), raw_mul({x, y})},
      {"y x", prod({y, x}), raw_mul({x, y})},
      {"y 3 x", prod({y, n(3), x}), raw_mul({n(3), x, y})},
      {"x (x + 1)", prod({x, sum({x, n(1)})}), raw_mul({x, raw_add({n(1), x})})},
      {"exp(x) exp(-x)", prod({fn(FuncKind::exp, x), fn(FuncKind::exp, neg(x))}), n(1)},
      {"E exp(x)", prod({E, fn(FuncKind::exp, x)}), raw_fn(FuncKind::exp, raw_add({n(1), x}))},
      {"sqrt(2) sqrt(2)", prod({expr_sqrt(n(2)), expr_sqrt(n(2))}), n(2)},
      {"x Abs(x) Abs(x)", prod({x, abs_x, abs_x}), raw_mul({x, raw_pow(x, n(2))})},
      {"x x**-1", prod({x, pw(x, n(-1))}), n(1)},
      {"x x**2", prod({x, pw(x, n(2))}), raw_pow(x, n(3))},
      {"nan 0", prod({nan(), n(0)}), nan()},
      {"x / 0", expr_div(x, n(0)), zoo()},
      {"0 / 0", expr_div(n(0), n(0)), nan()},
      {"6x / 3", expr_div(prod({n(6), x}), n(3)), raw_mul({n(2), x})},
      {"-(1 - x)", neg(expr_sub(n(1), x)), raw_add({n(-1), x})},
      {"x - (x - 1)", expr_sub(x, expr_add(x, n(-1))), n(1)},
  });
}

// Scaling must agree with the general product: the factor spreads over a sum's terms, but joins a
// product as its single leading number.
TEST(SymBuilders, Scale) {
  Expr x = sym("x"), y = sym("y");
  expect_all({
      {"0 x", expr_scale(0, x), n(0)},
      {"3 * 1", expr_scale(3, n(1)), n(3)},
      {"1 x", expr_scale(1, x), x},
      {"2 (x + y)", expr_scale(2, sum({x, y})), raw_add({raw_mul({n(2), x}), raw_mul({n(2), y})})},
      {"2 (x y)", expr_scale(2, prod({x, y})), raw_mul({n(2), x, y})},
  });
  // The number and the remaining factors come back separately: -3xy splits into -3 and xy, with no
  // coefficient left in the rest.
  auto [c, rest] = expr_split_coefficient(prod({n(-3), x, y}));
  EXPECT_EQ(c, -3);
  EXPECT_TRUE(expr_eq(rest, raw_mul({x, y})));
}

// Numbers sort by value, then the constants, then symbols by name, where a prefix comes first: x,
// xa, y. Adjacent pairs are compared in both directions, so a comparison that isn't antisymmetric
// fails too.
TEST(SymBuilders, OrderAndEquality) {
  std::vector<Expr> ordered = {q(1, 2), n(2), pi(), Expr::e(), sym("x"), sym("xa"), sym("y")};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_TRUE(expr_cmp(ordered[i], ordered[i + 1]) < 0) << i;
    EXPECT_TRUE(expr_cmp(ordered[i + 1], ordered[i]) > 0) << i;
  }
  EXPECT_TRUE(expr_eq(nan(), nan()));
  EXPECT_TRUE(expr_eq(q(1, 2), q(2, 4)));
  // Names compare bytewise: a byte above 127 orders after every ASCII letter.
  EXPECT_TRUE(expr_cmp(sym("z"), sym("\xc3\xa9")) < 0);
  // Equal trees that share nothing compare Equal, and Equal means expr_eq.
  Expr a = sum({prod({n(2), sym("x"), sym("y")}), pw(sym("x"), q(1, 2))});
  // Same terms as a, with both the summands and the factors given in another order; canonical
  // ordering must erase the difference.
  Expr b = sum({pw(sym("x"), q(1, 2)), prod({sym("y"), sym("x"), n(2)})});
  EXPECT_TRUE(expr_cmp(a, b) == 0);
  EXPECT_TRUE(expr_eq(a, b));
}

TEST(SymBuilders, FreeSymbolsAndUndefined) {
  Expr x = sym("x"), y = sym("y"), z = sym("z");
  std::vector<std::string> names;
  // Names come in order of first appearance in the canonical sum, not alphabetically: y and z from
  // the product, then x from the power, whose exponent y is already listed.
  expr_free_symbols(sum({prod({y, z}), pw(x, y)}), names);
  EXPECT_EQ(names, (std::vector<std::string>{"y", "z", "x"}));
  names.clear();
  expr_free_symbols(n(2), names);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(expr_is_constant(prod({n(2), pi(), expr_sqrt(n(3))})));
  EXPECT_FALSE(expr_is_constant(fn(FuncKind::sin, x)));
  // Built raw because sum would fold these terms to nan. The search goes depth first, so the
  // infinity inside the second term is found before the later nan.
  EXPECT_STREQ(expr_undefined_name(raw_add({x, raw_mul({y, zoo()}), nan()})), "ComplexInfinity");
  EXPECT_STREQ(expr_undefined_name(raw_fn(FuncKind::sin, nan())), "NaN");
  EXPECT_EQ(expr_undefined_name(sum({x, y})), nullptr);
}

TEST(SymBuilders, PolynomialExpression) {
  Expr x = sym("x"), y = sym("y");
  EXPECT_TRUE(expr_eq(poly_as_expr(Poly{{}, "x", nullptr}), n(0)));
  // Coefficients run from the constant term upwards: {3, 0, 2} is 3 + 2x**2, and the zero adds no
  // term.
  Expr p = poly_as_expr(Poly{{mpq_class(3), mpq_class(0), mpq_class(2)}, "x", nullptr});
  EXPECT_TRUE(expr_eq(p, raw_add({n(3), raw_mul({n(2), raw_pow(x, n(2))})})));
  EXPECT_TRUE(expr_eq(poly_as_expr(Poly{{mpq_class(0), mpq_class(-1)}, "x", nullptr}), raw_mul({n(-1), x})));
  // Coefficient expressions: products with the generator are canonical.
  auto coeffs = Rc<ExprList>::make(std::vector<Expr>{n(1), y, prod({n(3), y})});
  // The rational list is empty, so the terms come from the expressions 1, y and 3y, again lowest
  // power first.
  Expr e = poly_as_expr(Poly{{}, "x", coeffs});
  EXPECT_TRUE(expr_eq(e, raw_add({n(1), raw_mul({n(3), y, raw_pow(x, n(2))}), raw_mul({x, y})})));
  // Display order differs from stored order: the number is first in the tree but printed last.
  EXPECT_EQ(text(e), "3*y*x**2 + x*y + 1");
}

}  // namespace
}  // namespace ov::symtest
