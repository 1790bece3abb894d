// What the runtime's text forms and comparisons need of the symbolic and
// multiprecision kinds: display text, order, polynomial expressions, and
// conversions of multiprecision numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/script/value.h"

using namespace ov;

namespace {

// Checks the symbolic and multiprecision support behind the text forms and comparisons. Short
// builders assemble expressions, which are then displayed, ordered, searched for symbols or built
// from polynomials. The multiprecision tests make numbers that sit on or just beside a rounding
// tie and check the double, the stored precision or the rounded value that results. Tests that
// change the runtime's precision hold a guard that puts the old one back.
Expr n(long v) { return Expr::integer(v); }
Expr q(long a, long b) { return Expr::number(mpq_class(a, b)); }
Expr sym(const char* s) { return Expr::symbol(s); }
Expr pow_(Expr b, Expr e) { return Expr::make_pow(std::move(b), std::move(e)); }
Expr mul(std::vector<Expr> f) { return Expr::make_mul(std::move(f)); }
Expr add(std::vector<Expr> t) { return Expr::make_add(std::move(t)); }
Expr fn(FuncKind k, Expr a) { return Expr::make_func(k, std::move(a)); }

// An MpFloat of `prec` bits holding 1 + k * 2^-e exactly.
MpFloat one_plus(unsigned long k, long e, unsigned prec = 128) {
  MpFloat x = MpFloat::from_i64(static_cast<std::int64_t>(k), prec);
  mpfr_div_2si(x.raw(), x.raw(), e, MPFR_RNDN);
  // The sum is exact only if prec is greater than e, since 1 + 2^-e needs e + 1 bits. The largest
  // e used here is 100, at 300 bits.
  mpfr_add_ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  return x;
}

// Reads the precision when it is created and restores it when the scope ends, also when a failed
// ASSERT returns early. It has to be declared before the first set_precision, or it would save the
// changed value.
struct PrecisionGuard {
  std::uint64_t saved = get_precision();
  ~PrecisionGuard() { set_precision(saved); }
};

}  // namespace

TEST(Symbolic, Display) {
  Expr x = sym("x"), y = sym("y");
  struct Case {
    Expr e;
    const char* text;
  };
  // Inside a product, factors with negative powers move below a slash, so 3 and x**-2 give
  // "3/x**2", while the power alone stays "x**(-2)". Exponents 1/2 and -1/2 become sqrt, and -1
  // becomes "1/". A base that is a sum, product, power, negative number or fraction gets
  // parentheses, as in "(-2)**x". Sums show higher powers first and the plain number last.
  const Case cases[] = {
      {q(-3, 4), "-3/4"},
      {Expr::pi(), "pi"},
      {Expr::e(), "E"},
      {Expr::complex_infinity(), "zoo"},
      {Expr::nan(), "nan"},
      {mul({n(-1), x}), "-x"},
      {mul({n(-1), pow_(x, n(-1))}), "-1/x"},
      {mul({q(1, 2), pow_(n(2), q(1, 2))}), "sqrt(2)/2"},
      {mul({n(3), x, y}), "3*x*y"},
      {mul({q(1, 2), x}), "x/2"},
      {mul({q(-1, 2), x, pow_(y, n(-1))}), "-x/(2*y)"},
      {mul({n(3), pow_(x, n(-2))}), "3/x**2"},
      {mul({pow_(x, n(-1)), pow_(y, n(-1))}), "1/(x*y)"},
      {mul({add({n(1), x}), add({n(2), x})}), "(x + 1)*(x + 2)"},
      {add({n(-1), mul({n(-3), x}), pow_(x, n(2))}), "x**2 - 3*x - 1"},
      {add({n(1), x}), "x + 1"},
      {add({y, mul({n(-1), x})}), "y - x"},
      {add({x, pow_(x, q(1, 2))}), "x + sqrt(x)"},
      {add({n(1), fn(FuncKind::sin, x)}), "sin(x) + 1"},
      {add({n(1), mul({n(-1), x})}), "-x + 1"},
      {add({q(-1, 2), x}), "x - 1/2"},
      {pow_(n(2), x), "2**x"},
      {pow_(n(-2), x), "(-2)**x"},
      {pow_(q(1, 2), x), "(1/2)**x"},
      {pow_(mul({x, y}), q(1, 2)), "sqrt(x*y)"},
      {pow_(add({n(1), x}), q(-1, 2)), "1/sqrt(x + 1)"},
      {pow_(add({n(1), x}), n(-1)), "1/(x + 1)"},
      {pow_(add({n(1), x}), n(3)), "(x + 1)**3"},
      {pow_(x, n(-2)), "x**(-2)"},
      {pow_(x, q(3, 2)), "x**(3/2)"},
      {pow_(mul({n(2), x}), q(1, 3)), "(2*x)**(1/3)"},
      {pow_(x, Expr::pi()), "x**pi"},
      {pow_(x, add({n(1), y})), "x**(y + 1)"},
      {pow_(x, mul({n(2), y})), "x**(2*y)"},
      {pow_(x, fn(FuncKind::sin, y)), "x**(sin(y))"},
      {fn(FuncKind::sin, add({n(1), x})), "sin(x + 1)"},
      {fn(FuncKind::exp, x), "exp(x)"},
      {fn(FuncKind::Abs, x), "Abs(x)"},
      {pow_(pow_(x, n(2)), x), "(x**2)**x"},
  };
  for (const Case& c : cases) EXPECT_EQ(expr_display(c.e), c.text);
  mpz_class big;
  // 2^200 is far wider than a machine word and still has to print in full.
  mpz_ui_pow_ui(big.get_mpz_t(), 2, 200);
  EXPECT_EQ(expr_display(Expr::number(mpq_class(big))), big.get_str(10));
}

TEST(Symbolic, OrderAndEquality) {
  // Numbers come first, then pi and E, then symbols by name, with "x" before its extension "xa".
  // The loop compares neighbours both ways, so swapping the operands has to flip the sign.
  std::vector<Expr> ordered = {q(1, 2), n(2), Expr::pi(), Expr::e(), sym("x"), sym("xa"), sym("y")};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_TRUE(expr_cmp(ordered[i], ordered[i + 1]) < 0) << i;
    EXPECT_TRUE(expr_cmp(ordered[i + 1], ordered[i]) > 0) << i;
  }
  EXPECT_TRUE(expr_eq(Expr::nan(), Expr::nan()));
  // 2/4 reaches Expr::number unreduced and still has to equal 1/2.
  EXPECT_TRUE(expr_eq(q(1, 2), q(2, 4)));
  EXPECT_FALSE(expr_eq(sym("x"), sym("y")));
  EXPECT_TRUE(expr_eq(pow_(sym("x"), n(2)), pow_(sym("x"), n(2))));
  EXPECT_FALSE(expr_eq(fn(FuncKind::sin, sym("x")), fn(FuncKind::cos, sym("x"))));
  EXPECT_TRUE(expr_cmp(mul({n(2), sym("x")}), mul({n(3), sym("x")})) < 0);
  // The shared leading terms are equal, so the shorter sum comes first.
  EXPECT_TRUE(expr_cmp(add({n(1), sym("x")}), add({n(1), sym("x"), sym("y")})) < 0);
}

TEST(Symbolic, FreeSymbolsAndUndefined) {
  Expr e = add({mul({sym("y"), sym("z")}), pow_(sym("x"), sym("y"))});
  std::vector<std::string> names;
  expr_free_symbols(e, names);
  // Names appear in the order they are first met, and the second y, in the exponent, is not added
  // again.
  EXPECT_EQ(names, (std::vector<std::string>{"y", "z", "x"}));
  EXPECT_TRUE(expr_is_constant(n(2)));
  EXPECT_FALSE(expr_is_constant(e));
  EXPECT_EQ(expr_undefined_name(e), nullptr);
  // The search goes down into function arguments. The name it returns differs from the display
  // text, which is "zoo".
  EXPECT_STREQ(expr_undefined_name(fn(FuncKind::sin, Expr::complex_infinity())), "ComplexInfinity");
}

TEST(Symbolic, PolynomialExpression) {
  EXPECT_EQ(expr_display(poly_as_expr(Poly{{}, "x", nullptr})), "0");
  Expr e = poly_as_expr(Poly{{mpq_class(3), mpq_class(0), mpq_class(2)}, "x", nullptr});
  ASSERT_TRUE(e.is(ExprKind::Add));
  // The zero coefficient of x adds no term, so only two remain. They are stored with the number
  // first, while the display turns the order round.
  ASSERT_EQ(e.args().size(), 2u);
  EXPECT_TRUE(expr_eq(e.args()[0], n(3)));
  EXPECT_TRUE(expr_eq(e.args()[1], mul({n(2), pow_(sym("x"), n(2))})));
  // Terms in canonical order: number, symbol, products, powers.
  Expr f = poly_as_expr(Poly{{mpq_class(0), mpq_class(2), mpq_class(0), mpq_class(1)}, "x", nullptr});
  ASSERT_TRUE(f.is(ExprKind::Add));
  EXPECT_TRUE(expr_eq(f.args()[0], mul({n(2), sym("x")})));
  EXPECT_TRUE(expr_eq(f.args()[1], pow_(sym("x"), n(3))));
  EXPECT_EQ(expr_display(f), "x**3 + 2*x");
  // A single term comes back bare, with no sum around it and no factor of 1.
  EXPECT_TRUE(expr_eq(poly_as_expr(Poly{{mpq_class(0), mpq_class(1)}, "t", nullptr}), sym("t")));
  EXPECT_TRUE(expr_eq(poly_as_expr(Poly{{mpq_class(5)}, "t", nullptr}), n(5)));
  // Coefficient expressions.
  auto coeffs = Rc<ExprList>::make(std::vector<Expr>{add({n(1), sym("y")}), mul({n(2), sym("y")})});
  // The constant coefficient 1 + y is merged into the outer sum, so no parentheses appear.
  EXPECT_EQ(expr_display(poly_as_expr(Poly{{}, "x", coeffs})), "2*x*y + y + 1");
  auto undefined = Rc<ExprList>::make(std::vector<Expr>{n(1), Expr::complex_infinity()});
  // One undefined coefficient makes the whole polynomial undefined.
  EXPECT_EQ(expr_display(poly_as_expr(Poly{{}, "x", undefined})), "zoo");
}

TEST(Multiprecision, ToDouble) {
  EXPECT_EQ(mpf_to_f64(one_plus(1, 53)), 1.0);                                // tie to even
  // Doubles just above 1 are 2^-52 apart. 3 * 2^-54 is three quarters of that step, so it rounds
  // up, while the 2^-53 above is exactly half.
  EXPECT_EQ(mpf_to_f64(one_plus(3, 54)), 1.0 + std::ldexp(1.0, -52));         // above the tie
  EXPECT_EQ(mpf_to_f64(one_plus(1, 53, 300)), 1.0);
  EXPECT_EQ(mpf_to_f64(one_plus(0x100000000001ul, 100, 300)), 1.0);  // below the tie, far down
  // Sticky bit in a lower word breaks a tie upward.
  MpFloat s = one_plus(1, 53, 300);
  mpfr_t tiny;
  mpfr_init2(tiny, 300);
  // 1 + 2^-53 + 2^-250 needs 251 bits, so it fits the 300-bit number exactly and lies above the
  // tie only by its far lower bit.
  mpfr_set_ui_2exp(tiny, 1, -250, MPFR_RNDN);
  mpfr_add(s.raw(), s.raw(), tiny, MPFR_RNDN);
  mpfr_clear(tiny);
  EXPECT_EQ(mpf_to_f64(s), 1.0 + std::ldexp(1.0, -52));
  // Zero loses its sign; NaN and infinities map over.
  MpFloat nz = MpFloat::from_double(-0.0, 64);
  EXPECT_FALSE(std::signbit(mpf_to_f64(nz)));
  EXPECT_TRUE(std::isnan(mpf_to_f64(MpFloat(64))));
  EXPECT_EQ(mpf_to_f64(MpFloat::from_double(-INFINITY, 64)), -INFINITY);
  // Beyond the double range: infinity; a subnormal is rounded again on its grid.
  MpFloat huge = MpFloat::from_i64(1, 64);
  mpfr_mul_2si(huge.raw(), huge.raw(), 5000, MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(huge), INFINITY);
  mpfr_neg(huge.raw(), huge.raw(), MPFR_RNDN);
  // This turns -2^5000 into -2^-5000, far below the smallest subnormal. The comparison that
  // follows accepts a zero of either sign.
  mpfr_mul_2si(huge.raw(), huge.raw(), -10000, MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(huge), -0.0);
  EXPECT_EQ(mpf_to_f64(MpFloat::from_double(5e-324, 64)), 5e-324);
  MpFloat sub = MpFloat::from_double(3.0, 64);
  mpfr_mul_2si(sub.raw(), sub.raw(), -1076, MPFR_RNDN);  // 0.75 of the smallest subnormal
  EXPECT_EQ(mpf_to_f64(sub), 5e-324);
  // Two roundings: first to 53 bits (to exactly half the smallest subnormal),
  // then to the subnormal grid (a tie, to even: zero).
  MpFloat twice = one_plus(1, 60, 128);
  // The value is (1 + 2^-60) * 2^-1075, slightly more than half the smallest subnormal. Rounding
  // once would give 5e-324; rounding to 53 bits first drops the 2^-60 and leaves the tie, which
  // goes to zero.
  mpfr_mul_2si(twice.raw(), twice.raw(), -1075, MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(twice), 0.0);
  EXPECT_EQ(mpf_to_f64(MpFloat::from_double(0.1, 200)), 0.1);
}

TEST(Multiprecision, ValueConversions) {
  PrecisionGuard guard;
  set_precision(53);
  auto third = value_to_mpf(fraction_value(mpq_class(1, 3)));
  ASSERT_TRUE(third.has_value());
  // A precision of 53 still gets 64 bits of storage; at 200, further down, the storage is 200.
  EXPECT_EQ(third->prec(), 64u);
  auto m7 = value_to_mpf(Value::from_int(-7));
  EXPECT_EQ(mpfr_cmp_si(m7->raw(), -7), 0);
  auto imin = value_to_mpf(Value::from_int(std::numeric_limits<std::int64_t>::min()));
  EXPECT_EQ(mpf_to_f64(*imin), -9223372036854775808.0);
  EXPECT_FALSE(value_to_mpf(value_from_str("1")).has_value());
  EXPECT_FALSE(value_to_mpf(Value::from_complex(1, 0)).has_value());
  auto b = value_to_mpf(Value::from_bool(true));
  EXPECT_EQ(mpfr_cmp_ui(b->raw(), 1), 0);
  set_precision(200);
  auto f = value_to_mpf(Value::from_float(0.1));
  EXPECT_EQ(f->prec(), 200u);
  EXPECT_EQ(mpf_to_f64(*f), 0.1);
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 3, 300);
  auto bz = value_to_mpf(bigint_to_value(big));
  // At 200 bits the power has been rounded, so it no longer equals the exact integer.
  EXPECT_EQ(mpfr_cmp_z(bz->raw(), big.get_mpz_t()) == 0, false);  // 3^300 needs 476 bits
  EXPECT_EQ(mpf_to_f64(*bz), nearest_double(big));

  set_precision(53);
  // At precision 53 the result is a plain Float, even from a 100-bit number. One bit more, at 54,
  // and it stays an Mpf.
  Value v = mpf_to_value(MpFloat::from_double(2.5, 100));
  ASSERT_TRUE(v.is_float());
  EXPECT_EQ(v.as_float(), 2.5);
  set_precision(54);
  Value w = mpf_to_value(*value_to_mpf(fraction_value(mpq_class(1, 3))));
  ASSERT_TRUE(w.is_mpf());
  EXPECT_EQ(w.mpf().prec(), 64u);  // keeps its storage, rounded to 54 bits
  // The reference third is computed with 54 bits of storage. It equals the 64-bit result only if
  // that result was really rounded to 54 bits.
  MpFloat expect(54);
  mpfr_set_ui(expect.raw(), 1, MPFR_RNDN);
  mpfr_div_ui(expect.raw(), expect.raw(), 3, MPFR_RNDN);
  EXPECT_EQ(mpfr_cmp(w.mpf().raw(), expect.raw()), 0);
}

TEST(Multiprecision, RoundAndDecimal) {
  // 1 + 2^-60 needs 61 bits, so rounding to 53 gives exactly 1 while the 128-bit storage stays.
  MpFloat x = one_plus(1, 60, 128);
  MpFloat r = mpf_round(x, 53);
  EXPECT_EQ(r.prec(), 128u);
  EXPECT_EQ(mpfr_cmp_ui(r.raw(), 1), 0);
  // Zero bits means no rounding, and rounding to the full storage width changes nothing either.
  EXPECT_EQ(mpfr_cmp(mpf_round(x, 0).raw(), x.raw()), 0);
  EXPECT_EQ(mpfr_cmp(mpf_round(x, 128).raw(), x.raw()), 0);

  EXPECT_EQ(mpf_to_f64(mpf_from_decimal("0.1", 64)), 0.1);
  EXPECT_EQ(mpf_to_f64(mpf_from_decimal("-1.5E+2", 64)), -150.0);
  EXPECT_EQ(mpf_to_f64(mpf_from_decimal("-inf", 64)), -INFINITY);
  EXPECT_EQ(mpf_to_f64(mpf_from_decimal("INF", 64)), INFINITY);
  EXPECT_EQ(mpf_to_f64(mpf_from_decimal(".5", 64)), 0.5);
  EXPECT_EQ(mpf_to_f64(mpf_from_decimal("5.", 64)), 5.0);
  // NaN is the failure result, so "nan" itself cannot be told from bad input. Spaces, hexadecimal,
  // "@inf@" and "infinity", which MPFR's own parser can accept, must be refused here; for infinity
  // only the short "inf" is read, in either case.
  for (const char* bad : {"", "abc", "1e", "1.2.3", " 1", "1 ", "0x10", "--1", ".", "nan", "@inf@", "infinity"})
    EXPECT_TRUE(mpf_from_decimal(bad, 64).is_nan()) << bad;
}
