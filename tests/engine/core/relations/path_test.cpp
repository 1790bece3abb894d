// The relation path of solve, through the JSON interface.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/last_solved.h"
#include "engine/core/solve_json.h"
#include "tests/engine/core/relations/fixture.h"

namespace ov {
namespace {

using relfix::ask;
using relfix::message_of;
using relfix::outcome_of;

std::string solve_text(std::string_view request) { return solve_json(relfix::package(), request); }

TEST(RelationPath, SolvesAndWritesTheFullAnswer) {
  EXPECT_EQ(solve_text(R"({"key":"k","inputs":{"a":"2 m","b":"300 cm"}})"),
            R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"m","solved_for":"c",)"
            R"("si":[["a",2.0],["b",3.0]],"target":"c","phrase":"length","assumptions":["lengths add"],)"
            R"("name":"Sum","equation":"c = a + b"})");
  const auto& record = last_solved();
  ASSERT_TRUE(record.has_value());
  const auto& echo = record->answer.input_echo;
  ASSERT_EQ(echo.size(), 2u);
  EXPECT_EQ(echo[1].symbol, "b");
  EXPECT_EQ(echo[1].unit, "m");
  EXPECT_EQ(echo[1].value, 3.0);
  EXPECT_EQ(echo[1].text, "300 cm");
  // Solving for another symbol of the same relation.
  Json a = ask(R"({"key":"k","inputs":{"c":"5 m","b":"3 m"},"target":"a"})");
  EXPECT_EQ(outcome_of(a), "SOLVED");
  EXPECT_EQ(a.find("value")->to_double(), 2.0);
  EXPECT_EQ(a.find("solved_for")->as_string(), "a");
}

TEST(RelationPath, RequestRefusals) {
  const struct {
    const char* request;
    const char* outcome;
    const char* message;
  } cases[] = {
      // Missing quantities: the lhs becomes the target, the rest are asked for.
      {R"({"key":"k","inputs":{"a":"2 m"}})", "NEEDS_INPUT",
       "k needs b (length, m). Example: solve('k', a='... m', b='... m')."},
      // No target and the lhs given: every other unknown is listed.
      {R"({"key":"k","inputs":{"c":"2 m"}})", "NEEDS_INPUT",
       "k needs a (length, m), b (length, m). Example: solve('k', a='... m', b='... m')."},
      {R"({"key":"k","inputs":{"a":"2 m"},"target":"a"})", "INVALID_INPUT",
       "a is given as an input and asked for as the target."},
      {R"({"key":"k","inputs":{"a":"2 m","b":"1 m","c":"3 m"}})", "INVALID_INPUT",
       "every quantity of k is given; leave out the one to compute (or pass target=)."},
      {R"({"key":"k","inputs":{"d":"2 m"}})", "INVALID_INPUT",
       "'d' is not an input of k. It takes: a (length, m), b (length, m), c (length, m)."},
      {R"({"key":"k","inputs":{"a":"2 m"},"target":"z"})", "INVALID_INPUT",
       "target 'z' is not a quantity of k. It has: a (length, m), b (length, m), c (length, m)."},
      {R"({"key":"k","inputs":{"a":"2 kg"}})", "INVALID_INPUT",
       "a is a length: its unit must be like m, not 'kg'."},
      {R"({"key":"k","inputs":{"a":"two"}})", "INVALID_INPUT",
       "cannot read a='two': give a number and a unit of length (e.g. '3 m')."},
      {R"({"key":"k","inputs":{"a":"2 parsecs"}})", "INVALID_INPUT",
       "cannot read a='2 parsecs': give a number and a unit of length (e.g. '3 m')."},
      {R"({"key":"nothing","inputs":{}})", "INVALID_INPUT", "unknown capability 'nothing'"},
      // A symbol whose kind the package lacks.
      {R"({"key":"broken","inputs":{"p":"1"}})", "INVALID_INPUT",
       "Broken: the kind of p is not defined in the package."},
      // A relation without symbols.
      {R"({"key":"empty","inputs":{"x":1}})", "INVALID_INPUT", "'x' is not an input of empty. It takes: ."},
      {R"({"key":"empty","inputs":{}})", "INVALID_INPUT",
       "every quantity of empty is given; leave out the one to compute (or pass target=)."},
      // The defaults fill in the rest.
      {R"({"key":"ke","inputs":{"E":"1 J"}})", "INVALID_INPUT",
       "every quantity of ke is given; leave out the one to compute (or pass target=)."},
  };
  for (const auto& c : cases) {
    Json a = ask(c.request);
    EXPECT_EQ(outcome_of(a), c.outcome) << c.request;
    EXPECT_EQ(message_of(a), c.message) << c.request;
    EXPECT_EQ(a.find("si"), nullptr) << c.request;  // no partial SI list
  }
}

TEST(RelationPath, NamesReachTheirSymbols) {
  // speed/initial is u, so v = 2 u is solved for v.
  Json a = ask(R"({"key":"motion","inputs":{"speed/initial":"3 m/s"}})");
  EXPECT_EQ(outcome_of(a), "SOLVED") << message_of(a);
  EXPECT_EQ(a.find("value")->to_double(), 6.0);
  EXPECT_EQ(a.find("solved_for")->as_string(), "v");
  // Kind and role keep their letter case.
  EXPECT_EQ(message_of(ask(R"({"key":"motion","inputs":{"Speed/initial":"3 m/s"}})")),
            "'Speed/initial' is not an input of motion. It takes: v (speed, m/s), u (speed/initial, m/s).");
  // A label, a description and a target by kind and role.
  EXPECT_EQ(ask(R"({"key":"motion","inputs":{"Launch Speed":"3 m/s"}})").find("value")->to_double(), 6.0);
  EXPECT_EQ(ask(R"({"key":"motion","inputs":{"starting_pace":"3 m/s"}})").find("value")->to_double(), 6.0);
  EXPECT_EQ(ask(R"({"key":"motion","inputs":{"v":"3 m/s"},"target":"speed/initial"})").find("value")->to_double(),
            1.5);
  // The same symbol under two names: the later value counts, the note too.
  Json twice = ask(R"({"key":"motion","inputs":[["u","1 m/s"],["v","9"],["starting pace","3 m/s"]],"target":"v"})");
  EXPECT_EQ(message_of(twice), "v is given as an input and asked for as the target.");
  Json again = ask(R"({"key":"motion","inputs":[["u","1 m/s"],["starting pace","3 m/s"]]})");
  EXPECT_EQ(again.find("value")->to_double(), 6.0);
  ASSERT_TRUE(last_solved().has_value());
  const auto& echo = last_solved()->answer.input_echo;
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].text, "3 m/s");
  // A bare number is read in the kind's unit, and its note says so.
  ask(R"({"key":"motion","inputs":{"u":3}})");
  ASSERT_TRUE(last_solved().has_value());
  EXPECT_EQ(last_solved()->answer.input_echo.at(0).text, "3 m/s");
}

TEST(RelationPath, SolverFailuresAreWorded) {
  Json both = ask(R"({"key":"sq","inputs":{"y":4}})");
  EXPECT_EQ(outcome_of(both), "AMBIGUOUS");
  EXPECT_EQ(message_of(both),
            "Square: these inputs allow 2 values of the root (x): 2, -2. The formula alone cannot choose between "
            "them; use a capability or a condition that tells them apart.");
  EXPECT_EQ(both.find("solved_for")->as_string(), "x");
  EXPECT_EQ(both.find("si")->dump(), R"([["y",4.0]])");

  Json one = ask(R"({"key":"sqp","inputs":{"y":4}})");
  EXPECT_EQ(outcome_of(one), "SOLVED") << message_of(one);
  EXPECT_EQ(one.find("value")->to_double(), 2.0);

  Json sign = ask(R"({"key":"dens","inputs":{"m":"0 kg","V":"1 m^3"}})");
  EXPECT_EQ(outcome_of(sign), "INVALID_INPUT");
  EXPECT_EQ(message_of(sign),
            "Density: the mass (m) must be greater than zero, but it was given as 0 kg. Check this input.");

  // An evaluation error removes the form; with no other form there is no real value.
  Json lambert = ask(R"({"key":"lw","inputs":{"x":0.5}})");
  EXPECT_EQ(outcome_of(lambert), "INVALID_INPUT");
  EXPECT_EQ(message_of(lambert),
            "Lambert: with these inputs, no real value of ratio (w) satisfies the formula (it would need, for "
            "example, the square root or logarithm of a negative number, or a division by zero). These inputs "
            "cannot all hold at once: check each value and its unit.");
  // On its branch it computes.
  Json lower = ask(R"({"key":"lw","inputs":{"x":-0.1}})");
  EXPECT_EQ(outcome_of(lower), "SOLVED") << message_of(lower);
  EXPECT_NEAR(lower.find("value")->to_double().value_or(0), -3.577152063957297, 1e-12);
}

TEST(RelationPath, CancellationAndConsistency) {
  // 1.0000000000003 - 1 keeps about two certain digits.
  Json imprecise = ask(R"({"key":"diff","inputs":{"a":"1.0000000000003 m","b":"1 m"}})");
  EXPECT_EQ(outcome_of(imprecise), "OUT_OF_SCOPE");
  EXPECT_EQ(message_of(imprecise),
            "Difference: with these inputs only about 2 significant digits of the gap (x) are certain (nearly "
            "equal quantities cancel in the formula): the gap \u2248 3e-13 m. Give the inputs with more "
            "significant digits, or check that they are not almost equal by mistake.");
  EXPECT_EQ(imprecise.find("solved_for")->as_string(), "x");

  Json fine = ask(R"({"key":"diff","inputs":{"a":"5 m","b":"2 m"}})");
  EXPECT_EQ(outcome_of(fine), "SOLVED");
  EXPECT_EQ(fine.find("assumptions")->dump(), R"(["straight line","the situation is: flat ground, no wind"])");

  // A relation whose dimensions do not agree never answers SOLVED, and the
  // precision check does not run for it.
  for (const char* inputs : {R"({"a":"5 m","b":"2 m"})", R"({"a":"1.0000000000003 m","b":"1 m"})"}) {
    std::string out = solve_text(std::string(R"({"key":"diffbad","inputs":)") + inputs + "}");
    auto parsed = parse_json(out);
    ASSERT_TRUE(parsed.ok()) << out;
    const Json& a = *parsed.value;
    EXPECT_EQ(outcome_of(a), "INTERNAL_ERROR") << out;
    EXPECT_EQ(message_of(a), "") << out;
    EXPECT_TRUE(a.find("value")->is_null()) << out;
    EXPECT_EQ(a.find("unit")->as_string(), "m");
    EXPECT_EQ(a.find("phrase")->as_string(), "the gap");
    EXPECT_EQ(a.find("si")->items().size(), 2u);
    EXPECT_EQ(a.find("assumptions")->dump(), R"(["straight line","the situation is: flat ground"])");
    EXPECT_FALSE(last_solved().has_value());
  }
}

TEST(RelationPath, Defaults) {
  // The default's offset is added; a default whose unit does not read is dropped.
  Json a = ask(R"({"key":"heat","inputs":{"dT":"5 K"}})");
  EXPECT_EQ(outcome_of(a), "SOLVED") << message_of(a);
  EXPECT_EQ(a.find("value")->to_double(), 298.15);
  EXPECT_EQ(a.find("si")->dump(), R"([["dT",5.0],["T",293.15]])");
  EXPECT_EQ(a.find("assumptions")->dump(), R"(["room temperature"])");
  ASSERT_TRUE(last_solved().has_value());
  EXPECT_EQ(last_solved()->answer.input_echo.at(1).text, "default: room temperature");
  // A difference given in degC carries no offset.
  Json d = ask(R"({"key":"heat","inputs":{"dT":"20 degC","T":"300 K"}})");
  EXPECT_EQ(d.find("value")->to_double(), 320.0);
  // The default that does not read leaves dT unknown.
  EXPECT_EQ(message_of(ask(R"({"key":"heat","inputs":{}})")),
            "heat needs dT (temperature_difference, K). Example: solve('heat', T='... K', dT='... K').");
  // The target is not filled from its default.
  Json t = ask(R"({"key":"heat","inputs":{"T2":"300 K","dT":"10 K"},"target":"T"})");
  EXPECT_EQ(t.find("value")->to_double(), 290.0);
  // A default breaking its symbol's sign is quoted by its note.
  Json note = ask(R"({"key":"ke","inputs":{}})");
  EXPECT_EQ(outcome_of(note), "INVALID_INPUT");
  EXPECT_EQ(message_of(note),
            "Kinetic energy: Initial Speed (v) must be greater than zero, but it was given as default: a brisk "
            "walk backwards. Check this input.");
  EXPECT_EQ(note.find("si")->dump(), R"([["m",2.0],["v",-3.0]])");
  // A target without forms has no real value.
  Json no_forms = ask(R"({"key":"ke","inputs":{"v":"2 m/s"}})");
  EXPECT_EQ(message_of(no_forms),
            "Kinetic energy: with these inputs, no real value of kinetic energy (E) satisfies the formula (it "
            "would need, for example, the square root or logarithm of a negative number, or a division by zero). "
            "These inputs cannot all hold at once: check each value and its unit.");
}

TEST(RelationPath, ProcedureFirst) {
  Package both = relfix::package();
  Procedure p;
  p.key = "k";
  p.name = "Procedure";
  both.procedures.push_back(p);
  Answer a = solve(both, "k", {}, std::nullopt);
  EXPECT_EQ(answer_texts(a).name, "Procedure");
  EXPECT_EQ(find_procedure(both.relations, "k"), &both.relations[0]);
  EXPECT_EQ(find_procedure(both.relations, "K"), nullptr);
  EXPECT_EQ(find_procedure(both.procedures, "k"), &both.procedures[0]);
}

}  // namespace
}  // namespace ov
