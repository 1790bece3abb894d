/*
 * Checks how a sampler rations repeated solves by count, by work units and by time. The sampler
 * tests start a state from the fixture package, mostly feed it the work of an own answer first,
 * then script the next solve through figfix::control() and read back both the state and the
 * recorded calls and caps. That control block and the WORK_ counters live outside the test object,
 * so the fixture resets before and after each test. The last two tests check how answers and
 * inputs are described from a package.
 */
#include "engine/figures/sampler.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/solve.h"
#include "engine/figures/builder.h"
#include "engine/script/worklimit.h"
#include "tests/engine/figures/fixture.h"

namespace ov::fig {
namespace {

using namespace std::chrono_literals;

class Sampler : public ::testing::Test {
 protected:
  void SetUp() override { figfix::reset(); }
  void TearDown() override { figfix::reset(); }

  // The state reads its time from the fixture's clock, so advancing clock after this call moves
  // the time the sampler sees. Leaving out budget and ms selects the defaults, which the tests
  // below pin at 400 solves and 250 ms.
  SamplerState state(std::string key = "square", std::optional<std::uint64_t> budget = std::nullopt,
                     std::optional<double> ms = std::nullopt) {
    return start_sampler(figfix::package(), std::move(key), std::nullopt, budget, ms, clock);
  }

  figfix::ManualClock clock;
  const RequestInputs square_inputs{{"x", EngineValue::text("2 m")}};
};

TEST_F(Sampler, OwnAnswerSetsTheEstimateAndTheFirstCap) {
  SamplerState s = state();
  // An own answer of 500 units still gives an estimate of 2000, the same least value that a cheap
  // first solve gets in the next test.
  take_own_estimate(s, 500);
  EXPECT_EQ(s.estimate, 2000u);
  const auto answer = sample_solve(s, square_inputs);
  ASSERT_TRUE(answer);
  ASSERT_EQ(figfix::control().caps.size(), 1u);
  EXPECT_EQ(figfix::control().caps[0], 150'000u);
  // The cap holds for the length of one solve. Left in force, it would cut off later solves that
  // have nothing to do with sampling.
  EXPECT_EQ(WORK_LIMIT, WORK_UNLIMITED);
  EXPECT_EQ(s.solves_started, 1u);
  EXPECT_EQ(s.limited_solves, 1u);
}

TEST_F(Sampler, FirstSolveWithoutOwnAnswerIsUnlimited) {
  for (const std::uint64_t charge : {100u, 5000u}) {
    figfix::reset();
    figfix::control().charge = charge;
    SamplerState s = state();
    ASSERT_TRUE(sample_solve(s, square_inputs));
    // WORK_COUNT runs on from solve to solve, so WORK_COUNT - charge is the count at which this
    // solve began, and the recorded cap is the room left above it.
    EXPECT_EQ(figfix::control().caps.at(0), WORK_UNLIMITED - (WORK_COUNT - charge));
    // A charge of 100 is booked as 2000 and a charge of 5000 as 5000: the least value applies to
    // work_used as well as to the estimate.
    const std::uint64_t expected = std::max<std::uint64_t>(charge, 2000);
    EXPECT_EQ(s.estimate, expected);
    EXPECT_EQ(s.work_used, expected);
    EXPECT_EQ(s.limited_solves, 0u);
    EXPECT_EQ(s.limited_work, 0u);
  }
}

TEST_F(Sampler, SolveLimitOfOne) {
  // A budget of 0 is raised to 1, so both rounds allow exactly one sample. The reset at the top of
  // each round is needed for the call count to be 1 again.
  for (const std::uint64_t budget : {0u, 1u}) {
    figfix::reset();
    SamplerState s = state("square", budget);
    take_own_estimate(s, 10);
    EXPECT_EQ(remaining_samples(s), 1u);
    EXPECT_TRUE(sample_solve(s, square_inputs));
    EXPECT_FALSE(sample_solve(s, square_inputs));
    // The second solve was turned down by the count before it reached the solver. limit_hit is
    // kept for a solve that ran into its work cap.
    EXPECT_FALSE(s.limit_hit);
    EXPECT_EQ(figfix::control().calls, 1);
    EXPECT_EQ(remaining_samples(s), 0u);
  }
  EXPECT_EQ(solve_limit_of(std::nullopt), 400u);
  EXPECT_EQ(solve_limit_of(5000), 400u);
  EXPECT_EQ(solve_limit_of(7), 7u);
}

TEST_F(Sampler, WorkLimitStopsASampleAndTheNextCallClearsTheFlag) {
  SamplerState s = state();
  take_own_estimate(s, 500);
  // One unit past the cap of 150,000 that an own answer of 500 leads to.
  figfix::control().charge = 150'001;
  EXPECT_FALSE(sample_solve(s, square_inputs));
  EXPECT_TRUE(s.limit_hit);
  EXPECT_FALSE(WORK_LIMIT_HIT);
  EXPECT_EQ(WORK_LIMIT, WORK_UNLIMITED);
  // The stopped sample is booked in full, while the 500 units of the own answer are not part of
  // work_used.
  EXPECT_EQ(s.work_used, 150'001u);
  figfix::control().charge = 10;
  EXPECT_TRUE(sample_solve(s, square_inputs));
  EXPECT_FALSE(s.limit_hit);
}

TEST_F(Sampler, OtherOutcomesAreNoAnswerWithTheFlagClear) {
  SamplerState s = state();
  take_own_estimate(s, 500);
  figfix::control().refuse = true;
  EXPECT_FALSE(sample_solve(s, square_inputs));  // INVALID_INPUT
  EXPECT_FALSE(s.limit_hit);
  figfix::control().refuse = false;
  SamplerState u = state("unserved");
  take_own_estimate(u, 500);
  EXPECT_FALSE(sample_solve(u, {}));  // INTERNAL_ERROR
  EXPECT_FALSE(u.limit_hit);
  // Both failed solves did reach the solver, unlike samples turned down by a spent budget.
  EXPECT_EQ(figfix::control().calls, 2);
}

TEST_F(Sampler, TimeBudget) {
  SamplerState s = state();
  take_own_estimate(s, 500);
  // One microsecond short of the 250 ms budget, so a sample may still start; the next advance
  // lands exactly on the budget, which already counts as spent.
  clock.advance(249'999us);
  EXPECT_GT(remaining_samples(s), 0u);
  EXPECT_TRUE(sample_solve(s, square_inputs));
  clock.advance(1us);
  EXPECT_EQ(remaining_samples(s), 0u);
  EXPECT_FALSE(sample_solve(s, square_inputs));
  EXPECT_FALSE(s.limit_hit);
  EXPECT_EQ(figfix::control().calls, 1);
  EXPECT_FALSE(sampler_allows_solve(s));
}

TEST_F(Sampler, RemainingSamples) {
  SamplerState timed = state("square", std::nullopt, 9.0);
  take_own_estimate(timed, 2000);
  EXPECT_EQ(remaining_samples(timed), 50u);

  SamplerState s = state();
  take_own_estimate(s, 500);
  figfix::control().clock = &clock;
  figfix::control().advance = 10'000us;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(sample_solve(s, square_inputs));
  // Five solves of 10 ms use 50 ms of the 250 ms budget, and the remaining 200 ms hold 20 more at
  // the measured 10 ms each.
  EXPECT_EQ(remaining_samples(s), 20u);
}

TEST_F(Sampler, AThrowingSolveLiftsTheLimit) {
  SamplerState s = state();
  take_own_estimate(s, 500);
  figfix::control().throws = true;
  figfix::control().charge = 200'000;  // past the cap before it throws
  EXPECT_THROW(sample_solve(s, square_inputs), std::runtime_error);
  EXPECT_EQ(WORK_LIMIT, WORK_UNLIMITED);
  // The throws switch is not cleared here, so this second solve can answer only because the
  // fixture drops the switch after one throw.
  figfix::control().charge = 0;
  EXPECT_TRUE(sample_solve(s, square_inputs));
}

TEST_F(Sampler, AnswerOutputs) {
  figfix::control().outputs = {{"vel", Json::number(std::int64_t{3})},
                               {"zz", Json::string("x")},
                               {"E", Json::number(2.5)}};
  const Answer answer = solve(figfix::package(), "scripted", {}, std::nullopt);
  // The scripted answer carries bare values, so units and meanings come from the package. A symbol
  // with no meaning there, such as zz, gets an empty one, and the order of the answer is kept.
  const std::vector<OutputEntry> entries = answer_outputs(figfix::package(), "scripted", answer);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].symbol, "vel");
  EXPECT_EQ(entries[0].unit, "m/s");
  EXPECT_EQ(entries[0].meaning, "speed");
  EXPECT_EQ(entries[1].meaning, "");
  EXPECT_EQ(entries[2].symbol, "E");
  EXPECT_EQ(entries[2].meaning, "the energy");
  EXPECT_EQ(entries[2].value.as_number_text(), "2.5");
}

TEST_F(Sampler, RelationOutputsAndDescriptors) {
  const Package& rel = figfix::relation_package();
  const RequestInputs inputs{{"a", EngineValue::text("2 m")}, {"b", EngineValue::text("0.5 m")},
                             {"k", EngineValue::integer(1)}};
  const Answer answer = solve(rel, "sum", inputs, std::string("c"));
  ASSERT_TRUE(is_solved(answer)) << answer.message;
  const std::vector<OutputEntry> entries = answer_outputs(rel, "sum", answer);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].symbol, "c");
  EXPECT_EQ(entries[0].unit, "m");
  EXPECT_EQ(entries[0].meaning, "the total length");
  EXPECT_EQ(entries[0].value.as_number_text(), "2.5");

  // The relation lists c as an input too, although the solve above had it as the target, because
  // the descriptors belong to the relation and not to one request.
  const std::vector<InputDescriptor> d = input_descriptors(rel, "sum");
  ASSERT_EQ(d.size(), 4u);
  const struct {
    const char* symbol;
    std::optional<double> lower;
    const char* meaning;
    const char* unit;
  } expected[] = {{"c", std::nullopt, "the total length", "m"},
                  {"a", 0.0, "the first part", "m"},
                  {"b", 0.0, "", "m"},
                  {"k", std::nullopt, "a spare", "1"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d[i].symbol, expected[i].symbol);
    EXPECT_EQ(d[i].lower, expected[i].lower) << d[i].symbol;
    EXPECT_EQ(d[i].meaning, expected[i].meaning);
    EXPECT_EQ(d[i].kind_unit, expected[i].unit);
    EXPECT_EQ(d[i].type, "number");
    EXPECT_FALSE(d[i].upper);
    EXPECT_FALSE(d[i].declaration);
    EXPECT_TRUE(d[i].choices.empty());
  }
}

}  // namespace
}  // namespace ov::fig
