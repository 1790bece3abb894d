// The sweep candidates and the answer over an input range in their places
// of the figure builder's dispatch, with the real kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/figures/builder.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/range_fixture.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using Outputs = std::vector<std::pair<std::string, Json>>;

// The curve body and the call records live outside the fixture and outlast a test, so both must be
// put back for the next one.
class RangeDispatch : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  // Without a curve body the procedure refuses, so a later test that forgets to set one fails
  // visibly and does not run on this one's curve.
  void TearDown() override {
    figfix::reset();
    figfix::set_curve(nullptr);
  }

  // Solves the request first, as a caller would, and passes that answer on with an own cost of 10.
  // The own solve therefore counts as one call in control().
  std::vector<SvgFigure> figures(const RequestInputs& inputs, std::optional<std::uint64_t> budget = std::nullopt) {
    Answer own = solve(figfix::curve_package(), "curve", inputs, std::nullopt);
    return make_figures(figfix::curve_package(), "curve", inputs, std::nullopt, budget, std::nullopt,
                        SolvedRequest{std::move(own), 10}, clock);
  }

  static void expect_all_render(const std::vector<SvgFigure>& list) {
    for (const SvgFigure& f : list) {
      const auto r = testing::render_svg(f.svg);
      EXPECT_TRUE(r.parsed && r.rendered) << f.title << ": " << r.error;
    }
  }

  figfix::ManualClock clock;
};

// y = x * x + p depends on both inputs, so both can be swept. x is ranked above p1 although p1
// comes first in the request.
TEST_F(RangeDispatch, FirstAndNextRankedCandidates) {
  figfix::set_curve([](const ArgMap& args) {
    const double x = args.find("x")->second.as_number();
    const double p = args.find("p1")->second.as_number();
    return NativeOutcome::computed({{"y", Json::number(x * x + p)}}, 0.0);
  });
  const auto list = figures({{"p1", EngineValue::text("1")}, {"x", EngineValue::text("2")}});
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0].title, "Square of x as input x varies");  // step 1: the best ranked
  EXPECT_EQ(list[1].title, "Square of x as p1 varies");       // step 7: the next one
  EXPECT_EQ(list[0].slug, "curve-live-1");
  EXPECT_TRUE(list[0].caption.ends_with(" Your inputs: p1 = 1, x = 2."));
  expect_all_render(list);
}

// y is 4 whatever x is, so a sweep would be a flat line that says nothing.
TEST_F(RangeDispatch, AnInputThatChangesNothingGetsNoRange) {
  figfix::set_curve([](const ArgMap&) { return NativeOutcome::computed({{"y", Json::number(4.0)}}, 0.0); });
  const auto list = figures({{"x", EngineValue::text("2")}});
  for (const SvgFigure& f : list) EXPECT_FALSE(f.title.ends_with(" varies")) << f.title;
  EXPECT_FALSE(list.empty());  // the answer itself
}

// With a budget of 5 there is no full sweep, but two fixed samples at 0.7 and 1.3 times x = 2,
// that is 1.4 and 2.6, make a curve together with the own answer.
TEST_F(RangeDispatch, LowBudgetStillDrawsFromTheFixedSamples) {
  figfix::set_curve([](const ArgMap& args) {
    const double x = args.find("x")->second.as_number();
    return NativeOutcome::computed({{"y", Json::number(x * x)}}, 0.0);
  });
  const auto list = figures({{"x", EngineValue::text("2")}}, 5);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].title, "Square of x as input x varies");
  EXPECT_EQ(figfix::control().calls, 1 + 2);  // the own solve, then 1.4 and 2.6
  expect_all_render(list);
}

TEST_F(RangeDispatch, BadInputGivesFewerFiguresNeverAFailure) {
  figfix::set_curve([](const ArgMap& args) {
    double y = 1;
    // Each case passes one of w, x and t. The absolute value keeps the square root from giving NaN
    // when a sweep goes below zero, and ok flips at y = 2, so the kinds also meet a yes/no output.
    for (const char* s : {"w", "x"})
      if (const auto it = args.find(s); it != args.end()) y = std::sqrt(std::fabs(it->second.as_number()));
    if (const auto it = args.find("t"); it != args.end()) y = static_cast<double>(it->second.as_text().size());
    return NativeOutcome::computed({{"y", Json::number(y)}, {"ok", Json::boolean(y > 2)}}, 0.0);
  });
  // The values sit at the edges: 1.3 times 1.7e308 overflows a double, a width of 0 leaves nothing
  // to scale, and a run of thirty digits does not fit a 64-bit integer.
  const RequestInputs cases[] = {
      {{"w", EngineValue::text("1e308 m")}},
      {{"w", EngineValue::text("0 m")}},
      {{"x", EngineValue::text("1.7e308")}},
      {{"t", EngineValue::text("C" + std::string(30, '7') + "H")}},
      {{"t", EngineValue::text("C" + std::string(6, '9') + " and " + std::string(30, '7'))}},
  };
  // The number of figures is left open since the cases differ; what counts is that there are at
  // most four and that each one renders.
  for (const RequestInputs& inputs : cases) {
    figfix::reset();
    const auto list = figures(inputs);
    EXPECT_LE(list.size(), 4u);
    expect_all_render(list);
  }
}

}  // namespace
}  // namespace ov::fig
