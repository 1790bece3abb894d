// Formulas that leave the doubles: the run on doubles stands where no step
// overflowed or underflowed; elsewhere its failure is undone and the rerun on
// multiprecision numbers decides, each number rounded once to its double.
#include "brellan/shared/rerun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mp/mpfloat.h"

namespace brellan {
namespace {

// x^2 / y: the square of a huge x overflows although the result does not.
Computed<1> square_over(const Term& x, const Term& y) { return {{{"q", x * x / y}}}; }

// x^2 / y, refused unless x^2 is positive: an underflowed square is refused
// on doubles, a refusal the step's underflow caused.
Computed<1> refusing_square_over(const Term& x, const Term& y) {
  Term square = x * x;
  refuse_unless(0 < square, "the square must be positive");
  return {{{"q", square / y}}};
}

// The output's double after a whole body around the formula.
template <auto Formulas>
std::string run(double x, double y) {
  Body body;
  Computed<1> c = computed<Formulas>(Term(x), Term(y));
  ov::PyResult r = as_result(c.outputs[0].value);
  if (!r.ok()) return r.error().message;
  if (!r.value().is_float()) return "not a Float";
  return std::to_string(r.value().as_float());
}

TEST(Rerun, OrdinaryInputsStayOnDoubles) {
  Body body;
  Computed<1> c = computed<square_over>(Term(3.0), Term(2.0));
  ASSERT_TRUE(c.outputs[0].value.ok());
  EXPECT_EQ(c.outputs[0].value.value().as_float(), 4.5);
}

TEST(Rerun, AnOverflowedStepIsFormedAgain) {
  // (1e200)^2 / 1e300 = 1e100; on doubles the square is infinite.
  Body body;
  Computed<1> c = computed<square_over>(Term(1e200), Term(1e300));
  ASSERT_TRUE(c.outputs[0].value.ok());
  ASSERT_TRUE(c.outputs[0].value.value().is_float());
  EXPECT_DOUBLE_EQ(c.outputs[0].value.value().as_float(), 1e100);
  // A result beyond the doubles is infinite, which an answer shows as null.
  Computed<1> beyond = computed<square_over>(Term(1e200), Term(1e-300));
  EXPECT_TRUE(std::isinf(beyond.outputs[0].value.value().as_float()));
}

TEST(Rerun, ARefusalAnUnderflowCausedIsUndone) {
  // On doubles (1e-200)^2 is 0 and refused; the rerun's square is 1e-400.
  EXPECT_EQ(run<refusing_square_over>(1e-200, 1e-300), std::to_string(1e-100));
  // A refusal true of the inputs stands, with or without a rerun.
  EXPECT_EQ(run<refusing_square_over>(0.0, 1.0), "the square must be positive");
  EXPECT_EQ(run<refusing_square_over>(2.0, 4.0), std::to_string(1.0));
}

TEST(Rerun, AnUnderflowedStepIsFormedAgainAndRoundedOnce) {
  // (1e-200)^2 / 1e-300 = 1e-100; on doubles the square is 0.
  Body body;
  Computed<1> c = computed<square_over>(Term(1e-200), Term(1e-300));
  EXPECT_DOUBLE_EQ(c.outputs[0].value.value().as_float(), 1e-100);
  // A subnormal result is the nearest subnormal: with x = 2^-540 (1 + 2^-52)
  // and y = 2^-5 (1 + 2^-51), x^2 / y = 2^-1075 (1 + about 2^-104) lies just
  // above half the smallest subnormal and rounds up to it, where rounding to
  // 53 bits first would make the tie 2^-1075 and then zero.
  const double x = std::ldexp(1.0 + std::ldexp(1.0, -52), -540);
  const double y = std::ldexp(1.0 + std::ldexp(1.0, -51), -5);
  Computed<1> tiny = computed<square_over>(Term(x), Term(y));
  EXPECT_EQ(tiny.outputs[0].value.value().as_float(), std::ldexp(1.0, -1074));
}

TEST(Rerun, ANonFiniteInputOrAnEarlierFailureIsLeftToTheDoubles) {
  Body body;
  Computed<1> inf = computed<square_over>(Term(HUGE_VAL), Term(2.0));
  EXPECT_TRUE(std::isinf(inf.outputs[0].value.value().as_float()));
  refuse_when(Term(true), "an earlier refusal");
  Computed<1> after = computed<square_over>(Term(1e200), Term(1e300));
  EXPECT_FALSE(after.outputs[0].value.ok());
  EXPECT_EQ(result(Term(0.0)).error().message, "an earlier refusal");
}

TEST(Rerun, AMultiprecisionInputGoesToTheWiderRunAtOnce) {
  // 1e-400 and 1e-790 are no doubles: the formula runs on them as they are,
  // and (1e-400)^2 / 1e-790 = 1e-10 is rounded once.
  Body body;
  const Term tiny(ov::mpf_value(ov::mpf_from_decimal("1e-400", 160)));
  const Term tinier(ov::mpf_value(ov::mpf_from_decimal("1e-790", 160)));
  Computed<1> c = computed<square_over>(tiny, tinier);
  ASSERT_TRUE(c.outputs[0].value.value().is_float());
  EXPECT_EQ(c.outputs[0].value.value().as_float(), 1e-10);
}

// A product the doubles overflow, computed while the caller watches the flags.
Computed<1> overflowing(const Term& x) { return {{{"q", x * x}}}; }

TEST(RangeFlags, TheScopeKeepsTheCallersFlagsAndDropsItsOwn) {
  volatile double big = 1e200, tiny = 1e-200;
  {
    rerun::RangeFlagScope outer;
    EXPECT_FALSE(rerun::range_flags_raised());
    volatile double over = big * big;
    (void)over;
    EXPECT_TRUE(rerun::range_flags_raised());
    {
      // A nested scope starts clear, sees its own underflow, and gives the
      // caller's overflow back when it ends.
      rerun::RangeFlagScope inner;
      EXPECT_FALSE(rerun::range_flags_raised());
      volatile double under = tiny * tiny;
      (void)under;
      EXPECT_TRUE(rerun::range_flags_raised());
    }
    EXPECT_TRUE(rerun::range_flags_raised());
  }
  {
    // computed<> inside a caller's scope: the rerun's flags are its own.
    rerun::RangeFlagScope outer;
    Body body;
    Computed<1> c = computed<overflowing>(Term(1e200));
    EXPECT_TRUE(std::isinf(c.outputs[0].value.value().as_float()));
    EXPECT_FALSE(rerun::range_flags_raised());
  }
}

TEST(RangeFlags, LongDoubleArithmeticIsSeenToo) {
  // The x87 unit keeps flags of its own; a library function that computes on
  // long doubles raises them there.
  rerun::RangeFlagScope scope;
  volatile long double big = 1e4000L;
  volatile long double over = big * big;
  (void)over;
  EXPECT_TRUE(rerun::range_flags_raised());
}

}  // namespace
}  // namespace brellan
