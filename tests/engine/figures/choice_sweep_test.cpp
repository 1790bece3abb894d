/*
 * Tests the bar figure that compares the answer across the choices of one input. The tests enter
 * some inputs as text, let the figure function pick the input to sweep, and then read back which
 * values were solved, how many calls that took, and the title and caption. Recorded inputs and the
 * call count are shared state, so a test that draws twice resets them in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/figures/kinds.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/kinds_fixture.h"
#include "tests/engine/figures/occurrences.h"
#include "tests/engine/figures/one_kind_fixture.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using figfix::recorded_inputs;
using figfix::solve_kinds;
using figfix::text_input;
using testing::has;
using Strings = std::vector<std::string>;

// The figure function is a template argument, so the tests drive this one kind directly; the last
// test goes through the full set of figures instead.
class ChoiceSweep : public figfix::OneKind<&choice_sweep_figure> {};

TEST_F(ChoiceSweep, BooleanWithBlankMatchesTrueAndSolvesOnlyFalse) {
  const auto figure = draw("choices", {text_input("b", "True ")});
  ASSERT_TRUE(figure);
  // The entered text matches "true" despite its capital and trailing blank, so the answer already
  // at hand is reused. A strict comparison would solve "true" again.
  EXPECT_EQ(recorded_inputs("b"), Strings{"false"});
  EXPECT_EQ(figure->title, "The rate for each choice of whether it is on");
  EXPECT_EQ(figure->caption,
            "The rate for every choice of b, every other input as you entered it (highlighted: your choice). "
            "true: 1; false: 2.");
  // The user's bar stands out, the other is grey.
  const std::size_t own = figure->body.find("class=\"ovp-b\"");
  const std::size_t other = figure->body.find("class=\"ovp-b4\"");
  ASSERT_NE(own, std::string::npos);
  ASSERT_NE(other, std::string::npos);
  EXPECT_LT(own, other);
}

TEST_F(ChoiceSweep, TooManyOrTooFewChoicesArePassedOver) {
  const auto figure = draw("choices", {text_input("c13", "m3"), text_input("c1", "only"), text_input("c2", "slow")});
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "The rate for each choice of the pace");
  EXPECT_EQ(recorded_inputs("c2"), Strings{"fast"});
  // One call in total: the two inputs passed over cost no solve.
  EXPECT_EQ(figfix::control().calls, 1);
}

TEST_F(ChoiceSweep, InputNeedingMoreSolvesThanRemainIsPassedOver) {
  // c4 needs three solves besides the entered east, so a budget of 2 moves on to c2, which needs
  // one. A budget of exactly 3 is enough.
  auto figure = draw("choices", {text_input("c4", "east"), text_input("c2", "fast")}, 2);
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "The rate for each choice of the pace");
  EXPECT_EQ(recorded_inputs("c2"), Strings{"slow"});

  figfix::reset();
  figure = draw("choices", {text_input("c4", "east"), text_input("c2", "fast")}, 3);
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "The rate for each choice of the direction");
  EXPECT_EQ(recorded_inputs("c4"), (Strings{"North", "south", "west"}));
  // The entered east keeps its place among the choices, although its answer was there before the
  // others were solved.
  EXPECT_TRUE(has(figure->caption, "North: 102; east: 112; south: 122; west: 132."));
}

TEST_F(ChoiceSweep, SameAnswerForEveryChoiceGivesNoFigure) {
  EXPECT_FALSE(draw("choices_flat", {text_input("b", "true"), text_input("c2", "slow")}));
  EXPECT_EQ(figfix::control().calls, 2);  // both inputs were tried
}

TEST_F(ChoiceSweep, OneValueGivesNoFigure) {
  request_ = solve_kinds("choices", {text_input("c4", "south")});
  SamplerState s = figfix::kinds_sampler(request_, clock_);
  // Refusal is switched on after the request is solved, so the entered answer remains as the
  // single value.
  figfix::control().refuse = true;  // every sample is refused: one value only
  EXPECT_FALSE(choice_sweep_figure(s, request_.context));
}

TEST_F(ChoiceSweep, TakesItsPlaceInTheFigures) {
  const figfix::KindsRequest request = solve_kinds("choices", {text_input("b", "false")});
  const std::vector<SvgFigure> figures = figfix::kinds_figures(request, clock_);
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(figures[0].title, "The rate for each choice of whether it is on");
  // The bars keep the order of the choices, true first, even when false was entered. The sentence
  // on the inputs is added on this path; the figure function alone does not write it.
  EXPECT_TRUE(figures[0].caption.ends_with("true: 1; false: 2. Your inputs: b = false."));
  const auto r = testing::render_svg(figures[0].svg);
  EXPECT_TRUE(r.parsed && r.rendered) << r.error;
}

}  // namespace
}  // namespace ov::fig
