/*
 * Runs read_terms on small packages and checks how a question becomes formula readings: the asked
 * symbol, the quantities placed on inputs, what is still needed and the doubts left over. A test
 * writes a package as JSON text, mostly one falling-body relation, and passes it with a question
 * to FormulaRun, which builds the index and reads the question in its constructor. The whole index
 * is offered as hits with one score, so a missing reading comes from reading the terms and not
 * from ranking.
 */
#include "engine/ask/formula.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ask/index.h"
#include "tests/engine/ask/ask_fixture.h"

namespace ov::ask {
namespace {

using Strings = std::vector<std::string>;

// Only g has a default, so h alone is needed when nothing is stated. v has the role "final" while
// fall() maps "how fast" to the role "plain", so a plain question must still reach v.
constexpr std::string_view kFallSymbols =
    R"("v": {"kind": "speed", "role": "final", "desc": "final speed"},
       "h": {"kind": "length", "desc": "drop height"},
       "g": {"kind": "acceleration", "desc": "gravitational acceleration",
             "default": {"value": 9.8, "unit": "m/s^2", "unless": ["non_earth"]}})";

// Members are initialised in declaration order: package must stay above index, which is built from
// it.
struct FormulaRun {
  Package package;
  AskIndex index;
  TermReading result;

  FormulaRun(fixture::PackageText text, std::string_view question)
      : package(fixture::fixture_package(text)), index(build_ask_index(package)) {
    std::vector<RetrievedCapability> hits;
    // The score given here is the one the first test expects back on the reading, 2.0.
    for (std::size_t i = 0; i < index.capabilities.size(); ++i) hits.push_back({i, 2.0f});
    result = read_terms(package, index, tokenize_words(question), hits);
  }
  // The reference points into result, so call this on a run that outlives its use.
  const Reading& only() const {
    EXPECT_EQ(result.readings.size(), 1u);
    return result.readings.front();
  }
};

// relation_extra is spliced into the relation's JSON as it stands, so callers start it with a
// comma.
fixture::PackageText fall(std::string relation_extra = "", std::string terms = "{}") {
  fixture::PackageText t;
  t.labels = R"({"how fast": ["speed", "plain"], "final speed": ["speed", "final"]})";
  t.terms = std::move(terms);
  t.relations = "[" + fixture::relation_json("fall", R"("v", "h", "g")", kFallSymbols, relation_extra) + "]";
  return t;
}

// Keeps the order of r.inputs, so comparisons with this list also fix the order of the inputs.
Strings input_texts(const Reading& r) {
  Strings out;
  for (const auto& [symbol, value] : r.inputs) out.push_back(symbol + "=" + value.as_text());
  return out;
}

TEST(FormulaReading, DefaultsAndNoStatedQuantity) {
  const FormulaRun run(fall(), "How fast is it going?");
  const Reading& r = run.only();
  EXPECT_EQ(r.key, "fall");
  EXPECT_EQ(r.target, "v");
  EXPECT_TRUE(r.inputs.empty());
  // g is missing from both lists: its default spares the asker from giving it, yet a default does
  // not count as a stated input.
  EXPECT_EQ(r.needs, Strings{"h"});
  EXPECT_EQ(r.score, 2.0f);
  EXPECT_TRUE(run.result.doubts.empty());
}

TEST(FormulaReading, OnlyMatchingDimensionIsPlacedWithoutContext) {
  const FormulaRun run(fall(), "A stone is 20 m up. How fast is it going?");
  const Reading& r = run.only();
  // 20 m is a length and h is the only length symbol, so the dimension alone decides. With g on
  // its default, nothing is left to ask for.
  EXPECT_EQ(input_texts(r), Strings{"h=20 m"});
  EXPECT_TRUE(r.needs.empty());
  EXPECT_TRUE(r.complete());
  // No quantity of time: the stated value finds no symbol and the relation gives no reading.
  EXPECT_TRUE(FormulaRun(fall(), "It falls for 3 s. How fast is it going?").result.readings.empty());
}

TEST(FormulaReading, NoLabelOrProcedureGivesNoReading) {
  fixture::PackageText text = fall();
  // The two labels overlap on "final" in the question and point to different roles. The expected
  // outcome is a doubt and no reading, not a choice between them.
  text.labels = R"({"peak final": ["speed", "final"], "final speed": ["speed", "plain"]})";
  const FormulaRun unnamed(text, "What is the peak final speed?");
  EXPECT_TRUE(unnamed.result.readings.empty());
  EXPECT_EQ(doubt_texts(unnamed.result.doubts), Strings{"the asked quantity is not named"});

  fixture::PackageText proc;
  proc.labels = R"({"how fast": ["speed", "plain"]})";
  // The label names a speed, but the only hit is a procedure, and that yields no formula reading.
  proc.procedures = "[" + fixture::procedure_json("fast", "Fast", R"({"symbol": "m", "kind": "mass"})") + "]";
  EXPECT_TRUE(FormulaRun(proc, "How fast is it going?").result.readings.empty());
}

TEST(FormulaReading, EqualScoresBlockBothSpeeds) {
  fixture::PackageText t;
  t.labels = R"({"final speed": ["speed", "final"]})";
  t.relations = "[" +
                fixture::relation_json("sum", R"("u", "a", "b")",
                              R"("u": {"kind": "speed", "role": "final", "desc": "final speed"},
                                 "a": {"kind": "speed", "role": "first", "desc": "speed of the first"},
                                 "b": {"kind": "speed", "role": "second", "desc": "speed of the second"})") +
                "]";
  // Both 3 m/s and 4 m/s fit a and b equally well, as the question never says which cart is first.
  // A tie drops the reading instead of placing the values in order of appearance.
  EXPECT_TRUE(FormulaRun(t, "Two carts move at 3 m/s and 4 m/s. What is the final speed?").result.readings.empty());
}

TEST(FormulaReading, ImpliedValue) {
  fixture::PackageText t;
  t.labels = R"({"final speed": ["speed", "final"]})";
  // The phrase supplies a value the question never states as a number.
  t.terms = R"({"implied": [{"phrase": "from rest", "kind": "speed", "role": "initial", "value": 0, "unit": "m/s"}]})";
  t.relations = "[" +
                fixture::relation_json("accelerate", R"("v", "u", "a", "t")",
                              R"("v": {"kind": "speed", "role": "final", "desc": "final speed"},
                                 "u": {"kind": "speed", "role": "initial", "desc": "initial speed"},
                                 "a": {"kind": "acceleration", "desc": "acceleration"},
                                 "t": {"kind": "time", "desc": "time"})") +
                "]";
  const FormulaRun run(t, "A car starts from rest and speeds up at 2 m/s^2 for 5 s. What is its final speed?");
  const Reading& r = run.only();
  // The order is that of the relation's symbols, u, a, t. The implied 0 is printed as 0.0, while
  // stated values keep their digits.
  EXPECT_EQ(input_texts(r), (Strings{"u=0.0 m/s", "a=2 m/s^2", "t=5 s"}));
  EXPECT_TRUE(r.complete()) << testing::PrintToString(r.doubts);
}

TEST(FormulaReading, Situations) {
  const FormulaRun required(fall(R"(, "requires": ["non_earth"])"), "How fast is it going?");
  // An unmet "requires" keeps the reading and adds a doubt; the tag is shown with a space for its
  // underscore.
  EXPECT_EQ(required.only().doubts, Strings{"the situation 'non earth' is not stated"});

  const std::string moon = R"({"context": [{"phrase": "on the moon", "tag": "non_earth"}]})";
  // A stated "unless" tag makes the default's symbol needed.
  const FormulaRun needed(fall(R"(, "requires": ["non_earth"])", moon), "How fast is it going on the moon?");
  EXPECT_EQ(needed.only().needs, (Strings{"h", "g"}));
  // "on the moon" does two things here: it meets the requirement, which removes the doubt, and it
  // cancels the default of g.
  EXPECT_TRUE(needed.only().doubts.empty());

  // A stated "excludes" tag removes the reading altogether, unlike an unmet "requires".
  EXPECT_TRUE(FormulaRun(fall(R"(, "excludes": ["non_earth"])", moon), "How fast is it going on the moon?")
                  .result.readings.empty());
}

TEST(FormulaReading, AskedWordNotPartOfTheSymbol) {
  const FormulaRun one(fall(), "What is the maximum final speed?");
  EXPECT_EQ(one.only().doubts, Strings{"the asked 'maximum' is not part of final speed"});
  const FormulaRun two(fall(), "What is the maximum peak final speed?");
  // Two unmatched words still give one doubt, which names the earlier one, "maximum".
  EXPECT_EQ(two.only().doubts, Strings{"the asked 'maximum' is not part of final speed"});
}

TEST(FormulaReading, NotesOfTheWordingTravelWithTheReading) {
  const FormulaRun run(fall("", R"({"refine": ["going"]})"), "How fast is it going? [1, 2]");
  // The doubt about the wording comes before the one about the list, and the comparison depends on
  // that order.
  EXPECT_EQ(run.only().doubts, (Strings{"the wording 'going' is not read by this reader", "a list of values"}));
  EXPECT_EQ(doubt_texts(run.result.doubts), run.only().doubts);
}

}  // namespace
}  // namespace ov::ask
