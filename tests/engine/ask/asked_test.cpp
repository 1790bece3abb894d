/*
 * Checks how a question's words are matched to the output it asks for, along with the small pieces
 * around that choice. Procedures are built from a name, a list of outputs and an optional primary
 * output, and each question is split into words before it is matched. The expected results pin the
 * ambiguous cases too, where no output may be chosen. The remaining tests cover when a reading is
 * complete, how inputs are turned into words, and the conversion of doubles to integers.
 */
#include "engine/ask/asked.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/ask/numbers.h"
#include "engine/ask/reading.h"
#include "tests/engine/ask/reading_fixture.h"

namespace ov::ask {
namespace {

using fixture::output;
using Words = std::vector<std::string>;

Procedure with_outputs(std::string name, std::vector<OutputSpec> outputs, std::string primary = "") {
  Procedure p = fixture::procedure("cap", std::move(name));
  p.outputs = std::move(outputs);
  p.primary = std::move(primary);
  return p;
}

TEST(AskedOutput, ChoosesTheOutputTheQuestionNames) {
  const Procedure barrier = with_outputs(
      "Barrier", {output("T", "transmission probability"), output("R", "reflection probability")}, "T");
  const Procedure motion = with_outputs("Projectile", {output("y", "height of the ball"), output("t", "flight time")});
  const Procedure position = with_outputs("Position", {output("x", "position"), output("v", "speed")});
  const Procedure photon = with_outputs("Photon", {output("E", "photon energy")});
  const Procedure named = with_outputs(
      "Photon energy", {output("lambda", "wavelength of the photon"), output("nu", "frequency")}, "nu");
  // The procedure is held by reference, and the temporaries in the last rows live as long as the
  // array, because brace initialisation of an aggregate extends their lifetime. Two outputs that
  // match equally well give no answer: "probability" alone fits both T and R, and only
  // "reflection" settles it.
  const struct {
    const Procedure& procedure;
    const char* question;
    std::optional<std::string> expected;
  } cases[] = {
      {barrier, "what is the reflection probability for E = 1 eV", "R"},
      {barrier, "what is the probability", std::nullopt},
      {barrier, "what is the value", std::nullopt},
      {motion, "what is x y", "y"},        // one-character words: the clause decides
      {motion, "what is the value", std::nullopt},
      {position, "what is x", "x"},         // a lone one-character word is the key word
      {photon, "What is the energy of the photon?", "E"},
      {named, "What is the energy?", "nu"},  // the name's head gives the primary output
      {with_outputs("Photon energy", {output("lambda", "wavelength"), output("nu", "frequency")}),
       "What is the energy?", std::nullopt},  // no primary, several outputs
      {with_outputs("Photon energy", {output("lambda", "wavelength")}), "What is the energy?", "lambda"},
      {with_outputs("Photon", {}), "What is the energy?", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(asked_output(c.procedure, tokenize_words(c.question)), c.expected) << c.question;
}

TEST(AskedOutput, ValueWordsAndNamedOutputs) {
  // A hyphenated word is kept whole and followed by its parts, plurals become singular, and "the"
  // and "values" are dropped as naming no quantity.
  EXPECT_EQ(value_words(Words{"mass-energy", "the", "values", "photons"}),
            (Words{"mass-energy", "mass", "energy", "photon"}));
  const std::vector<OutputSpec> outputs = {output("T", "transmission probability"),
                                           output("R", "reflection probability"), output("n_upper", "upper level")};
  // The result holds positions in the list, and all matches are returned, so the caller can see a
  // tie.
  EXPECT_EQ(output_named_by(outputs, "probability"), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(output_named_by(outputs, "level"), (std::vector<std::size_t>{2}));
  EXPECT_EQ(output_named_by(outputs, "upper"), (std::vector<std::size_t>{2}));  // by the symbol
  // The first word of a meaning does not name its output; "probability", the last word, does.
  EXPECT_EQ(output_named_by(outputs, "transmission"), (std::vector<std::size_t>{}));
}

TEST(ReadingRecord, CompleteOnlyWithNothingLeft) {
  Reading r;
  EXPECT_TRUE(r.complete());
  r.unread = 1;
  EXPECT_FALSE(r.complete());
  // Cleared again so that the next failure comes from the missing input alone.
  r.unread = 0;
  r.needs = {"m"};
  EXPECT_FALSE(r.complete());
}

TEST(ReadingRecord, InputWordsAndThreshold) {
  const WordSet upper = input_words("", "n_upper");
  EXPECT_EQ(upper, (WordSet{"n", "upper"}));
  // The symbol is split at underscores and lower-cased, and the empty piece between two
  // underscores adds no word.
  EXPECT_EQ(input_words("mass of the objects", "M__rest"), (WordSet{"mass", "object", "m", "rest"}));
  EXPECT_EQ(distinct_word_threshold(75), inverse_document_frequency(75, 15));
  // This is the natural logarithm of 6 as a float, compared exactly, so a change in the formula or
  // its rounding shows.
  EXPECT_EQ(distinct_word_threshold(75), 1.7917595f);
}

TEST(SaturatingInt, TruncatesTowardZeroAndSaturates) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Casting a double outside the integer's range is undefined in C++, so the limits must be tested
  // before the cast. The largest integer, 2^63 - 1, has no exact double; 2^63 is the first double
  // too large. The smallest, -2^63, is exact, and the row ending in 7856 is the next double below
  // it.
  const struct {
    double x;
    std::int64_t expected;
  } cases[] = {
      {std::nan(""), 0},         {9223372036854775808.0, kMax}, {1e300, kMax},
      {std::numeric_limits<double>::infinity(), kMax},          {-9223372036854777856.0, kMin},
      {-std::numeric_limits<double>::infinity(), kMin},         {-9223372036854775808.0, kMin},
      {2.9, 2},                  {-2.9, -2},                    {3.0, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(saturating_int(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace ov::ask
