// The route: a run on doubles stands where its bounds show every digit and
// no step left the normal doubles; elsewhere the body runs again from the
// exact inputs on more bits, and each output is rounded once.
#include "brellan/route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brellan/shared/procedure.h"
#include "engine/core/typed_number.h"

namespace brellan {
namespace {

// x^2 / y: the square of a huge x overflows although the result does not,
// and that of a tiny x underflows.
ov::PyResult square_over_body(Term x, Term y) {
  Body body;
  return outputs({{"q", x * x / y}});
}

// x^2 / y, refused unless x^2 is positive.
ov::PyResult refusing_square_over_body(Term x, Term y) {
  Body body;
  Term square = x * x;
  refuse_unless(0 < square, "the square must be positive");
  return outputs({{"q", square / y}});
}

// x 2^-y.
ov::PyResult scaled_down_body(Term x, Term y) {
  Body body;
  return outputs({{"q", x * pow(2.0, -y)}});
}

// 1 where x + y <= z, else 0.
ov::PyResult sum_at_most_body(Term x, Term y, Term z) {
  Body body;
  return outputs({{"q", holds(x + y <= z) ? 1.0 : 0.0}});
}

// 1 where e^x <= e^y, else 0.
ov::PyResult exponential_at_most_body(Term x, Term y) {
  Body body;
  return outputs({{"q", holds(exp(x) <= exp(y)) ? 1.0 : 0.0}});
}

constexpr ProcedureEntry kSumAtMost = procedure<&sum_at_most_body>("sum_at_most", {"x", "y", "z"});
constexpr ProcedureEntry kExponentialAtMost = procedure<&exponential_at_most_body>("exponential_at_most", {"x", "y"});
constexpr ProcedureEntry kSquareOver = procedure<&square_over_body>("square_over", {"x", "y"});
constexpr ProcedureEntry kScaledDown = procedure<&scaled_down_body>("scaled_down", {"x", "y"});
constexpr ProcedureEntry kRefusing = procedure<&refusing_square_over_body>("refusing_square_over", {"x", "y"});

ov::ArgMap numbers(ov::CoercedInput x, ov::CoercedInput y) {
  ov::ArgMap args;
  args.emplace("x", std::move(x));
  args.emplace("y", std::move(y));
  return args;
}

// The output q as a double, or the refusal's message.
struct Outcome {
  double q = NAN;
  std::string refusal;
  RouteReport report;
};
Outcome run(const ProcedureEntry& proc, ov::ArgMap args) {
  const std::optional<ov::PyResult> r = run_on_route(proc, args);
  Outcome out;
  out.report = last_route_report();
  if (!r || !r->ok()) {
    out.refusal = r ? r->error().message : "missing";
    return out;
  }
  for (const auto& [key, value] : r->value().dict_items())
    if (key.is_str() && key.as_str() == "q" && value.is_float()) out.q = value.as_float();
  return out;
}
Outcome run(const ProcedureEntry& proc, double x, double y) {
  return run(proc, numbers(ov::CoercedInput::number(x), ov::CoercedInput::number(y)));
}

TEST(Route, OrdinaryInputsStayOnTheDoubles) {
  const Outcome r = run(kSquareOver, 3.0, 2.0);
  EXPECT_EQ(r.q, 4.5);
  EXPECT_TRUE(r.report.on_doubles);
  EXPECT_EQ(r.report.runs, 0);
}

TEST(Route, AStepBeyondTheDoublesRunsAgainOnMoreBits) {
  struct Case {
    double x, y, q;
    const char* why;
  };
  // With x = 2^-540 (1 + 2^-52) and y = 2^-5 (1 + 2^-51), x^2 / y is
  // 2^-1075 (1 + about 2^-104), just above half the least subnormal: rounded
  // once it is that subnormal, where rounding to 53 bits first gives the tie
  // 2^-1075 and then zero.
  const double x = std::ldexp(1.0 + std::ldexp(1.0, -52), -540);
  const double y = std::ldexp(1.0 + std::ldexp(1.0, -51), -5);
  const Case cases[] = {
      {1e200, 1e300, 1e100, "the square overflows"},
      {1e-200, 1e-300, 1e-100, "the square underflows"},
      {x, y, std::ldexp(1.0, -1074), "a subnormal answer is rounded once"},
      {1e200, 1e-300, HUGE_VAL, "an answer beyond the doubles stays beyond them"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(kSquareOver, c.x, c.y);
    EXPECT_EQ(r.q, c.q) << c.why << ": " << r.refusal;
    if (std::isfinite(c.q)) {
      EXPECT_FALSE(r.report.on_doubles) << c.why;
    }
  }
}

TEST(Route, ARefusalStandsOnlyWhereTheExactInputsCallForIt) {
  // On doubles (1e-200)^2 is 0 and refused; on more bits it is 1e-400.
  EXPECT_EQ(run(kRefusing, 1e-200, 1e-300).q, 1e-100);
  EXPECT_EQ(run(kRefusing, 0.0, 1.0).refusal, "the square must be positive");
  EXPECT_EQ(run(kRefusing, 2.0, 4.0).q, 1.0);
}

TEST(Route, InputsBeyondTheDoublesAreReadAsTyped) {
  // 1e-400 and 1e-790 are no doubles: (1e-400)^2 / 1e-790 = 1e-10.
  const Outcome r = run(kSquareOver, numbers(ov::CoercedInput::number(0.0, ov::TypedNumber::plain("1e-400"), ov::kNotHeldError),
                                         ov::CoercedInput::number(0.0, ov::TypedNumber::plain("1e-790"), ov::kNotHeldError)));
  EXPECT_EQ(r.q, 1e-10) << r.refusal;
  EXPECT_FALSE(r.report.on_doubles);
}

TEST(Route, APowerBelowTheNumbersRangeIsNoExactZero) {
  // 2^-2147483700 lies below the least multiprecision number (2^-2^31),
  // which makes it 0; times 1e646456900 it is about 6.6e-110, which no run
  // holds: refused, never an exact 0.
  const auto scaled = [](const char* x, double y) {
    return run(kScaledDown, numbers(ov::CoercedInput::number(0.0, ov::TypedNumber::plain(x), ov::kNotHeldError),
                                    ov::CoercedInput::number(y)));
  };
  const Outcome near_one = scaled("1e646456900", 2147483700.0);
  EXPECT_TRUE(std::isnan(near_one.q)) << near_one.q;
  EXPECT_EQ(near_one.refusal, kNeedsMoreDigits);
  // Times 1e600000000 it is below the least double: 0.0 is its every digit.
  EXPECT_EQ(scaled("1e600000000", 2147483700.0).q, 0.0);
}

// A typed decimal x, read rounded on every run.
ov::CoercedInput typed(double x, const char* decimal) {
  return ov::CoercedInput::number(x, ov::TypedNumber::plain(decimal), 1.0);
}

TEST(Route, ATieOfExactNumbersIsDecidedOnTheFirstRunOfMoreBits) {
  // 0.1 + 0.2 is 0.3 exactly, though no binary number holds any of them;
  // the doubles nearest them sum beyond the double nearest 0.3.
  ov::ArgMap decimals;
  decimals.emplace("x", typed(0.1, "0.1"));
  decimals.emplace("y", typed(0.2, "0.2"));
  decimals.emplace("z", typed(0.3, "0.3"));
  const Outcome tie = run(kSumAtMost, std::move(decimals));
  EXPECT_EQ(tie.q, 1.0) << tie.refusal;
  EXPECT_EQ(tie.report.bits, 128u);
  EXPECT_EQ(tie.report.runs, 1);
  ov::ArgMap doubles;
  doubles.emplace("x", ov::CoercedInput::number(0.1));
  doubles.emplace("y", ov::CoercedInput::number(0.2));
  doubles.emplace("z", ov::CoercedInput::number(0.3));
  EXPECT_EQ(run(kSumAtMost, std::move(doubles)).q, 0.0);
}

TEST(Route, ATieOfNumbersNoFractionHoldsIsRefusedAtTheMostBits) {
  // e^x and e^y of inputs typed alike agree to every bit of every run, and
  // no bound tells them equal: the decision is left open, and refused.
  ov::ArgMap args;
  args.emplace("x", typed(0.7, "0.7"));
  args.emplace("y", typed(0.7, "0.7"));
  const Outcome r = run(kExponentialAtMost, std::move(args));
  EXPECT_TRUE(std::isnan(r.q)) << r.q;
  EXPECT_EQ(r.refusal, kNeedsMoreDigits);
}

}  // namespace
}  // namespace brellan
