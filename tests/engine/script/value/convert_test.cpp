// Conversions, iteration and slicing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/script/value.h"
#include "tests/engine/script/value/values.h"
#include "tests/xorshift.h"

using namespace ov;
using namespace ov::valuetest;

namespace {

// Checks the conversions out of Value (to double, complex, ratio, expression and integer) and then
// iteration and slicing. Most numeric cases sit on a rounding tie or at the end of a range, with
// the expected double worked out from powers of two. One test compares thousands of generated
// fractions with MPFR's rounding. Iteration and slice results are compared through their text
// forms, for which this helper turns a vector of values into strings.
std::vector<std::string> reprs(const std::vector<Value>& vs) { return value_reprs(vs); }

}  // namespace

TEST(Convert, ToDouble) {
  // The BigInt cases close in on the largest double, 2^1024 - 2^971. The halfway point to 2^1024
  // is 2^1024 - 2^970: one less rounds down to the largest double, while the point itself is a tie
  // that goes to the even side, 2^1024, and overflows.
  EXPECT_EQ(value_to_f64(bigint_to_value(pow2(1024))).error(), err_overflow());
  // Just below 2^1024 but rounding up to it overflows too.
  EXPECT_EQ(value_to_f64(bigint_to_value(pow2(1024) - 1)).error(), err_overflow());
  EXPECT_EQ(*value_to_f64(bigint_to_value(pow2(1024) - pow2(971))), std::numeric_limits<double>::max());
  EXPECT_EQ(*value_to_f64(bigint_to_value(pow2(1024) - pow2(970) - 1)), std::numeric_limits<double>::max());
  EXPECT_EQ(value_to_f64(bigint_to_value(pow2(1024) - pow2(970))).error(), err_overflow());  // tie goes up
  EXPECT_EQ(*value_to_f64(bigint_to_value(-pow2(1023))), -std::ldexp(1.0, 1023));
  // A Fraction too large for a double becomes an infinity of its sign, where a BigInt gives an
  // overflow error.
  EXPECT_EQ(*value_to_f64(fraction_value(mpq_class(pow2(1100), 3))), HUGE_VAL);
  EXPECT_EQ(*value_to_f64(fraction_value(mpq_class(-pow2(1100), 3))), -HUGE_VAL);
  EXPECT_EQ(*value_to_f64(Value::from_int((std::int64_t{1} << 53) + 1)), std::ldexp(1.0, 53));
  // A complex number is refused even when its imaginary part is zero.
  EXPECT_EQ(value_to_f64(Value::from_complex(1, 0)).error(), err_type("a number is required"));
  EXPECT_EQ(value_to_f64(value_from_str("1")).error(), err_type("a number is required"));
  EXPECT_EQ(*value_to_f64(Value::from_bool(true)), 1.0);
}

TEST(Convert, ExactNumbersRoundToNearestEven) {
  // 2^64 + 2^11 lies halfway between two doubles: ties go to the even one.
  EXPECT_EQ(*value_to_f64(bigint_to_value(pow2(64) + pow2(11))), std::ldexp(1.0, 64));
  // One more and the value is above the halfway point (truncation would miss it).
  EXPECT_EQ(*value_to_f64(bigint_to_value(pow2(64) + pow2(11) + 1)), std::ldexp(1.0, 64) + std::ldexp(1.0, 12));
  // Doubles just above 2^64 are 2^12 apart. This value is halfway between 2^64 + 2^12, whose
  // significand is odd, and 2^64 + 2^13, whose significand is even, so this tie goes up.
  EXPECT_EQ(*value_to_f64(bigint_to_value(pow2(64) + 3 * pow2(11))), std::ldexp(1.0, 64) + std::ldexp(1.0, 13));
  EXPECT_EQ(*value_to_f64(bigint_to_value(-(pow2(64) + pow2(11) + 1))), -(std::ldexp(1.0, 64) + std::ldexp(1.0, 12)));
  // Fractions: nearest, including the subnormal range.
  EXPECT_EQ(*value_to_f64(fraction_value(mpq_class(1, 3))), 1.0 / 3.0);
  EXPECT_EQ(*value_to_f64(fraction_value(mpq_class(2, 3))), 2.0 / 3.0);
  EXPECT_EQ(*value_to_f64(fraction_value(mpq_class(mpz_class(1), pow2(1075)))), 0.0);  // tie to even: 0
  // The smallest subnormal is 2^-1074, and 3/2^1076 is three quarters of it, so it rounds up to
  // one unit instead of down to zero.
  EXPECT_EQ(*value_to_f64(fraction_value(mpq_class(mpz_class(3), pow2(1076)))), 5e-324);
  EXPECT_EQ(*value_to_f64(fraction_value(mpq_class(mpz_class(3), pow2(1075)))), 1e-323);  // 1.5 ulp -> 2 ulp
  // In units of 2^-1074 this is 2^52 - 0.5, a tie between 2^52 - 1 and 2^52. The even one wins,
  // which is the smallest normal, 2^-1022.
  mpq_class near_sub(pow2(53) - 1, pow2(1075));  // just under the smallest normal
  near_sub.canonicalize();
  EXPECT_EQ(*value_to_f64(fraction_value(near_sub)), std::ldexp(1.0, -1022));
  EXPECT_EQ(nearest_double(mpq_class(1, 10)), 0.1);
}

// Fractions whose numerator and denominator doubles hold are rounded once,
// as MPFR rounds their exact value, at both ends of their sizes and beside
// the other fractions.
TEST(Convert, SmallFractionsToTheNearestDouble) {
  // The reference rounds once, in mpfr_set_q at 53 bits. Every case here lies well inside the
  // normal range, so mpfr_get_d has nothing left to round.
  auto mpfr_nearest = [](const mpq_class& q) {
    mpfr_t x;
    mpfr_init2(x, 53);
    mpfr_set_q(x, q.get_mpq_t(), MPFR_RNDN);
    const double d = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clear(x);
    return d;
  };
  // The fixed seed gives the same sequence on every run, so a failing fraction can be reproduced.
  testing_random::Xorshift64 next{0x9e3779b97f4a7c15ull};
  // Doubles hold every integer up to 2^53 but not 2^53 + 1, so the cases below put numerators and
  // denominators on both sides of that limit.
  const std::int64_t largest = std::int64_t{1} << 53;
  std::vector<mpq_class> cases = {mpq_class(largest, largest - 1), mpq_class(1, largest), mpq_class(-largest, 3),
                                  mpq_class(largest - 1, largest), mpq_class(largest + 1, 3), mpq_class(1, largest + 1)};
  for (int i = 0; i < 20000; ++i) {
    // A width of 1 to 55 bits is drawn first, so short numerators come up as often as long ones,
    // and some exceed 2^53.
    const int bits = 1 + static_cast<int>(next() % 55);
    const auto n = static_cast<std::int64_t>(next() >> (64 - bits)) * (next() % 2 ? 1 : -1);
    // The shift runs from 10 to 63, which leaves at most 54 bits; adding 1 gives a denominator
    // from 1 to 2^54, never zero.
    const auto d = static_cast<std::int64_t>(next() >> (64 - 1 - static_cast<int>(next() % 54))) + 1;
    if (n != 0) cases.emplace_back(n, d);
  }
  for (mpq_class& q : cases) {
    // The constructor keeps n and d as given, and GMP expects lowest terms with a positive
    // denominator, so 6/4 must become 3/2 first.
    q.canonicalize();
    ASSERT_EQ(nearest_double(q), mpfr_nearest(q)) << q.get_str();
  }
}

TEST(Convert, ExpressionsToDouble) {
  EXPECT_EQ(*value_to_f64(expr_to_value(Expr::number(mpq_class(1, 2)))), 0.5);
  EXPECT_EQ(*value_to_f64(expr_to_value(Expr::pi())), 3.141592653589793);
  EXPECT_EQ(value_to_f64(expr_to_value(Expr::symbol("x"))).error(), err_type("Cannot convert expression to float"));
  EXPECT_EQ(value_to_f64(expr_to_value(Expr::complex_infinity())).error(),
            err_type("Cannot convert expression to float"));
  // value_to_complex reports failure as an empty optional, not as an error with a message.
  EXPECT_FALSE(value_to_complex(expr_to_value(Expr::symbol("x"))).has_value());
}

TEST(Convert, ComplexAndRatio) {
  auto c = value_to_complex(Value::from_int(5));
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->real(), 5.0);
  EXPECT_EQ(c->imag(), 0.0);
  EXPECT_FALSE(value_to_complex(value_from_str("5")).has_value());
  EXPECT_FALSE(value_to_complex(bigint_to_value(pow2(2000))).has_value());  // overflow dropped
  auto z = value_to_complex(Value::from_complex(1, -2));
  EXPECT_EQ(z->imag(), -2.0);

  EXPECT_EQ(*value_to_ratio(Value::from_bool(true)), mpq_class(1));
  // The magnitude 2^63 does not fit a signed word, so this value cannot be converted by negating
  // it first.
  EXPECT_EQ(*value_to_ratio(Value::from_int(std::numeric_limits<std::int64_t>::min())), mpq_class(-pow2(63)));
  // A Float is refused here even though 0.5 is an exact ratio; float_to_ratio is the way to get
  // one.
  EXPECT_FALSE(value_to_ratio(Value::from_float(0.5)).has_value());
}

TEST(Convert, FloatToRatio) {
  EXPECT_EQ(*float_to_ratio(0.75), mpq_class(3, 4));
  // The double 0.1 is an odd integer over 2^55. An odd numerator over a power of two cannot be
  // reduced, so these two checks show lowest terms.
  mpq_class tenth = *float_to_ratio(0.1);
  EXPECT_EQ(tenth.get_den(), pow2(55));
  EXPECT_TRUE(mpz_odd_p(tenth.get_num_mpz_t()));
  // A ratio has no signed zero: -0.0 becomes 0/1.
  mpq_class nz = *float_to_ratio(-0.0);
  EXPECT_EQ(nz, 0);
  EXPECT_EQ(nz.get_den(), 1);
  EXPECT_EQ(*float_to_ratio(5e-324), mpq_class(mpz_class(1), pow2(1074)));
  for (double x : {-1e300, 1.5, 123456789.125, 2.2250738585072014e-308, 4.9406564584124654e-324, 1.7976931348623157e308})
    EXPECT_EQ(nearest_double(*float_to_ratio(x)), x);
  EXPECT_EQ(float_to_ratio(NAN).error(), err_value("cannot convert NaN to integer ratio"));
  EXPECT_EQ(float_to_ratio(-INFINITY).error(), err_overflow());
}

TEST(Convert, ToExprAndToInt) {
  // The expression holds the exact ratio of the double, here 1/2. NaN and the infinities have no
  // such ratio and give an empty optional.
  auto e = value_to_expr(Value::from_float(0.5));
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->number(), mpq_class(1, 2));
  EXPECT_FALSE(value_to_expr(Value::from_float(NAN)).has_value());
  EXPECT_FALSE(value_to_expr(Value::from_float(INFINITY)).has_value());
  EXPECT_FALSE(value_to_expr(poly_to_value(Poly{{mpq_class(1)}, "x", nullptr})).has_value());
  EXPECT_EQ(value_to_expr(Value::from_bool(true))->number(), 1);

  EXPECT_EQ(value_repr(float_to_int(-3.0)), "-3");
  EXPECT_EQ(value_repr(float_to_int(1e19)), "10000000000000000000");
  EXPECT_EQ(value_repr(float_to_int(-1e19)), "-10000000000000000000");
  // The Int range is lopsided: -2^63 still fits and stays an Int, while 2^63 needs a BigInt.
  Value m = float_to_int(-9223372036854775808.0);
  ASSERT_TRUE(m.is_int());
  EXPECT_EQ(m.as_int(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(float_to_int(9223372036854775808.0).is_bigint());
}

TEST(Convert, Iteration) {
  auto chars = value_iter(value_from_str("héllo"));
  ASSERT_TRUE(chars.ok());
  // A str is iterated by character, so the two UTF-8 bytes of "é" come out as one item.
  EXPECT_EQ(reprs(*chars), (std::vector<std::string>{"'h'", "'é'", "'l'", "'l'", "'o'"}));
  Value d = dict_from_pairs({{Value::from_int(1), value_from_str("a")}, {Value::from_int(2), value_from_str("b")}});
  EXPECT_EQ(reprs(*value_iter(d)), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(value_iter(Value::from_int(3)).error(), err_type("object is not iterable"));
  EXPECT_EQ(iter_start(Value::from_int(3)).error(), err_type("object is not iterable"));
}

TEST(Convert, ForLoopOverListSeesAppends) {
  Value list = list_from_vec({Value::from_int(1), Value::from_int(2)});
  auto it = iter_start(list);
  ASSERT_TRUE(it.ok());
  std::vector<std::int64_t> seen;
  int step = 0;
  while (auto v = iter_next(*it)) {
    seen.push_back(v->as_int());
    // step is already incremented when the value is made, so the three passes append 11, 12 and
    // 13. The limit of three is what ends the loop, since each appended item is visited in turn.
    if (step++ < 3) list.list_items().push_back(Value::from_int(10 + step));
  }
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 11, 12, 13}));

  // A list that shrinks ends the loop early.
  Value shrink = list_from_vec({Value::from_int(1), Value::from_int(2), Value::from_int(3)});
  auto it2 = std::move(iter_start(shrink)).value();
  int count = 0;
  // The first pass leaves two items and the second leaves one; the next position, 2, is then past
  // the end, so the loop stops after two.
  while (auto v = iter_next(it2)) {
    ++count;
    shrink.list_items().pop_back();
  }
  EXPECT_EQ(count, 2);

  // A tuple is a snapshot.
  Value holder = list_from_vec({Value::from_int(1)});
  Value tup = tuple_from_vec({Value::from_int(1), Value::from_int(2)});
  auto it3 = std::move(iter_start(tup)).value();
  int n = 0;
  while (iter_next(it3)) ++n;
  EXPECT_EQ(n, 2);
}

TEST(Convert, Slices) {
  Value l = list_from_vec({Value::from_int(1), Value::from_int(2), Value::from_int(3), Value::from_int(4)});
  struct Case {
    std::int64_t start;
    bool has_stop;
    std::int64_t stop;
    const char* want;
  };
  // stop counts only when has_stop is set, so {-2, false, 0} runs to the end of the list. Negative
  // positions count from the end and are then clamped: with 4 items -2 becomes 2, and -10 becomes
  // -6 and then 0. The rows with the Int limits check that this adjustment copes with both
  // extremes.
  const Case cases[] = {
      {-2, false, 0, "[3, 4]"},
      {3, true, 1, "[]"},
      {-10, true, 2, "[1, 2]"},
      {0, true, 100, "[1, 2, 3, 4]"},
      {1, true, -1, "[2, 3]"},
      {5, false, 0, "[]"},
      {std::numeric_limits<std::int64_t>::min(), true, std::numeric_limits<std::int64_t>::max(), "[1, 2, 3, 4]"},
      {0, true, std::numeric_limits<std::int64_t>::min(), "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_repr(*value_slice(l, c.start, c.has_stop, c.stop)), c.want);
  // Positions count characters: 1 to 3 is "él", which takes up three bytes.
  EXPECT_EQ(value_repr(*value_slice(value_from_str("héllo"), 1, true, 3)), "'él'");
  EXPECT_EQ(value_repr(*value_slice(value_from_str("héllo"), -2, false, 0)), "'lo'");
  EXPECT_EQ(value_repr(*value_slice(value_from_str("héllo"), 4, true, 2)), "''");
  EXPECT_EQ(value_repr(*value_slice(tuple_from_vec({Value::from_int(1), Value::from_int(2)}), 1, false, 0)), "(2,)");
  Value d = dict_from_pairs({{value_from_str("a"), Value::from_int(1)}, {value_from_str("b"), Value::from_int(2)}});
  // Slicing a dict gives a list of its keys.
  EXPECT_EQ(value_repr(*value_slice(d, 0, false, 0)), "['a', 'b']");
  EXPECT_EQ(value_slice(Value::from_float(1.0), 0, false, 0).error(), err_type("object is not iterable"));
  // The slice is a new list.
  Value s = *value_slice(l, 0, false, 0);
  s.list_items().clear();
  EXPECT_EQ(value_repr(l), "[1, 2, 3, 4]");
}
