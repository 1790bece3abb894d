/*
 * Builds readings by hand and checks the JSON made from them. A complete reading goes to the
 * engine and its answer is nested in the result; one with needs, unread values or doubts is
 * reported as NEEDS_INPUT without a solve. Key order is part of the expected result, so the tests
 * compare key lists and dumped text. The fixture's dispatch counter is shared by the tests and has
 * to be reset before it is read.
 */
#include "engine/ask/outcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ask/refs.h"
#include "tests/engine/ask/ask_fixture.h"
#include "tests/engine/ask/json_texts.h"

namespace ov::ask {
namespace {

using Strings = std::vector<std::string>;

using fixture::keys_of;
using fixture::text;

// Built once and shared by the tests, which only read it. The keys matter: "photon_energy" is
// expected to solve and "refuse" to be turned down by the engine, while "kinetic" has two inputs
// for the incomplete readings.
const Package& package() {
  static const Package p = fixture::fixture_package({
      .procedures = "[" +
                    fixture::procedure_json("photon_energy", "Photon energy from wavelength",
                                            R"({"symbol": "lam", "kind": "length", "meaning": "the wavelength"})") +
                    "," +
                    fixture::procedure_json("refuse", "Refusing capability",
                                            R"({"symbol": "m", "kind": "mass", "meaning": "the mass"})") +
                    "," +
                    fixture::procedure_json("kinetic", "Kinetic energy",
                                            R"({"symbol": "m", "kind": "mass", "meaning": "the mass"},
                                               {"symbol": "v", "kind": "speed", "meaning": "the speed"})") +
                    "]"});
  return p;
}

// Leaves needs, doubts and unread as a new Reading has them, so the result counts as complete
// until a test adds one of these.
Reading reading_of(std::string key, std::vector<std::pair<std::string, EngineValue>> inputs) {
  Reading r;
  r.key = std::move(key);
  r.inputs = std::move(inputs);
  return r;
}

TEST(OutcomeRecord, ExactObject) {
  // Compares the whole dump, which also fixes the key order and that capability and target are
  // written as null and not left out.
  EXPECT_EQ(outcome_record("INVALID_INPUT", "Too long.").dump(),
            R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":"Too long."})");
}

TEST(OutcomeFields, SetReplacesInPlaceAndRemoveKeepsOrder) {
  OutcomeFields f(Json::object({{"a", Json::number(std::int64_t{1})}, {"b", Json::null()}, {"c", Json::null()}}));
  // An existing key keeps its position when its value changes, and a new key goes to the end: a
  // stays first and d follows b once c is gone.
  f.set("a", Json::string("x"));
  f.set("d", Json::null());
  f.remove("c");
  EXPECT_EQ(f.json().dump(), R"({"a":"x","b":null,"d":null})");
}

TEST(ReadingOutcome, SolvedReadingNamesTheCapability) {
  // Reset here because other tests also solve through the same counter.
  fixture::dispatch_calls = 0;
  Reading r = reading_of("photon_energy", {{"lam", EngineValue::text("500 nm")}});
  r.target = "E";
  const Json out = reading_outcome(package(), r, "reader", {});
  // The answer comes last, and "alternatives" and "needs" are absent, since nothing competes and
  // nothing is missing.
  EXPECT_EQ(keys_of(out), (Strings{"capability", "name", "kind", "inputs", "target", "request", "reading", "outcome",
                                   "message", "answer"}));
  EXPECT_EQ(fixture::dispatch_calls, 1);
  EXPECT_EQ(text(out, "outcome"), "SOLVED");
  EXPECT_EQ(text(out, "message"), "Photon energy from wavelength.");
  EXPECT_EQ(text(out, "kind"), "procedure");
  EXPECT_EQ(text(*out.find("answer"), "outcome"), "SOLVED");
  EXPECT_EQ(text(*out.find("answer"), "message"), "");  // the engine's own text stays
  // A procedure's target stays out of the request and the solve.
  EXPECT_EQ(text(out, "target"), "E");
  EXPECT_EQ(out.find("request")->dump(), R"({"key":"photon_energy","inputs":{"lam":"500 nm"},"target":null})");
  // The inputs shown to the user and those in the request must be the same, so that solving from
  // the request repeats this solve.
  EXPECT_EQ(*out.find("inputs"), *out.find("request")->find("inputs"));
}

TEST(ReadingOutcome, EngineRefusalPassesThrough) {
  const Json out = reading_outcome(package(), reading_of("refuse", {{"m", EngineValue::text("1 kg")}}), "form", {});
  EXPECT_EQ(text(out, "outcome"), "INVALID_INPUT");
  // The capability's name is put before the engine's reason. On a refusal the nested answer
  // carries the same text, whereas a solved answer keeps its own empty message.
  EXPECT_EQ(text(out, "message"), "Refusing capability: the mass must be positive.");
  EXPECT_EQ(text(*out.find("answer"), "message"), text(out, "message"));
  EXPECT_EQ(text(out, "reading"), "form");
}

TEST(ReadingOutcome, IncompleteReadingIsNotSolved) {
  fixture::dispatch_calls = 0;
  Reading r = reading_of("kinetic", {});
  r.needs = {"m", "v"};
  // Counts a stated value that found no input; it appears in the message but not in the "needs"
  // list.
  r.unread = 1;
  const Json out = reading_outcome(package(), r, "reader", capability_refs(package(), Strings{"photon_energy"}));
  EXPECT_EQ(keys_of(out), (Strings{"capability", "name", "kind", "inputs", "target", "request", "reading",
                                   "alternatives", "outcome", "needs", "message"}));
  EXPECT_EQ(text(out, "outcome"), "NEEDS_INPUT");
  EXPECT_EQ(out.find("needs")->dump(), R"(["m","v"])");
  // The reasons stand in one pair of parentheses, joined by semicolons: first the missing inputs,
  // then the unplaced values.
  EXPECT_EQ(text(out, "message"),
            "This looks like Kinetic energy, but the question could not be read completely (it needs: m, v; 1 stated "
            "value(s) could not be placed). Check the inputs and solve it from the form.");
  // An incomplete reading must not reach the engine.
  EXPECT_EQ(fixture::dispatch_calls, 0);

  // Every input is filled here, so the doubt alone makes the reading incomplete.
  Reading doubted = reading_of("kinetic", {{"m", EngineValue::text("1 kg")}, {"v", EngineValue::text("2 m/s")}});
  doubted.doubts = {"the word 'not' changes the meaning"};
  const Json one = reading_outcome(package(), doubted, "reader", {});
  // "needs" is written even when empty, while an empty list of alternatives leaves its key out.
  EXPECT_EQ(one.find("needs")->dump(), "[]");
  EXPECT_EQ(one.find("alternatives"), nullptr);
  EXPECT_EQ(text(one, "message"),
            "This looks like Kinetic energy, but the question could not be read completely (the word 'not' changes "
            "the meaning). Check the inputs and solve it from the form.");
}

TEST(ReadingOutcome, RepeatedSymbolKeepsFirstPlaceAndLastValue) {
  Reading r = reading_of("nowhere", {{"a", EngineValue::text("1 m")},
                                     {"b", EngineValue::text("2 s")},
                                     {"a", EngineValue::text("3 m")},
                                     {"c", EngineValue::integer(4)},
                                     {"d", EngineValue::floating(0.5)}});
  // A missing input keeps this reading incomplete, so the test sees just how the inputs are
  // written.
  r.needs = {"x"};
  const Json out = reading_outcome(package(), r, "reader", {});
  // The second "a" replaces the value at the first one's place, which gives a, b, c, d with "3 m"
  // for a. Integers and floats stay JSON numbers and are not turned into text.
  EXPECT_EQ(out.find("inputs")->dump(), R"({"a":"3 m","b":"2 s","c":4,"d":0.5})");
  // A key the package does not have gives empty texts, not an error.
  EXPECT_EQ(text(out, "name"), "");
  EXPECT_EQ(text(out, "kind"), "");
}

TEST(ReadingOutcome, UnknownCompleteKeyIsAnsweredByTheEngine) {
  // With no needs or doubts even an unknown key goes to the engine, so the result holds an answer
  // but is not SOLVED.
  const Json out = reading_outcome(package(), reading_of("nowhere", {}), "reader", {});
  EXPECT_NE(text(out, "outcome"), "SOLVED");
  EXPECT_NE(out.find("answer"), nullptr);
}

}  // namespace
}  // namespace ov::ask
