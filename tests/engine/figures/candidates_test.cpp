/*
 * Checks how the inputs of a solved request become candidates for a sweep.
 * collect_sweep_candidates lists them from the request context alone; sweep_candidates then tries
 * values through a SamplerState, drops inputs that change nothing, ranks the rest and picks a
 * range mode. The probing tests install a curve as the solver, solve once for the context, build a
 * sampler and read back the values that were tried. Curve and control are shared between tests, so
 * the fixture sets and clears both.
 */
#include "engine/figures/candidates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/figures/kinds.h"
#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/json_numbers.h"
#include "tests/engine/figures/range_fixture.h"

namespace ov::fig {
namespace {

using figfix::curve_of_x;
using figfix::recorded_numbers;
using figfix::solve_curve;
using testing::number;
using Outputs = std::vector<std::pair<std::string, Json>>;

std::vector<std::string> symbols(const std::vector<SweepCandidate>& list) {
  std::vector<std::string> out;
  // An entry of a list is written with its zero-based index, such as v[0]; a whole input is its
  // symbol alone.
  for (const SweepCandidate& c : list) out.push_back(c.symbol + (c.entry ? "[" + std::to_string(*c.entry) + "]" : ""));
  return out;
}

class Candidates : public ::testing::Test {
 protected:
  void SetUp() override {
    figfix::reset();
    // The default answer is y = 1 for whatever is asked, so no input responds unless a test
    // installs its own curve.
    figfix::set_curve([](const ArgMap&) { return NativeOutcome::computed({{"y", number(1)}}, 0.0); });
  }
  void TearDown() override {
    figfix::reset();
    // A curve may hold references to a test's local variables, as in ProbeSetsSetTheRangeMode, so
    // it must not outlive the test.
    figfix::set_curve(nullptr);
  }
  figfix::ManualClock clock;
};

TEST_F(Candidates, NumbersFirstThenVectorEntriesThenTexts) {
  RequestInputs twelve;
  for (int i = 1; i <= 12; ++i) twelve.emplace_back("p" + std::to_string(i), EngineValue::text(std::to_string(i)));
  const auto many = solve_curve(twelve);
  const auto first_ten = collect_sweep_candidates(many.context);
  // Twelve inputs qualify, and the list is cut after the first ten in request order.
  EXPECT_EQ(symbols(first_ten), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9",
                                                           "p10"}));
  EXPECT_EQ(first_ten[0].label, "p1");  // no meaning: the symbol

  const auto mixed = solve_curve({{"x", EngineValue::text("2")},
                                  {"v", EngineValue::text("1, 2, 3, 4, 5, 6, 7, 8, 9, 10")},
                                  {"w", EngineValue::text("6 cm")},
                                  {"p1", EngineValue::floating(1.5)}});
  const auto list = collect_sweep_candidates(mixed.context);
  // v was given second but its entries come after the plain numbers, and six of its ten entries
  // are offered.
  EXPECT_EQ(symbols(list), (std::vector<std::string>{"x", "w", "p1", "v[0]", "v[1]", "v[2]", "v[3]", "v[4]", "v[5]"}));
  EXPECT_EQ(list[1].written_unit, "cm");
  EXPECT_EQ(list[1].display_unit, "cm");
  EXPECT_EQ(list[1].lower, 5.0);
  EXPECT_EQ(list[2].value, 1.5);
  // Index 1 is entry 2 in the label, since labels count from one.
  EXPECT_EQ(list[4].label, "positions, entry 2");
  EXPECT_EQ(list[4].value, 2);
  EXPECT_EQ(list[4].display_unit, "m");
  // A candidate for one entry still carries the full list, including the entries that are not
  // offered themselves.
  EXPECT_EQ(list[4].list_values.size(), 10u);
  EXPECT_FALSE(list[4].lower);
}

TEST_F(Candidates, NumbersInsideATextAndIntegersWithoutUnits) {
  const auto text = solve_curve({{"t", EngineValue::text("CH4 and 2.5 mol")}, {"n", EngineValue::text("12 kg")}});
  const auto list = collect_sweep_candidates(text.context);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].label, "the number 4 in t (CH4 and 2.5 mol)");
  EXPECT_EQ(list[0].value, 4);
  EXPECT_TRUE(list[0].integer);
  ASSERT_TRUE(list[0].text_form);
  // Start is included and end is not: in "CH4" the digit 4 is character 2, so the span is 2 to 3.
  // The 2.5 gives no candidate because its digits are parts of a decimal.
  EXPECT_EQ(list[0].text_form->start, 2u);
  EXPECT_EQ(list[0].text_form->end, 3u);

  // In a gate list a digit written against a letter names a thing (the qubit
  // of H0, the gate CNOT01) and is no quantity to sweep; a digit standing
  // alone still is.
  const auto gates = solve_curve({{"gates", EngineValue::text("H0 CNOT01 X1")}});
  EXPECT_TRUE(collect_sweep_candidates(gates.context).empty());
  // The 0 of Rz0 and the 01 of CNOT01 touch letters and are names. The 3 stands behind a
  // parenthesis, so it is the one quantity.
  const auto repeated = solve_curve({{"gates", EngineValue::text("H0 Rz0(3) CNOT01")}});
  const auto angle = collect_sweep_candidates(repeated.context);
  ASSERT_EQ(angle.size(), 1u);
  EXPECT_EQ(angle[0].value, 3);

  // Runs of 7 digits and the parts of decimals are passed over; two runs at most.
  const auto runs = solve_curve({{"t", EngineValue::text("1234567 x 3.5 y 8 z 9 w 10")}});
  const auto taken = collect_sweep_candidates(runs.context);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].value, 8);
  EXPECT_EQ(taken[1].value, 9);

  const auto whole = solve_curve({{"n", EngineValue::text("12")}, {"k", EngineValue::text("2.5")}});
  const auto ints = collect_sweep_candidates(whole.context);
  ASSERT_EQ(ints.size(), 1u);
  EXPECT_TRUE(ints[0].integer);
  EXPECT_EQ(ints[0].display_unit, "");
}

TEST_F(Candidates, MatrixEntriesOnlyWhenNothingElse) {
  const EngineValue matrix = EngineValue::text("1 2 3; 4 5 6; 7 8 9");
  const auto alone = solve_curve({{"m", matrix}});
  const auto list = collect_sweep_candidates(alone.context);
  // The first four of nine entries, counted along the rows.
  EXPECT_EQ(symbols(list), (std::vector<std::string>{"m[0]", "m[1]", "m[2]", "m[3]"}));
  // Index 3 with rows of 3 gives 3 / 3 = 1 and remainder 0, which is row 2, column 1 when counted
  // from one. The value there is 4.
  EXPECT_EQ(list[3].label, "a matrix, row 2 column 1");
  EXPECT_EQ(list[3].row_length, 3u);
  EXPECT_EQ(list[3].value, 4);
  const auto with_number = solve_curve({{"m", matrix}, {"x", EngineValue::text("2")}});
  EXPECT_EQ(symbols(collect_sweep_candidates(with_number.context)), (std::vector<std::string>{"x"}));
}

TEST_F(Candidates, NodeNamesLeaveNumberInputsOut) {
  // The edges name the nodes 1, 2 and 3, so the 2 given for x can be a node name and x is left
  // out. n is kept although it is also 2, and 2.5 matches no node.
  const auto graph = solve_curve({{"g", EngineValue::text("1-2, 2-3")},
                                  {"x", EngineValue::text("2")},
                                  {"n", EngineValue::text("2")},
                                  {"p1", EngineValue::text("2.5")}});
  EXPECT_EQ(request_node_names(graph.context), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(symbols(collect_sweep_candidates(graph.context)), (std::vector<std::string>{"n", "p1"}));
}

TEST_F(Candidates, ZeroThatNeverRespondsIsProbedAndDropped) {
  const auto r = solve_curve({{"x", EngineValue::text("0")}});
  SamplerState s = figfix::curve_sampler(clock);
  EXPECT_TRUE(sweep_candidates(s, r.context).empty());
  // The values come in pairs around 0 because scaling a zero would not move it. The pair of 0.5 is
  // recorded twice, as it is tried again before the wider pairs of 1 and 3.
  EXPECT_EQ(recorded_numbers("x"), (std::vector<double>{-0.5, 0.5, -0.05, 0.05, -0.5, 0.5, -1, 1, -3, 3}));
}

TEST_F(Candidates, IntegerProbesStayInTheRange) {
  // k = 3 with minimum 1: the range is 1..7 before probing.
  const auto r = solve_curve({{"k", EngineValue::text("3")}});
  SamplerState s = figfix::curve_sampler(clock);
  EXPECT_TRUE(sweep_candidates(s, r.context).empty());
  // Four steps below 3 would reach -1, but the minimum cuts the range at 1, so 0 is not tried
  // while the upper side still goes to 7.
  EXPECT_EQ(recorded_numbers("k"), (std::vector<double>{2, 4, 2, 4, 1, 5, 6, 7}));
}

TEST_F(Candidates, RankedByResponseWithSelectorsAndCategory) {
  // The curve reads x, p1 and p2 without checking that they were found, so the request must give
  // all three.
  figfix::set_curve([](const ArgMap& args) {
    const double x = args.find("x")->second.as_number();
    const double p = args.find("p1")->second.as_number();
    const double q = args.find("p2")->second.as_number();
    return NativeOutcome::computed({{"y", number(x * x + 0.001 * p)}, {"ok", Json::boolean(q < 2.5)}}, 0.0);
  });
  const auto r = solve_curve(
      {{"p1", EngineValue::text("1")}, {"p2", EngineValue::text("2")}, {"x", EngineValue::text("2")}});
  SamplerState s = figfix::curve_sampler(clock);
  const auto ranked = sweep_candidates(s, r.context);
  // p2 changes only the verdict (score 1 + 0); x changes y most; p1 barely.
  ASSERT_EQ(symbols(ranked), (std::vector<std::string>{"p2", "x", "p1"}));
  // p2 moves the verdict and not y, so it has nothing to plot and is described by its category
  // alone.
  EXPECT_TRUE(ranked[0].plot_selectors.empty());
  EXPECT_EQ(ranked[0].category_output, "ok");
  EXPECT_EQ(ranked[1].plot_selectors, (std::vector<OutputSelector>{OutputSelector::whole("y")}));
  EXPECT_EQ(ranked[1].category_output, "ok");  // none changed: the context's text output
  // The first probes already showed a response, so no wider range mode was needed.
  EXPECT_FALSE(ranked[1].step || ranked[1].symmetric || ranked[1].logarithmic || ranked[1].outward);
}

TEST_F(Candidates, ProbeSetsSetTheRangeMode) {
  struct Case {
    const char* what;
    double entered;
    // Up to this distance y stays at the entered value, so probes nearer than that see no change.
    // The larger the distance, the wider the probe set that first gets a response, and that set
    // decides the mode.
    double responds_beyond;  // y changes only this far from the entered value
    bool step, symmetric, logarithmic;
  };
  const Case cases[] = {
      {"half step", 1, 0.45, true, false, false},
      {"symmetric", 1, 1.5, false, true, false},
      {"logarithmic", 1, 2.5, false, false, true},
      {"symmetric around 0", 0, 2.5, false, true, false},
  };
  for (const Case& c : cases) {
    figfix::reset();
    // The lambda holds c by reference, which is fine while the pass lasts; the next pass installs
    // a new curve before it solves.
    figfix::set_curve(curve_of_x([&](double x) -> std::optional<Outputs> {
      return Outputs{{"y", number(std::fabs(x - c.entered) > c.responds_beyond ? x : c.entered)}};
    }));
    const auto r = solve_curve({{"x", EngineValue::floating(c.entered)}});
    SamplerState s = figfix::curve_sampler(clock);
    const auto ranked = sweep_candidates(s, r.context);
    ASSERT_EQ(ranked.size(), 1u) << c.what;
    EXPECT_EQ(ranked[0].step.has_value(), c.step) << c.what;
    EXPECT_EQ(ranked[0].symmetric, c.symmetric) << c.what;
    EXPECT_EQ(ranked[0].logarithmic, c.logarithmic) << c.what;
  }
}

TEST_F(Candidates, OutwardWhenOnlyFarValuesAnswer) {
  figfix::set_curve([](const ArgMap& args) {
    const auto n = args.find("n")->second.as_integer();
    // Refuses 6 to 18 apart from 12 itself, so the entered request can be solved while its
    // neighbours cannot. The nearest values that answer are 5 and 19, where the expected list
    // starts.
    if (n != 12 && std::abs(n - 12) <= 6) return NativeOutcome::refused("not here");
    return NativeOutcome::computed({{"y", number(static_cast<double>(n))}}, 0.0);
  });
  const auto r = solve_curve({{"n", EngineValue::text("12")}});
  SamplerState s = figfix::curve_sampler(clock);
  const auto ranked = sweep_candidates(s, r.context);
  ASSERT_EQ(ranked.size(), 1u);
  EXPECT_TRUE(ranked[0].outward);
  const std::vector<double> tried = recorded_numbers("n");
  // The outward set stops after 8 answers: 5, 19, 4, 20, 3, 21, 2, 22.
  EXPECT_EQ(std::vector<double>(tried.end() - 8, tried.end()), (std::vector<double>{5, 19, 4, 20, 3, 21, 2, 22}));
}

TEST_F(Candidates, LowBudgetKeepsTheFirstUnprobed) {
  figfix::control().outputs = {};
  const auto r = solve_curve({{"x", EngineValue::text("2")}, {"p1", EngineValue::text("3")}});
  {
    SamplerState s = figfix::curve_sampler(clock, 9);
    // Building the sampler costs no sample, so the full budget is still there when the candidates
    // are chosen.
    ASSERT_EQ(remaining_samples(s), 9u);
    const auto list = sweep_candidates(s, r.context);
    EXPECT_EQ(symbols(list), (std::vector<std::string>{"x"}));
    // Without probes nothing is known about which outputs respond, so the candidate takes over the
    // selectors of the context.
    EXPECT_EQ(list[0].plot_selectors, r.context.plot_selectors);
    EXPECT_TRUE(list[0].fixed_samples.empty());
    EXPECT_EQ(figfix::control().calls, 0);
  }
  {
    SamplerState s = figfix::curve_sampler(clock, 5);
    // With even fewer samples the points are fixed in advance at 0.7 and 1.3 times the entered 2,
    // which is 1.4 and 2.6.
    EXPECT_EQ(sweep_candidates(s, r.context).at(0).fixed_samples, (std::vector<double>{0.7 * 2, 1.3 * 2}));
  }
  const auto big = solve_curve({{"n", EngineValue::text("40")}});
  SamplerState s = figfix::curve_sampler(clock, 2);
  ASSERT_EQ(remaining_samples(s), 2u);
  const auto list = sweep_candidates(s, big.context);
  ASSERT_EQ(list.size(), 1u);
  // A large integer gets fractions of itself, coarse ones first: 40 / 2 = 20, 40 / 4 = 10, then
  // 30. The order matters because eight values are listed and two samples are left.
  EXPECT_EQ(list[0].fixed_samples, (std::vector<double>{20, 10, 30, 5, 15, 3, 35, 1}));
  EXPECT_TRUE(list[0].logarithmic);
}

TEST_F(Candidates, ProbingStopsWhenTheBudgetRunsShort) {
  figfix::set_curve(curve_of_x([](double x) -> std::optional<Outputs> { return Outputs{{"y", number(x)}}; }));
  RequestInputs inputs;
  // Three inputs that the curve ignores stand ahead of x, the one input that would respond.
  for (int i = 1; i <= 3; ++i) inputs.emplace_back("p" + std::to_string(i), EngineValue::text("1"));
  inputs.emplace_back("x", EngineValue::text("2"));
  const auto r = solve_curve(inputs);
  // 30 samples: a cap of 3 candidates; nothing responds to p1..p3, which
  // spend the samples before x is reached.
  SamplerState s = figfix::curve_sampler(clock, 30);
  EXPECT_TRUE(sweep_candidates(s, r.context).empty());
  // The budget is a hard limit on solver calls, even when probing ends with no candidate.
  EXPECT_LE(figfix::control().calls, 30);
}

}  // namespace
}  // namespace ov::fig
