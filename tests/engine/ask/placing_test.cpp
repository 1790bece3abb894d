// The placing steps of a capability match: assignments, lists, and numbers
// and choices placed by their context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ask/assignments.h"
#include "engine/ask/lists.h"
#include "engine/ask/numbers.h"
#include "tests/engine/ask/reading_fixture.h"

namespace ov::ask {
namespace {

using fixture::choice_input;
using fixture::input;
using fixture::output;
using fixture::package_of;
using fixture::procedure;
using fixture::StepRun;
using Strings = std::vector<std::string>;

// One question with the state expected after the placing steps. An empty list is checked as empty,
// so a case that gives no doubts demands that there are none.
struct Expect {
  const char* question;
  // Each value is written as symbol=type:value, for example "m=Text:3 kg", so the chosen value
  // type is checked too.
  Strings values;
  Strings doubts;
  std::size_t unread = 0;
  Strings used = {"*"};  // "*": not checked
};

// Runs the same steps, in the order given, on each question. The order matters where steps are
// combined: a later step sees what an earlier one has placed and used.
template <class... Steps>
void check(const Package& package, const char* key, const std::vector<Expect>& cases, Steps... steps) {
  for (const Expect& c : cases) {
    // A new run per question, so no placed values or used tokens carry over to the next one.
    StepRun run(package, c.question, key);
    run.run(steps...);
    EXPECT_EQ(run.values(), c.values) << c.question;
    EXPECT_EQ(run.state.reading.doubts, c.doubts) << c.question;
    EXPECT_EQ(run.state.reading.unread, c.unread) << c.question;
    if (c.used != Strings{"*"}) {
      EXPECT_EQ(run.used(), c.used) << c.question;
    }
  }
}

// "mech" mixes input kinds so that each assignment rule has a target. "other" owns q, which makes
// q a symbol of the package but not of "mech", and "plain" has an input named "values" that is not
// declared as a vector.
Package assignment_package() {
  return package_of({
      procedure("mech", "Mechanics", "", "",
                {input("m", "mass"), input("n", "ratio"), input("x", "ratio"),
                 choice_input("particle", {"electron", "free electron"}), input("v", "speed"),
                 input("values", "", "vector"), input("k", "ratio", "integer")}),
      procedure("plain", "Plain", "", "", {input("values", "")}),
      procedure("other", "Other", "", "", {input("q", "ratio")}),
  });
}

// A value that breaks its input's rule leaves a doubt and no used tokens, as "m = 3" without a
// unit does. A symbol of another procedure counts its number as unread: "q = 3" uses the 3 alone.
// Given twice, the last value stands and a doubt is added. "M" finds m when no input has the
// capital form, and 50 % becomes 0.5 for a ratio. A fraction for an integer input is passed on as
// a float.
TEST(Assignments, PlacedOnTheInputOfTheSymbol) {
  check(assignment_package(), "mech",
        {
            {"m = 3 kg", {"m=Text:3 kg"}, {}, 0, {"m", "=", "3", "kg"}},
            {"m = 3", {}, {"m needs a unit of its kind"}, 0, {}},
            {"m = 3 s", {}, {"m needs a unit of its kind"}, 0, {}},
            {"n = 2", {"n=Float:2.0"}, {}, 0, {"n", "=", "2"}},
            {"x = 50 %", {"x=Float:0.5"}, {}, 0, {"x", "=", "50", "%"}},
            {"n = 2 kg", {}, {"n is a pure number, but a unit is written after it"}, 0, {}},
            {"particle: electron.", {"particle=Text:electron"}, {}, 0, {"particle", ":", "electron"}},
            {"particle: Electron and more", {"particle=Text:Electron"}, {}},
            {"particle: free electron", {}, {"particle is written as an expression this reader does not read"}},
            {"M = 3 kg", {"m=Text:3 kg"}, {}},
            {"q = 3", {}, {}, 1, {"3"}},
            {"q = fast", {}, {}, 0, {}},
            {"v = 3 m/s, v = 4 m/s", {"v=Text:4 m/s"}, {"v is given twice"}},
            {"values = [1, 2, 3]", {"values=Json:[1,2,3]"}, {}},
            {"k = 2.5", {"k=Float:2.5"}, {}},
            {"m =", {}, {}},
        },
        place_assignments);
  // The input is not a vector here, so the list is left untouched: no doubt, nothing unread and
  // nothing used.
  check(assignment_package(), "plain", {{"values = [1, 2, 3]", {}, {}, 0, {}}}, place_assignments);
}

Package list_package(std::vector<InputSpec> inputs) { return package_of({procedure("lists", "Lists", "", "", inputs)}); }

// A list in running text needs commas and a closing "and": "2, 4, 6 and 8" is one, while "2 and
// 4", "3 5 7" and "1, 2 and 3, 4" are left alone without a doubt. Its numbers become floats,
// whereas a bracketed list keeps its integers. With one input the first list is placed and the
// second counts as unread.
TEST(Lists, FoundAndPlacedInQuestionOrder) {
  check(list_package({input("u", "", "vector")}),
        "lists",
        {
            {"the values 2, 4, 6 and 8", {"u=Json:[2.0,4.0,6.0,8.0]"}, {}, 0, {"2", ",", "4", ",", "6", "and", "8"}},
            {"2 and 4", {}, {}, 0, {}},
            {"1, 2 and 3, 4", {}, {}, 0, {}},
            {"3 5 7", {}, {}, 0, {}},
            {"[1, 2] and [3, 4]", {"u=Json:[1,2]"}, {}, 1},
            {"[1, x]", {}, {"a list that is not a list of numbers"}, 0, {"[1, x]"}},
        },
        place_lists);
  const char* pairs = "points (1, 2) and (3, 4)";
  // The doubt and the unread count arise once per pair, hence twice for two points.
  const std::vector<Expect> pair_cases = {
      {pairs, {}, {"points written as pairs are read only by a documented form",
                   "points written as pairs are read only by a documented form"}, 2}};
  check(list_package({input("p", "", "matrix")}), "lists", pair_cases, place_lists);
  // Making the input optional changes nothing for pairs.
  check(list_package({input("p", "", "matrix", false)}), "lists", pair_cases, place_lists);
  // With a vector and a matrix both required, a single matrix is not placed and counts as unread.
  // Once the vector is optional, as in the next check, the matrix goes to p.
  check(list_package({input("u", "", "vector"), input("p", "", "matrix")}), "lists",
        {{"[[1, 0], [0, 1]]", {}, {}, 1}}, place_lists);
  check(list_package({input("u", "", "vector", false), input("p", "", "matrix")}), "lists",
        {{"[[1, 0], [0, 1]]", {"p=Json:[[1,0],[0,1]]"}, {}, 0}}, place_lists);
  // With no input that takes a list, the list is still found: its token is used and it counts as
  // unread.
  check(list_package({}), "lists", {{"[1, 2, 3]", {}, {}, 1, {"[1, 2, 3]"}}}, place_lists);
}

TEST(Lists, TheWordsBeforeListsChooseTheirInputs) {
  // "first" and "then" match neither meaning, so the lists go to the inputs in question order,
  // without a doubt.
  check(list_package({input("u", "", "vector", true, "alpha list"), input("w", "", "vector", true, "beta list")}),
        "lists", {{"first [1, 2] then [3, 4]", {"u=Json:[1,2]", "w=Json:[3,4]"}, {}}}, place_lists);
  const Package positions = list_package(
      {input("u", "", "vector", true, "initial position"), input("w", "", "vector", true, "final position")});
  // "final" and "initial" decide against the question order, so the first list goes to w.
  // "position" fits both inputs equally; then the question order is kept, but with a doubt.
  check(positions, "lists",
        {
            {"final [1, 2] and initial [3, 4]", {"u=Json:[3,4]", "w=Json:[1,2]"}, {}},
            {"position [1, 2] and position [3, 4]", {"u=Json:[1,2]", "w=Json:[3,4]"},
             {"which list is which is not clear from the words before them"}},
        },
        place_lists);
  // Inputs that assignments filled take no list.
  check(positions, "lists", {{"u = [5, 6] and [1, 2]", {"u=Json:[5,6]", "w=Json:[1,2]"}, {}}},
        place_assignments, place_lists);
}

TEST(Numbers, PlacedByUnitsAndWords) {
  // These meanings share the word "object" with the question, and the units tell mass from speed.
  const Package motion = package_of({procedure(
      "ke", "Kinetic energy", "", "",
      {input("m", "mass", "number", true, "mass of the object"), input("v", "speed", "number", true, "speed of the object")})});
  // The same symbols and kinds, but with meanings that share no word with the question, which
  // leaves the units to decide.
  const Package unrelated = package_of({procedure(
      "ke", "Kinetic energy", "", "", {input("m", "mass", "number", true, "inertia"), input("v", "speed", "number", true, "pace")})});
  const char* question = "A 3 kg object moves at 4 m/s.";
  check(motion, "ke", {{question, {"m=Text:3 kg", "v=Text:4 m/s"}, {}, 0}}, place_numbers);
  // Words that meet no input's words: each number's unit fits one input only
  // and no other number has its dimension, so it goes there.
  check(unrelated, "ke", {{question, {"m=Text:3 kg", "v=Text:4 m/s"}, {}, 0}}, place_numbers);
  // Two numbers of one dimension still need their words.
  const Package two_speeds = package_of({procedure(
      "add", "Velocity addition", "", "", {input("u", "speed", "number", true, "pace"), input("v", "speed", "number", true, "drift")})});
  // Both values are speeds, and neither "pace" nor "drift" occurs in the question, so both stay
  // unplaced and count as unread.
  check(two_speeds, "add", {{"A ship at 0.5 c fires a probe at 0.3 c.", {}, {}, 2}}, place_numbers);
  // Numbers taken by an assignment or a list are not free.
  check(motion, "ke", {{"m = 3 kg and 4 m/s for the object", {"m=Text:3 kg", "v=Text:4 m/s"}, {}, 0}},
        place_assignments, place_numbers);
}

// A single plain number may go to a single counting input without matching words, as 7 does in
// "There are 7 here." It is held back when its words point to an output, when it is not whole,
// when a unit follows, or when a second number competes.
TEST(Numbers, LoneNumberAndExponents) {
  Procedure counting = procedure("count", "Counting", "", "", {input("N", "ratio", "integer", true, "number of items")});
  // The output's meaning contains "trials", which is what keeps "7 trials" away from N.
  counting.outputs = {output("p", "total count of trials")};
  check(package_of({counting}), "count",
        {
            {"There are 7 here.", {"N=Int:7"}, {}, 0},
            {"There are 7 trials.", {}, {}, 1},      // its words point to an output
            {"There are 7.5 here.", {}, {}, 1},      // not whole
            {"There are 7 kg here.", {}, {}, 1},     // not plain
            {"about 10^3 atoms", {"N=Int:10"}, {}, 0},  // the exponent is not a free number
            {"7 and 8 here", {}, {}, 2},
        },
        place_numbers);
}

TEST(Numbers, PercentagesIntegersAndResultWords) {
  // The meaning is the one thing that varies, to show that it decides how a percentage is scaled.
  const auto efficiency = [](const char* meaning) {
    return package_of({procedure("eff", "Engine", "", "", {input("e", "ratio", "number", true, meaning)})});
  };
  // For a plain ratio 40 % becomes 0.4; when the meaning itself speaks of a percentage, the value
  // stays 40.0.
  check(efficiency("efficiency of the engine"), "eff", {{"an efficiency of 40 %", {"e=Float:0.4"}, {}}}, place_numbers);
  check(efficiency("efficiency as a percentage"), "eff", {{"an efficiency of 40 %", {"e=Float:40.0"}, {}}},
        place_numbers);
  const Package electrons =
      package_of({procedure("el", "Electrons", "", "", {input("N", "ratio", "integer", true, "number of electrons")})});
  // Fractions and percentages are refused for an integer input even when the word matches. A whole
  // number beyond the 64-bit range is clamped: 1e30 becomes 9223372036854775807.
  check(electrons, "el",
        {
            {"with 2.5 electrons", {}, {}, 1},
            {"with 3 electrons", {"N=Int:3"}, {}, 0},
            {"with 40 % electrons", {}, {}, 1},
            {"with 1e30 electrons", {"N=Int:9223372036854775807"}, {}, 0},
        },
        place_numbers);
  Procedure level = procedure("lvl", "Levels", "", "", {input("n", "ratio", "number", true, "level number")});
  level.outputs = {output("E", "energy of the level")};
  // "energy level" matches the output's meaning as well as "level number", so 3 is still placed
  // but carries a doubt that keeps the reading from being complete.
  check(package_of({level}), "lvl", {{"The energy level 3.", {"n=Float:3.0"}, {"the words before 3 describe a result, not n"}}},
        place_numbers);
}

TEST(Choices, FoundAsRunsOfTheQuestionsWords) {
  // "spin up" contains the other value "up", so both are found and neither is placed. With "up"
  // alone there is one match, and without any match there is no doubt.
  check(package_of({procedure("spin", "Spin", "", "", {choice_input("s", {"up", "spin up"})})}), "spin",
        {
            {"an electron with spin up", {}, {"several values of s are written"}},
            {"an electron pointing up", {"s=Text:up"}, {}},
            {"an electron", {}, {}},
        },
        place_choices);
  // The words of a value must stand next to each other and in order: a comma between them or the
  // reversed "electron, free" gives no match.
  check(package_of({procedure("el", "Electron", "", "", {choice_input("kind", {"free electron", "bound"})})}), "el",
        {
            {"a free electron", {"kind=Text:free electron"}, {}},
            {"a free, fast electron", {}, {}},
            {"an electron, free", {}, {}},
        },
        place_choices);
}

}  // namespace
}  // namespace ov::ask
