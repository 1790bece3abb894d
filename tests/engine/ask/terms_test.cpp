/*
 * Checks what is read from a question besides its plain words: doubts, stated quantities,
 * situation tags and the label of the asked quantity. Each test writes the package's terms or
 * labels as JSON text, and read_with builds the package and its index from it, splits the question
 * into tokens and runs the reader. The tests then compare single parts of the result, mostly as
 * plain strings.
 */
#include "engine/ask/terms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ask/index.h"
#include "tests/engine/ask/ask_fixture.h"

namespace ov::ask {
namespace {

using Strings = std::vector<std::string>;

// The package, the index and the tokens end with this call, so the result must own whatever the
// tests look at and not point into them.
QuestionTerms read_with(const fixture::PackageText& text, std::string_view question) {
  const Package package = fixture::fixture_package(text);
  const AskIndex index = build_ask_index(package);
  return read_question_terms(package, index, tokenize_words(question));
}

QuestionTerms read_terms_text(std::string terms, std::string_view question) {
  fixture::PackageText text;
  text.terms = std::move(terms);
  return read_with(text, question);
}

Strings stated_texts(const QuestionTerms& t) {
  Strings out;
  for (const StatedQuantity& q : t.stated) out.push_back(q.text);
  return out;
}

// Sorted so that the tests compare which tags are set without depending on the order in which the
// container yields them.
Strings sorted_tags(const QuestionTerms& t) {
  Strings out(t.tags.begin(), t.tags.end());
  std::sort(out.begin(), out.end());
  return out;
}

// The bracketed numbers raise one doubt and are not taken as stated quantities, while the "2 s"
// after them still is.
TEST(QuestionTerms, EmptyTermsNoteOnlyLists) {
  const QuestionTerms t = read_terms_text("{}", "What is the period of [1, 2, 3] in 2 s?");
  EXPECT_EQ(doubt_texts(t.doubts), Strings{"a list of values"});
  EXPECT_TRUE(t.tags.empty());
  EXPECT_EQ(stated_texts(t), Strings{"2 s"});
  // A malformed member counts as empty.
  EXPECT_TRUE(read_terms_text(R"({"refine": "period", "sign": 3})", "What is the period?").doubts.empty());
}

TEST(QuestionTerms, WordingsNotRead) {
  struct Case {
    std::string terms;
    std::string question;
    Strings doubts;
  };
  // The nine-letter "decelerat" matches the start of "decelerates", but the five-letter "climb"
  // does not match "climbs". In the last case the 7 is not a string and is skipped, and "free
  // fall" is reported before "slows down" although it comes later in the question.
  const Case cases[] = {
      {R"({"refine": ["period"]})", "What is the period of the pendulum?",
       {"the wording 'period' is not read by this reader"}},
      {R"({"sign": ["decelerat"]})", "A car decelerates at 2 m/s^2.",
       {"the wording 'decelerat' is not read by this reader"}},
      {R"({"unsupported": ["decelerat"]})", "A car decelerates at 2 m/s^2.", {}},
      {R"({"refine": ["climb"]})", "The car climbs a hill.", {}},
      {R"({"refine": ["climbs"]})", "The car climbs a hill.", {"the wording 'climbs' is not read by this reader"}},
      // Short one-word entries match whole words only.
      {R"({"sign": ["decel"]})", "A car decelerates.", {}},
      {R"({"unsupported": ["free fall"], "sign": [7, "slows down"]})", "It slows down in free fall.",
       {"the wording 'free fall' is not read by this reader", "the wording 'slows down' is not read by this reader"}},
  };
  for (const Case& c : cases) EXPECT_EQ(doubt_texts(read_terms_text(c.terms, c.question).doubts), c.doubts) << c.terms;
}

TEST(QuestionTerms, StatedQuantities) {
  const QuestionTerms power = read_terms_text("{}", "A beam of 3 × 10^8 m/s.");
  // The power of ten is not put together: 3 and 10 are read as two numbers without units, and "8
  // m/s" adds no third quantity.
  EXPECT_EQ(stated_texts(power), (Strings{"3", "10"}));
  EXPECT_TRUE(power.stated[0].dimension.dimensionless());
  EXPECT_TRUE(power.stated[1].dimension.dimensionless());

  const QuestionTerms list = read_terms_text("{}", "The values [1, 2, 3] are given.");
  EXPECT_EQ(doubt_texts(list.doubts), Strings{"a list of values"});
  EXPECT_EQ(list.doubts[0].kind, DoubtKind::Formula);  // the procedure readings do not carry it
  // Numbers inside the brackets are left out of the stated quantities altogether.
  EXPECT_TRUE(list.stated.empty());

  const QuestionTerms units = read_terms_text("{}", "A car moves at 4 m/s for 2 s.");
  EXPECT_EQ(stated_texts(units), (Strings{"4 m/s", "2 s"}));
  EXPECT_FALSE(units.stated[0].context.empty());
}

TEST(QuestionTerms, SituationTags) {
  const std::string terms = R"({"context": [{"phrase": "on the moon", "tag": "non_earth"}, {"phrase": "", "tag": "x"}],
                                "kind_tags": {"ratio": "pure", "speed": "moving", "nothing": "none"},
                                "role_default_tags": ["moving", "pure", "non_earth"]})";
  // The tag "moving" comes from 4 m/s being a speed, and "non_earth" from the phrase. The entry
  // with the empty phrase matches nothing, so "x" is not set.
  const QuestionTerms moving = read_terms_text(terms, "A ratio of 3 and a speed of 4 m/s on the moon.");
  EXPECT_EQ(sorted_tags(moving), (Strings{"moving", "non_earth"}));
  EXPECT_EQ(doubt_texts(moving.doubts), (Strings{"the wording sets which state a stated quantity belongs to",
                                                "the wording sets which state a stated quantity belongs to"}));
  EXPECT_EQ(moving.doubts[0].kind, DoubtKind::Wording);  // every reading of the question carries it
  // A dimensionless kind never adds its tag, even for a pure number.
  EXPECT_TRUE(read_terms_text(terms, "A ratio of 3.").tags.empty());
}

fixture::PackageText labels(std::string labels) {
  fixture::PackageText text;
  text.labels = std::move(labels);
  return text;
}

TEST(QuestionTerms, LabelOfTheAskedQuantity) {
  // Both phrases occur in the first question, and the longer one, "how fast", decides the tag. It
  // also accounts for its words, so none is left unexplained.
  const auto how = labels(R"({"how fast": ["speed", "plain"], "fast": ["speed", "final"]})");
  const QuestionTerms fast = read_with(how, "How fast is it going?");
  ASSERT_TRUE(fast.label);
  EXPECT_EQ(fast.label->kind, "speed");
  EXPECT_EQ(fast.label->tag, "plain");
  EXPECT_TRUE(fast.unexplained.empty());

  // Without the leading "how" the two-word label never occurs.
  const QuestionTerms plain = read_with(how, "What is fast?");
  ASSERT_TRUE(plain.label);
  EXPECT_EQ(plain.label->tag, "final");

  // Equal lengths naming different pairs: no label.
  const auto two = labels(R"({"peak final": ["speed", "final"], "final speed": ["speed", "plain"]})");
  const QuestionTerms ambiguous = read_with(two, "What is the peak final speed?");
  EXPECT_FALSE(ambiguous.label);
  // The first phrase by bytes stays remembered and explains its words.
  EXPECT_EQ(ambiguous.unexplained, Strings{"peak"});

  // Both phrases name the same pair, so they do not compete. The question holds only the second
  // one, which is enough to set the label.
  const auto same = labels(R"({"peak speed": ["speed", "plain"], "final speed": ["speed", "plain"]})");
  EXPECT_TRUE(read_with(same, "What is the final speed?").label);
}

}  // namespace
}  // namespace ov::ask
