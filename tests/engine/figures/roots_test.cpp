/*
 * Complex outputs are drawn as points in the complex plane, either alone or with the paths they
 * follow while x is swept. Tests without a sweep build a context by hand; the others install a
 * function for the fixture's "roots", solve the entered x and let roots_figure sample around it.
 * Expected pixels follow from the window that complex_plane_view returns for the same points. The
 * installed function and the call record are shared, so the test class resets them each time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/figures/kinds.h"
#include "engine/figures/roots.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/kinds_fixture.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using figfix::Outputs;
using testing::count;
using testing::has;

// Both members are present, which is what makes an output complex here: an object with "re" alone
// does not count.
Json complex_json(double re, double im) { return Json::object({{"re", Json::number(re)}, {"im", Json::number(im)}}); }

double rounded4(double x) { return std::round(x * 1e4) / 1e4; }

// A context of the given outputs alone, for figures drawn without a sweep.
FigureContext still_context(std::vector<OutputEntry> outputs) {
  FigureContext c;
  c.outputs = std::move(outputs);
  return c;
}

// No selectors are set, because roots_figure picks the complex outputs itself. Titles name the
// symbol x, not this label.
SweepCandidate coupling_candidate(double value) {
  SweepCandidate c;
  c.symbol = "x";
  c.label = "the coupling";
  c.value = value;
  return c;
}

class Roots : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  void TearDown() override {
    figfix::reset();
    // Removes the function a test installed, so that it cannot answer for the next one.
    figfix::set_roots(nullptr);
  }

  // roots_figure with no sweep and no sampling.
  std::optional<DrawnFigure> draw_still(std::vector<OutputEntry> outputs) {
    const FigureContext context = still_context(std::move(outputs));
    SamplerState s = start_sampler(figfix::kinds_package(), "roots", std::nullopt, std::nullopt, std::nullopt, clock_);
    // The null candidate is what turns the sweep off; the sampler is needed just for the call.
    auto figure = roots_figure(s, context, nullptr);
    if (figure) {
      EXPECT_TRUE(testing::renders(figure->body)) << figure->caption;
    }
    return figure;
  }

  // roots_figure swept over x, entered as `x`, on the fixture's "roots".
  std::optional<DrawnFigure> draw_swept(double x, std::optional<std::uint64_t> budget = std::nullopt) {
    // The function given to set_roots must already be installed, since the entered x is solved
    // here.
    request_ = figfix::solve_kinds("roots", {{"x", EngineValue::floating(x)}});
    SamplerState s = figfix::kinds_sampler(request_, clock_, budget);
    const SweepCandidate c = coupling_candidate(x);
    auto figure = roots_figure(s, request_.context, &c);
    if (figure) {
      EXPECT_TRUE(testing::renders(figure->body)) << figure->caption;
    }
    return figure;
  }

  figfix::ManualClock clock_;
  figfix::KindsRequest request_;
};

TEST(RootsSampleCount, ThreeTenthsOfTheAllowanceWithinItsBounds) {
  // Three tenths rounded down, raised to 9 when the allowance permits, and kept within 2 and 31.
  // So 33 gives 9, 34 gives 10 and 104 gives 31, while an allowance of 3 gives just 3.
  const std::pair<std::uint64_t, std::size_t> cases[] = {{0, 2},   {1, 2},   {2, 2},   {3, 3},   {9, 9},    {10, 9},
                                                         {33, 9},  {34, 10}, {50, 15}, {103, 30}, {104, 31}, {400, 31}};
  for (const auto& [remaining, count] : cases) EXPECT_EQ(roots_sample_count(remaining), count) << remaining;
}

TEST_F(Roots, SingleRealRootWithoutSweep) {
  const auto figure = draw_still({{"z", "", "a root", complex_json(3, 0)}});
  ASSERT_TRUE(figure);
  // The origin is included with the root. The span 3 is widened by 1.16 to 3.48, so y reaches 1.74
  // on either side of 0; x is centred on 1.5 and wider, so that both axes have one scale.
  const PlaneView view = complex_plane_view({3, 0}, {0, 0});
  EXPECT_EQ(rounded4(view.x.lo), -1.5338);
  EXPECT_EQ(rounded4(view.x.hi), 4.5338);
  EXPECT_DOUBLE_EQ(view.y.lo, -1.74);
  EXPECT_DOUBLE_EQ(view.y.hi, 1.74);
  // The root lies 1.5 right of the centre at about 67.2 pixels per unit: 300 + 100.9. Its label
  // stands 9 to the right and 8 above.
  EXPECT_TRUE(has(figure->body, "<circle class=\"ovp-m\" cx=\"400.9\" cy=\"161.0\" r=\"6\"/>"
                                "<text class=\"ovp-mt\" x=\"409.9\" y=\"153.0\">z = 3</text>"));
  EXPECT_EQ(figure->title, "The roots in the complex plane");
  EXPECT_EQ(figure->caption, "Your inputs give z = 3.");
  EXPECT_FALSE(has(figure->body, "<path"));
}

TEST_F(Roots, RadiusAddsTheUnitCircle) {
  const auto figure = draw_still({{"z", "", "", complex_json(0.5, 0.5)}, {"R", "m", "the radius of the disc", Json::number(2.0)}});
  ASSERT_TRUE(figure);
  // The points -1 and 1 make room for the unit circle on both axes; the span 2 gives the half
  // height 1.16.
  const PlaneView view = complex_plane_view({0.5, 0, -1, 1}, {0.5, 0, -1, 1});
  EXPECT_EQ(rounded4(view.x.hi), 2.0226);
  EXPECT_EQ(rounded4(view.x.lo), -2.0226);
  EXPECT_DOUBLE_EQ(view.y.hi, 1.16);
  // The dashed circle has radius 1, not the output's 2: one unit is 100.9 pixels here.
  EXPECT_TRUE(has(figure->body, "<circle class=\"ovp-c4\" stroke-dasharray=\"5 4\" cx=\"300.0\" cy=\"161.0\" r=\"100.9\"/>"));
  EXPECT_TRUE(has(figure->body, "cx=\"350.4\" cy=\"110.6\" r=\"6\"/><text class=\"ovp-mt\" x=\"359.4\" y=\"102.6\">"));
  EXPECT_TRUE(figure->caption.ends_with(" Dashed: the unit circle."));
}

TEST_F(Roots, RootsAtZeroKeepTheirTinyWindow) {
  const auto figure = draw_still({{"z", "", "", complex_json(0, 0)}, {"w", "", "", complex_json(0, 0)}});
  ASSERT_TRUE(figure);
  // With no extent at all, a span of 1e-300 takes its place, so that the scale never divides by
  // zero.
  const PlaneView view = complex_plane_view({0, 0, 0}, {0, 0, 0});
  // rounded4 would turn numbers this small into 0, so they are scaled up before rounding.
  EXPECT_EQ(std::round(view.x.hi * 1e304) / 1e4, 1.0113);  // x 1e-300
  EXPECT_EQ(std::round(view.x.lo * 1e304) / 1e4, -1.0113);
  EXPECT_DOUBLE_EQ(view.y.hi, 5.8e-301);
  EXPECT_DOUBLE_EQ(view.y.lo, -5.8e-301);
}

TEST_F(Roots, OnlyTheFirstFourComplexOutputs) {
  figfix::set_roots([](double x) {
    Outputs out;
    for (int k = 1; k <= 5; ++k) out.emplace_back("z" + std::to_string(k), complex_json(x, k));
    return out;
  });
  const auto figure = draw_swept(1);
  ASSERT_TRUE(figure);
  // The closing quote is part of the search text; without it the labels of class ovp-mt would be
  // counted as well.
  EXPECT_EQ(count(figure->body, "class=\"ovp-m\""), 4u);
  EXPECT_EQ(count(figure->body, "<path"), 4u);
  EXPECT_TRUE(has(figure->caption, "z4 = 1 + 4i."));
  EXPECT_FALSE(has(figure->caption, "z5"));
  EXPECT_EQ(figure->title, "The roots in the complex plane as x varies");
  EXPECT_TRUE(has(figure->caption, " The lines trace each root as x runs from 0.25 to 1.75 (the other inputs as entered)."));
}

TEST_F(Roots, TimeSpentBeforeTheSweepAsksTwoValuesAndSolvesNone) {
  figfix::set_roots([](double x) { return Outputs{{"z1", complex_json(x, 1)}}; });
  request_ = figfix::solve_kinds("roots", {{"x", EngineValue::floating(1)}});
  SamplerState s = figfix::kinds_sampler(request_, clock_);
  // Using up the time after the entered value is solved leaves a sampler that still asks for the
  // minimum of two values but may solve neither.
  clock_.advance(std::chrono::milliseconds(250));
  EXPECT_EQ(roots_sample_count(remaining_samples(s)), 2u);
  const SweepCandidate c = coupling_candidate(1);
  const auto figure = roots_figure(s, request_.context, &c);
  ASSERT_TRUE(figure);
  EXPECT_EQ(figfix::control().calls, 0);
  // The title still speaks of the sweep, although there is no path to show.
  EXPECT_EQ(figure->title, "The roots in the complex plane as x varies");
  EXPECT_FALSE(has(figure->body, "<path"));
}

TEST_F(Roots, PlainNumbersAreRootsOnTheRealAxis) {
  // A plain 1 away from the entered value, 1 + i at it.
  figfix::set_roots([](double x) {
    // The entered value has to give a complex number, since a plain one there would yield no
    // figure at all; plain numbers are accepted just along the sweep.
    if (x == 2) return Outputs{{"z1", complex_json(1, 1)}};
    return Outputs{{"z1", Json::number(1.0)}};
  });
  const auto figure = draw_swept(2);
  ASSERT_TRUE(figure);
  // Real part 1, imaginary part 0, in the window of 0..1 on both axes.
  EXPECT_GE(count(figure->body, "400.9,261.9"), 2u);
}

TEST_F(Roots, NoFiniteRootAtTheInputsStillTraces) {
  figfix::set_roots([](double x) {
    // A null real part keeps z1 a complex output but gives no point to mark, so the figure rests
    // on the sweep alone.
    if (x == 1) return Outputs{{"z1", Json::object({{"re", Json::null()}, {"im", Json::number(0.0)}})}};
    return Outputs{{"z1", complex_json(x, -x)}};
  });
  const auto figure = draw_swept(1);
  ASSERT_TRUE(figure);
  EXPECT_TRUE(figure->caption.starts_with("Your inputs give no finite complex value. The lines trace"));
  EXPECT_EQ(count(figure->body, "class=\"ovp-m\""), 0u);
  EXPECT_EQ(count(figure->body, "<path"), 1u);
}

TEST_F(Roots, NoComplexOutputGivesNone) {
  // Neither a plain number nor an object without "im" qualifies.
  EXPECT_FALSE(draw_still({{"z", "", "", Json::number(1.0)}, {"w", "", "", Json::object({{"re", Json::number(1.0)}})}}));
}

TEST_F(Roots, TakesItsPlaceInTheFigures) {
  figfix::set_roots([](double x) { return Outputs{{"z1", complex_json(x, 1)}, {"z2", complex_json(-x, -1)}}; });
  const figfix::KindsRequest request = figfix::solve_kinds("roots", {{"x", EngineValue::floating(1)}});
  // Runs the whole set of figures instead of roots_figure alone, to check that the roots come
  // first.
  const std::vector<SvgFigure> figures = figfix::kinds_figures(request, clock_);
  ASSERT_FALSE(figures.empty());
  EXPECT_TRUE(figures[0].title.starts_with("The roots in the complex plane")) << figures[0].title;
  // The entry is already a complete document, so it is rendered directly and not wrapped again as
  // `renders` would do.
  const auto r = testing::render_svg(figures[0].svg);
  EXPECT_TRUE(r.parsed && r.rendered) << r.error;
}

}  // namespace
}  // namespace ov::fig
