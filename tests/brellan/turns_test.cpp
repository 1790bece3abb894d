// Angles typed in degrees or turns as exact multiples of pi: the fraction
// read from the typed number and its unit, the arithmetic that carries it,
// the exact sines and cosines at whole quarter turns, and the answers at
// the edges of an angle's domain, decided on the doubles.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "brellan/model.h"
#include "brellan/route.h"
#include "brellan/shared/turns.h"
#include "engine/core/solve_json.h"
#include "engine/core/typed_number.h"
#include "engine/core/units.h"

namespace brellan::turns_test {
namespace {

using turns::PiMultiple;

// Whether a and b are the same multiple (or both unknown), whatever their
// terms.
::testing::AssertionResult same(PiMultiple a, PiMultiple b) {
  if (a.known() == b.known() && (!a.known() || turns::order(a, b) == 0)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.num << "/" << a.den << " is not " << b.num << "/" << b.den;
}

TEST(Turns, AnAngleTypedInAFractionOfATurnIsAnExactMultipleOfPi) {
  struct Case {
    const char* number;
    const char* divisor;
    const char* unit;
    PiMultiple q;
  };
  const Case cases[] = {
      {"180", "", "deg", {1, 1}},
      {"0.5", "", "rev", {1, 1}},
      {"45", "", "\u00B0", {1, 4}},
      {"-90", "", "deg", {-1, 2}},
      {"+1e-3", "", "deg", {1, 180000}},
      {"2.5E2", "", "deg", {25, 18}},
      {".25", "", "rev", {1, 2}},
      {"90", "2", "deg", {1, 4}},
      {"30", "", "rpm", {1, 1}},     // pi/30 rad/s: a number of pi in SI all the same
      {"0", "", "rad", {0, 1}},      // zero in any unit
      {"0.000", "", "m", {0, 1}},
      {"3.14159", "", "rad", {}},    // a radian is no fraction of a turn
      {"1", "", "mrad", {}},
      {"1e19", "", "deg", {68, 9}},  // read less whole pairs of turns: 1360 deg
      {"123456789012", "", "deg", {91, 15}},  // 1092 deg: a reading of 10^9 units drops them too
      {"180.00000000000000001", "", "deg", {}},
      {"1e-40", "", "deg", {}},
  };
  for (const Case& c : cases) {
    const ov::Fallible<ov::Unit> unit = ov::read_unit(c.unit);
    ASSERT_TRUE(unit.ok()) << c.unit;
    const ov::TypedNumber typed{c.number, c.divisor, unit->exact, unit->offset_decimal, unit->two_turns};
    EXPECT_TRUE(same(turns::of_typed(typed), c.q)) << c.number << " " << c.unit;
  }
  const ov::Fallible<ov::Unit> celsius = ov::read_unit("degC");
  ASSERT_TRUE(celsius.ok());
  EXPECT_FALSE(turns::of_typed({"0", "", celsius->exact, celsius->offset_decimal, 0}).known())
      << "0 degC is no zero in SI";
}

TEST(Turns, MultiplesAddDivideAndCompareExactly) {
  const PiMultiple half{1, 2}, third{1, 3};
  EXPECT_TRUE(same(turns::sum(half, third), {5, 6}));
  EXPECT_TRUE(same(turns::difference(third, half), {-1, 6}));
  EXPECT_TRUE(same(turns::difference(PiMultiple{1, 4}, PiMultiple{3, 4}), {-1, 2}));
  EXPECT_TRUE(same(turns::sum(PiMultiple{2147483647, 2}, PiMultiple{1, 2}), {1073741824, 1}))
      << "a sum beyond 32 bits over a common denominator is reduced";
  EXPECT_TRUE(same(turns::over(half, -2), {-1, 4}));
  EXPECT_FALSE(turns::over(half, 0).known());
  EXPECT_FALSE(turns::sum(half, turns::kNone).known());
  EXPECT_FALSE(turns::over(PiMultiple{1, 2147483647}, 2).known()) << "a denominator beyond 32 bits";
  EXPECT_EQ(turns::order(third, half), -1);
  EXPECT_EQ(turns::order(turns::kOne, PiMultiple{2, 2}), 0);
  EXPECT_EQ(turns::order(PiMultiple{-1, 3}, turns::kZero), -1);
}

TEST(Turns, SinesAndCosinesAtWholeQuarterTurnsAreExact) {
  struct Case {
    PiMultiple q;
    std::optional<int> sin, cos, tan;
  };
  const Case cases[] = {
      {{0, 1}, 0, 1, 0},   {{1, 2}, 1, 0, std::nullopt}, {{1, 1}, 0, -1, 0},
      {{3, 2}, -1, 0, std::nullopt}, {{-1, 2}, -1, 0, std::nullopt}, {{-3, 1}, 0, -1, 0},
      {{1, 4}, std::nullopt, std::nullopt, std::nullopt}, {{}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(turns::whole_value(ov::MathFn::Sin, c.q), c.sin) << c.q.num << "/" << c.q.den;
    EXPECT_EQ(turns::whole_value(ov::MathFn::Cos, c.q), c.cos) << c.q.num << "/" << c.q.den;
    EXPECT_EQ(turns::whole_value(ov::MathFn::Tan, c.q), c.tan) << c.q.num << "/" << c.q.den;
  }
  EXPECT_FALSE(turns::whole_value(ov::MathFn::Exp, turns::kZero).has_value());
}

// Requests at an edge of an angle's domain and just beyond it, each decided
// on the doubles with the answer or refusal its exact inputs have.
TEST(Turns, EdgesOfAnAnglesDomainAreDecidedOnTheDoubles) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* answer_part;  // a part of the answer's JSON
  };
  const Case cases[] = {
      {"relativistic_aberration", R"({"theta":"180 deg","v":"0.6 c"})",
       R"("values":[["theta_prime",3.14159265359,"rad"],["theta_prime_deg",180.0,""],["doppler_factor",2.0,""]])"},
      {"relativistic_aberration", R"({"theta":"0.25 rev","v":"0 c"})", R"(["theta_prime_deg",90.0,""])"},
      {"relativistic_aberration", R"({"theta":"180.0000001 deg","v":"0.6 c"})",
       "the angle must lie between 0 and 180 degrees"},
      {"relativistic_aberration", R"({"theta":"-1e-7 deg","v":"0.6 c"})",
       "the angle must lie between 0 and 180 degrees"},
      {"compton_scattering", R"({"lam":"71 pm","theta":"0.5 rev"})", R"(["shift_pm",4.85262047076,"pm"])"},
      {"compton_scattering", R"({"lam":"71 pm","theta":"180.0000001 deg"})",
       "the scattering angle must lie between 0 and 180 degrees"},
      {"spin_half_measurement", R"({"theta":"180 deg","phi":"0 deg","theta_n":"0 deg","phi_n":"0 deg"})",
       R"("values":[["P_up",0.0,""],["P_down",1.0,""],["expectation",-1.0,""]])"},
      {"spin_half_measurement", R"({"theta":"90 deg","phi":"0 deg","theta_n":"180.0000001 deg","phi_n":"0 deg"})",
       "theta_n (polar angle) must lie between 0 and 180 degrees"},
  };
  const ov::Package& package = get_model().package;
  for (const Case& c : cases) {
    const std::string request = std::string(R"({"key":")") + c.key + R"(","inputs":)" + c.inputs + "}";
    const std::string answer = ov::solve_json(package, request);
    EXPECT_NE(answer.find(c.answer_part), std::string::npos) << request << "\n" << answer;
    EXPECT_TRUE(last_route_report().on_doubles) << request;
  }
}

}  // namespace
}  // namespace brellan::turns_test
