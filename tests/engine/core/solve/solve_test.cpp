#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/num.h"
#include "engine/core/last_solved.h"
#include "engine/core/quantity.h"
#include "engine/core/solve_json.h"
#include "tests/engine/core/solve/fixture.h"

namespace ov {
namespace {

using fixture::request;

// The answer text of a request, parsed.
Json answer(std::string_view key, std::string_view inputs) {
  std::string out = solve_json(fixture::package(), request(key, inputs));
  auto p = parse_json(out);
  EXPECT_TRUE(p.ok()) << out;
  return p.ok() ? *p.value : Json();
}

std::string outcome_of(const Json& a) { return a.find("outcome")->as_string(); }
std::string message_of(const Json& a) { return a.find("message")->as_string(); }

TEST(SolveJson, NotJson) {
  // A solved request first, so that the record is set.
  ASSERT_EQ(outcome_of(answer("k", R"({"E":"2 eV","V0":"3 eV"})")), "SOLVED");
  ASSERT_TRUE(last_solved().has_value());
  std::string out = solve_json(fixture::package(), "{");
  auto p = parse_json(out);
  ASSERT_TRUE(p.ok()) << out;
  ASSERT_EQ(p.value->members().size(), 2u);
  EXPECT_EQ(outcome_of(*p.value), "UNRECOGNIZED_FORMAT");
  EXPECT_EQ(message_of(*p.value).rfind("not a JSON request: ", 0), 0u) << out;
  EXPECT_EQ(out.substr(0, 64), R"({"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: )");
  EXPECT_TRUE(last_solved().has_value());  // unchanged
  // Any other answer clears it.
  EXPECT_EQ(outcome_of(answer("k", R"({"E":"2 eV"})")), "NEEDS_INPUT");
  EXPECT_FALSE(last_solved().has_value());
}

TEST(SolveJson, RecordIsPerThread) {
  ASSERT_EQ(outcome_of(answer("k", R"({"E":1,"V0":1})")), "SOLVED");
  bool other_sees_one = true;
  std::thread([&] { other_sees_one = last_solved().has_value(); }).join();
  EXPECT_FALSE(other_sees_one);
  EXPECT_TRUE(last_solved().has_value());
}

// The record, answer and echo of a request, as a thread solves it.
struct Solved {
  std::string json, fingerprint;
  std::vector<std::string> echo;
  bool operator==(const Solved&) const = default;
};
Solved solved(const std::string& text) {
  Solved out{solve_json(fixture::package(), text), "", {}};
  if (const auto& record = last_solved()) {
    out.fingerprint = record->fingerprint;
    for (const InputEcho& e : record->answer.input_echo) out.echo.push_back(e.symbol + "=" + e.unit + "|" + e.text);
  }
  return out;
}

// Requests solved one after another on a thread (which reads each into the
// storage the one before left) are answered as each is on a thread of its
// own: more inputs and outputs after fewer, refusals between them.
TEST(SolveJson, AnswersDoNotDependOnTheRequestsBefore) {
  const std::string texts[] = {
      request("k", R"({"E":2,"V0":"3 eV","x":"3 km","el":" he "})"),
      request("k", R"({"E":1,"V0":1})"),
      request("k", R"({"E":"2 eV"})"),
      request("k", R"({"E":2,"V0":"3 eV","x":"3 km","T":"300 K","dT":"5 K","n":3,"el":"H","q":"1/3"})"),
      request("k", R"({"E":"5 eV","V0":"7 eV","x":"1 m"})"),
  };
  std::vector<Solved> alone;
  for (const std::string& text : texts) std::thread([&] { alone.push_back(solved(text)); }).join();
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(solved(texts[i]), alone[i]) << texts[i];
}

TEST(SolveJson, SolvedAnswer) {
  std::string out = solve_json(fixture::package(), request("k", R"({"E":2,"V0":"3 eV","x":"3 km","el":" he "})"));
  EXPECT_EQ(out,
            R"({"outcome":"SOLVED","message":"","value":6000.0,"unit":"m","solved_for":"y",)"
            R"("si":[["E",3.204353268e-19],["V0",4.806529901999999e-19],["x",3000.0]],)"
            R"("values":[["y",6000.0,"m"],["z",[1,2],""]],"target":"y","phrase":"twice the length",)"
            R"("assumptions":["nothing is assumed"],"name":"N","equation":"y = 2 x"})");
  // The energy given as a bare number is in the kind's unit (eV).
  EXPECT_EQ(fixture::last_args.at("E").as_number(), 2 * 1.602176634e-19);
  EXPECT_EQ(fixture::last_args.at("el").as_text(), "He");
  const auto& record = last_solved();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->fingerprint, R"(["k",{"E":2,"V0":"3 eV","x":"3 km","el":" he "},null])");
  EXPECT_EQ(record->work_units, 3u);
  ASSERT_EQ(record->answer.input_echo.size(), 4u);
  EXPECT_EQ(record->answer.input_echo[0].symbol, "E");
  EXPECT_EQ(record->answer.input_echo[0].unit, "eV");
  EXPECT_EQ(record->answer.input_echo[3].symbol, "el");
  EXPECT_EQ(record->answer.input_echo[3].text, "He");
  EXPECT_TRUE(std::isnan(record->answer.input_echo[3].value));
}

// A package read resolves its units and answer texts once; records built by
// hand have neither and must answer byte for byte alike.
TEST(SolveJson, RecordsBuiltByHandAnswerAlike) {
  const std::string req = request("k", R"({"E":2,"V0":"3 eV","x":"3 km","el":" he "})");
  const std::string read = solve_json(fixture::package(), req);
  Package by_hand = fixture::package();
  for (const Procedure& proc : by_hand.procedures) ASSERT_TRUE(proc.answer_texts_json.has_value());
  fixture::clear_prepared_texts(by_hand);
  EXPECT_EQ(solve_json(by_hand, req), read);
  ASSERT_TRUE(last_solved().has_value());
  EXPECT_EQ(last_solved()->answer.input_echo.at(0).unit, "eV");
  EXPECT_EQ(answer_texts(last_solved()->answer).name, "N");
}

// Outputs in another order than declared, or not declared at all, take the
// units of their declarations by symbol; an answer whose unit or target was
// changed after solving writes its own.
TEST(SolveJson, OutputsByTheirSymbols) {
  fixture::next_outcome = NativeOutcome::computed(
      {{"z", Json::number(std::int64_t{3})}, {"extra", Json::string("e")}, {"y", Json::number(0.5)}}, 0.0);
  const std::string out = solve_json(fixture::package(), request("k", R"({"E":1,"V0":1})"));
  EXPECT_NE(out.find(R"("value":0.5,"unit":"m","solved_for":"y",)"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("values":[["z",3,""],["extra","e",""],["y",0.5,"m"]],"target":"y","phrase":)"),
            std::string::npos)
      << out;
  ASSERT_TRUE(last_solved().has_value());
  Answer changed = last_solved()->answer;
  changed.unit = "km";
  changed.target = "z";
  const std::string own = answer_to_json(changed);
  EXPECT_NE(own.find(R"("unit":"km","solved_for":"y",)"), std::string::npos) << own;
  EXPECT_NE(own.find(R"(,"target":"z","phrase":"twice the length",)"), std::string::npos) << own;
}

TEST(SolveJson, Messages) {
  const struct {
    const char* key;
    const char* inputs;
    const char* outcome;
    const char* message;
  } cases[] = {
      {"k", R"({"x":"3 s"})", "INVALID_INPUT", "x is a length: its unit must be like m, not 's'."},
      {"k", R"({"x":true})", "INVALID_INPUT", "cannot read x=True: give a number and a unit of length (e.g. '3 m')."},
      {"k", R"({"x":"3 furlong"})", "INVALID_INPUT",
       "cannot read x='3 furlong': give a number and a unit of length (e.g. '3 m')."},
      {"k", R"({"dT":"nan K"})", "INVALID_INPUT",
       "cannot read dT='nan K': give a number and a unit of temperature difference (e.g. '3 K')."},
      {"k", R"({"x":"1 m"})", "NEEDS_INPUT",
       "k needs E, V0 (the energy; the barrier height). Example: solve('k', E='2 eV', V0='3 eV')."},
      {"k", R"({"n":"1e20"})", "INVALID_INPUT", "n: expected a whole number written exactly, got '1e20'."},
      {"k", R"({"n":0})", "INVALID_INPUT", "n: must be at least 1, got 0."},
      {"k", R"({"q":"3/0"})", "INVALID_INPUT", "q='3/0' is not a number."},
      {"k", R"({"v":5})", "INVALID_INPUT", "v: expected a vector, got 5."},
      {"k", R"({"el":"Li"})", "INVALID_INPUT", "el: one of H, He; got 'Li'."},
      // An undeclared input fails before a later unreadable one is looked at.
      {"k", R"({"y":1,"x":"3 s"})", "INVALID_INPUT",
       "'y' is not an input of k. It takes: x (a length), E (the energy), V0 (the barrier height), "
       "T (a temperature), dT (a change), n (a count), el (an element), v (a vector), q (a plain number), "
       "w (a whole number), r (a ratio), label (a label)."},
      // An unreadable input is reported before missing ones.
      {"k", R"({"x":"abc"})", "INVALID_INPUT", "cannot read x='abc': give a number and a unit of length (e.g. '3 m')."},
      {"f", R"({"a":"1 m","b":"2 m","t":"hi"})", "INVALID_INPUT", "t: a text input is not supported by this build."},
      {"cond", R"({"x":"1 m"})", "INVALID_INPUT", "C: the condition x = 1 does not hold for these inputs."},
      {"f", R"({"a":"-1 m","b":"2 m"})", "INVALID_INPUT", "F: the condition a > 0 does not hold for these inputs."},
      {"f", R"({"a":"1 m","b":"0.5 m"})", "INVALID_INPUT", "F: root has no real value for these inputs."},
      {"f", R"({"a":"1e-200 m","b":"1e-200 m"})", "INVALID_INPUT",
       "F: with these inputs, area comes out at about 1e-400, smaller than the smallest number this program "
       "can represent (about 1e-308): it is effectively zero."},
      {"k", R"({"w":"2.5","E":1,"V0":1})", "INVALID_INPUT", "N: w must be a whole number."},
      {"nope", R"({})", "INVALID_INPUT", "unknown capability 'nope'"},
      {"", R"({})", "INVALID_INPUT", "unknown capability ''"},
  };
  for (const auto& c : cases) {
    Json a = answer(c.key, c.inputs);
    EXPECT_EQ(outcome_of(a), c.outcome) << c.inputs;
    EXPECT_EQ(message_of(a), c.message) << c.inputs;
  }
}

TEST(SolveJson, RefusalsCarrySiAndSolvedFor) {
  fixture::next_outcome = NativeOutcome::refused("the proper time must be positive");
  std::string out = solve_json(fixture::package(), request("k", R"({"E":1,"V0":"2 eV"})"));
  EXPECT_EQ(out,
            R"({"outcome":"INVALID_INPUT","message":"N: the proper time must be positive.","value":null,)"
            R"("unit":null,"solved_for":"y","si":[["E",1.602176634e-19],["V0",3.204353268e-19]]})");
  EXPECT_FALSE(last_solved().has_value());

  fixture::next_outcome = NativeOutcome::not_computed();
  Json a = answer("k", R"({"E":1,"V0":1})");
  EXPECT_EQ(outcome_of(a), "INTERNAL_ERROR");
  EXPECT_EQ(message_of(a),
            "Internal error: this is a defect in the engine, not a property of your question. Please report it "
            "with the question.");
}

TEST(SolveJson, Residual) {
  fixture::next_outcome = NativeOutcome::computed({{"y", Json::number(1.0)}}, 1e-9);
  EXPECT_EQ(outcome_of(answer("k", R"({"E":1,"V0":1})")), "SOLVED");
  fixture::next_outcome = NativeOutcome::computed({{"y", Json::number(1.0)}}, NAN);
  std::string out = solve_json(fixture::package(), request("k", R"({"E":1,"V0":1})"));
  EXPECT_EQ(out.find("\"values\""), std::string::npos);
  EXPECT_NE(out.find("I computed a value but it did not pass the checks, so I am not showing it."),
            std::string::npos);
  // A primary output that is a list: no value, but the values are there.
  fixture::next_outcome = NativeOutcome::computed({{"y", Json::array({})}}, 0);
  Json a = answer("k", R"({"E":1,"V0":1})");
  EXPECT_TRUE(a.find("value")->is_null());
  EXPECT_TRUE(a.find("values")->is_array());
  // A formula whose equations disagree with its outputs.
  EXPECT_EQ(outcome_of(answer("bad", R"({"a":"1 m"})")), "INTERNAL_ERROR");
}

TEST(SolveJson, FormulaProcedure) {
  Json a = answer("f", R"({"a":"2 m","b":"150 cm"})");
  EXPECT_EQ(outcome_of(a), "SOLVED");
  EXPECT_EQ(a.find("value")->as_number_text(), "3.0");
  EXPECT_EQ(a.find("unit")->as_string(), "m^2");
}

TEST(SolveJson, TemperaturesAndDuplicates) {
  ASSERT_EQ(outcome_of(answer("k", R"({"T":"25 degC","dT":"25 degC","E":1,"V0":1})")), "SOLVED");
  EXPECT_DOUBLE_EQ(fixture::last_args.at("T").as_number(), 298.15);
  EXPECT_EQ(fixture::last_args.at("dT").as_number(), 25);

  // A repeated input: its last value, at the place of its first.
  std::string out = solve_json(fixture::package(), R"({"key":"k","inputs":[["E",1],["x","1 m"],["E",2],["V0",1]]})");
  EXPECT_NE(out.find(R"("si":[["E",3.204353268e-19],["x",1.0],["V0",1.602176634e-19]])"), std::string::npos) << out;
  EXPECT_EQ(fixture::last_args.at("E").as_number(), 2 * 1.602176634e-19);
  EXPECT_EQ(fixture::last_args.size(), 3u);
}

TEST(SolveJson, PlainNumbersAndDimensionless) {
  ASSERT_EQ(outcome_of(answer("k", R"({"q":" 1 2 ","r":"50 %","E":1,"V0":1})")), "SOLVED");
  EXPECT_EQ(fixture::last_args.at("q").as_number(), 12);
  EXPECT_EQ(fixture::last_args.at("r").as_number(), 0.5);
  ASSERT_EQ(outcome_of(answer("k", R"({"q":"3/4","r":3,"E":1,"V0":1})")), "SOLVED");
  EXPECT_EQ(fixture::last_args.at("q").as_number(), 0.75);
  EXPECT_EQ(fixture::last_args.at("r").as_number(), 3);
}

TEST(SolveJson, EmptyFingerprintClearsTheRecord) {
  ASSERT_EQ(outcome_of(answer("k", R"({"E":1,"V0":1})")), "SOLVED");
  ASSERT_TRUE(last_solved().has_value());
  auto old = test_hooks::set_fingerprint_writer([](const Json&) -> std::string {
    throw std::runtime_error("injected writer failure");
  });
  EXPECT_EQ(request_fingerprint(*parse_json(R"({"key":"k"})").value), "");
  EXPECT_EQ(outcome_of(answer("k", R"({"E":1,"V0":1})")), "SOLVED");
  EXPECT_FALSE(last_solved().has_value());
  test_hooks::set_fingerprint_writer(old);
  EXPECT_EQ(outcome_of(answer("k", R"({"E":1,"V0":1})")), "SOLVED");
  EXPECT_TRUE(last_solved().has_value());
}

TEST(SolveJson, NoDispatcher) {
  Package bare = *read_package(fixture::kPackage);
  Answer a = solve(bare, "k", {{"E", EngineValue::integer(1)}, {"V0", EngineValue::integer(1)}}, std::nullopt);
  EXPECT_EQ(a.outcome, Outcome::InternalError);
}

TEST(RequestReading, Inputs) {
  Request r = read_request(*parse_json(R"({"key":"k","inputs":[["a","2 eV"],[5,1],["b"]]})").value);
  ASSERT_EQ(r.inputs.size(), 3u);
  EXPECT_EQ(r.inputs[0].first, "a");
  EXPECT_EQ(r.inputs[0].second.as_text(), "2 eV");
  EXPECT_EQ(r.inputs[1].first, "");
  EXPECT_EQ(r.inputs[1].second.as_int(), 1);
  EXPECT_EQ(r.inputs[2].first, "b");
  EXPECT_TRUE(r.inputs[2].second.as_json().is_null());

  Request o = read_request(*parse_json(R"({"inputs":{"m":3,"v":4.0,"big":1e400,"huge":99999999999999999999}})").value);
  EXPECT_EQ(o.key, "");
  EXPECT_FALSE(o.target);
  ASSERT_EQ(o.inputs.size(), 4u);
  EXPECT_EQ(o.inputs[0].second.as_int(), 3);
  EXPECT_EQ(o.inputs[1].second.as_float(), 4.0);
  EXPECT_TRUE(std::isnan(o.inputs[2].second.as_float()));
  EXPECT_EQ(o.inputs[3].second.as_float(), 1e20);

  EXPECT_TRUE(read_request(*parse_json("[1,2]").value).inputs.empty());
}

TEST(RequestReading, Fingerprints) {
  EXPECT_EQ(request_fingerprint(*parse_json(R"({"key":"k"})").value), R"(["k",null,null])");
  EXPECT_EQ(request_fingerprint(*parse_json("7").value), "[null,null,null]");
  EXPECT_NE(request_fingerprint(*parse_json(R"({"key":"k","inputs":{"a":1,"b":2}})").value),
            request_fingerprint(*parse_json(R"({"key":"k","inputs":{"b":2,"a":1}})").value));
  EXPECT_EQ(request_fingerprint(*parse_json(R"({"target":"t","inputs":{"a":1.50},"key":"k"})").value),
            R"(["k",{"a":1.50},"t"])");
}

TEST(AnswerJson, Members) {
  EXPECT_EQ(answer_to_json(make_answer(Outcome::NeedsInput, "")),
            R"({"outcome":"NEEDS_INPUT","message":"","value":null,"unit":null})");
  Answer a = make_answer(Outcome::Solved, "");
  a.value = INFINITY;
  a.unit = "";
  a.si = {{"x", NAN}, {"y", 1e16}};
  a.target = "t";
  a.name = "n\"q";
  EXPECT_EQ(answer_to_json(a),
            R"({"outcome":"SOLVED","message":"","value":null,"unit":"","si":[["x",null],["y",1e+16]],)"
            R"("target":"t","name":"n\"q"})");
}

// The value is written as the shortest text of its double, whatever texts the
// outputs carry: only an output made from that very double lends its text.
TEST(AnswerJson, ValueTextAgainstOutputTexts) {
  Answer a = make_answer(Outcome::Solved, "");
  a.value = 1.25;
  a.values = {{"w", Json::number_text("1.250"), ""}, {"x", Json::number(1.2500000000000002), ""}};
  EXPECT_EQ(answer_to_json(a), R"({"outcome":"SOLVED","message":"","value":1.25,"unit":null,)"
                               R"("values":[["w",1.250,""],["x",1.2500000000000002,""]]})");
  a.value = 1e16;
  a.values = {{"y", Json::number(1e16), ""}};
  EXPECT_EQ(answer_to_json(a), R"({"outcome":"SOLVED","message":"","value":1e+16,"unit":null,)"
                               R"("values":[["y",1e+16,""]]})");
  a.value = -0.0;
  a.values = {{"z", Json::number(0.0), ""}};
  EXPECT_EQ(answer_to_json(a), R"({"outcome":"SOLVED","message":"","value":-0.0,"unit":null,)"
                               R"("values":[["z",0.0,""]]})");
}

// The split of a value, its unit copied out before the value goes.
std::optional<std::pair<double, std::string>> split_owned(const EngineValue& value) {
  auto q = split_quantity(value, "J");
  if (!q) return std::nullopt;
  return std::pair{q->first, std::string(q->second)};
}

TEST(SplitQuantity, Forms) {
  auto t = [](const char* s) { return split_owned(EngineValue::text(s)); };
  EXPECT_EQ(t("2 eV"), (std::pair<double, std::string>{2, "eV"}));
  EXPECT_EQ(t("-1.5e-3kg"), (std::pair<double, std::string>{-0.0015, "kg"}));
  EXPECT_EQ(t("5"), (std::pair<double, std::string>{5, "J"}));
  EXPECT_EQ(t(".5 m"), (std::pair<double, std::string>{0.5, "m"}));
  EXPECT_EQ(t("3eV"), (std::pair<double, std::string>{3, "eV"}));
  EXPECT_EQ(t("1/2 m"), (std::pair<double, std::string>{1, "/2 m"}));
  EXPECT_EQ(t("5. m"), (std::pair<double, std::string>{5, "m"}));
  EXPECT_FALSE(t("- 5 m"));
  EXPECT_FALSE(t("abc"));
  EXPECT_FALSE(t("nan"));
  EXPECT_FALSE(t("   "));
  // White space around the number and the unit, ASCII or not, goes; other
  // control bytes stay.
  EXPECT_EQ(t("  \t2 eV \t"), (std::pair<double, std::string>{2, "eV"}));
  EXPECT_EQ(t(" \u00a0 2\u2003eV\u3000 "), (std::pair<double, std::string>{2, "eV"}));
  EXPECT_EQ(t("2 \x1c"), (std::pair<double, std::string>{2, "\x1c"}));
  EXPECT_EQ(t("2  \n"), (std::pair<double, std::string>{2, "J"}));
  EXPECT_FALSE(t(" \u2003 "));
  EXPECT_FALSE(split_owned(EngineValue::json(Json::null())));
  EXPECT_EQ(split_owned(EngineValue::integer(4)), (std::pair<double, std::string>{4, "J"}));
}

TEST(ReadPlainNumber, Forms) {
  auto t = [](const char* s) { return read_plain_number(EngineValue::text(s)); };
  EXPECT_EQ(t(" 1 2 "), 12);
  EXPECT_EQ(t("3/ 4"), 0.75);
  EXPECT_EQ(t("1e3"), 1000);
  EXPECT_FALSE(t("inf"));
  EXPECT_EQ(t("inf/2"), INFINITY);
  EXPECT_FALSE(t("2 kg"));
  EXPECT_FALSE(t("3/0"));
  EXPECT_FALSE(t(""));
  EXPECT_FALSE(t("\u00E91"));
  EXPECT_EQ(read_plain_number(EngineValue::json(Json::boolean(true))), 1.0);
  EXPECT_FALSE(read_plain_number(EngineValue::json(Json::null())));
}

// A plain number may carry a unit of the kind of the unit its label names, as
// "in <unit>" or as the whole of a bracket: the number in the label's unit,
// or a percentage as its fraction; a unit of another kind, or one a label
// names no unit for, is refused.
TEST(ReadLabelledNumber, TheUnitTheLabelNames) {
  const struct {
    const char *text, *meaning;
    std::optional<double> read;
  } cases[] = {
      {"1 GeV/c", "momentum in GeV/c", 1.0},
      {" 2.5GeV/c ", "momentum in GeV/c", 2.5},
      {"3/4", "momentum in GeV/c", 0.75},
      {"1000 MeV/c", "momentum in GeV/c", 1.0},
      {"1 MeV/c", "momentum in GeV/c", 0.001},
      {"1 GeV", "momentum in GeV/c", std::nullopt},
      {"25 %", "fraction remaining, 0 < f <= 1 (or in %)", 0.25},
      {"25%", "fraction remaining, 0 < f <= 1 (or in %)", 0.25},
      {"25 %", "fraction remaining", std::nullopt},
      {"0.5 rad", "fraction remaining, 0 < f <= 1 (or in %)", std::nullopt},
      {"1 GeV/c", "momentum within GeV/c", std::nullopt},
      {"1 GeV/c", "momentum in GeV/cm", std::nullopt},
      {"0.938 GeV/c^2", "beam particle mass (GeV/c^2)", 0.938},
      {"7GeV", "beam particle total energy (GeV)", 7.0},
      {"7000 MeV", "beam particle total energy (GeV)", 7.0},
      {"1.5 u", "projectile mass (u)", 1.5},
      {"1.5e-27 kg", "projectile mass (u)", std::nullopt},  // the units read no "u"
      {"938 MeV/c^2", "beam particle mass (GeV/c^2)", 0.938},
      {"7 GeV", "beam particle mass (GeV/c^2)", std::nullopt},
      {"7 degC", "beam particle total energy (GeV)", std::nullopt},
      {"7 GeV", "energy (GeV per nucleon)", std::nullopt},
      {"7 GeV", "energy(GeV)", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_labelled_number(EngineValue::text(c.text), c.meaning), c.read) << c.text << " / " << c.meaning;
}

// A number converted to the label's unit is typed with the factor of the
// unit typed to it: an exact power of ten between units apart by prefixes,
// so that the typed number is the decimal the plain number would be, and its
// double that number's.
TEST(ReadLabelledNumber, AConvertedNumberKeepsItsTypedDigits) {
  // The typed number views the value's text.
  const EngineValue mev_text = EngineValue::text("938.272 MeV/c^2");
  const std::optional<NumberInput> mev = read_labelled_input(mev_text, "mass (GeV/c^2)");
  ASSERT_TRUE(mev && mev->typed);
  EXPECT_EQ(mev->typed->number, "938.272");
  // Exactly the number typed as "0.938272", read at any precision.
  EXPECT_EQ(mpfr_cmp(mev->typed->exact(400).raw(), TypedNumber::plain("0.938272").exact(400).raw()), 0);
  EXPECT_EQ(mev->si, 0.938272);
  const EngineValue beyond_text = EngineValue::text("1e-400 MeV");
  const std::optional<NumberInput> beyond = read_labelled_input(beyond_text, "energy (GeV)");
  ASSERT_TRUE(beyond && beyond->typed);
  EXPECT_EQ(beyond->si, 0.0);
  EXPECT_FALSE(holds_typed_digits(*beyond));
  const std::optional<double> kilograms =
      read_labelled_number(EngineValue::text("1.78266192162790e-27 kg"), "mass (GeV/c^2)");
  ASSERT_TRUE(kilograms);
  EXPECT_NEAR(*kilograms, 1.0, 1e-14);
}

// A prefix's power of ten is read as the power itself, rounded once: the
// number and its bound are those of 10^k formed by MPFR's own power, for
// every whole k a prefix or a product of prefixes reaches, at the bits of a
// rerun and at few bits, where 10^|k| is no longer exact.
TEST(TypedNumberRead, PowersOfTenRoundOnce) {
  for (const std::uint64_t bits : {8u, 53u, 128u, 640u}) {
    for (int k = -70; k <= 70; ++k) {
      TypedNumber typed = TypedNumber::plain("3");
      typed.factor.ten = {static_cast<std::int16_t>(k), 1};
      const TypedNumber::Read r = typed.read(bits);
      MpFloat ten(bits + 64), expected(bits);
      mpfr_set_ui(ten.raw(), 10, MPFR_RNDN);
      bool inexact = mpfr_pow_si(ten.raw(), ten.raw(), k, MPFR_RNDN) != 0;
      inexact = (mpfr_mul_ui(ten.raw(), ten.raw(), 3, MPFR_RNDN) != 0) || inexact;
      const bool last = mpfr_set(expected.raw(), ten.raw(), MPFR_RNDN) != 0;
      EXPECT_EQ(mpfr_cmp(r.value.raw(), expected.raw()), 0) << "3e" << k << " at " << bits << " bits";
      EXPECT_EQ(r.error, (last ? 1.0 : 0.0) + (inexact ? 0x1p-40 : 0.0)) << "3e" << k << " at " << bits << " bits";
    }
  }
}

// A unit of another kind than the label's is refused with the unit the input
// takes; a value that is no number with a unit, or a label naming no unit
// that reads, leaves the refusal to the caller.
TEST(LabelledUnitAnswer, NamesTheUnitTheInputTakes) {
  const auto message = [](const char* text, const char* meaning) -> std::string {
    const std::optional<Answer> a = labelled_unit_answer("m1", EngineValue::text(text), meaning);
    return a ? a->message : "(none)";
  };
  EXPECT_EQ(message("7 GeV", "beam particle mass (GeV/c^2)"),
            "m1 is a plain number or a number in GeV/c^2: its unit must be like GeV/c^2, not 'GeV'.");
  EXPECT_EQ(message("7 GeVV", "beam particle mass (GeV/c^2)"),
            "m1 is a plain number or a number in GeV/c^2: its unit must be like GeV/c^2, not 'GeVV'.");
  EXPECT_EQ(message("0.5 rad", "fraction remaining (or in %)"),
            "m1 is a plain number or a number in %: its unit must be like %, not 'rad'.");
  EXPECT_EQ(message("938 MeV/c^2", "beam particle mass (GeV/c^2)"), "(none)");  // read
  EXPECT_EQ(message("0.938", "beam particle mass (GeV/c^2)"), "(none)");
  EXPECT_EQ(message("abc", "beam particle mass (GeV/c^2)"), "(none)");
  EXPECT_EQ(message("1.5e-27 kg", "projectile mass (u)"), "(none)");
  EXPECT_EQ(message("7 GeV", "energy (GeV per nucleon)"), "(none)");
  EXPECT_EQ(message("1 kg", "multiplicity (whole or half-whole)"), "(none)");
}

// The answer is written through a fixed buffer that a long text outgrows:
// texts, numbers and rows that end at, cross or start past its edge (moved
// byte by byte by the message's length), a text longer than the buffer, and
// rows after it, all come out whole and in order.
TEST(AnswerJson, LongTextsAcrossTheWriteBuffer) {
  for (const std::size_t long_message : {std::size_t{0}, std::size_t{5000}})
    for (std::size_t shift = 0; shift < 48; ++shift) {
      Answer a = make_answer(Outcome::InvalidInput, std::string(long_message + shift, 'm') + "\"q");
      std::string expected = R"({"outcome":"INVALID_INPUT","message":)";
      append_json_string(expected, a.message);
      expected += R"(,"value":null,"unit":null,"si":[)";
      for (std::size_t i = 0; i < 200; ++i) {
        const std::string symbol = "x" + std::to_string(i);
        const double value = static_cast<double>(i) / 7.0;
        a.si.emplace_back(symbol, value);
        expected += (i ? ",[\"" : "[\"") + symbol + "\"," + float_repr(value) + "]";
      }
      expected += R"(],"values":[)";
      for (std::size_t i = 0; i < 300; ++i) {
        const std::string symbol = "s" + std::to_string(i);
        const double value = static_cast<double>(i) + 0.5;
        a.values.emplace_back(symbol, ResultJson::number(value), "u\n");
        expected += (i ? ",[\"" : "[\"") + symbol + "\"," + float_repr(value) + R"(,"u\n"])";
      }
      expected += "]}";
      ASSERT_EQ(answer_to_json(a), expected) << long_message << " " << shift;
    }
}

TEST(AnswerJson, OutcomeCodes) {
  const std::pair<Outcome, const char*> codes[] = {
      {Outcome::Solved, "SOLVED"},
      {Outcome::NeedsInput, "NEEDS_INPUT"},
      {Outcome::InvalidInput, "INVALID_INPUT"},
      {Outcome::OutOfScope, "OUT_OF_SCOPE"},
      {Outcome::InternalError, "INTERNAL_ERROR"},
      {Outcome::UnrecognizedFormat, "UNRECOGNIZED_FORMAT"},
      {Outcome::Ambiguous, "AMBIGUOUS"},
  };
  for (const auto& [outcome, code] : codes)
    EXPECT_EQ(answer_to_json(make_answer(outcome, "m")),
              std::string(R"({"outcome":")") + code + R"(","message":"m","value":null,"unit":null})");
}

}  // namespace
}  // namespace ov
