/*
 * Checks the layer that turns a question reader's JSON into what the interface shows: rows for a
 * search, and a reading or a notice for a question. Most tests install a fake reader behind the
 * seam, give it canned JSON, call search() or ask(), and compare both the result and the calls the
 * fake recorded. Those records are how the tests see the search cache, since a cached answer adds
 * no call. The query "energy" recurs with different hits, so each test relies on finding no entry
 * left over from another. The last tests use the built-in model instead of the fake.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/model/ask_glue.h"
#include "desktop/model/search_glue.h"
#include "tests/desktop/ask_notices.h"

namespace tamsel {
namespace {

// Bad JSON is recorded as a failure and an empty value is returned, so the test goes on. A fatal
// assertion is not possible here, because GoogleTest allows those only in functions that return
// void.
ov::Json json(std::string_view text) {
  ov::JsonParse parsed = ov::parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? *parsed.value : ov::Json();
}

// A question reader that counts its calls and answers with fixed JSON.
struct FakeReader {
  // Raw text, handed back as it is, so tests can also supply text that is not JSON.
  std::string hits = "[]";
  // Already parsed, unlike hits, because the seam's read_question returns a JSON value.
  ov::Json outcome;
  std::vector<std::pair<std::string, std::size_t>> searches;
  std::vector<std::string> questions;
  std::function<void(std::string_view query)> during_search;  // runs inside each search
};

// Puts a fresh fake behind the seam for each test. The two lambdas hold their own shared pointers
// to it, so the fake lives as long as the installed seam does.
class Glue : public ::testing::Test {
 protected:
  void SetUp() override {
    ReaderSeam seam;
    auto fake = fake_;
    seam.capability_search = [fake](std::string_view query, std::size_t limit) {
      // Recorded before the hook runs, so a search started from within the hook appears after the
      // one that triggered it.
      fake->searches.emplace_back(std::string(query), limit);
      if (fake->during_search) fake->during_search(query);
      return fake->hits;
    };
    seam.read_question = [fake](std::string_view question) {
      fake->questions.emplace_back(question);
      return fake->outcome;
    };
    previous_ = install_reader_seam(std::move(seam));
  }
  // Puts back the reader that was installed before, which the AskTheModel tests need.
  void TearDown() override { install_reader_seam(std::move(previous_)); }

  std::shared_ptr<FakeReader> fake_ = std::make_shared<FakeReader>();
  ReaderSeam previous_;
};

std::vector<std::string> keys_of(const std::vector<HitRow>& rows) {
  std::vector<std::string> keys;
  for (const HitRow& row : rows) keys.push_back(row.key);
  return keys;
}

std::vector<float> scores_of(const std::vector<HitRow>& rows) {
  std::vector<float> scores;
  for (const HitRow& row : rows) scores.push_back(row.score);
  return scores;
}

using Calls = std::vector<std::pair<std::string, std::size_t>>;

// --- search ---------------------------------------------------------------------

TEST_F(Glue, ABlankQueryFindsNothingAndLeavesTheCacheAlone) {
  fake_->hits = R"([{"key": "rest_energy", "score": 1}])";
  ASSERT_EQ(search("energy", 10).size(), 1u);
  // Blank includes the no-break space and the ideographic space, not just the ASCII ones.
  for (const char* blank : {"", "   ", "\t\n", "\u00a0\u3000 "}) {
    EXPECT_TRUE(search(blank, 10).empty()) << blank;
  }
  // Still one recorded call in total: the blank queries neither reached the reader nor displaced
  // the entry for "energy".
  EXPECT_EQ(search("energy", 10).size(), 1u);
  EXPECT_EQ(fake_->searches, (Calls{{"energy", 10}}));
}

TEST_F(Glue, LeadingBlanksShareAnEntryButATrailingBlankMakesAnother) {
  fake_->hits = R"([{"key": "rest_energy", "score": 1}])";
  search("  energy", 10);
  search("energy", 10);
  // Leading white space, here an ideographic space, is removed before the cache is consulted.
  // Trailing white space stays part of the query and is passed on to the reader.
  search("\u3000energy", 10);
  EXPECT_EQ(fake_->searches, (Calls{{"energy", 10}}));
  search("energy ", 10);
  EXPECT_EQ(fake_->searches, (Calls{{"energy", 10}, {"energy ", 10}}));
}

TEST_F(Glue, AnotherLimitSearchesAgainAndKeepsTheBestRows) {
  fake_->hits = R"([{"key": "c", "score": 0.1}, {"key": "a", "score": 0.9}, {"key": "b", "score": 0.5}])";
  EXPECT_EQ(keys_of(search("energy", 10)), (std::vector<std::string>{"a", "b", "c"}));
  // The limit is part of what identifies an entry. The fake ignores it and returns three rows, so
  // the rows must be sorted before they are cut: cutting first would keep c and a instead of a and
  // b.
  EXPECT_EQ(keys_of(search("energy", 2)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(fake_->searches, (Calls{{"energy", 10}, {"energy", 2}}));
}

TEST_F(Glue, HitsComeBestFirstThenByKeyInByteOrder) {
  // Scores that are not finite numbers count as 0; a double beyond the float
  // range is an infinity; an element without a text key is skipped.
  fake_->hits = R"([
    {"key": "low", "score": 0.25},
    {"key": "b", "score": 0.5},
    {"key": "abc", "score": 0.5},
    {"key": "ab", "score": 0.5},
    {"key": "Zeta", "score": 0.5},
    {"key": "null_score", "score": null},
    {"key": "text_score", "score": "0.9"},
    {"key": "overflow", "score": 1e400},
    {"key": "huge", "score": 1e300},
    {"key": "no_score"},
    {"score": 0.99},
    {"key": 7, "score": 0.99},
    {"key": "negative", "score": -1}
  ])";
  // Of the 13 elements, the two without a text key drop out. Within the tie at 0.5, byte order
  // puts the capital Z first and "ab" before its extension "abc". The four unusable scores tie at
  // 0, above the negative one.
  const std::vector<HitRow> rows = search("energy", 20);
  EXPECT_EQ(keys_of(rows), (std::vector<std::string>{"huge", "Zeta", "ab", "abc", "b", "low", "no_score",
                                                     "null_score", "overflow", "text_score", "negative"}));
  // 1e300 is a finite double that becomes infinite as a float and so ranks first, while 1e400 does
  // not even fit a double and counts as 0.
  EXPECT_TRUE(std::isinf(rows[0].score) && rows[0].score > 0);
  EXPECT_EQ(rows[7].score, 0.0f);
}

TEST_F(Glue, AResultThatIsNotAListOfHitsIsCachedAsNoHits) {
  for (const char* text : {"not json", R"({"key": "a"})", ""}) {
    fake_->hits = text;
    // Each text gets its own query, so six calls make three searches: the second call of each pair
    // is answered from the cache although the result was unusable.
    const std::string query = std::string("q") + text;
    EXPECT_TRUE(search(query, 5).empty()) << text;
    EXPECT_TRUE(search(query, 5).empty()) << text;
  }
  EXPECT_EQ(fake_->searches.size(), 3u);
}

TEST_F(Glue, RowsTakeTheCataloguesNameAndTopic) {
  fake_->hits = R"([{"key": "relativistic_velocity_addition", "name": "Adding speeds", "topic": "Elsewhere",
                     "score": 2},
                    {"key": "not_listed", "name": "", "topic": "Own topic", "score": 1},
                    {"key": "named", "name": "Given name", "score": 0.5}])";
  // The three rows cover the order of preference for a name: the catalogue's, then the reader's,
  // then the key when the reader's is empty. The topic follows the same order but ends as an empty
  // string.
  const std::vector<HitRow> rows = search("speeds", 10);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Relativistic velocity addition");
  EXPECT_EQ(rows[0].topic, "Special relativity");
  EXPECT_EQ(rows[0].model_display, "Brellan");
  EXPECT_EQ(rows[0].model_id, "brellan");
  EXPECT_EQ(rows[0].score, 2.0f);
  EXPECT_EQ(rows[1].name, "not_listed");
  EXPECT_EQ(rows[1].topic, "Own topic");
  EXPECT_EQ(rows[2].name, "Given name");
  EXPECT_EQ(rows[2].topic, "");

  // For a model outside the catalogue the id doubles as the display name, and the given name and
  // topic are kept.
  const HitRow other = hit_row("halvern", "river_discharge", "River", "Rivers", 0.5f);
  EXPECT_EQ(other.model_display, "halvern");  // only carried models are in the catalogue
  EXPECT_EQ(other.name, "River");
  EXPECT_EQ(other.topic, "Rivers");
}

TEST_F(Glue, TheCacheIsFreeWhileTheSearchRunsAndTheLaterStoreWins) {
  fake_->hits = R"([{"key": "a", "score": 1}])";
  std::thread other;
  bool other_finished = false;
  // Runs inside the outer search and starts an inner one on a second thread, so the inner call can
  // finish only if the cache is not locked while the reader works.
  fake_->during_search = [&](std::string_view query) {
    if (query != "outer") return;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    other = std::thread([&done] {
      search("inner", 3);
      done.set_value();
    });
    // If the cache were locked, the inner search would block, the wait would run out after ten
    // seconds and the flag would be false.
    other_finished = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  };
  search("outer", 3);
  other.join();
  EXPECT_TRUE(other_finished);
  fake_->during_search = nullptr;
  // The outer search stored its rows last, so repeating it costs no call. The inner entry was
  // displaced by that store, so asking for it again makes the third call.
  search("outer", 3);
  EXPECT_EQ(fake_->searches, (Calls{{"outer", 3}, {"inner", 3}}));
  search("inner", 3);
  EXPECT_EQ(fake_->searches.size(), 3u);
}

TEST(OtherHits, DropEveryRowOfTheGivenCapabilityOnly) {
  const HitRow a = hit_row("brellan", "a", "", "", 0);
  const HitRow b = hit_row("brellan", "b", "", "", 0);
  const HitRow a_elsewhere = hit_row("halvern", "a", "", "", 0);
  // Both copies of the row go, not just the first. The next check shows that the model counts too:
  // the same key under "halvern" stays.
  EXPECT_EQ(keys_of(other_hits({a, b, a}, "brellan", "a")), (std::vector<std::string>{"b"}));
  const std::vector<HitRow> kept = other_hits({a, a_elsewhere, b}, "brellan", "a");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].model_id, "halvern");
  EXPECT_TRUE(other_hits({}, "brellan", "a").empty());
}

// --- ask ------------------------------------------------------------------------

TEST_F(Glue, ABlankQuestionAsksForOneWithoutReading) {
  const AskResult result = ask(" \t\u3000 ");
  const auto* notice = std::get_if<AskNotice>(&result);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->message, "Type a question, e.g. one of the worked examples.");
  EXPECT_TRUE(notice->hits.empty());
  EXPECT_TRUE(fake_->questions.empty());
  EXPECT_TRUE(fake_->searches.empty());
}

TEST_F(Glue, AnUnreadQuestionListsTheReadersAlternatives) {
  // A null capability means the question was not read. The reader's own alternatives then become
  // the rows, and the one without a capability key is skipped, which leaves four of the five.
  fake_->outcome = json(R"({"outcome": "OUT_OF_SCOPE", "capability": null, "message": "Out of scope.",
    "alternatives": [{"capability": "relativistic_velocity_addition", "name": "x", "score": 3},
                     {"capability": "rest_energy"}, {"capability": "time_dilation"}, {"name": "no key"},
                     {"capability": "length_contraction"}]})");
  const AskResult result = ask("  How fast is light?  ");
  // The question is trimmed at both ends before it is read, whereas a search query keeps its
  // trailing blanks.
  EXPECT_EQ(fake_->questions, (std::vector<std::string>{"How fast is light?"}));
  const auto* notice = std::get_if<AskNotice>(&result);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->message, kNotRead);
  EXPECT_EQ(keys_of(notice->hits), (std::vector<std::string>{"relativistic_velocity_addition", "rest_energy",
                                                             "time_dilation", "length_contraction"}));
  // The score of 3 that the reader gave is not taken over; rows made from alternatives have a
  // score of 0.
  EXPECT_EQ(scores_of(notice->hits), (std::vector<float>(4, 0.0f)));
  EXPECT_EQ(notice->hits[0].name, "Relativistic velocity addition");
  EXPECT_TRUE(fake_->searches.empty());
}

TEST_F(Glue, AnUnreadQuestionWithoutAlternativesFallsBackOnTheSearch) {
  fake_->outcome = json(R"({"outcome": "UNRECOGNIZED_FORMAT", "capability": null, "message": "?"})");
  fake_->hits = R"([{"key": "h1", "score": 0.1}, {"key": "h2", "score": 0.2}, {"key": "h3", "score": 0.3},
    {"key": "h4", "score": 0.4}, {"key": "h5", "score": 0.5}, {"key": "h6", "score": 0.6},
    {"key": "h7", "score": 0.7}, {"key": "h8", "score": 0.8}])";
  const AskResult result = ask(" spin of a photon ");
  const auto* notice = std::get_if<AskNotice>(&result);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->message, kNotRead);
  // The search is asked for six rows, and the fake's eight are sorted and cut to that, so h2 and
  // h1 fall away.
  EXPECT_EQ(keys_of(notice->hits), (std::vector<std::string>{"h8", "h7", "h6", "h5", "h4", "h3"}));
  EXPECT_EQ(fake_->searches, (Calls{{"spin of a photon", 6}}));
}

TEST_F(Glue, OnlyAnAmbiguousOutcomeShowsTheReadersMessage) {
  struct Case {
    const char* outcome;
    std::string expected;
  };
  // The reader's message is shown only for AMBIGUOUS and only when it is text that is not empty. A
  // capability that is not text, like the 3, counts as unread, and so does an outcome that is not
  // an object; both get the standard message.
  const Case cases[] = {
      {R"({"outcome": "AMBIGUOUS", "capability": null, "message": "Which one do you mean?",
           "alternatives": [{"capability": "a"}, {"capability": "b"}, {"capability": "a"}]})",
       "Which one do you mean?"},
      {R"({"outcome": "AMBIGUOUS", "capability": null, "message": "", "alternatives": [{"capability": "a"}]})",
       std::string(kNotRead)},
      {R"({"outcome": "AMBIGUOUS", "capability": null, "message": 5, "alternatives": [{"capability": "a"}]})",
       std::string(kNotRead)},
      {R"({"outcome": "NEEDS_INPUT", "capability": 3, "message": "Give u.", "alternatives": [{"capability": "a"}]})",
       std::string(kNotRead)},
      {R"(["not", "an", "object"])", std::string(kNotRead)},
  };
  // Needed by the last case, which has no alternatives and so takes its rows from the search.
  fake_->hits = R"([{"key": "a", "score": 1}])";
  for (const Case& c : cases) {
    fake_->outcome = json(c.outcome);
    const AskResult result = ask("which one");
    const auto* notice = std::get_if<AskNotice>(&result);
    ASSERT_NE(notice, nullptr) << c.outcome;
    EXPECT_EQ(notice->message, c.expected) << c.outcome;
    EXPECT_FALSE(notice->hits.empty()) << c.outcome;
  }
  // The documented ambiguity keeps the reader's rows as they come.
  fake_->outcome = json(cases[0].outcome);
  const AskResult result = ask("which one");
  // Repeated alternatives are kept in a notice, in the reader's order.
  EXPECT_EQ(keys_of(std::get<AskNotice>(result).hits), (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(Glue, AReadingThatNeedsInputCarriesWhatWasRead) {
  // The request's inputs win over those at the top level, so "ignored" must not appear. Entries of
  // needs that are not text are dropped, and a null answer does not count as answered.
  fake_->outcome = json(R"({"outcome": "NEEDS_INPUT", "capability": "relativistic_velocity_addition", "name": "Adding",
    "inputs": {"ignored": 1},
    "request": {"key": "relativistic_velocity_addition", "inputs": {"u_prime": "0.5 c", "v": 2, "w": null},
                "target": "u"},
    "message": "Give the second speed.", "needs": ["v", 3, "w", null], "answer": null})");
  fake_->hits = R"([{"key": "rest_energy", "score": 0.9}, {"key": "relativistic_velocity_addition", "score": 0.625}])";
  const AskResult result = ask("add 0.5 c");
  const auto* reading = std::get_if<AskReading>(&result);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(reading->capability.key, "relativistic_velocity_addition");
  EXPECT_EQ(reading->capability.name, "Relativistic velocity addition");
  // The score comes from a search for the same question, matched by key and not by rank. 0.625 is
  // exact in binary, so comparing for equality is sound.
  EXPECT_EQ(reading->capability.score, 0.625f);
  ASSERT_EQ(reading->inputs.size(), 3u);
  EXPECT_EQ(reading->inputs[0].symbol, "u_prime");
  EXPECT_EQ(reading->inputs[0].value, "0.5");
  EXPECT_EQ(reading->inputs[0].unit, "c");
  EXPECT_EQ(reading->inputs[1].value, "2");
  // A null input is kept with an empty value, so its symbol is not lost.
  EXPECT_EQ(reading->inputs[2].value, "");
  EXPECT_EQ(reading->target, "u");
  EXPECT_EQ(reading->outcome, "NEEDS_INPUT");
  EXPECT_EQ(reading->message, "Give the second speed.");
  EXPECT_EQ(reading->needs, (std::vector<std::string>{"v", "w"}));
  EXPECT_FALSE(reading->answered);
  // The search that supplies the score asks for 20 rows, more than the six a notice shows.
  EXPECT_EQ(fake_->searches, (Calls{{"add 0.5 c", 20}}));
}

TEST_F(Glue, AReadingWithoutARequestTakesTheOutcomesInputs) {
  // The request's inputs are a list, not an object, so they count as absent and the top-level ones
  // are used. A target that is not text is likewise treated as none.
  fake_->outcome = json(R"({"outcome": "SOLVED", "capability": "k", "inputs": {"m": "3 kg"},
                            "request": {"inputs": [1], "target": 4}, "answer": {"value": 1}})");
  const AskResult result = ask("q");
  const auto& reading = std::get<AskReading>(result);
  ASSERT_EQ(reading.inputs.size(), 1u);
  EXPECT_EQ(reading.inputs[0].symbol, "m");
  EXPECT_EQ(reading.inputs[0].value, "3");
  EXPECT_EQ(reading.inputs[0].unit, "kg");
  EXPECT_FALSE(reading.target.has_value());
  EXPECT_TRUE(reading.answered);
  // Neither the catalogue nor the outcome has a name for "k", so the key is used.
  EXPECT_EQ(reading.capability.name, "k");
  EXPECT_EQ(reading.capability.score, 0.0f);  // not among the search hits
  EXPECT_TRUE(reading.message.empty());
  EXPECT_TRUE(reading.needs.empty());
}

TEST_F(Glue, AnAmbiguousReadingIsNeverAnsweredNorItsOwnAlternative) {
  fake_->outcome = json(R"({"outcome": "AMBIGUOUS", "capability": "a", "answer": {"value": 1},
    "alternatives": [{"capability": "a"}, {"capability": "b", "name": "B"}, {"capability": "b"},
                     {"name": "no key"}, {"capability": "c"}, {"capability": "d"}, {"capability": "e"},
                     {"capability": "f"}, {"capability": "g"}, {"capability": "h"}]})");
  fake_->hits = R"([{"key": "b", "score": 0.5}])";
  const AskResult result = ask("ambiguous");
  const auto& reading = std::get<AskReading>(result);
  // The outcome decides here: an answer is present, but AMBIGUOUS overrides it.
  EXPECT_FALSE(reading.answered);
  // Unlike a notice's rows, these leave out the reading's own capability and repeats, and stop at
  // six. Of ten elements, "a", the second "b" and the keyless one go, and "h" is beyond the limit.
  EXPECT_EQ(keys_of(reading.alternatives), (std::vector<std::string>{"b", "c", "d", "e", "f", "g"}));
  // The search hit gives "b" 0.5, but alternatives keep a score of 0.
  EXPECT_EQ(scores_of(reading.alternatives), (std::vector<float>(6, 0.0f)));
  EXPECT_EQ(reading.alternatives[0].name, "B");
}

// --- value_and_unit ---------------------------------------------------------------

TEST(ValueAndUnit, SplitsANumberFromItsUnitOnlyAtWhiteSpace) {
  struct Case {
    const char* json;
    const char* value;
    const char* unit;
  };
  // A text is split only if it begins with a complete number followed by white space. "2eV" has no
  // gap, "1e m" has no exponent digits and "- 3 m" has a blank after the sign, so each stays whole
  // as the value with no unit.
  const Case cases[] = {
      {R"("2 eV")", "2", "eV"},
      {R"("2eV")", "2eV", ""},
      {R"("-3.5e-2 nm")", "-3.5e-2", "nm"},
      {R"("30, 0, 40")", "30, 0, 40", ""},
      {R"(4)", "4", ""},
      {R"(4.0)", "4.0", ""},
      {R"("  1.5   m/s  ")", "1.5", "m/s"},
      {R"("+.5 eV")", "+.5", "eV"},
      {R"("5E+3 K")", "5E+3", "K"},
      {R"("1e m")", "1e m", ""},
      {R"("e5 m")", "e5 m", ""},
      {R"(". eV")", ". eV", ""},
      {R"("- 3 m")", "- 3 m", ""},
      {R"("-5")", "-5", ""},
      {R"("0.5 c")", "0.5", "c"},
      {R"("  ")", "", ""},
      {R"(null)", "", ""},
      {R"(true)", "true", ""},
      {R"(false)", "false", ""},
      {R"([1, "a b", null, true, 2.50])", "1, a b, null, true, 2.50", ""},
      {R"([])", "", ""},
      {R"([[1, 2], 3])", "[[1,2],3]", ""},
      {R"({"a": [1, 2]})", R"({"a":[1,2]})", ""},
  };
  for (const Case& c : cases) {
    // Numbers keep their spelling, so 4.0 and 2.50 do not lose their zeros. A flat list is joined
    // with commas and its texts lose their quotes; a nested list or an object is given as compact
    // JSON. Null is empty alone but is written out inside a list.
    const EntryText entry = value_and_unit(json(c.json));
    EXPECT_EQ(entry.value, c.value) << c.json;
    EXPECT_EQ(entry.unit, c.unit) << c.json;
  }
}

// --- Through the built-in model -----------------------------------------------------

TEST(AskTheModel, AWorkedQuestionOpensItsCapabilityAnswered) {
  const AskResult result = ask("Velocity addition: u_prime = 0.5 c, v = 0.5 c");
  const auto* reading = std::get_if<AskReading>(&result);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(reading->capability.key, "relativistic_velocity_addition");
  EXPECT_EQ(reading->capability.name, "Relativistic velocity addition");
  EXPECT_EQ(reading->capability.model_id, "brellan");
  // Read only: the page solves it as a job, so asking never waits for it.
  EXPECT_EQ(reading->outcome, "READ");
  // Counts as answered although nothing has been solved yet, because READ means that the question
  // was understood.
  EXPECT_TRUE(reading->answered);
  std::vector<std::string> symbols;
  for (const ReadInput& input : reading->inputs) {
    symbols.push_back(input.symbol);
    EXPECT_FALSE(input.value.empty()) << input.symbol;
  }
  // The inputs keep the order in which the question gives them.
  EXPECT_EQ(symbols, (std::vector<std::string>{"u_prime", "v"}));
}

TEST(AskTheModel, AnUnreadQuestionListsTheClosestCapabilities) {
  const std::string question = "Spacetime interval: dt = 5 s";
  const AskResult result = ask(question);
  const auto* notice = std::get_if<AskNotice>(&result);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->message, kNotRead);
  EXPECT_FALSE(notice->hits.empty());
  EXPECT_LE(notice->hits.size(), 6u);
  // The fallback must list the same keys in the same order as a direct search for six rows.
  EXPECT_EQ(keys_of(notice->hits), keys_of(search(question, 6)));
}

}  // namespace
}  // namespace tamsel
