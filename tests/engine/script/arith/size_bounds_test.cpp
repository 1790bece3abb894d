// Results whose size is computed from their operands are refused before they
// are built: exact powers and fraction arithmetic by the integer bound, texts
// and lists by the result bound.
#include <gtest/gtest.h>

#include <string>

#include "engine/script/arith.h"
#include "engine/script/methods.h"
#include "engine/script/pow.h"
#include "engine/script/re.h"
#include "tests/engine/script/arith/helpers.h"

namespace ov::testing {
namespace {

bool refused(const PyResult& r, const char* message) {
  return !r.ok() && r.error() == PyError{PyErrorKind::Unsupported, message};
}

constexpr const char* kTooLong = "a result beyond 134217728 items";

TEST(SizeBounds, FractionPowers) {
  // Fraction(2**1000000, 3) ** 100000: the exponent is allowed, the size not.
  mpq_class q(mpz_class(1) << 1000000, 3);
  EXPECT_TRUE(refused(value_pow(fraction_value(q), I(100000)), kTooBig));
  EXPECT_TRUE(refused(value_pow(Pow10(4000), fraction_value(mpq_class(-100000))), kTooBig));
  // Within the bound, as before: 3 ** 4194304 has the integer power's size.
  auto ok = fraction_pow(mpq_class(1, 3), 100000);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(mpz_sizeinbase(ok->get_den().get_mpz_t(), 2), 158497u);
  EXPECT_TRUE(fraction_pow(mpq_class(1, 2), -100000).ok());
}

TEST(SizeBounds, FractionArithmetic) {
  Value x = fraction_value(mpq_class(mpz_class(1) << 3000000, 3));
  Value y = fraction_value(mpq_class(1, mpz_class(1) << 3000000));
  EXPECT_TRUE(refused(value_mul(x, x), kTooBig));
  EXPECT_TRUE(refused(value_truediv(x, y), kTooBig));
  EXPECT_TRUE(refused(value_add(y, fraction_value(mpq_class(1, (mpz_class(1) << 3000000) + 1))), kTooBig));
  EXPECT_TRUE(refused(value_sub(x, y), kTooBig));
  // Fractions of ordinary size are untouched.
  EXPECT_TRUE(value_mul(x, Q(1, 3)).ok());
  EXPECT_TRUE(value_add(x, Q(1, 3)).ok());
}

TEST(SizeBounds, TextsAndLists) {
  EXPECT_TRUE(refused(value_mul(S("ab"), I(std::int64_t{1} << 62)), kTooLong));
  EXPECT_TRUE(refused(value_mul(I(67108865), S("ab")), kTooLong));
  EXPECT_TRUE(refused(value_mul(L({I(1)}), I(134217729)), kTooLong));
  EXPECT_TRUE(refused(value_mul(I(9223372036854775807), L({I(1), I(2)})), kTooLong));
  // A text at half the bound: one more doubling passes it, by any road.
  Value half = *value_mul(S("a"), I(std::int64_t{1} << 26));
  Value half_and_one = *value_add(half, S("a"));
  EXPECT_TRUE(refused(value_add(half, half_and_one), kTooLong));
  EXPECT_TRUE(refused(method_call(half, "replace", {S("a"), S("aaa")}), kTooLong));
  EXPECT_TRUE(refused(method_call(S("abc"), "replace", {S(""), half}), kTooLong));
  EXPECT_TRUE(refused(method_call(S(""), "join", {L({half, half_and_one})}), kTooLong));
  auto runs = re_compile("a{1000}", 0);
  ASSERT_TRUE(runs.ok());
  EXPECT_TRUE(refused(re_sub(**runs, value_from_string(std::string(3000, 'b')), half), kTooLong));
}

}  // namespace
}  // namespace ov::testing
