/*
 * Each test installs a function as the body of "curve", samples it around an entered input value
 * and compares the outcome with numbers worked out by hand. The body must be in place before draw
 * or solve_curve runs, because the entered value is solved first and its answer then serves as one
 * point of the range. Captions, titles and SVG text show what was drawn, while the fixture's
 * record of calls shows which values were solved and in what order. That record and the installed
 * body are shared state, so the test class resets them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/figures/builder.h"
#include "engine/figures/kinds.h"
#include "engine/figures/range_points.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/json_numbers.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/range_fixture.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using figfix::curve_of_x;
using figfix::recorded_numbers;
using figfix::solve_curve;
using testing::has;
using testing::number;
using Outputs = std::vector<std::pair<std::string, Json>>;

// Plots y unless other selectors are given. Fields left alone here, such as step, integer, lower
// and fixed_samples, keep their defaults, so a test sets just the one it is about.
SweepCandidate x_candidate(double value, std::vector<OutputSelector> selectors = {OutputSelector::whole("y")}) {
  SweepCandidate c;
  c.symbol = "x";
  c.label = "input x";
  c.value = value;
  c.plot_selectors = std::move(selectors);
  return c;
}

// Answers y = x^2 where `solves` holds and refuses elsewhere, which puts gaps at chosen values.
// The predicate is moved into the returned function because that function stays installed as the
// body after this call has ended.
std::function<std::optional<Outputs>(double)> square_where(std::function<bool(double)> solves) {
  return [solves = std::move(solves)](double x) -> std::optional<Outputs> {
    if (!solves(x)) return std::nullopt;
    return Outputs{{"y", number(x * x)}};
  };
}

bool ends_with(const std::string& text, const std::string& tail) { return text.ends_with(tail); }

class Range : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  // The body outlives the test object unless it is removed. Once it is unset, "curve" refuses, so
  // a later test that forgets to install its own body fails instead of using this one.
  void TearDown() override {
    figfix::reset();
    figfix::set_curve(nullptr);
  }

  // range_figure of the candidate over x entered as `entered`, y = f(x).
  std::optional<DrawnFigure> draw(const SweepCandidate& c, std::size_t count,
                                  std::optional<std::uint64_t> budget = std::nullopt) {
    // Solving the entered value comes first: it fills the context that range_figure reads and
    // clears the record, so calls seen afterwards belong to the sweep alone.
    request_ = solve_curve({{c.symbol, EngineValue::floating(c.value)}});
    SamplerState s = figfix::curve_sampler(clock, budget);
    auto figure = range_figure(s, request_.context, c, count);
    // A missing figure is a valid result that the caller judges; a figure that exists must also
    // parse, render and paint something.
    if (figure) {
      EXPECT_TRUE(testing::renders(figure->body)) << figure->caption;
    }
    return figure;
  }

  figfix::ManualClock clock;
  // Replaced by every draw. Tests that call sample_range or range_figure themselves fill it
  // directly.
  figfix::CurveRequest request_;
};

TEST_F(Range, NothingToPlotNeedsNoSolve) {
  figfix::set_curve(curve_of_x(square_where([](double) { return true; })));
  EXPECT_FALSE(draw(x_candidate(2, {}), 9));
  // The record was cleared after the entered value was solved, so zero means that the sweep asked
  // for nothing.
  EXPECT_EQ(figfix::control().calls, 0);
}

TEST_F(Range, SquareOverItsRange) {
  figfix::set_curve(curve_of_x(square_where([](double) { return true; })));
  // The range goes from a quarter of the entered value to seven quarters of it: 2 gives 0.5 to
  // 3.5, and nine values lie 0.375 apart with 2 itself as the fifth.
  const auto figure = draw(x_candidate(2), 9);
  ASSERT_TRUE(figure);
  const std::vector<double> solved = recorded_numbers("x");
  // Nine points need eight solves, since the point at 2 comes from the answer the user already
  // has.
  EXPECT_EQ(solved.size(), 8u);
  EXPECT_EQ(std::count(solved.begin(), solved.end(), 2.0), 0);
  EXPECT_EQ(solved[0], 0.5);  // the ends first
  EXPECT_EQ(solved[1], 3.5);
  EXPECT_EQ(figure->title, "Square of x as input x varies");
  EXPECT_EQ(figure->caption,
            "Square of x as x runs from 0.5 to 3.5, every other input as you entered it (9 solutions). "
            "Marked: your x = 2 gives y = 4.");
  EXPECT_TRUE(has(figure->body, "ovp-c"));
}

TEST_F(Range, OutwardFromAnInteger) {
  figfix::set_curve([](const ArgMap& args) {
    // The input is entered as the text "12" below, yet it arrives here readable as an integer: the
    // body sees the coerced form.
    const auto n = static_cast<double>(args.find("n")->second.as_integer());
    return NativeOutcome::computed({{"y", number(n * n)}}, 0.0);
  });
  // Both cases keep 16 whole numbers. Without a bound they are 4 to 19, eight below 12 and seven
  // above; with the bound 8 just four fit below, so the upper side grows to 23.
  for (const auto& [lower, from, to] : {std::tuple{std::optional<double>{}, "4", "19"},
                                        std::tuple{std::optional<double>{8.0}, "8", "23"}}) {
    figfix::control().args.clear();
    SweepCandidate c = x_candidate(12);
    c.symbol = "n";
    c.label = "a count";
    c.integer = true;
    c.outward = true;
    c.lower = lower;
    request_ = solve_curve({{"n", EngineValue::text("12")}});
    SamplerState s = figfix::curve_sampler(clock);
    const auto figure = range_figure(s, request_.context, c, 41);
    ASSERT_TRUE(figure);
    const std::vector<double> tried = recorded_numbers("n");
    ASSERT_GE(tried.size(), 4u);
    // Values are tried alternately below and above 12, nearest first, so a sweep that stops early
    // still surrounds the entered value.
    EXPECT_EQ(std::vector<double>(tried.begin(), tried.begin() + 4), (std::vector<double>{11, 13, 10, 14}));
    // Sixteen values less the entered 12, although 41 were asked for.
    EXPECT_EQ(tried.size(), 15u);
    EXPECT_TRUE(has(figure->caption, std::string(" runs from ") + from + " to " + to + ", ")) << figure->caption;
    EXPECT_TRUE(has(figure->caption, "(16 solutions)"));
    EXPECT_TRUE(testing::renders(figure->body));
  }
}

TEST_F(Range, RefinesWhereOnlyOneEndAnswers) {
  figfix::set_curve(curve_of_x(square_where([](double x) { return x < 0.9; })));
  request_ = solve_curve({{"x", EngineValue::floating(2)}});
  SamplerState s = figfix::curve_sampler(clock);
  const RangeSamples got = sample_range(s, request_.context, x_candidate(2), 9);
  const std::vector<double> tried = recorded_numbers("x");
  // Without a second pass the loop below would check nothing and the test would pass for no
  // reason.
  ASSERT_GT(tried.size(), 8u);
  // The first pass solves eight of its nine values, as the entered one is not solved again; the
  // second may add up to 24.
  EXPECT_LE(tried.size(), 8u + 24u);
  // The second pass lies between the neighbours of the first and last useful
  // points: 0.5 (the first point) and 2.375 (after the entered value).
  for (std::size_t i = 8; i < tried.size(); ++i) {
    EXPECT_GT(tried[i], 0.5);
    EXPECT_LT(tried[i], 2.375);
  }
  // Values are solved ends first and in two passes, so the order of calls is not the order in x.
  // The points must still come back sorted.
  EXPECT_TRUE(std::is_sorted(got.points.begin(), got.points.end(),
                             [](const RangePoint& a, const RangePoint& b) { return a.x < b.x; }));
}

TEST_F(Range, UsefulPointsNeeded) {
  // Real-valued: 3; samples 0.5, 2, 3.5 with 3.5 refused leave 2.
  figfix::set_curve(curve_of_x(square_where([](double x) { return x < 3; })));
  EXPECT_FALSE(draw(x_candidate(2), 3));
  // Stepped (4, 5, 6 with 6 refused) and integer: 2 suffice.
  SweepCandidate stepped = x_candidate(5);
  stepped.step = 1.0;
  figfix::set_curve(curve_of_x(square_where([](double x) { return x < 5.5; })));
  // The values 4 and 5 are left, which would be too few for a real-valued input.
  EXPECT_TRUE(draw(stepped, 3));
  SweepCandidate whole = stepped;
  // The copy still carries the step, so it is cleared to leave `integer` as the sole reason why
  // two points are enough.
  whole.step.reset();
  whole.integer = true;
  // The entered 5 joins the fixed samples 4 and 6; with 6 refused, two useful points are left
  // again.
  whole.fixed_samples = {4, 6};
  EXPECT_TRUE(draw(whole, 3));
}

TEST_F(Range, FlatNumbersNeedAVaryingText) {
  figfix::set_curve(curve_of_x([](double) -> std::optional<Outputs> { return Outputs{{"y", number(4)}}; }));
  EXPECT_FALSE(draw(x_candidate(2), 9));

  figfix::set_curve(curve_of_x([](double x) -> std::optional<Outputs> {
    // Over 0.5 to 3.5 this y changes by about 3e-14 of its size, which must count as flat rather
    // than as a curve. The flag does vary: false up to 2.375, true from 2.75.
    return Outputs{{"y", number(4 * (1 + 1e-14 * x))}, {"ok", Json::boolean(x > 2.5)}};
  }));
  SweepCandidate shaded = x_candidate(2);
  shaded.category_output = "ok";
  const auto figure = draw(shaded, 9);
  ASSERT_TRUE(figure);
  // With the numbers flat, the title names the varying flag instead of y, and the curve and its
  // mark are left out.
  EXPECT_EQ(figure->title, "Whether it fits as input x varies");
  EXPECT_FALSE(has(figure->caption, "Marked"));
  EXPECT_TRUE(ends_with(figure->caption, " Shaded by whether it fits: no, yes.")) << figure->caption;
  EXPECT_FALSE(has(figure->body, "ovp-c"));
  EXPECT_TRUE(has(figure->body, "ovp-s"));
}

TEST_F(Range, FiveTextsDoNotShade) {
  // The flag decides whether y gives a reason to draw; the texts vary in both cases.
  const auto five_texts = [](bool numbers_vary) {
    return curve_of_x([numbers_vary](double x) -> std::optional<Outputs> {
      const char* words[] = {"a", "b", "c", "d", "e"};
      // The nine samples are 1.875 apart: 2.5, 4.375, 6.25, 8.125, 10 and so on give c, e, b, d,
      // a, so all five words occur.
      return Outputs{{"y", number(numbers_vary ? x : 1)},
                     {"s", Json::string(words[static_cast<int>(std::floor(x)) % 5])}};
    });
  };
  SweepCandidate c = x_candidate(10);  // 2.5 .. 17.5: five words or more
  c.category_output = "s";
  figfix::set_curve(five_texts(false));
  // Five different texts are too many to shade, and a constant y leaves nothing else to show.
  EXPECT_FALSE(draw(c, 9));
  figfix::set_curve(five_texts(true));
  const auto figure = draw(c, 9);
  // A varying y is reason enough for a figure; just the shading is dropped.
  ASSERT_TRUE(figure);
  EXPECT_FALSE(has(figure->caption, "Shaded"));
  EXPECT_FALSE(has(figure->body, "ovp-s"));
}

TEST_F(Range, YAxisLabels) {
  figfix::set_curve(curve_of_x([](double x) -> std::optional<Outputs> {
    return Outputs{{"P", number(x)}, {"Q", number(2 * x)}, {"E", Json::array({number(x), number(x + 1)})}};
  }));
  // Two outputs share one axis, so it carries a neutral word with their common unit.
  const auto two = draw(x_candidate(2, {OutputSelector::whole("P"), OutputSelector::whole("Q")}), 9);
  ASSERT_TRUE(two);
  EXPECT_TRUE(has(two->body, ">Value (J)</text>"));
  // "The energy levels of the particle in..., entry 1 (eV)" is too long.
  const auto one = draw(x_candidate(2, {OutputSelector::entry("E", 0)}), 9);
  ASSERT_TRUE(one);
  // Entries are selected from 0 but shown from 1, so entry 0 reads E[1].
  EXPECT_TRUE(has(one->body, ">E[1] (eV)</text>"));
  const auto short_label = draw(x_candidate(2, {OutputSelector::whole("P")}), 9);
  ASSERT_TRUE(short_label);
  EXPECT_TRUE(has(short_label->body, ">First energy (J)</text>"));
}

// The title names the plotted output with the formula of its meaning whole,
// dropping only a last " (...)": the unit, or a closing note when there is
// no unit; the varied input's label stays whole, shortened at a word when it
// is long. The axes keep the formulas whole too.
TEST_F(Range, TitlesKeepFormulasWhole) {
  figfix::set_curve(curve_of_x([](double x) -> std::optional<Outputs> {
    return Outputs{{"s2", number(x * x)}, {"f", number(x)}, {"age", number(x + 1)}, {"g1", number(2 * x)}};
  }));
  // The expected titles cover a formula with inner brackets, a dropped unit or note, and a long
  // label cut at a word.
  struct Case {
    const char* output;
    const char* label;
    const char* title;
  };
  const Case cases[] = {
      {"s2", "time between the events (signed)",
       "Interval s^2 = (c dt)^2 - dx^2 as time between the events (signed) varies"},
      {"f", "input x", "Occupation 1/(e^x + 1) as input x varies"},
      {"age", "input x", "Elapsed time (age) as input x varies"},
      {"g1", "speed of the clock (may be written as a fraction of c)",
       "Gamma - 1 as speed of the clock (may be written as a fraction\u2026 varies"},
  };
  for (const Case& c : cases) {
    SweepCandidate candidate = x_candidate(2, {OutputSelector::whole(c.output)});
    candidate.label = c.label;
    const auto figure = draw(candidate, 9);
    ASSERT_TRUE(figure) << c.output;
    EXPECT_EQ(figure->title, c.title);
    // Removing every bracketed part would turn "s^2 = (c dt)^2" into "s^2 =^2"; this looks for
    // that trace in the axis texts.
    EXPECT_FALSE(has(figure->body, "=^")) << figure->body;
  }
}

TEST_F(Range, TooLongValuesAreCountedApart) {
  for (const auto& [stopped, sentence] :
       {std::pair{std::vector<double>{0.875}, " 1 value that would take too long to compute here is left out."},
        std::pair{std::vector<double>{0.875, 1.625, 3.125},
                  " 3 values that would take too long to compute here are left out."}}) {
    // The list is copied into the body, which stays installed after the loop variable has gone.
    figfix::set_curve([stopped = stopped](const ArgMap& args) {
      const double x = args.find("x")->second.as_number();
      // Exact comparison works because these samples, 0.5 plus multiples of 0.375, have exact
      // binary values. The entered 2 is not among them, so the request itself is answered.
      if (std::find(stopped.begin(), stopped.end(), x) != stopped.end()) return figfix::exhaust_work();
      return NativeOutcome::computed({{"y", number(x * x)}}, 0.0);
    });
    const auto figure = draw(x_candidate(2), 9);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(has(figure->caption, std::string(sentence) + " Marked:")) << figure->caption;
    // Running out of work is not a refusal, so it must not be reported as one.
    EXPECT_FALSE(has(figure->caption, "admit no answer"));
  }
}

TEST_F(Range, GapsInsideAreCountedAndGapsAtTheEndsDropped) {
  // 13 values 0.5, 0.75, ..., 3.5: the two lowest and 1.25 and 2.75 refused.
  figfix::set_curve(curve_of_x(square_where([](double x) { return x > 0.8 && x != 1.25 && x != 2.75; })));
  const auto figure = draw(x_candidate(2), 13);
  ASSERT_TRUE(figure);
  // Dropping 0.5 and 0.75 leaves 11 of the 13 values; the two gaps inside are counted, which makes
  // 9 solutions.
  EXPECT_TRUE(has(figure->caption,
                  " runs from 1 to 3.5, every other input as you entered it (9 solutions). Values in this range "
                  "where the inputs admit no answer (2 of 11) are left out. Marked:"))
      << figure->caption;
}

TEST_F(Range, EnteredValueOutsideTheUsefulPoints) {
  // The user's answer lacks the plotted output: its point is a gap at 2.
  figfix::set_curve(curve_of_x([](double x) -> std::optional<Outputs> {
    // This answer succeeds but carries P instead of y, so the request is solved and still has no
    // point to plot.
    if (x == 2) return Outputs{{"P", number(1)}};
    return Outputs{{"y", number(x * x)}};
  }));
  SweepCandidate c = x_candidate(2);
  c.fixed_samples = {0.5, 1, 1.5};
  const auto figure = draw(c, 9);
  ASSERT_TRUE(figure);
  // The entered 2 is counted as the gap, 1 of 4, although the useful points end at 1.5.
  EXPECT_TRUE(has(figure->caption, " runs from 0.5 to 1.5, every other input as you entered it (3 solutions). "
                                   "Values in this range where the inputs admit no answer (1 of 4) are left out."))
      << figure->caption;
  EXPECT_FALSE(has(figure->caption, "Marked"));
}

TEST_F(Range, RefinementNearTheEnteredValueRepeatsTheUsersPoint) {
  // v = 0.3 spans 0.075..0.525; only 0.1875, 0.24375 and the entered value
  // answer, so a refinement from 0.13125 to 0.35625 follows, with N = 8 for
  // 12 remaining samples. Its sixth value is 0.30000000000000004.
  EXPECT_EQ(0.13125 + 6 * (0.35625 - 0.13125) / 8, 0.30000000000000004);
  figfix::set_curve(curve_of_x(square_where([](double x) { return x > 0.15 && x < 0.32; })));
  request_ = solve_curve({{"x", EngineValue::floating(0.3)}});
  SamplerState s = figfix::curve_sampler(clock, 20);
  const RangeSamples got = sample_range(s, request_.context, x_candidate(0.3), 9);
  // One comes from the first pass and one from the refinement, whose value was replaced by the
  // entered one.
  EXPECT_EQ(std::count_if(got.points.begin(), got.points.end(), [](const RangePoint& p) { return p.x == 0.3; }), 2);
  const std::vector<double> tried = recorded_numbers("x");
  EXPECT_GT(tried.size(), 8u);  // the refinement solved
  // No solve may be spent on a near copy of the entered value.
  for (double x : tried) EXPECT_GT(std::fabs(x - 0.3), 1e-9);
  EXPECT_TRUE(std::is_sorted(got.points.begin(), got.points.end(),
                             [](const RangePoint& a, const RangePoint& b) { return a.x < b.x; }));
  figfix::control().args.clear();
  // A new sampler with the same budget repeats the sampling, because `s` has already spent part of
  // its own.
  SamplerState again = figfix::curve_sampler(clock, 20);
  const auto figure = range_figure(again, request_.context, x_candidate(0.3), 9);
  ASSERT_TRUE(figure);
  const auto useful = std::count_if(got.points.begin(), got.points.end(), [](const RangePoint& p) { return p.useful(); });
  // The caption counts the useful points as sampled, both copies of 0.3 included.
  EXPECT_TRUE(has(figure->caption, "(" + std::to_string(useful) + " solutions)")) << figure->caption;
  EXPECT_TRUE(testing::renders(figure->body));
}

}  // namespace
}  // namespace ov::fig
