/*
 * Checks prefix_figure, which solves a procedure again for growing beginnings of a text input and
 * plots the answers: a curve for one text, a grid for two. The cases run through the OneKind
 * fixture, whose control() records the calls, so both the figure and the exact solves spent on it
 * can be compared. The full text is not solved again because its answer is already known. The last
 * cases check letter_text_inputs, which picks the inputs that qualify.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/unicode.h"
#include "engine/figures/genotype.h"
#include "engine/figures/kinds.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/kinds_fixture.h"
#include "tests/engine/figures/one_kind_fixture.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

using figfix::recorded_inputs;
using figfix::solve_kinds;
using figfix::text_input;
using Strings = std::vector<std::string>;

// The alphabet repeated to length n, so a prefix is known by its length alone.
std::string letters_of(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "abcdefghijklmnopqrstuvwxyz"[i % 26];
  return out;
}

class Prefix : public figfix::OneKind<&prefix_figure> {};

// Six letters cost five solves; the sixth point, y = 3 for the vowels of "banana", comes from the
// answer in hand.
TEST_F(Prefix, OneWordGivesEveryPrefixAndTheFullAnswer) {
  const auto figure = draw("letters", {text_input("t", "banana")});
  ASSERT_TRUE(figure);
  EXPECT_EQ(recorded_inputs("t"), (Strings{"b", "ba", "ban", "bana", "banan"}));
  EXPECT_EQ(figure->title, "The vowel count for growing prefixes of t");
  EXPECT_EQ(figure->caption,
            "The vowel count for the first 1, 2, ... letters of t; the last point is your full input (y = 3).");
  EXPECT_NE(figure->body.find("your full input"), std::string::npos);
}

// An allowance of 50 gives 40 positions spread over 100 letters. Position i, counted from 0, has
// floor(i * 99 / 39) + 1 letters: 1 at the start, 97 at i = 38, and 100 at the last, which needs
// no solve.
TEST_F(Prefix, LongTextIsSpreadOverTheAllowance) {
  ASSERT_TRUE(draw("letters", {text_input("t", letters_of(100))}, 50));
  const Strings texts = recorded_inputs("t");
  ASSERT_EQ(texts.size(), 39u);  // 40 positions, the last being the full text
  EXPECT_EQ(texts.front().size(), 1u);
  EXPECT_EQ(texts.back().size(), 97u);  // floor(38 * 99 / 39) + 1
}

// An allowance of 8 is turned down before the first solve, so nothing is spent on a grid that
// cannot be finished.
TEST_F(Prefix, TwoWordsGiveAGridWhenTheAllowanceFitsThreeByThree) {
  EXPECT_FALSE(draw("letters", {text_input("t", "banana"), text_input("u", "avocado")}, 8));
  EXPECT_EQ(figfix::control().calls, 0);

  // The call counter adds up over draws, so it is reset before each one that is counted.
  figfix::reset();
  auto figure = draw("letters", {text_input("t", "banana"), text_input("u", "avocado")}, 30);
  ASSERT_TRUE(figure);
  EXPECT_EQ(figfix::control().calls, 24);  // 5 x 5, the full texts being the answer
  EXPECT_EQ(figure->title, "The vowel count for the prefixes of t and u");
  EXPECT_EQ(figure->caption,
            "Each cell: the vowel count for the first letters of t (row, its last letters shown) and of u "
            "(column); the bottom-right cell is your full input.");

  // "bee" has just three prefixes, so the grid is 3 x 5 and costs 15 - 1 = 14 solves.
  figfix::reset();
  ASSERT_TRUE(draw("letters", {text_input("t", "bee"), text_input("u", "avocado")}, 30));
  EXPECT_EQ(figfix::control().calls, 14);  // 3 rows of 5
}

TEST_F(Prefix, FlatAnswerGivesNoPlot) { EXPECT_FALSE(draw("letters_flat", {text_input("t", "banana")})); }

// Runs all the kinds in their order, not prefix_figure alone, to see that the prefix curve comes
// first and that the finished SVG renders.
TEST_F(Prefix, TakesItsPlaceInTheFigures) {
  const figfix::KindsRequest request = solve_kinds("letters", {text_input("t", "banana")});
  const std::vector<SvgFigure> figures = figfix::kinds_figures(request, clock_);
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(figures[0].title, "The vowel count for growing prefixes of t");
  const auto r = testing::render_svg(figures[0].svg);
  EXPECT_TRUE(r.parsed && r.rendered) << r.error;
}

TEST(LetterTexts, LettersAndSpacesOfThreeTo400Characters) {
  // The string with U+00A0 is written in two literals because a hex escape takes as many hex
  // digits as follow, and "b" is one.
  const struct {
    std::string text;
    bool letters;
  } cases[] = {
      {"Hello world", true}, {"ab", false}, {"abc1", false}, {std::string(401, 'a'), false},
      {std::string(400, 'a'), true}, {"\xC3\x84rger", true},  // U+00C4 is alphabetic
      {"a\xC2\xA0" "b", false},                               // U+00A0 is not a letter
  };
  for (const auto& c : cases) {
    const RequestInputs inputs{text_input("t", c.text), text_input("u", "word")};
    FigureContext context;
    // u is declared as a number, so its text "word" does not count in spite of its letters; a case
    // can find t or nothing.
    context.inputs = {figfix::descriptor("t", "text"), figfix::descriptor("u", "number")};
    context.request_inputs = inputs;
    const std::vector<LetterText> found = letter_text_inputs(context, 2);
    EXPECT_EQ(found.size(), c.letters ? 1u : 0u) << c.text;
  }
}

// The descriptors are in the order a, b, c and the request in the order c, a, b. With a limit of 2
// the result is c and a, so the request's order decides and b is cut off.
TEST(LetterTexts, StopsAtTheLimitInRequestOrder) {
  const RequestInputs inputs{text_input("c", "gamma"), text_input("a", "alpha"), text_input("b", "beta")};
  FigureContext context;
  for (const char* s : {"a", "b", "c"}) context.inputs.push_back(figfix::descriptor(s, "text"));
  context.request_inputs = inputs;
  const std::vector<LetterText> found = letter_text_inputs(context, 2);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].symbol, "c");
  EXPECT_EQ(found[1].text, "alpha");
}

}  // namespace
}  // namespace ov::fig
