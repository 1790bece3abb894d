/*
 * Checks the word-level helpers that turn question text into phrases, context words, scores and
 * pairs. Text is first split by tokenize_words, and the helpers then take positions in that token
 * list, so the numbers in the cases count tokens and not characters. Ranges are half-open. The
 * pairing tests stand apart: they feed assign_pairs plain score matrices and look at the pairs and
 * at the rows and columns left over.
 */
#include "engine/ask/match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ask/phrases.h"

namespace ov::ask {
namespace {

using Words = std::vector<std::string>;

// Passes the token count both as the cap and as the end of the range, so a phrase may run to the
// end of the text; SpanLimits covers tighter values.
NounPhrase phrase_of(std::string_view text, std::size_t start = 0) {
  const auto tokens = tokenize_words(text);
  return noun_phrase(tokens, tokens.size(), start, tokens.size());
}

TEST(NounPhrase, HeadAndComplement) {
  // The head holds at most eight words, and the ninth is dropped. A number before the head is
  // skipped, so "3 kg ball" gives kg and ball. An "of" met before any head word joins the head:
  // from token 1, "what is the value of the force" gives of, the, force and no complement.
  const struct {
    const char* text;
    std::size_t start;
    Words head;
    // The complement has its own limit of six words after its article: "of a b c d e f g h" keeps
    // b to g. A number in first place leaves it empty, as in "speed of 3 cars".
    Words of;
  } cases[] = {
      {"the kinetic energy of the ball", 0, {"kinetic", "energy"}, {"ball"}},
      {"transmission probability", 0, {"transmission", "probability"}, {}},
      {"3 kg ball", 0, {"kg", "ball"}, {}},
      {"= 5", 0, {}, {}},
      {"one two three four five six seven eight nine", 0,
       {"one", "two", "three", "four", "five", "six", "seven", "eight"}, {}},
      {"one two three four five six seven eight of nine", 0,
       {"one", "two", "three", "four", "five", "six", "seven", "eight"}, {"nine"}},
      {"the energy for each of the electrons", 0, {"energy"}, {"electrons"}},
      {"energy which is large", 0, {"energy"}, {}},
      {"what is the value of the force", 1, {"of", "the", "force"}, {}},
      {"' 12 % speed's of light", 0, {"speeds"}, {"light"}},
      {"speed in m/s", 0, {"speed"}, {"m"}},
      {"mass of a b c d e f g h", 0, {"mass"}, {"b", "c", "d", "e", "f", "g"}},
      {"speed of 3 cars", 0, {"speed"}, {}},
      {"energy around the nucleus and more", 0, {"energy"}, {"nucleus"}},
  };
  for (const auto& c : cases) {
    const NounPhrase p = phrase_of(c.text, c.start);
    EXPECT_EQ(p.head, c.head) << c.text;
    EXPECT_EQ(p.of, c.of) << c.text;
  }
}

TEST(NounPhrase, SpanLimits) {
  const auto tokens = tokenize_words("the kinetic energy of the ball");
  // Token 1 is "kinetic" and the end 2 is exclusive, so "energy" stays out.
  EXPECT_EQ(noun_phrase(tokens, tokens.size(), 1, 2).head, Words{"kinetic"});
  // The second argument caps the end: with 3 visible tokens an end of 99 still stops after
  // "energy", and the "of" at token 3 is not seen.
  EXPECT_EQ(noun_phrase(tokens, 3, 0, 99).head, (Words{"kinetic", "energy"}));
  EXPECT_TRUE(noun_phrase(tokens, 3, 0, 99).of.empty());
  // A start behind the end and an empty token list give an empty phrase rather than an
  // out-of-range read.
  EXPECT_TRUE(noun_phrase(tokens, tokens.size(), 4, 2).head.empty());
  EXPECT_TRUE(noun_phrase({}, 0, 0, 5).head.empty());
}

// Writes each word with its weight times ten, so a whole result compares as one string. Rounding
// keeps a float such as 0.8 at 8. The start is the value's first token and extra counts the
// further tokens that belong to the value.
std::string context_text(std::string_view text, std::size_t start, std::size_t extra) {
  std::string out;
  for (const ContextWord& w : context_words(tokenize_words(text), start, extra))
    out += w.word + ":" + std::to_string(static_cast<int>(std::lround(w.weight * 10))) + " ";
  return out;
}

TEST(ContextWords, AroundAValue) {
  // "A car at 20 m/s, brakes.": the value spans "20", "m", "/", "s".
  EXPECT_EQ(context_text("A car at 20 m/s, brakes.", 3, 3), "car:10 ");
  // The two nearest words before the value weigh 1.0 and the next four 0.8. "one" is the seventh
  // word back and falls outside the window.
  EXPECT_EQ(context_text("one two three four five six seven 5", 7, 0),
            "seven:10 six:10 five:8 four:8 three:8 two:8 ");
  // The word straight after the value weighs more than those before it, here 1.5 for "x".
  EXPECT_EQ(context_text("the mass-energy of 5 x", 3, 0), "mass:10 energy:10 x:15 ");
  // "and" ends the walk backwards, so "speed" is not taken. After the value, "of" and "the" give
  // no word but use up their places: "falling" is third and gets 0.5, and "stone" comes too late.
  EXPECT_EQ(context_text("speed and mass 5 kg of the falling stone rock", 3, 1), "mass:10 falling:5 ");
  // A colon after the value is passed over, while the comma in the first case hides "brakes".
  // "stones" is reduced to "stone".
  EXPECT_EQ(context_text("2 mass 5 kg: big red stones. more", 2, 1), "mass:10 big:15 red:5 stone:5 ");
  // A bracketed pair or list is one token, which puts the 5 at position 2; the "x" behind "[1]" is
  // not reached.
  EXPECT_EQ(context_text("(1, 2) mass 5 then [1] x", 2, 0), "mass:10 ");
  EXPECT_EQ(context_text("x-- 5", 3, 0), "x:10 ");
  EXPECT_EQ(context_text("5", 0, 0), "");
}

TEST(ContextWords, PiecesShareTheirTokensWeight) {
  const auto words = context_words(tokenize_words("de-broglie 5"), 1, 0);
  // Asserted, because the next lines index both elements.
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], (ContextWord{"de", 1.0f}));
  EXPECT_EQ(words[1], (ContextWord{"broglie", 1.0f}));
}

TEST(ContextScore, WeightsAndRepeats) {
  const WordSet set{"car", "mass"};
  WordWeights weights{{"car", 0.2f}, {"mass", 2.0f}};
  const std::vector<ContextWord> words = {{"car", 1.0f}, {"car", 1.5f}};
  // A weight below 0.5 is raised to 0.5, and a repeated word counts once, with its first
  // occurrence: 1.0 * 0.5 = 0.5, although the second "car" has the larger context weight.
  EXPECT_EQ(context_score(words, {"car"}, weights), 0.5f);
  // Words without an entry in the weights count with 1.
  EXPECT_EQ(context_score(words, set, {}), 1.0f);
  const std::vector<ContextWord> more = {{"mass", 0.8f}, {"x", 1.5f}, {"car", 1.5f}};
  // "x" is not in the set and adds nothing: mass gives 0.8 * 2.0 and car 1.5 * 0.5.
  EXPECT_EQ(context_score(more, set, weights), 0.8f * 2.0f + 1.5f * 0.5f);
  EXPECT_EQ(context_score({}, set, weights), 0.0f);
  EXPECT_EQ(context_score(more, {}, weights), 0.0f);
}

TEST(AssignPairs, PairsOnlyClearWinners) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
  using Index = std::vector<std::size_t>;
  // A score must reach the margin times its best rival in the row and in the column: 3 passes
  // against 2 * 1.25 = 2.5. The 1 at (1, 1) stays free, since its rivals count even after their
  // row or column has been paired.
  auto a = assign_pairs({{3, 2}, {1, 1}}, 1.25f);
  EXPECT_EQ(a.pairs, (Pairs{{0, 0}}));
  EXPECT_EQ(a.free_rows, Index{1});
  EXPECT_EQ(a.free_columns, Index{1});

  // Zero scores make no pair, although 0 does reach 0 * 1.25.
  a = assign_pairs({{0, 0}, {0, 0}}, 1.25f);
  EXPECT_TRUE(a.pairs.empty());
  EXPECT_EQ(a.free_rows, (Index{0, 1}));
  EXPECT_EQ(a.free_columns, (Index{0, 1}));

  // Clear winners are paired in order of score.
  a = assign_pairs({{1, 0, 0}, {0, 0, 5}, {0, 2, 0}}, 1.5f);
  EXPECT_EQ(a.pairs, (Pairs{{1, 2}, {2, 1}, {0, 0}}));
  EXPECT_TRUE(a.free_rows.empty());

  // A close column rival blocks the column; another row is then paired
  // elsewhere.
  a = assign_pairs({{4, 0}, {3.5f, 0}, {0, 1}}, 1.25f);
  EXPECT_EQ(a.pairs, (Pairs{{2, 1}}));
  EXPECT_EQ(a.free_rows, (Index{0, 1}));
  EXPECT_EQ(a.free_columns, Index{0});

  // A close row rival blocks the row, also when it stands in a blocked column.
  a = assign_pairs({{5, 0}, {4.5f, 4}}, 1.25f);
  // 5 fails against 4.5 * 1.25 = 5.625, and 4 fails against the same 4.5 in its own row.
  EXPECT_EQ(a.pairs, (Pairs{}));
  EXPECT_EQ(a.free_rows, (Index{0, 1}));

  // Of equal scores the first wins; a score equal to its rival passes.
  a = assign_pairs({{2, 2}}, 1.0f);
  EXPECT_EQ(a.pairs, (Pairs{{0, 0}}));
  EXPECT_EQ(a.free_columns, Index{1});

  // NaN is never picked and never a rival.
  a = assign_pairs({{kNaN, 1}, {2, kNaN}}, 1.25f);
  EXPECT_EQ(a.pairs, (Pairs{{1, 0}, {0, 1}}));

  a = assign_pairs({}, 1.25f);
  EXPECT_TRUE(a.pairs.empty() && a.free_rows.empty() && a.free_columns.empty());
  // Rows without columns are still reported as free.
  a = assign_pairs({{}, {}}, 1.25f);
  EXPECT_EQ(a.free_rows, (Index{0, 1}));
}

TEST(PhraseWords, SplitsDashesAndUnderscores) {
  EXPECT_EQ(phrase_words("Free-fall_acceleration"), (Words{"free", "fall", "acceleration"}));
  // Unlike the noun phrase, this keeps articles and "of". Lower-casing also covers the Greek
  // capital delta, and the apostrophe vanishes without splitting the word.
  EXPECT_EQ(phrase_words("The \u0394E of it's"), (Words{"the", "\u03B4e", "of", "its"}));
}

TEST(AskedClause, LastQuestionWordToSentenceEnd) {
  auto clause = [](std::string_view text) { return asked_clause(tokenize_words(text)); };
  using Range = std::pair<std::size_t, std::size_t>;
  // "what" is token 7, counting the question mark at 5, and the clause ends behind "mass" at 11.
  // The earlier "How" loses to the later question word.
  EXPECT_EQ(clause("How fast does it go? And what is its mass"), (Range{7, 11}));
  // The end leaves out the question mark, and the following sentence has no question word to move
  // the clause.
  EXPECT_EQ(clause("What is the mass? It falls."), (Range{0, 4}));
  EXPECT_EQ(clause("The mass; what"), (Range{3, 4}));
  // Without a question word the clause is the first sentence.
  EXPECT_EQ(clause("mass. speed"), (Range{0, 1}));
  EXPECT_EQ(clause(""), (Range{0, 0}));
}

TEST(AskedWords, FromTheQuestionWordOrTheStart) {
  auto asked = [](std::string_view text) { return asked_words(tokenize_words(text)); };
  // A quantity followed by its stated value is not what is asked, so no words come back.
  EXPECT_EQ(asked("Is the speed 3 m/s?"), Words{});
  EXPECT_EQ(asked("Speed of light in glass?"), Words{"speed"});
  EXPECT_EQ(asked("A 3 kg ball moves at 4 m/s. What is its kinetic energy?"), (Words{"kinetic", "energy"}));
  // The command verb and the article are dropped, but "de" stays as part of the name.
  EXPECT_EQ(asked("Calculate the de Broglie wavelength of an electron"), (Words{"de", "broglie", "wavelength"}));
  EXPECT_EQ(asked("5 kg mass"), Words{});
  EXPECT_EQ(asked(""), Words{});
}

}  // namespace
}  // namespace ov::ask
