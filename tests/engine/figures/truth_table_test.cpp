/*
 * Checks the truth-table figure from the inputs to the finished caption and drawing. An input text
 * holding an assignment list or a formula is rewritten for every row, each rewritten text is
 * solved, and the answers fill the columns. The fixture records the texts sent to the solver and
 * counts the calls, so the tests can check which rows were computed as well as what was drawn.
 * That record lasts until a reset, which is why tests that draw more than once reset in between.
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

// Binds the shared fixture to the one figure function under test.
class TruthTableFigure : public figfix::OneKind<&truth_table_figure> {
 protected:
  // The regions function is set outside the fixture object, so it would stay in force for later
  // tests if it were not cleared here.
  void TearDown() override {
    figfix::OneKind<&truth_table_figure>::TearDown();
    figfix::set_regions(nullptr);
  }
};

// The only output is the text "calm", which cannot fill a column of truth values, so no figure is
// made.
TEST_F(TruthTableFigure, NoBooleanOrNumberOutputGivesNone) {
  figfix::set_regions([](double, double) { return std::string("calm"); });
  EXPECT_FALSE(draw("regions", {{"a", EngineValue::floating(1)}, {"b", EngineValue::floating(2)}}));
}

TEST_F(TruthTableFigure, AssignmentListTabulatesTheMainOutput) {
  const auto figure = draw("assign", {text_input("x", "A=1, B=0")});
  ASSERT_TRUE(figure);
  // The rows count up in binary with the first name as the high digit. A=1, B=0 is row 2; its
  // answer is already known from the user's own run, so three solves are enough for four rows.
  EXPECT_EQ(recorded_inputs("x"), (Strings{"A=0, B=0", "A=0, B=1", "A=1, B=1"}));  // row 2 is the user's
  EXPECT_EQ(figure->title, "Truth table: y for every value of A, B");
  EXPECT_EQ(figure->caption,
            "Conjunction for each of the 4 assignments of 0 and 1 to A, B, each computed with that assignment as x "
            "and your other inputs as entered; 1 of 4 give a nonzero value. Ringed row: your x (A=1, B=0) gives y = 0.");
  // One column; the ring around row 2 (rows 24 high below the header at y = 124).
  EXPECT_TRUE(has(figure->body, "<rect class=\"ovp-k\" x=\"150.0\" y=\"196.0\""));
}

// The last argument of draw limits the solves. Three names make eight rows, of which the user's is
// known, so 7 is enough and 6 is not. A formula has no row known in advance and needs 9, one more
// than its eight rows. With too small a limit nothing is solved at all, as the count of 0 shows,
// rather than leaving a table half filled.
TEST_F(TruthTableFigure, EntryNeedsTheSolvesOfEveryRow) {
  EXPECT_FALSE(draw("assign", {text_input("x", "A=1, B=0, C=1")}, 6));
  EXPECT_EQ(figfix::control().calls, 0);
  EXPECT_TRUE(draw("assign", {text_input("x", "A=1, B=0, C=1")}, 7));

  figfix::reset();
  EXPECT_FALSE(draw("formula", {text_input("f", "a & b | c")}, 8));
  EXPECT_EQ(figfix::control().calls, 0);
  EXPECT_TRUE(draw("formula", {text_input("f", "a & b | c")}, 9));
}

TEST_F(TruthTableFigure, FiveOrSixNamesGiveAKarnaughMap) {
  for (const char* list : {"a=1 b=1 c=0 d=1 e=0", "a=1 b=1 c=0 d=1 e=0 f=T"}) {
    figfix::reset();
    const auto figure = draw("assign", {text_input("x", list)});
    ASSERT_TRUE(figure) << list;
    EXPECT_TRUE(has(figure->caption, " (cells ordered as a Karnaugh map), each computed")) << list;
    EXPECT_TRUE(has(figure->caption, "Ringed cell: your x")) << list;
    EXPECT_TRUE(has(figure->body, "class=\"ovp-lt\"")) << list;  // Gray-code labels of the map
  }
  // The count is that of the last pass alone: six names give 64 cells, less the user's own.
  EXPECT_EQ(figfix::control().calls, 63);
}

// The formula comes first among the inputs and still loses. The new texts keep the user's
// spelling, true and false instead of 1 and 0.
TEST_F(TruthTableFigure, AssignmentListWinsOverAFormulaWhateverTheOrder) {
  const auto figure = draw("assign", {text_input("t", "p & q"), text_input("x", "A=true, B=true")});
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "Truth table: y for every value of A, B");
  EXPECT_EQ(recorded_inputs("x"), (Strings{"A=false, B=false", "A=false, B=true", "A=true, B=false"}));
}

// The variables of all formulas are pooled: four from f and three from g make seven, too many for
// a figure, and this is found before any solve.
TEST_F(TruthTableFigure, SevenVariablesInAllGiveNone) {
  EXPECT_FALSE(draw("formula", {text_input("f", "a & b & c & d"), text_input("g", "e | k | m")}));
  EXPECT_EQ(figfix::control().calls, 0);
}

// A formula's own column is worthwhile only if the answer depends on that formula. The solver is
// first given the bare constants 1 and 0 in its place; in the second half the answer ignores g, so
// its column is dropped and only the answer's column remains.
TEST_F(TruthTableFigure, SingleFormulaColumns) {
  auto figure = draw("formula", {text_input("f", "a & !b")});
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "Truth table of f over a, b");
  EXPECT_EQ(figure->caption,
            "Every assignment of true (1) and false (0) to a, b (4 rows), each computed with the variables of f "
            "replaced by those values. Column f: the formula's value in that row; 1 of 4 rows make it true.");
  // Probe, relevance, then the four rows of the formula's own column.
  EXPECT_EQ(recorded_inputs("f"), (Strings{"1", "0", "0 & !0", "0 & !1", "1 & !0", "1 & !1"}));

  figfix::reset();
  figure = draw("formula_ignores", {text_input("g", "a | b")});
  ASSERT_TRUE(figure);
  EXPECT_TRUE(has(figure->caption, " column ok (whether all formulas hold): the answer for that row's values "
                                   "alone; 4 of 4 rows give true."));
  EXPECT_FALSE(has(figure->caption, "Column"));
}

// The answer is true only where both formulas hold, and a & b with a | b leaves the single row a =
// 1, b = 1.
TEST_F(TruthTableFigure, TwoRelevantFormulasThenTheAnswer) {
  const auto figure = draw("formula", {text_input("f", "a & b"), text_input("g", "a | b")});
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "Truth table of f and g over a, b");
  EXPECT_TRUE(has(figure->caption,
                  "replaced by those values. Columns f, g: each formula's value in that row; column ok (whether "
                  "all formulas hold): the answer for that row's values alone; 1 of 4 rows give true."));
  // The header names the variables, then f, g and ok.
  const std::size_t f = figure->body.find(">f</text>"), g = figure->body.find(">g</text>");
  const std::size_t ok = figure->body.find(">ok</text>");
  // This also covers f and g: a failed search returns the largest size_t, which could not be less
  // than a position that was found.
  ASSERT_NE(ok, std::string::npos);
  EXPECT_LT(f, g);
  EXPECT_LT(g, ok);
}

// The digit 1 is tried first. When it gets no answer the figure changes to words, and from then on
// no text may contain a digit constant.
TEST_F(TruthTableFigure, WordConstantsWhenDigitsGiveNoAnswer) {
  ASSERT_TRUE(draw("formula_words", {text_input("f", "a & !b")}));
  const Strings texts = recorded_inputs("f");
  ASSERT_GT(texts.size(), 2u);
  EXPECT_EQ(texts[0], "1");  // the refused probe
  EXPECT_EQ(texts[1], "true");
  for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i].find_first_of("01"), std::string::npos) << texts[i];
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "true & !false") != texts.end());
}

// The ring needs an output object whose members match the table's variables exactly. Otherwise the
// table is still drawn, without a ring or a sentence about one.
TEST_F(TruthTableFigure, OutputObjectNamesTheRingedRow) {
  auto figure = draw("formula_row", {text_input("f", "a & b | c")});
  ASSERT_TRUE(figure);
  EXPECT_TRUE(figure->caption.ends_with(" Ringed: row (a = 1, b = 0, c = 0).")) << figure->caption;
  EXPECT_TRUE(has(figure->body, "class=\"ovp-k\""));

  for (const char* f : {"p & q", "a | !a"}) {  // a key that is not a variable; more members than variables
    figfix::reset();
    figure = draw("formula_row", {text_input("f", f)});
    ASSERT_TRUE(figure) << f;
    EXPECT_FALSE(has(figure->caption, "Ringed")) << f;
    EXPECT_FALSE(has(figure->body, "class=\"ovp-k\"")) << f;
  }
}

TEST_F(TruthTableFigure, OnlyTheUsersRowComputedGivesNone) {
  request_ = solve_kinds("assign", {text_input("x", "A=1, B=0")});
  SamplerState s = figfix::kinds_sampler(request_, clock_);
  // Set after the request is built, so that the refusal meets the solves made for the figure. The
  // three other rows are each tried and fail, and a table showing just the user's known answer is
  // not worth drawing.
  figfix::control().refuse = true;
  EXPECT_FALSE(truth_table_figure(s, request_.context));
  EXPECT_EQ(figfix::control().calls, 3);
}

// Goes through the full list of figures instead of the single function, which also adds the
// closing sentence with the user's inputs to the caption.
TEST_F(TruthTableFigure, TakesItsPlaceInTheFigures) {
  const figfix::KindsRequest request = solve_kinds("assign", {text_input("x", "A=1, B=0")});
  const std::vector<SvgFigure> figures = figfix::kinds_figures(request, clock_);
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(figures[0].title, "Truth table: y for every value of A, B");
  EXPECT_TRUE(figures[0].caption.ends_with("gives y = 0. Your inputs: x = A=1, B=0."));
  const auto r = testing::render_svg(figures[0].svg);
  EXPECT_TRUE(r.parsed && r.rendered) << r.error;
}

}  // namespace
}  // namespace ov::fig
