/*
 * Tests the way from a question to one outcome. read_question first looks for a documented form,
 * then reads the question through relations and procedures, and the candidate readings are ranked
 * and compared by choose_outcome. That either solves one reading, offers several, or says what is
 * missing or out of scope. The middle steps are also called directly, with scores set by hand, so
 * that the limits between these outcomes can be hit exactly. The fixture packages are static and
 * are not changed by the tests.
 */
#include "engine/ask/question.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/ask/choose.h"
#include "engine/ask/index.h"
#include "tests/engine/ask/ask_fixture.h"
#include "tests/engine/ask/json_texts.h"

namespace ov::ask {
namespace {

using Strings = std::vector<std::string>;

using fixture::keys_of;
using fixture::text;

// Gives an empty list when the key is absent, so a test that must tell a missing key from an empty
// list looks for the key itself.
Strings alternative_keys(const Json& outcome) {
  Strings out;
  if (const Json* alts = outcome.find("alternatives"))
    for (const Json& a : alts->items()) out.push_back(text(a, "capability"));
  return out;
}

constexpr std::string_view kPhoton = R"({"symbol": "lam", "kind": "length", "meaning": "the wavelength"})";

// The forms cover one documented question that solves, one that names an outcome but no
// capability, one with an empty outcome, and one text that is listed twice with different
// capabilities.
const Package& documented() {
  static const Package p = fixture::fixture_package({
      .procedures = "[" + fixture::procedure_json("photon_energy", "Photon energy from wavelength", kPhoton) + "," +
                    fixture::procedure_json("kinetic", "Kinetic energy",
                                            R"({"symbol": "m", "kind": "mass", "meaning": "the mass"})") +
                    "," +
                    fixture::procedure_json("refuse", "Refusing capability",
                                            R"({"symbol": "m", "kind": "mass", "meaning": "the mass"})") +
                    "]",
      .forms = R"([
        {"q": "Photon energy: lam = 500 nm", "outcome": "SOLVED", "key": "photon_energy", "inputs": {"lam": "500 nm"}},
        {"q": "Photon energy:", "outcome": "NEEDS_INPUT"},
        {"q": "Odd question:", "outcome": ""},
        {"q": "Shared: m = 1 kg", "outcome": "SOLVED", "key": "refuse", "inputs": {"m": "1 kg"}},
        {"q": "Shared: m = 1 kg", "outcome": "SOLVED", "key": "kinetic", "inputs": {"m": "1 kg"}}])"});
  return p;
}

TEST(ReadQuestion, DocumentedQuestions) {
  const Json solved = read_question(documented(), "Photon energy: lam = 500 nm");
  EXPECT_EQ(text(solved, "capability"), "photon_energy");
  // "form" shows that the documented entry was used and not the general reader.
  EXPECT_EQ(text(solved, "reading"), "form");
  EXPECT_EQ(text(solved, "outcome"), "SOLVED");
  EXPECT_EQ(solved.find("inputs")->dump(), R"({"lam":"500 nm"})");

  const Json shared = read_question(documented(), "Shared: m = 1 kg");
  // A shared question has no single reading, so the short record is returned, with the
  // alternatives and the reading added, and no request or answer.
  EXPECT_EQ(keys_of(shared), (Strings{"outcome", "capability", "inputs", "target", "message", "alternatives", "reading"}));
  EXPECT_EQ(text(shared, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text(shared, "message"),
            "This question matches documented questions of different capabilities, or reads its values differently: "
            "choose one.");
  // "kinetic" comes first although the form for "refuse" is written before it, so the order does
  // not follow the forms.
  EXPECT_EQ(alternative_keys(shared), (Strings{"kinetic", "refuse"}));

  const Json refused = read_question(documented(), "Photon energy:");
  EXPECT_EQ(keys_of(refused), (Strings{"outcome", "capability", "inputs", "target", "message", "reading"}));
  // A documented question without a capability keeps the outcome of its form; with an empty
  // outcome it becomes UNRECOGNIZED_FORMAT, as the last check shows.
  EXPECT_EQ(text(refused, "outcome"), "NEEDS_INPUT");
  EXPECT_EQ(text(refused, "message"),
            "This documented question is not answered by the package: see the capability's guide for what it "
            "computes.");
  EXPECT_EQ(text(read_question(documented(), "Odd question:"), "outcome"), "UNRECOGNIZED_FORMAT");
}

TEST(ReadQuestion, LimitsAndNoWords) {
  // One character above the limit is refused, while exactly 2000 in the next check pass the length
  // test and fail for having no known words.
  const Json long_one = read_question(documented(), std::string(2001, 'a'));
  EXPECT_EQ(text(long_one, "message"), "The question is longer than 2000 characters.");
  EXPECT_EQ(text(read_question(documented(), std::string(2000, 'a')), "outcome"), "UNRECOGNIZED_FORMAT");
  // 2000 characters of four bytes each are still read.
  std::string wide;
  // One character of four bytes, so the text has 8000 bytes but 2000 characters: the limit must
  // count characters.
  for (int i = 0; i < 2000; ++i) wide += "\xF0\x9D\x90\x80";
  EXPECT_NE(text(read_question(documented(), wide), "message"), "The question is longer than 2000 characters.");
  EXPECT_EQ(text(read_question(documented(), " \t\n"), "outcome"), "UNRECOGNIZED_FORMAT");
}

TEST(ReadQuestion, MeaningChangingWords) {
  const Json out = read_question(documented(), "What is the photon energy for a wavelength of 500 nm, not 400 nm?");
  EXPECT_EQ(text(out, "outcome"), "NEEDS_INPUT");
  // Looks for a part of the message, because other reasons may stand in the same parentheses.
  EXPECT_NE(text(out, "message").find("the word 'not' changes the meaning in a way this reader does not read"),
            std::string::npos);

  std::vector<Reading> readings(2);
  // Three negations stand in this text, yet each reading gets a single doubt, for the first of
  // them and in lower case.
  add_meaning_doubts(tokenize_words("Never mind; don't count it, not at all"), readings);
  for (const Reading& r : readings)
    EXPECT_EQ(r.doubts, Strings{"the word 'never' changes the meaning in a way this reader does not read"});
  // The words are compared whole: "nothing" and "notable" contain "not" but add nothing, so the
  // one doubt from the call before is still the only one.
  add_meaning_doubts(tokenize_words("nothing notable"), readings);
  EXPECT_EQ(readings[0].doubts.size(), 1u);
}

// Thirteen procedures that one word retrieves.
const Package& thirteen() {
  static const Package p = [] {
    std::string procs = "[";
    // Counting from 100 gives all keys the same length, so p100 to p112 also sort as text in
    // numeric order.
    for (int i = 0; i < 13; ++i)
      procs += (i ? "," : "") + fixture::procedure_json("p" + std::to_string(100 + i), "Widget " + std::to_string(i), "");
    return fixture::fixture_package({.procedures = procs + "]"});
  }();
  return p;
}

TEST(ProcedureReadings, WalkStopsAtTwelveAndAtThePoorEntries) {
  const AskIndex index = build_ask_index(thirteen());
  const std::vector<WordToken> tokens = tokenize_words("What is the widget?");
  std::vector<RetrievedCapability> equal;
  // Equal scores make sure that the limit of twelve ends the walk and not a poor score.
  for (std::size_t i = 0; i < 13; ++i) equal.push_back({i, 4.0f});
  // The kind of a doubt decides whether a procedure reading carries it, not its words.
  const std::vector<Doubt> notes = {{DoubtKind::Wording, "the wording 'x' is not read by this reader"},
                                    {DoubtKind::Formula, "a list of values"},
                                    {DoubtKind::Formula, "the wording of a formula"},
                                    {DoubtKind::Wording, "a word this reader passes over"}};
  const std::vector<Reading> twelve = procedure_readings(thirteen(), index, tokens, equal, notes);
  // Asserted, since back() on an empty list would be undefined.
  ASSERT_EQ(twelve.size(), 12u);
  EXPECT_EQ(twelve.back().key, index.capabilities[11].key);
  for (const Reading& r : twelve) {
    // The final score adds the match of the procedure to the score it was retrieved with.
    EXPECT_EQ(r.score, 4.0f + r.match_score);
    // The two Wording doubts come last and in their given order. The Formula doubts are left out,
    // even the one whose text mentions wording. Stepping back two from the end needs at least two
    // doubts in each reading.
    EXPECT_EQ(std::vector<std::string>(r.doubts.end() - 2, r.doubts.end()),
              (Strings{"the wording 'x' is not read by this reader", "a word this reader passes over"}));
  }
  // The walk ends at the first entry that is too weak against the best, 2.9 against 10, and does
  // not skip it: the third entry has a full score and is still not read.
  const std::vector<RetrievedCapability> poor = {{0, 10.0f}, {1, 2.9f}, {2, 10.0f}};
  EXPECT_EQ(procedure_readings(thirteen(), index, tokens, poor, {}).size(), 1u);
}

// Procedures a, b, c and d without inputs; the outputs of a and d mean the
// photon energy, that of b the wavelength.
const Package& choices() {
  // No inputs are declared, so a candidate is complete unless a test gives it needs. The meanings
  // of the outputs decide whether two targets ask for the same thing.
  static const Package p = fixture::fixture_package(
      {.procedures = "[" + fixture::procedure_json("a", "A", "", "the photon energy") + "," +
                     fixture::procedure_json("b", "B", "", "the wavelength", "lam") + "," +
                     fixture::procedure_json("c", "C", "", "the energy", "K") + "," +
                     fixture::procedure_json("d", "D", "", "the photon energy", "W") + "]"});
  return p;
}

// A reading with just the fields that ranking and choosing look at; any need makes it incomplete.
Reading candidate(std::string key, float score, std::optional<std::string> target = std::nullopt,
                  Strings needs = {}) {
  Reading r;
  r.key = std::move(key);
  r.score = score;
  r.target = std::move(target);
  r.needs = std::move(needs);
  return r;
}

// Passes no retrieved entries and no notes, so the outcome depends on the candidates alone. The
// index is built once, as the package does not change.
Json choose(std::vector<Reading> candidates) {
  static const AskIndex index = build_ask_index(choices());
  return choose_outcome(choices(), index, {}, candidates, {});
}

TEST(ChooseOutcome, RankingAndAmbiguity) {
  // 9 against 10 is close enough to compete even though the targets mean different things.
  const Json close = choose({candidate("a", 10.0f, "E"), candidate("b", 9.0f, "lam")});
  EXPECT_EQ(text(close, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text(close, "message"), "This question can be read by several capabilities (a, b): choose one.");
  // The leading reading is the result itself and is not repeated among the alternatives.
  EXPECT_EQ(alternative_keys(close), Strings{"b"});
  // An ambiguous question is not solved for the leading reading.
  EXPECT_EQ(close.find("answer"), nullptr);
  EXPECT_EQ(keys_of(close), (Strings{"capability", "name", "kind", "inputs", "target", "request", "reading",
                                     "alternatives", "outcome", "message"}));

  // At 6 against 10 a reading with a different meaning no longer competes, so a is solved and no
  // alternatives are listed.
  const Json apart = choose({candidate("a", 10.0f, "E"), candidate("b", 6.0f, "lam")});
  EXPECT_EQ(text(apart, "outcome"), "SOLVED");
  EXPECT_EQ(text(apart, "capability"), "a");
  EXPECT_EQ(apart.find("alternatives"), nullptr);

  // The same scores as before, but both readings now give E, and a rival with the same target
  // competes down to half the best score.
  EXPECT_EQ(text(choose({candidate("a", 10.0f, "E"), candidate("c", 6.0f, "E")}), "outcome"), "AMBIGUOUS");
  // Different targets whose outputs mean the same.
  EXPECT_EQ(text(choose({candidate("a", 10.0f, "E"), candidate("d", 6.0f, "W")}), "outcome"), "AMBIGUOUS");
  // Beyond twice the score nothing competes.
  EXPECT_EQ(text(choose({candidate("a", 10.0f, "E"), candidate("c", 4.9f, "E")}), "outcome"), "SOLVED");
}

TEST(ChooseOutcome, IncompleteReadingAboveAComplete) {
  // An incomplete reading ranks first here, but 14.5 is less than one and a half times 10, so the
  // complete reading is solved.
  const Json answered = choose({candidate("c", 14.5f, "K", {"m"}), candidate("a", 10.0f, "E")});
  EXPECT_EQ(text(answered, "capability"), "a");
  EXPECT_EQ(text(answered, "outcome"), "SOLVED");

  // At 15.0, exactly one and a half times the complete score, the choice is left to the user. The
  // incomplete reading leads and keeps its needs, and the complete one becomes the alternative.
  const Json either = choose({candidate("c", 15.0f, "K", {"m"}), candidate("a", 10.0f, "E")});
  EXPECT_EQ(keys_of(either), (Strings{"capability", "name", "kind", "inputs", "target", "request", "reading",
                                      "alternatives", "outcome", "needs", "message"}));
  EXPECT_EQ(text(either, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text(either, "message"), "This could be C or A: choose one.");
  EXPECT_EQ(text(either, "capability"), "c");
  EXPECT_EQ(either.find("needs")->dump(), R"(["m"])");
  EXPECT_EQ(alternative_keys(either), Strings{"a"});
}

TEST(ChooseOutcome, NothingCompleteOrNoCandidate) {
  const Json best = choose({candidate("a", 9.0f, "E", {"x"}), candidate("a", 8.0f, {}, {"x"}),
                            candidate("b", 7.0f, {}, {"x"}), candidate("c", 6.0f, {}, {"x"}),
                            candidate("b", 5.0f, {}, {"x"}), candidate("d", 4.0f, {}, {"x"}),
                            candidate("c", 3.0f, {}, {"x"})});
  EXPECT_EQ(text(best, "outcome"), "NEEDS_INPUT");
  // The second reading of a is left out because a is already the result. At most four alternatives
  // follow in score order, so b may appear twice and the last c is cut off.
  EXPECT_EQ(alternative_keys(best), (Strings{"b", "c", "b", "d"}));

  const AskIndex index = build_ask_index(choices());
  std::vector<RetrievedCapability> entries;
  for (std::size_t i = 0; i < 4; ++i) entries.push_back({i, 1.0f});
  // Repeats the first capability, so five entries name four different ones, and four alternatives
  // are expected.
  entries.push_back({0, 0.5f});
  const Strings notes = {"the wording 'x' is not read by this reader", "a list of values"};
  // Without candidates the retrieved entries serve as suggestions, and the notes become the
  // reasons in parentheses, joined by semicolons. With no notes the parentheses disappear, as the
  // last check shows.
  const Json none = choose_outcome(choices(), index, entries, {}, notes);
  EXPECT_EQ(keys_of(none), (Strings{"outcome", "capability", "inputs", "target", "message", "alternatives"}));
  EXPECT_EQ(text(none, "outcome"), "OUT_OF_SCOPE");
  EXPECT_EQ(text(none, "message"),
            "No capability of this model reads this question (the wording 'x' is not read by this reader; a list of "
            "values). Search the capabilities, or use a documented example.");
  EXPECT_EQ(none.find("alternatives")->items().size(), 4u);
  EXPECT_EQ(text(choose_outcome(choices(), index, {}, {}, {}), "message"),
            "No capability of this model reads this question. Search the capabilities, or use a documented example.");
}

TEST(RankReadings, ScoreThenKeyWithNaNLast) {
  // NaN is neither less than nor greater than any number, so comparing scores with < alone would
  // not give a valid sort order; it needs its own place at the end. The equal scores of a and b
  // fall back to the key.
  std::vector<Reading> r = {candidate("b", 1.0f), candidate("z", std::numeric_limits<float>::quiet_NaN()), candidate("a", 1.0f),
                            candidate("c", 2.0f)};
  rank_readings(r);
  Strings keys;
  for (const Reading& x : r) keys.push_back(x.key);
  EXPECT_EQ(keys, (Strings{"c", "a", "b", "z"}));
}

constexpr std::string_view kFall =
    R"("v": {"kind": "speed", "desc": "speed"},
       "h": {"kind": "length", "desc": "drop height"})";

TEST(ReadQuestion, CompleteFormulaReadingDropsProcedureReadings) {
  // The relation and the procedure both have "Stone fall" in their names, so the question's words
  // fit either. The label "how fast" names the wanted quantity as a speed.
  const Package package = fixture::fixture_package(
      {.labels = R"({"how fast": ["speed", "plain"]})",
       .relations = "[" + fixture::relation_json("fall", R"("v", "h")", kFall, "", "Stone fall") + "]",
       .procedures = "[" + fixture::procedure_json("stone", "Stone fall energy", kPhoton) + "]"});
  const Json out = read_question(package, "How fast is a stone going after a fall of 20 m?");
  EXPECT_EQ(text(out, "capability"), "fall");
  EXPECT_EQ(text(out, "kind"), "formula");
  // For a formula the target is part of the request, since it says which variable to solve for.
  EXPECT_EQ(out.find("request")->dump(), R"({"key":"fall","inputs":{"h":"20 m"},"target":"v"})");
  // The procedure is not offered as a rival once the formula reading is complete.
  EXPECT_EQ(out.find("alternatives"), nullptr);
  EXPECT_NE(out.find("answer"), nullptr);
}

TEST(ReadQuestion, RelationsOnlyAndNothingReads) {
  std::string relations = "[";
  // Five relations are one more than the number of alternatives expected below.
  for (int i = 0; i < 5; ++i)
    relations += (i ? "," : "") + fixture::relation_json("fall" + std::to_string(i), R"("v", "h")", kFall, "",
                                                         "Stone fall " + std::to_string(i));
  const Package package = fixture::fixture_package(
      {.labels = R"({"how fast": ["speed", "plain"]})", .terms = R"({"refine": ["falls"]})",
       .relations = relations + "]"});
  // "falls" is listed under the package's terms and is not understood, and "What is it?" names no
  // quantity, so both reasons appear in the message.
  const Json out = read_question(package, "A stone falls. What is it?");
  EXPECT_EQ(text(out, "outcome"), "OUT_OF_SCOPE");
  EXPECT_EQ(text(out, "message"),
            "No capability of this model reads this question (the wording 'falls' is not read by this reader; the "
            "asked quantity is not named). Search the capabilities, or use a documented example.");
  EXPECT_EQ(alternative_keys(out).size(), 4u);
}

TEST(DebugLines, FormatAndSwitch) {
  Reading k = candidate("k", 3.5f, std::nullopt, {"m"});
  // The key is padded to 40 columns, and the score takes seven characters with three decimals, so
  // the lines align.
  EXPECT_EQ(debug_line(k), "k" + std::string(39, ' ') +
                               R"( score   3.500 complete false needs ["m"] unread 0 doubt [] target None)");
  // Covers quotes, a newline, a control character and a backslash, which must be escaped to keep
  // each reading on one line.
  k.doubts = {"say \"x\"\n\x01\\"};
  k.target = "u";
  k.needs.clear();
  k.score = -12.25f;
  const std::string long_key(45, 'q');
  EXPECT_EQ(debug_line(k).substr(40),
            R"( score -12.250 complete false needs [] unread 0 doubt ["say \"x\"\n\u{1}\\"] target Some("u"))");
  k.key = long_key;
  // A key longer than the column is neither cut nor padded: 45 characters and " score " make 52.
  EXPECT_EQ(debug_line(k).substr(0, 52), long_key + " score ");

  // Two more than are printed, so the limit of eight lines shows.
  const std::vector<Reading> ten(10, candidate("k", 1.0f));
  // The switch needs exactly "1"; a trailing space or "0" prints nothing.
  for (const char* value : {"1", "1 ", "0"}) {
    setenv("OV_ASK_DEBUG", value, 1);
    testing::internal::CaptureStderr();
    print_debug_lines(ten);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), std::string(value) == "1" ? 8 : 0) << value;
  }
  // The environment belongs to the whole process, so a value left set would make later tests
  // print.
  unsetenv("OV_ASK_DEBUG");
}

}  // namespace
}  // namespace ov::ask
