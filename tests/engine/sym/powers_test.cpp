// Powers, exact roots and elementary functions.
#include <gtest/gtest.h>

#include "helpers.h"

namespace ov::symtest {
namespace {

// Checks the rules that powers, roots and elementary functions follow as they are built. Most rows
// pair an expression with its text as a TextCase, and expect_texts prints and compares them. Where
// text could hide the structure, such as a power left unevaluated or the order of factors, the
// tests look at the node kind or compare trees. Results that may not exist come as optionals from
// expr_rational_pow and sin_pi_multiple, which are tested directly for their limits.
struct TextCase {
  const char* what;
  Expr got;
  const char* want;
};

void expect_texts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) EXPECT_EQ(text(c.got), c.want) << c.what;
}

using K = FuncKind;

TEST(SymPowers, SpecialBasesAndExponents) {
  Expr x = sym("x"), E = Expr::e();
  // The zeroth power is 1 for 0, x and zoo, but nan stays nan. Zero to a negative power gives zoo,
  // also for a fractional exponent. Powers of E turn into exp, and exp(1) goes back to E, so both
  // spellings meet in one form.
  expect_texts({
      {"0**0", pw(n(0), n(0)), "1"},
      {"0**-1", pw(n(0), n(-1)), "zoo"},
      {"0**(1/2)", pw(n(0), q(1, 2)), "0"},
      {"0**(-1/2)", pw(n(0), q(-1, 2)), "zoo"},
      {"zoo**2", pw(zoo(), n(2)), "zoo"},
      {"zoo**-1", pw(zoo(), n(-1)), "0"},
      {"zoo**x", pw(zoo(), x), "nan"},
      {"zoo**0", pw(zoo(), n(0)), "1"},
      {"nan**0", pw(nan(), n(0)), "nan"},
      {"1**x", pw(n(1), x), "1"},
      {"x**0", pw(x, n(0)), "1"},
      {"x**1", pw(x, n(1)), "x"},
      {"E**x", pw(E, x), "exp(x)"},
      {"E**1", pw(E, n(1)), "E"},
      {"exp(1)", fn(K::exp, n(1)), "E"},
      {"exp(log(x))", fn(K::exp, fn(K::log, x)), "x"},
      {"log(exp(x))", fn(K::log, fn(K::exp, x)), "x"},
      {"log(E)", fn(K::log, E), "1"},
      {"log(1)", fn(K::log, n(1)), "0"},
      {"log(0)", fn(K::log, n(0)), "zoo"},
  });
  // Zero to a symbolic exponent stays a power, because its value depends on the sign of x: 0 for a
  // positive exponent, zoo for a negative one.
  Expr zx = pw(n(0), x);
  ASSERT_TRUE(zx.is(ExprKind::Pow));
  EXPECT_TRUE(expr_eq(zx.base(), n(0)));
}

TEST(SymPowers, ExactRationalPowersAndRoots) {
  // Whole powers are pulled out of a root: 54 is 27*2, giving 3*2**(1/3). A negative root of an
  // integer is rewritten over an integer, so 2**(-1/2) becomes sqrt(2)/2, while the root of a
  // fraction's denominator stays below. In (12/5)**(-3/2), 12**(-3/2) is sqrt(3)/72 and 5**(3/2)
  // is 25/sqrt(5), which together make 25*sqrt(3)/(72*sqrt(5)).
  expect_texts({
      {"(-2)**3", pw(n(-2), n(3)), "-8"},
      {"(2/3)**-2", pw(q(2, 3), n(-2)), "9/4"},
      {"8**(1/2)", pw(n(8), q(1, 2)), "2*sqrt(2)"},
      {"12**(1/2)", pw(n(12), q(1, 2)), "2*sqrt(3)"},
      {"(1/2)**(1/2)", pw(q(1, 2), q(1, 2)), "1/sqrt(2)"},
      {"2**(-1/2)", pw(n(2), q(-1, 2)), "sqrt(2)/2"},
      {"(9/4)**(1/2)", pw(q(9, 4), q(1, 2)), "3/2"},
      {"(3/2)**(1/2)", pw(q(3, 2), q(1, 2)), "sqrt(3)/sqrt(2)"},
      {"4**(3/2)", pw(n(4), q(3, 2)), "8"},
      {"(1/8)**(2/3)", pw(q(1, 8), q(2, 3)), "1/4"},
      {"sqrt(8)", expr_sqrt(n(8)), "2*sqrt(2)"},
      {"54**(1/3)", pw(n(54), q(1, 3)), "3*2**(1/3)"},
      {"2**(7/3)", pw(n(2), q(7, 3)), "4*2**(1/3)"},
      {"(12/5)**(-3/2)", pw(q(12, 5), q(-3, 2)), "25*sqrt(3)/(72*sqrt(5))"},
  });
  // A negative base under a root stays a power.
  for (const Expr& e : {pw(n(-8), q(1, 3)), pw(n(-1), q(1, 2))}) {
    // The base is read as a number next, so the node must first be known to be a power.
    ASSERT_TRUE(e.is(ExprKind::Pow)) << text(e);
    EXPECT_LT(sgn(e.base().number()), 0);
  }
  // (3/2)**(1/2): the numerator's root before the denominator's.
  auto r = expr_rational_pow(mpq_class(3, 2), mpq_class(1, 2));
  ASSERT_TRUE(r && r->is(ExprKind::Mul));
  EXPECT_TRUE(expr_eq(*r, raw_mul({raw_pow(n(3), q(1, 2)), raw_pow(n(2), q(-1, 2))})));
}

TEST(SymPowers, PerfectPowerSplit) {
  struct Case {
    long n;
    std::uint32_t d;
    long out, in;
  };
  // The split keeps n = out**d * in: 72 = 6**2 * 2, 48 = 2**4 * 3 and 64 = 4**3 * 1. A number with
  // no such divisor, like 97, comes back whole as the inner part.
  for (const Case& c : std::vector<Case>{{72, 2, 6, 2}, {1, 2, 1, 1}, {64, 3, 4, 1}, {48, 4, 2, 3}, {97, 2, 1, 97}}) {
    auto [out, in] = perfect_power_split(mpz_class(c.n), c.d);
    EXPECT_EQ(out, c.out) << c.n;
    EXPECT_EQ(in, c.in) << c.n;
  }
  // A square of a prime beyond the divisor range is found only when it is
  // all that is left.
  mpz_class p = 100003;
  mpz_class twice = 2 * p * p;
  // p*p is a perfect square as a whole, so its root is found although p itself is not tried as a
  // divisor.
  auto [o1, i1] = perfect_power_split(p * p, 2);
  EXPECT_EQ(o1, p);
  EXPECT_EQ(i1, 1);
  auto [o2, i2] = perfect_power_split(twice, 2);
  // With the extra factor 2 nothing is pulled out. The result is still correct, since 1**2 * twice
  // equals the input, but it is not fully reduced.
  EXPECT_EQ(o2, 1);
  EXPECT_EQ(i2, twice);
  Expr root = expr_sqrt(Expr::number(mpq_class(twice)));
  // The square root therefore remains a single power and does not become a product with p in
  // front.
  EXPECT_TRUE(root.is(ExprKind::Pow));
}

TEST(SymPowers, PowersOfPowersProductsAndAbs) {
  Expr x = sym("x"), y = sym("y");
  // sqrt(x**2) needs Abs because x may be negative, while sqrt(x**4) is x**2, which cannot be. For
  // the same reason Abs disappears under an even power and around x**2.
  expect_texts({
      {"sqrt(x**2)", expr_sqrt(pw(x, n(2))), "Abs(x)"},
      {"sqrt(x**4)", expr_sqrt(pw(x, n(4))), "x**2"},
      {"(x**(1/2))**2", pw(pw(x, q(1, 2)), n(2)), "x"},
      {"(x**2)**-1", pw(pw(x, n(2)), n(-1)), "x**(-2)"},
      {"Abs(x)**2", pw(fn(K::Abs, x), n(2)), "x**2"},
      {"Abs(x)**-2", pw(fn(K::Abs, x), n(-2)), "x**(-2)"},
      {"Abs(-x)", fn(K::Abs, neg(x)), "Abs(x)"},
      {"Abs(-3)", fn(K::Abs, n(-3)), "3"},
      {"Abs(x**2)", fn(K::Abs, pw(x, n(2))), "x**2"},
      {"Abs(Abs(x))", fn(K::Abs, fn(K::Abs, x)), "Abs(x)"},
      {"(2x)**2", pw(prod({n(2), x}), n(2)), "4*x**2"},
      {"(xy)**-1", pw(prod({x, y}), n(-1)), "1/(x*y)"},
      {"exp(x)**3", pw(fn(K::exp, x), n(3)), "exp(3*x)"},
  });
  // sqrt(pi**2) and (x**2)**(1/3) stay powers of powers.
  for (const Expr& e : {expr_sqrt(pw(pi(), n(2))), pw(pw(x, n(2)), q(1, 3))}) {
    ASSERT_TRUE(e.is(ExprKind::Pow)) << text(e);
    // Merging (x**2)**(1/3) into x**(2/3) would change its numeric meaning: at x = -1 the first is
    // 1, while the evaluator treats a fractional power of a negative base as not real.
    EXPECT_TRUE(e.base().is(ExprKind::Pow)) << text(e);
  }
  // The exponent -1 goes onto each factor, so the result is a product of reciprocals and not one
  // power of a product.
  EXPECT_TRUE(expr_eq(pw(prod({x, y}), n(-1)), raw_mul({raw_pow(x, n(-1)), raw_pow(y, n(-1))})));
}

TEST(SymPowers, ExactPowerBound) {
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 2, 4194304);
  // The largest power of 2 that is still computed exactly. One more gives an unevaluated power,
  // and the rows below show the same limit for 1/2 and for a negative exponent.
  Expr exact = pw(n(2), n(4194304));
  ASSERT_TRUE(exact.is(ExprKind::Number));
  EXPECT_EQ(exact.number(), mpq_class(big));
  for (const Expr& e : {pw(n(2), n(4194305)), pw(q(1, 2), n(4194305)), pw(n(2), n(-4194305))}) {
    ASSERT_TRUE(e.is(ExprKind::Pow));
    EXPECT_TRUE(e.exponent().is(ExprKind::Number));
  }
  // The measure is the bit length less one: 4 counts 2 bits per unit of exponent.
  EXPECT_FALSE(expr_rational_pow(mpq_class(4), mpq_class(2097153)).has_value());
  EXPECT_FALSE(expr_rational_pow(mpq_class(1, 4), mpq_class(4194307, 2)).has_value());
  // +-1 to any power within 64 bits.
  mpz_class e62 = mpz_class(mpz_class(1) << 62) + 1;
  EXPECT_TRUE(expr_eq(pw(n(-1), Expr::number(mpq_class(e62))), n(-1)));
  EXPECT_TRUE(expr_eq(pw(n(-1), Expr::number(mpq_class(mpz_class(e62 + 1)))), n(1)));
  // Beyond 64 bits no exact value: the plain power.
  mpz_class e64 = mpz_class(1) << 64;
  EXPECT_FALSE(expr_rational_pow(mpq_class(-1), mpq_class(e64)).has_value());
  EXPECT_TRUE(pw(n(2), Expr::number(mpq_class(mpz_class(-e64)))).is(ExprKind::Pow));
  // Zero is settled without computing a power, so an exponent beyond 64 bits does no harm.
  EXPECT_TRUE(expr_eq(pw(n(0), Expr::number(mpq_class(e64))), n(0)));
  // The largest root degree, and one beyond it: plain powers.
  EXPECT_TRUE(expr_eq(pw(n(6), q(1, 4294967295L)), raw_pow(n(6), q(1, 4294967295L))));
  // e64 >> 32 is 2**32, one more than the root degree 4294967295 used above.
  EXPECT_TRUE(pw(n(6), Expr::number(mpq_class(mpz_class(1), mpz_class(e64 >> 32)))).is(ExprKind::Pow));
}

TEST(SymFunctions, SignRules) {
  Expr x = sym("x"), a = sym("a"), b = sym("b");
  // Even functions (cos, sec, cosh) drop the minus, odd ones (sin, tan, sinh) move it outside, and
  // acos, which is neither, keeps it. The last two rows have opposite arguments. Both settle on
  // -3*b + 2*a inside, with opposite signs outside, so that sin(u) and sin(-u) can cancel in a
  // sum.
  expect_texts({
      {"sin(-x)", fn(K::sin, neg(x)), "-sin(x)"},
      {"cos(-x)", fn(K::cos, neg(x)), "cos(x)"},
      {"sec(-x)", fn(K::sec, neg(x)), "sec(x)"},
      {"tan(-x)", fn(K::tan, neg(x)), "-tan(x)"},
      {"sin(1 - x)", fn(K::sin, expr_sub(n(1), x)), "-sin(x - 1)"},
      {"acos(-x)", fn(K::acos, neg(x)), "acos(-x)"},
      {"cosh(-x)", fn(K::cosh, neg(x)), "cosh(x)"},
      {"sinh(-2x)", fn(K::sinh, prod({n(-2), x})), "-sinh(2*x)"},
      {"sin(-2a + 3b)", fn(K::sin, sum({prod({n(-2), a}), prod({n(3), b})})), "-sin(-3*b + 2*a)"},
      {"sin(2a - 3b)", fn(K::sin, sum({prod({n(2), a}), prod({n(-3), b})})), "sin(-3*b + 2*a)"},
  });
  // The symbolic term decides and not the constant: 1 - x looks negative, x - 1 does not. Exactly
  // one of the two must qualify, or sin(1 - x) and sin(x - 1) would not share an argument.
  EXPECT_TRUE(expr_looks_negative(sum({n(1), neg(x)})));
  EXPECT_FALSE(expr_looks_negative(sum({n(-1), x})));
  EXPECT_TRUE(expr_looks_negative(prod({n(-2), x, sym("y")})));
  // With no minus to take out the result is empty, not x itself.
  EXPECT_FALSE(expr_extract_minus(x).has_value());
}

TEST(SymFunctions, ExactValues) {
  // Rational multiples of pi are reduced by symmetry: sin(7*pi/6) is -sin(pi/6) = -1/2. An angle
  // without a tabulated value, such as pi/5, stays a call, though its sign still moves out. Poles
  // like tan(pi/2) give zoo. At zoo itself sin and exp give nan, since they have no limit there,
  // but log and Abs give zoo.
  expect_texts({
      {"sin(pi)", fn(K::sin, pi()), "0"},
      {"cos(pi)", fn(K::cos, pi()), "-1"},
      {"sin(-pi/2)", fn(K::sin, neg(expr_div(pi(), n(2)))), "-1"},
      {"sin(7pi/6)", fn(K::sin, prod({q(7, 6), pi()})), "-1/2"},
      {"cos(pi/4)", fn(K::cos, expr_div(pi(), n(4))), "sqrt(2)/2"},
      {"sin(-3pi/4)", fn(K::sin, prod({q(-3, 4), pi()})), "-sqrt(2)/2"},
      {"sin(5pi/3)", fn(K::sin, prod({q(5, 3), pi()})), "-sqrt(3)/2"},
      {"csc(0)", fn(K::csc, n(0)), "zoo"},
      {"cot(0)", fn(K::cot, n(0)), "zoo"},
      {"sec(0)", fn(K::sec, n(0)), "1"},
      {"cos(pi/3)", fn(K::cos, expr_div(pi(), n(3))), "1/2"},
      {"tan(pi/4)", fn(K::tan, expr_div(pi(), n(4))), "1"},
      {"tan(pi/3)", fn(K::tan, expr_div(pi(), n(3))), "sqrt(3)"},
      {"sec(pi/4)", fn(K::sec, expr_div(pi(), n(4))), "sqrt(2)"},
      {"cot(pi/2)", fn(K::cot, expr_div(pi(), n(2))), "0"},
      {"tan(pi/2)", fn(K::tan, expr_div(pi(), n(2))), "zoo"},
      {"sin(pi/5)", fn(K::sin, expr_div(pi(), n(5))), "sin(pi/5)"},
      {"sin(-pi/5)", fn(K::sin, neg(expr_div(pi(), n(5)))), "-sin(pi/5)"},
      {"asin(1)", fn(K::asin, n(1)), "pi/2"},
      {"asin(-1)", fn(K::asin, n(-1)), "-pi/2"},
      {"atan(-1)", fn(K::atan, n(-1)), "-pi/4"},
      {"acos(-1)", fn(K::acos, n(-1)), "pi"},
      {"acos(0)", fn(K::acos, n(0)), "pi/2"},
      {"acos(1)", fn(K::acos, n(1)), "0"},
      {"sinh(0)", fn(K::sinh, n(0)), "0"},
      {"cosh(0)", fn(K::cosh, n(0)), "1"},
      {"exp(0)", fn(K::exp, n(0)), "1"},
      {"sin(zoo)", fn(K::sin, zoo()), "nan"},
      {"exp(zoo)", fn(K::exp, zoo()), "nan"},
      {"log(zoo)", fn(K::log, zoo()), "zoo"},
      {"Abs(zoo)", fn(K::Abs, zoo()), "zoo"},
      {"Abs(nan)", fn(K::Abs, nan()), "nan"},
  });
  // The argument is the factor of pi, and whole turns are removed: -13/6 + 2 = -1/6.
  auto s = sin_pi_multiple(mpq_class(-13, 6));  // sin(-13pi/6) = -1/2
  ASSERT_TRUE(s.has_value());
  EXPECT_TRUE(expr_eq(*s, q(-1, 2)));
  // pi/12 has no entry among the exact values, so the result is empty and the caller has to keep
  // the function.
  EXPECT_FALSE(sin_pi_multiple(mpq_class(1, 12)).has_value());
  // The minus belongs to the coefficient -1/4, which stands before pi in a single product.
  EXPECT_TRUE(expr_eq(fn(K::atan, n(-1)), raw_mul({q(-1, 4), pi()})));
}

}  // namespace
}  // namespace ov::symtest
