/*
 * Tests the figure that samples two number inputs on a square grid and colours the cells by the
 * text of a category output. Two tests check the grid arithmetic alone: side, cell edges and axis.
 * The fixture tests install a function of a and b as the answer, draw through a sampler with a
 * chosen budget, then look at the figure's text and at the number of calls made. That function and
 * the call counter live outside the fixture, so they are put back between tests, and the counter
 * also between two draws in one test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/figures/category_grid.h"
#include "engine/figures/kinds.h"
#include "engine/figures/sweep.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/kinds_fixture.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using testing::has;

SweepCandidate number_candidate(std::string symbol, std::string label, double value) {
  SweepCandidate c;
  c.symbol = std::move(symbol);
  c.label = std::move(label);
  c.value = value;
  return c;
}

TEST(CategoryGridShape, SideFromTheAllowance) {
  // The side does not grow to fill the allowance: 49 would pay for 7 x 7 but gives 5, 100 would
  // pay for 10 x 10 but gives 7, and 400 still gives 11.
  const std::pair<std::uint64_t, std::size_t> cases[] = {{24, 4}, {25, 5}, {49, 5}, {100, 7}, {202, 11}, {400, 11}};
  for (const auto& [remaining, side] : cases) EXPECT_EQ(category_grid_side(remaining), side) << remaining;
}

TEST(CategoryGridShape, CellEdgesAndAxis) {
  // Inner edges are midpoints, (1 + 2) / 2 = 1.5 and (2 + 4) / 2 = 3; the outer ones repeat the
  // nearest half gap, 1 - 0.5 and 4 + 1. A lone sample has no gap, so its cell has zero width.
  EXPECT_EQ(cell_edges({1, 2, 4}), (std::vector<double>{0.5, 1.5, 3, 5}));
  EXPECT_EQ(cell_edges({2}), (std::vector<double>{2, 2}));
  const AxisScale axis = grid_axis({1, 2, 4}, kPlotLeft, kPlotRight);
  EXPECT_DOUBLE_EQ(axis.lo, 1 - 0.18);
  EXPECT_DOUBLE_EQ(axis.hi, 4 + 0.18);
  const AxisScale flat = grid_axis({0, 0}, kPlotBottom, kPlotTop);
  EXPECT_DOUBLE_EQ(flat.lo, -1.12);
  EXPECT_DOUBLE_EQ(flat.hi, 1.12);
}

class CategoryGrid : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  // reset() leaves the installed function in place, which the tests that reset between draws rely
  // on, so the function has to be removed separately.
  void TearDown() override {
    figfix::reset();
    figfix::set_regions(nullptr);
  }

  std::optional<DrawnFigure> draw(std::optional<std::uint64_t> budget = std::nullopt,
                                  const std::vector<double>& a_samples = {}) {
    request_ = figfix::solve_kinds("regions", {{"a", EngineValue::floating(1)}, {"b", EngineValue::floating(1)}});
    SamplerState s = figfix::kinds_sampler(request_, clock_, budget);
    SweepCandidate a = number_candidate("a", "the first number", 1);
    a.category_output = "kind";
    a.fixed_samples = a_samples;
    const SweepCandidate b = number_candidate("b", "the second number", 1);
    auto figure = category_grid_figure(s, request_.context, a, b);
    if (figure) {
      EXPECT_TRUE(testing::renders(figure->body)) << figure->caption;
    }
    return figure;
  }

  figfix::ManualClock clock_;
  figfix::KindsRequest request_;
};

TEST_F(CategoryGrid, AllowanceSetsTheGrid) {
  figfix::set_regions([](double a, double) { return std::string(a < 1 ? "low" : "high"); });
  // An allowance of 24 gives side 4, which is refused before anything is sampled. The zero also
  // shows that the solve inside draw() is not counted.
  EXPECT_FALSE(draw(24));
  EXPECT_EQ(figfix::control().calls, 0);
  for (const auto& [budget, calls] : {std::pair{25, 25}, std::pair{49, 25}, std::pair{100, 49}, std::pair{202, 121}}) {
    figfix::reset();
    EXPECT_TRUE(draw(budget)) << budget;
    EXPECT_EQ(figfix::control().calls, calls) << budget;
  }
}

TEST_F(CategoryGrid, OneCategoryGivesNone) {
  figfix::set_regions([](double, double) { return std::string("calm"); });
  EXPECT_FALSE(draw());
}

TEST_F(CategoryGrid, FourTextsFourColoursAndAFifthEndsTheFigure) {
  figfix::set_regions([](double a, double b) { return std::string(a < 1 ? "w" : "x") + (b < 1 ? "y" : "z"); });
  const auto figure = draw(100);
  ASSERT_TRUE(figure);
  for (const char* cls : {"\"ovp-b\"", "\"ovp-b2\"", "\"ovp-b3\"", "\"ovp-b4\""}) EXPECT_TRUE(has(figure->body, cls)) << cls;
  EXPECT_EQ(figure->title, "The regime over a and b");
  EXPECT_TRUE(has(figure->body, ">wy</text>"));  // the legend

  figfix::set_regions([](double a, double b) {
    // With 7 samples over 0.25 .. 1.75 this holds for the corner cell (1.75, 1.75) alone, so one
    // cell in 49 is enough to end the figure.
    if (a > 1.7 && b > 1.7) return std::string("fifth");
    return std::string(a < 1 ? "w" : "x") + (b < 1 ? "y" : "z");
  });
  figfix::reset();
  EXPECT_FALSE(draw(100));
}

TEST_F(CategoryGrid, FewerThanEightAnsweredCellsGiveNone) {
  figfix::set_regions([](double a, double b) -> std::optional<std::string> {
    if (b > 0.3) return std::nullopt;  // only the bottom row answers
    return std::string(a < 1 ? "low" : "high");
  });
  EXPECT_FALSE(draw(100));
  // The 7 answers of the bottom row fall one short of eight, yet all 49 cells were asked first.
  EXPECT_EQ(figfix::control().calls, 49);
}

TEST_F(CategoryGrid, CaptionCountsTheAnsweredCells) {
  // 7 x 7 samples over 0.25 .. 1.75; the first column and two cells of the last refuse.
  figfix::set_regions([](double a, double b) -> std::optional<std::string> {
    // The first column loses 7 cells and a = 1.75 loses b = 0.25 and 0.5, hence 49 - 7 - 2 = 40 in
    // the caption.
    if (a < 0.3 || (a > 1.7 && b < 0.6)) return std::nullopt;
    return std::string(a < 1 ? "low" : "high");
  });
  const auto figure = draw(100);
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->caption,
            "The regime for 40 7 x 7 combinations of a and b around your inputs (the other inputs as entered); the "
            "ring marks your inputs, which give high. Blank cells admit no answer.");
}

TEST_F(CategoryGrid, RingOutsideTheSampledRangeIsDrawnWhereItFalls) {
  figfix::set_regions([](double a, double) { return std::string(a < 3 ? "low" : "high"); });
  // Fixed samples that hold the entered value 1 last but one are kept in their
  // order, and thinning to 5 drops it: the x axis spans 2 .. 6.
  const auto figure = draw(25, {2, 3, 4, 5, 1, 6});
  ASSERT_TRUE(figure);
  // The axis is 2 .. 6 with a margin of 0.24, so 1 falls at 96 + 408 * (1 - 1.76) / 4.48 = 26.8,
  // left of the plot edge at 96.
  EXPECT_TRUE(has(figure->body, "<circle class=\"ovp-k\" cx=\"26.8\""));
}

TEST_F(CategoryGrid, TakesItsPlaceInTheFigures) {
  figfix::set_regions([](double a, double b) { return std::string(a + b < 2 ? "low" : "high"); });
  const figfix::KindsRequest request =
      figfix::solve_kinds("regions", {{"a", EngineValue::floating(1)}, {"b", EngineValue::floating(1)}});
  const std::vector<SvgFigure> figures = figfix::kinds_figures(request, clock_);
  bool found = false;
  for (const SvgFigure& f : figures) found = found || f.title == "The regime over a and b";
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace ov::fig
