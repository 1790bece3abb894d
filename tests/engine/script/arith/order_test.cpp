/*
 * Pins how script values are ordered and identified. value_lt and value_le return a PyResult,
 * because operands of unlike kinds can be an error, while value_is answers with a plain bool.
 * Comparisons and builtin_min_max draw on the global work counter, so the tests run on
 * WorkLimitReset, which keeps a limit set in one test from failing the next.
 */
#include "engine/script/order.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace ov::testing {
namespace {

using OrderTest = WorkLimitReset;

TEST_F(OrderTest, Sets) {
  // For sets < means proper subset, so equal sets are not less, and {1, 3} against {2, 1} is false
  // although the sizes match.
  EXPECT_TRUE(IsBool(value_lt(Set({I(1)}), Set({I(1), I(2)})), true));
  EXPECT_TRUE(IsBool(value_lt(Set({I(1), I(2)}), Set({I(1), I(2)})), false));
  EXPECT_TRUE(IsBool(value_le(Set({I(1), I(2)}), Set({I(2), I(1)})), true));
  EXPECT_TRUE(IsBool(value_le(Set({I(1), I(3)}), Set({I(2), I(1)})), false));
  EXPECT_TRUE(IsErr(value_lt(Set({I(1)}), L({I(1)})), kType, "unsupported operand for <"));
  EXPECT_TRUE(IsErr(value_le(L({I(1)}), Set({I(1)})), kType, "unsupported operand for <="));
}

TEST_F(OrderTest, Numbers) {
  EXPECT_TRUE(IsBool(value_lt(I(1), F(1.5)), true));
  EXPECT_TRUE(IsBool(value_lt(B(false), B(true)), true));
  EXPECT_TRUE(IsBool(value_lt(Pow2(70), F(0x1p71)), true));
  EXPECT_TRUE(IsBool(value_lt(F(NAN), I(1)), false));
  // value_le cannot be the negation of a swapped value_lt: NaN < 1 is false as well, and negating
  // it would give true here.
  EXPECT_TRUE(IsBool(value_le(I(1), F(NAN)), false));
  EXPECT_TRUE(IsBool(value_lt(F(-0.0), F(0.0)), false));
  EXPECT_TRUE(IsBool(value_le(F(-0.0), F(0.0)), true));
  // An Int against a Float compares as doubles; a BigInt exactly.
  EXPECT_TRUE(IsBool(value_lt(F(0x1p53), I(9007199254740993)), false));
  // 9007199254740993 is 2^53 + 1 and rounds to 2^53 as a double, so the two sides count as equal:
  // < is false and <= is true.
  EXPECT_TRUE(IsBool(value_le(I(9007199254740993), F(0x1p53)), true));
  // The BigInt is 2^64 + 1. Rounded to a double it would equal 2^64 and this would wrongly be
  // true.
  EXPECT_TRUE(IsBool(value_le(Big("18446744073709551617"), F(0x1p64)), false));
  EXPECT_TRUE(IsBool(value_lt(F(0x1p64), Big("18446744073709551617")), true));
  // Fractions are exact, also against a Float.
  EXPECT_TRUE(IsBool(value_le(Q(1, 3), F(0.3333)), false));
  // The double nearest to 0.1 lies slightly above one tenth, so the exact comparison is true.
  EXPECT_TRUE(IsBool(value_lt(Q(1, 10), F(0.1)), true));
  // NaN has no exact rational value, so a Fraction refuses it with an error where an int simply
  // yields false.
  EXPECT_TRUE(IsErr(value_lt(Q(1, 10), F(NAN)), kUnsupported, "nan"));
  EXPECT_TRUE(IsErr(value_le(Pow2(64), S("a")), kType, "unsupported operand for <"));
}

TEST_F(OrderTest, TextsAndSequences) {
  EXPECT_TRUE(IsBool(value_lt(S("abc"), S("abd")), true));
  EXPECT_TRUE(IsBool(value_lt(S("B"), S("a")), true));
  // When one sequence is a prefix of the other, the shorter is less. Otherwise the first differing
  // element decides, whatever the lengths.
  EXPECT_TRUE(IsBool(value_lt(L({I(1), I(2)}), L({I(1), I(2), I(0)})), true));
  EXPECT_TRUE(IsBool(value_le(T({I(1)}), T({I(1)})), true));
  EXPECT_TRUE(IsBool(value_le(L({I(2)}), L({I(1), I(5)})), false));
  EXPECT_TRUE(IsErr(value_lt(I(1), S("a")), kType, "'<' not supported"));
  EXPECT_TRUE(IsErr(value_le(L({I(1)}), T({I(1)})), kType, "'<' not supported"));
}

TEST_F(OrderTest, Multiprecision) {
  Value m = mpf_value(MpFloat::from_double(1.5, 64));
  EXPECT_TRUE(IsBool(value_lt(m, I(2)), true));
  EXPECT_TRUE(IsBool(value_lt(I(2), m), false));
  // Against a text, < on a multiprecision value yields false without an error, while <= fails with
  // the very error that value_order reports.
  EXPECT_TRUE(IsBool(value_lt(m, S("a")), false));
  EXPECT_TRUE(IsBool(value_le(m, F(1.5)), true));
  PyResult le = value_le(m, S("a"));
  PyResultOf<Cmp> order = value_order(m, S("a"));
  ASSERT_FALSE(le.ok());
  ASSERT_FALSE(order.ok());
  EXPECT_EQ(le.error(), order.error());
}

TEST_F(OrderTest, EachComparisonChargesOnce) {
  std::uint64_t start = WORK_COUNT;
  (void)value_lt(I(1), I(2));
  (void)value_le(S("a"), I(2));  // a failed comparison still charges
  (void)value_is(I(1), I(1));
  // Three calls but two charges: value_is costs nothing.
  EXPECT_EQ(WORK_COUNT - start, 2u);
  // With the limit at the current count, the next charge is already too much. This has to follow
  // the difference above, since a refused comparison would spoil it.
  WORK_LIMIT = WORK_COUNT;
  EXPECT_TRUE(IsErr(value_lt(I(1), I(2)), kUnsupported, "work limit"));
  EXPECT_TRUE(IsErr(value_le(I(1), I(2)), kUnsupported, "work limit"));
  EXPECT_TRUE(WORK_LIMIT_HIT);
}

TEST_F(OrderTest, Identity) {
  Value list = L({I(1)});
  Value same = list;
  EXPECT_TRUE(value_is(list, same));
  EXPECT_FALSE(value_is(L({I(1)}), L({I(1)})));
  // Equal ints are identical only from -5 to 256; the checks sit on both sides of each end.
  EXPECT_TRUE(value_is(I(256), I(256)));
  EXPECT_FALSE(value_is(I(257), I(257)));
  EXPECT_TRUE(value_is(I(-5), I(-5)));
  EXPECT_FALSE(value_is(I(-6), I(-6)));
  EXPECT_FALSE(value_is(F(1.0), F(1.0)));
  EXPECT_TRUE(value_is(Value(), Value()));
  EXPECT_TRUE(value_is(B(true), B(true)));
  EXPECT_FALSE(value_is(I(1), B(true)));
  Value text = S("a");
  EXPECT_TRUE(value_is(text, Value(text)));
  EXPECT_FALSE(value_is(S("a"), S("a")));
  Value frac = Q(1, 2);
  // Copying a Fraction gives a new identity, whereas a copied text or list keeps its own.
  EXPECT_FALSE(value_is(frac, Value(frac)));
}

TEST_F(OrderTest, MinMax) {
  auto min_of = [](std::vector<Value> v) { return builtin_min_max(v, false); };
  auto max_of = [](std::vector<Value> v) { return builtin_min_max(v, true); };
  // On a tie the first argument wins, so the result keeps its kind: int 1 here, float 1.0 below.
  EXPECT_TRUE(IsInt(max_of({I(1), F(1.0)}), 1));
  EXPECT_TRUE(IsFloat(min_of({F(1.0), I(1)}), 1.0));
  EXPECT_TRUE(IsErr(min_of({L({})}), PyErrorKind::Value, "min() arg is an empty sequence"));
  EXPECT_TRUE(IsErr(max_of({L({})}), PyErrorKind::Value, "min() arg is an empty sequence"));
  EXPECT_TRUE(IsInt(min_of({L({I(3), I(1), I(2)})}), 1));
  EXPECT_EQ(value_str(*max_of({S("abc")})), "c");
  EXPECT_TRUE(IsErr(min_of({I(1), S("a")}), kType, "'<' not supported"));
  EXPECT_TRUE(IsErr(min_of({I(5)}), kType, "object is not iterable"));
  // Comparisons with NaN are false, so the value seen first is never replaced and the order of the
  // arguments decides the result.
  EXPECT_TRUE(IsFloat(max_of({F(NAN), F(0.0)}), NAN));
  EXPECT_TRUE(IsFloat(max_of({F(0.0), F(NAN)}), 0.0));
  EXPECT_TRUE(IsFloat(max_of({F(-0.0), F(0.0)}), -0.0));
  std::uint64_t start = WORK_COUNT;
  EXPECT_TRUE(IsInt(max_of({I(1), I(3), I(2)}), 3));
  // Three values need two comparisons, and each charges once.
  EXPECT_EQ(WORK_COUNT - start, 2u);
}

}  // namespace
}  // namespace ov::testing
