// Equality, order, membership and set building.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/script/value.h"
#include "tests/engine/script/value/values.h"

using namespace ov;
using namespace ov::valuetest;

namespace {

// Runs tables of value pairs through value_eq, value_order, exact_numeric_order, mpf_compare,
// contains and set_from_items. One-line builders make each operand, so a row reads as the two
// operands and the expected answer, and a loop prints both operands when a row fails. The rows
// centre on pairs of different numeric kinds, where rounding one side to a double could change the
// answer. The last two tests check that membership and set building follow that same cross-kind
// equality.
Value F(double f) { return Value::from_float(f); }
Value B(bool b) { return Value::from_bool(b); }
Value Big(const mpz_class& z) { return bigint_to_value(z); }
// The mpq_class(n, d) constructor does not reduce, so the rows pass fractions already in lowest
// terms with a positive denominator.
Value Q(long n, long d) { return fraction_value(mpq_class(n, d)); }
Value L(std::vector<Value> v) { return list_from_vec(std::move(v)); }
Value T(std::vector<Value> v) { return tuple_from_vec(std::move(v)); }

// Each call builds a new sum, so the equality row compares two separately built expressions
// instead of one shared value.
Expr x_plus_1() { return Expr::make_add({Expr::integer(1), Expr::symbol("x")}); }

// A double has 53 significant bits, so the default 64 hold it without rounding.
Value mpf_of(double d, unsigned prec = 64) { return mpf_value(MpFloat::from_double(d, prec)); }

}  // namespace

TEST(Compare, Equality) {
  // This one function value stands on both sides of a row that expects false: a function is not
  // equal even to itself.
  Value fn = function_value([](std::span<const Value>) -> PyResult { return Value(); });
  struct Case {
    Value a, b;
    bool eq;
  };
  // An Int against a Float is rounded first: 2^53 + 1 is a tie between 2^53 and 2^53 + 2 and goes
  // to the even 2^53, hence equal. A BigInt or Fraction is compared exactly, so 2^64 + 1 differs
  // from 2^64, and 1/3 differs from the double 1.0 / 3.0, which is a ratio over a power of two.
  // NaN is unequal to itself as a Float, complex or Mpf, but the symbolic nan matches by
  // structure. Order counts in lists, not in sets or dicts.
  const Case cases[] = {
      {I(1), F(1.0), true},
      {F(1.0), B(true), true},
      {B(true), I(1), true},
      {I((std::int64_t{1} << 53) + 1), F(9007199254740992.0), true},  // compared as doubles
      {Big(pow2(64)), F(18446744073709551616.0), true},
      {Big(pow2(64) + 1), F(18446744073709551616.0), false},  // exact
      {Q(1, 3), F(1.0 / 3.0), false},
      {Q(1, 2), F(0.5), true},
      {Q(2, 1), I(2), true},
      {F(NAN), F(NAN), false},
      {F(INFINITY), F(INFINITY), true},
      {Big(pow2(64)), F(INFINITY), false},
      {Big(pow2(64)), Big(pow2(64)), true},
      {Big(pow2(64)), S("a"), false},
      {set_from_vec({I(1), I(2)}), set_from_vec({I(2), I(1)}), true},
      {set_from_vec({I(1), I(2)}), set_from_vec({I(1), I(3)}), false},
      {L({I(1)}), T({I(1)}), false},
      {L({I(1), S("a")}), L({F(1.0), S("a")}), true},
      {L({I(1)}), L({I(1), I(2)}), false},
      {T({}), T({}), true},
      {dict_from_pairs({{I(1), S("a")}}), dict_from_pairs({{F(1.0), S("a")}}), true},
      {dict_from_pairs({{I(1), S("a")}, {I(2), S("b")}}), dict_from_pairs({{I(2), S("b")}, {I(1), S("a")}}), true},
      {dict_from_pairs({{I(1), S("a")}}), dict_from_pairs({{I(1), S("b")}}), false},
      {fn, fn, false},
      {expr_to_value(x_plus_1()), expr_to_value(x_plus_1()), true},
      {I(1), expr_to_value(Expr::integer(1)), true},
      {expr_to_value(Expr::number(mpq_class(1, 2))), F(0.5), true},
      {expr_to_value(Expr::nan()), expr_to_value(Expr::nan()), true},
      {expr_to_value(Expr::symbol("x")), S("x"), false},
      {Value::from_complex(1, 0), I(1), true},
      {I(1), Value::from_complex(1, 0), true},
      {Value::from_complex(1, 2), Value::from_complex(1, 2), true},
      {Value::from_complex(NAN, 0), Value::from_complex(NAN, 0), false},
      {Value::from_complex(1, 0), S("1"), false},
      {Value::from_complex(0.5, 0), Q(1, 2), true},
      {Value(), Value(), true},
      {Value(), I(0), false},
      {S("a"), S("a"), true},
      {S("a"), S("b"), false},
      {mpf_of(0.5), F(0.5), true},
      {F(0.5), mpf_of(0.5), true},
      {mpf_of(0.5), Q(1, 2), true},
      {Q(1, 3), mpf_of(1.0 / 3.0), false},
      {mpf_of(NAN), mpf_of(NAN), false},
      {mpf_of(1.0), S("1"), false},
      {poly_to_value(Poly{{mpq_class(1)}, "x", nullptr}), poly_to_value(Poly{{mpq_class(1)}, "x", nullptr}), true},
      {poly_to_value(Poly{{mpq_class(1)}, "x", nullptr}), poly_to_value(Poly{{mpq_class(1)}, "y", nullptr}), false},
      {poly_to_value(Poly{{mpq_class(1)}, "x", nullptr}), I(1), false},
  };
  // Only value_eq(a, b) is called, so a pair that must hold both ways needs a second row, as 1 and
  // complex 1 have.
  for (const Case& c : cases) {
    EXPECT_EQ(value_eq(c.a, c.b), c.eq) << value_repr(c.a) << " == " << value_repr(c.b);
  }
}

TEST(Compare, Order) {
  struct Case {
    Value a, b;
    Cmp want;
  };
  // The fractions near the word's end need exact products. With m = 2^63 - 2, the row (m + 1)/m
  // against m/(m - 1) compares m*m - 1 with m*m, a difference of 1 in about 2^126, while as
  // doubles both sides would be 1.0. In the row with -(2^63 - 1)/2, scaling the Int minimum by 2
  // gives -2^64, which no longer fits a word. The "é" row works because its first UTF-8 byte is
  // 0xC3, 195 unsigned and above 'z' at 122; read as signed it would be negative and sort first.
  const Case cases[] = {
      {S("B"), S("a"), Cmp::Less},
      {S("ab"), S("abc"), Cmp::Less},
      {S("é"), S("z"), Cmp::Greater},  // unsigned bytes
      {S("a"), S("a"), Cmp::Equal},
      {L({I(1), I(2)}), L({I(1), I(3)}), Cmp::Less},
      {L({I(1), I(2)}), L({I(1), I(2), I(0)}), Cmp::Less},
      {T({I(1), F(2.0)}), T({B(true), I(2)}), Cmp::Equal},
      {Big(pow2(64)), F(INFINITY), Cmp::Less},
      {Big(pow2(64)), F(-INFINITY), Cmp::Greater},
      {F(INFINITY), Big(pow2(64)), Cmp::Greater},
      {Q(1, 10), F(0.1), Cmp::Less},  // the double nearest 0.1 lies above one tenth
      {Big(pow2(64) + 1), F(18446744073709551616.0), Cmp::Greater},
      {Q(-1, 2), B(false), Cmp::Less},
      {I(std::numeric_limits<std::int64_t>::min()), I(std::numeric_limits<std::int64_t>::max()), Cmp::Less},
      {B(true), F(0.5), Cmp::Greater},
      {I((std::int64_t{1} << 53) + 1), F(9007199254740992.0), Cmp::Equal},  // as doubles
      {mpf_of(1.0), I(2), Cmp::Less},
      {Q(1, 2), mpf_of(0.5), Cmp::Equal},
      {expr_to_value(Expr::integer(3)), I(2), Cmp::Greater},
      // Ratios of words, cross-multiplied in 128 bits near the ends of the word.
      {Q(-1, 3), I(0), Cmp::Less},
      {Q(9223372036854775807, 9223372036854775806), Q(9223372036854775806, 9223372036854775805), Cmp::Less},
      {Q(-9223372036854775807, 2), I(std::numeric_limits<std::int64_t>::min()), Cmp::Greater},
      {Q(1, 9223372036854775807), Q(1, 9223372036854775806), Cmp::Less},
      {Q(3, 2), Q(3, 2), Cmp::Equal},
  };
  for (const Case& c : cases) {
    auto r = value_order(c.a, c.b);
    // The result is dereferenced below, so an error has to end the test here.
    ASSERT_TRUE(r.ok()) << value_repr(c.a) << " < " << value_repr(c.b) << ": " << error_kind_name(r.error());
    EXPECT_EQ(*r, c.want) << value_repr(c.a) << " vs " << value_repr(c.b);
  }
}

TEST(Compare, OrderErrors) {
  struct Case {
    Value a, b;
    PyError err;
  };
  // In the first row the leading 1s are equal, so the second elements decide and their error
  // becomes the tuple's. The message depends on the operands: a str against a BigInt or Fraction
  // gives "unsupported operand for <", against an Int "'<' not supported", and against an Mpf the
  // NaN text. 2^1100 lies beyond the largest double, so its row against an expression overflows,
  // although 2^64 is ordered against infinity above.
  const Case cases[] = {
      {T({I(1), S("a")}), T({I(1), I(2)}), err_type("'<' not supported")},
      {I(1), S("a"), err_type("'<' not supported")},
      {L({I(1)}), T({I(1)}), err_type("'<' not supported")},
      {Value::from_complex(1, 0), I(1), err_type("'<' not supported")},
      {Value(), Value(), err_type("'<' not supported")},
      {Big(pow2(64)), S("a"), err_type("unsupported operand for <")},
      {S("a"), Q(1, 2), err_type("unsupported operand for <")},
      {F(1.0), F(NAN), err_unsupported("nan")},
      {F(NAN), I(1), err_unsupported("nan")},
      {Big(pow2(64)), F(NAN), err_unsupported("nan")},
      {Q(1, 2), F(NAN), err_unsupported("nan")},
      {mpf_of(1.0), F(NAN), err_unsupported("nan or not a number")},
      {mpf_of(1.0), S("a"), err_unsupported("nan or not a number")},
      {expr_to_value(Expr::symbol("x")), I(1), err_type("Cannot convert expression to float")},
      {Big(pow2(1100)), expr_to_value(Expr::integer(1)), err_overflow()},
  };
  for (const Case& c : cases) {
    auto r = value_order(c.a, c.b);
    ASSERT_FALSE(r.ok()) << value_repr(c.a) << " vs " << value_repr(c.b);
    EXPECT_EQ(r.error(), c.err) << value_repr(c.a) << " vs " << value_repr(c.b);
  }
}

TEST(Compare, ExactAndMultiprecisionOrder) {
  EXPECT_EQ(*exact_numeric_order(S("a"), F(INFINITY)), Cmp::Less);  // infinity decides first
  // Here NaN gives Unordered as a result; value_order turns the same pair into an error in
  // OrderErrors.
  EXPECT_EQ(*exact_numeric_order(Q(1, 2), F(NAN)), Cmp::Unordered);
  EXPECT_EQ(exact_numeric_order(F(NAN), S("a")).error(), err_type("unsupported operand for <"));
  EXPECT_EQ(mpf_compare(mpf_of(2.0), I(1)), Cmp::Greater);
  EXPECT_EQ(mpf_compare(mpf_of(2.0), S("x")), Cmp::Unordered);
  EXPECT_EQ(mpf_compare(mpf_of(NAN), I(1)), Cmp::Unordered);
  // Full precision: 1/3 at 200 bits is not the double nearest 1/3.
  MpFloat third(200);
  // The divisor 3 is exact, so the quotient is rounded once, at 200 bits. The double nearest 1/3
  // lies about 1.85e-17 below 1/3, hence Greater.
  mpfr_ui_div(third.raw(), 1, MpFloat::from_i64(3, 200).raw(), MPFR_RNDN);
  EXPECT_EQ(mpf_compare(mpf_value(third), F(1.0 / 3.0)), Cmp::Greater);
  EXPECT_FALSE(value_eq(mpf_value(third), F(1.0 / 3.0)));
}

// An Mpf is ordered against every other number as both read by
// value_to_mpf order, whether it is read in place (an Mpf, a Float, an Int,
// a Bool) or converted (a BigInt, a Fraction), either side first.
TEST(Compare, MultiprecisionOrderIsThatOfBothAsMultiprecisionNumbers) {
  MpFloat third(200), big(128);
  mpfr_ui_div(third.raw(), 1, MpFloat::from_i64(3, 200).raw(), MPFR_RNDN);
  // 2^63 is one above the largest Int. An Int maximum rounded to 53 bits would become 2^63 and
  // wrongly compare equal.
  mpfr_set_ui_2exp(big.raw(), 1, 63, MPFR_RNDN);
  const Value mpfs[] = {mpf_of(2.0),   mpf_of(-0.0),       mpf_of(INFINITY), mpf_of(-INFINITY),
                        mpf_of(NAN),   mpf_value(third),   mpf_value(big),   mpf_of(-9.223372036854775808e18)};
  // The last two entries pick -0.0 and the 200-bit third out of mpfs by index, so that Mpf meets
  // Mpf; reordering mpfs changes what they test.
  const Value others[] = {F(2.0),      F(0.0),          F(-INFINITY),    F(NAN),          F(1.0 / 3.0),
                          I(INT64_MAX), I(INT64_MIN),    I(2),            B(true),         B(false),
                          Big(mpz_class(1) << 63),        Q(1, 3),         Q(-7, 2),        S("x"),
                          mpfs[1],     mpfs[5]};
  const auto expected = [](const Value& a, const Value& b) {
    const auto x = value_to_mpf(a), y = value_to_mpf(b);
    // NaN has to be caught before mpfr_cmp, which returns 0 for it and would make the pair Equal.
    if (!x || !y || x->is_nan() || y->is_nan()) return Cmp::Unordered;
    const int c = mpfr_cmp(x->raw(), y->raw());
    return c < 0 ? Cmp::Less : (c > 0 ? Cmp::Greater : Cmp::Equal);
  };
  // 8 by 16 operands, each pair in both orders, makes 256 comparisons.
  for (const Value& a : mpfs) {
    for (const Value& b : others) {
      EXPECT_EQ(mpf_compare(a, b), expected(a, b)) << value_repr(a) << " vs " << value_repr(b);
      EXPECT_EQ(mpf_compare(b, a), expected(b, a)) << value_repr(b) << " vs " << value_repr(a);
    }
  }
}

TEST(Compare, Contains) {
  EXPECT_TRUE(*contains(S("hello"), S("ell")));
  EXPECT_TRUE(*contains(S("abc"), S("")));
  EXPECT_FALSE(*contains(S("abc"), S("d")));
  EXPECT_EQ(contains(S("abc"), I(1)).error(), err_type("a str is required"));
  // Membership uses cross-kind equality, so 1.0 finds the Int 1.
  EXPECT_TRUE(*contains(L({I(1), I(2)}), F(1.0)));
  Value d = dict_from_pairs({{S("a"), I(1)}});
  EXPECT_TRUE(*contains(d, S("a")));
  // A dict is searched by key; 1 occurs only as a value.
  EXPECT_FALSE(*contains(d, I(1)));
  EXPECT_EQ(contains(I(5), I(3)).error(), err_type("object is not iterable"));
  // The expected answer is false: False equals 0, and the set holds only 2.
  EXPECT_TRUE(*contains(set_from_vec({I(2)}), B(false) ) == false);
  EXPECT_TRUE(*contains(T({S("x"), F(2.0)}), I(2)));
}

TEST(Compare, SetFromItems) {
  // 1, 1.0 and True are equal, so the first one stays and the other two are dropped; the is_int
  // check below shows which was kept.
  auto items = set_from_items({I(1), F(1.0), B(true), I(2)});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].is_int());
  EXPECT_EQ(value_repr(set_from_vec(std::move(items))), "{1, 2}");
  EXPECT_EQ(set_from_items({F(NAN), F(NAN)}).size(), 2u);  // NaN is not == to itself
}
