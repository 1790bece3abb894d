/*
 * Meters the repeated solves behind one figure by count, script work and time. The SamplerState
 * made by start_sampler goes through each call and carries the running totals. sample_solve checks
 * the budgets, counts the solve and takes one of two paths: without an estimate the solve runs
 * with no work limit set here and its work becomes the estimate; with one it runs under a
 * WorkBudget cut from what is left. Calling take_own_estimate beforehand puts the first sample on
 * the limited path too. remaining_samples turns the same budgets into a number to plan with.
 */
#include "engine/figures/sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/script/worklimit.h"

namespace ov::fig {
namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();
// With a time figure, at most the solves that fit into this many milliseconds.
constexpr double kWorkMillis = 450;
// An estimate from which a time figure lifts the solve limit to 400.
constexpr std::uint64_t kLargeEstimate = 20000;

class SteadyFigureClock final : public FigureClock {
 public:
  std::chrono::nanoseconds now() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
};

// Sticks at the largest count on overflow, because a total that wrapped would make a spent budget
// look unused.
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? kMaxU64 : r;
}

std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? kMaxU64 : r;
}

std::uint64_t sub_floor(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// A double as a count: negative or NaN give 0, 2^64 or more the largest count.
std::uint64_t to_count(double x) {
  // Written as a negation so that NaN, for which x > 0 is false, also ends here.
  if (!(x > 0)) return 0;
  if (x >= 18446744073709551616.0) return kMaxU64;
  return static_cast<std::uint64_t>(x);
}

// The cap can rise midway: with a budget of 50 and a time figure it is 50 until a first solve sets
// an estimate of, say, 30000, then 400.
std::uint64_t count_cap(const SamplerState& s) {
  if (s.time_figure && s.estimate && *s.estimate >= kLargeEstimate) return kMaxSampleSolves;
  return s.solve_limit;
}

// The work budget W of the whole request; needs the estimate.
std::uint64_t work_budget(const SamplerState& s) {
  const std::uint64_t estimate = *s.estimate;
  // A time figure of 3 ms allows 150 estimates' worth of work, so an estimate of 20000 gives
  // 3000000; at 1.125 ms or less the factor stays at 400.
  if (s.time_figure) return to_count(std::min(kWorkMillis / *s.time_figure, 400.0) * static_cast<double>(estimate));
  // One and a half estimates per permitted solve: 2000 units and a limit of 400 give 1200000.
  return mul_sat(mul_sat(estimate, s.solve_limit), 3) / 2;
}

std::uint64_t per_solve_cap(const SamplerState& s, std::uint64_t w) {
  const std::uint64_t estimate = *s.estimate;
  // One solve may take an eighth of the budget or 1.5 estimates, whichever is larger, but no more
  // than is left. Of 1200000 with an estimate of 2000 that is 150000, or 100000 once 1100000 are
  // used.
  const std::uint64_t cap = std::min(std::max(w / 8, add_sat(estimate, estimate / 2)), sub_floor(w, s.work_used));
  return std::max<std::uint64_t>(cap, 1);
}

Answer limited_solve(SamplerState& s, const RequestInputs& inputs) {
  const std::uint64_t cap = per_solve_cap(s, work_budget(s));
  const std::uint64_t c0 = WORK_COUNT;
  Answer answer;
  {
    // The guard lifts the limit on every exit, a throwing solve included.
    WorkBudget budget(cap);
    answer = solve(*s.package, s.key, inputs, s.target);
    budget.end();
    s.limit_hit = budget.take_hit();
  }
  const std::uint64_t spent = WORK_COUNT - c0;
  s.work_used = add_sat(s.work_used, spent);
  // work_used is held against the budget; limited_work and limited_solves only feed the average
  // cost in remaining_samples.
  s.limited_work = add_sat(s.limited_work, spent);
  s.limited_solves = add_sat(s.limited_solves, 1);
  return answer;
}

Answer first_solve(SamplerState& s, const RequestInputs& inputs) {
  const std::uint64_t c0 = WORK_COUNT;
  Answer answer = solve(*s.package, s.key, inputs, s.target);
  const std::uint64_t spent = WORK_COUNT - c0;
  // The raised figure is also what gets charged: a first solve of 300 units counts as 2000.
  s.estimate = std::max(spent, kMinWorkEstimate);
  s.work_used = *s.estimate;
  return answer;
}

std::string relation_meaning(const Package& package, std::string_view key, std::string_view symbol) {
  const Relation* rel = find_by_key(package.relations, key);
  if (!rel) return {};
  for (const RelationSymbol& sym : rel->symbols)
    if (sym.name == symbol) return sym.desc;
  return {};
}

}  // namespace

const FigureClock& steady_figure_clock() {
  static const SteadyFigureClock clock;
  return clock;
}

bool is_solved(const Answer& answer) { return answer.outcome == Outcome::Solved; }

std::uint64_t solve_limit_of(std::optional<std::uint64_t> budget) {
  if (!budget) return kMaxSampleSolves;
  return std::clamp<std::uint64_t>(*budget, 1, kMaxSampleSolves);
}

SamplerState start_sampler(const Package& package, std::string key, std::optional<std::string> target,
                           std::optional<std::uint64_t> budget, std::optional<double> ms,
                           const FigureClock& clock) {
  SamplerState s;
  // work_budget divides by this figure, so an unusable one is dropped as if none had been given.
  if (ms && *ms > 0 && std::isfinite(*ms)) s.time_figure = ms;
  s.start = clock.now();
  // Clock and package are held by pointer and must outlive the state.
  s.clock = &clock;
  s.package = &package;
  s.key = std::move(key);
  s.target = std::move(target);
  s.solve_limit = solve_limit_of(budget);
  return s;
}

// Leaves work_used alone, unlike first_solve, so the request's own solve is not charged to the
// samples.
void take_own_estimate(SamplerState& state, std::uint64_t work_units) {
  state.estimate = std::max(work_units, kMinWorkEstimate);
}

std::uint64_t elapsed_micros(const SamplerState& state) {
  const std::chrono::nanoseconds now = state.clock->now();
  // A negative difference cast to unsigned would be huge and use up the time at once.
  if (now < state.start) return 0;
  return static_cast<std::uint64_t>((now - state.start).count()) / 1000;
}

bool sampler_allows_solve(const SamplerState& state) {
  if (state.solves_started >= count_cap(state)) return false;
  if (state.estimate && work_budget(state) <= state.work_used) return false;
  return elapsed_micros(state) < kFigureTimeMicros;
}

std::optional<Answer> sample_solve(SamplerState& state, const RequestInputs& inputs) {
  // Cleared before the budget check, so that a refused call does not report an earlier solve's
  // hit.
  state.limit_hit = false;
  if (!sampler_allows_solve(state)) return std::nullopt;
  // Counted before solving, so a solve that fails, is stopped or throws uses up the count as well.
  state.solves_started = add_sat(state.solves_started, 1);
  if (state.estimate) {
    Answer answer = limited_solve(state, inputs);
    if (state.limit_hit || !is_solved(answer)) return std::nullopt;
    return answer;
  }
  Answer answer = first_solve(state, inputs);
  if (!is_solved(answer)) return std::nullopt;
  return answer;
}

std::uint64_t remaining_samples(const SamplerState& state) {
  std::uint64_t c = sub_floor(count_cap(state), state.solves_started);
  if (state.estimate) {
    const std::uint64_t cost =
        state.limited_solves == 0 ? *state.estimate : std::max<std::uint64_t>(state.limited_work / state.limited_solves, 1);
    c = std::min(c, sub_floor(work_budget(state), state.work_used) / std::max<std::uint64_t>(cost, 1));
  }
  const std::uint64_t elapsed = elapsed_micros(state);
  if (elapsed >= kFigureTimeMicros) return 0;
  // No solve yet means no pace to measure, and the division below would be by zero.
  if (state.solves_started == 0) return c;
  // The pace includes time spent between solves: 50000 microseconds over 20 solves is 2500 for
  // one, so the 200000 left allow 80 more.
  const std::uint64_t per_solve = std::max<std::uint64_t>(elapsed / state.solves_started, 1);
  return std::min(c, (kFigureTimeMicros - elapsed) / per_solve);
}

std::vector<OutputEntry> answer_outputs(const Package& package, std::string_view key, const Answer& answer) {
  std::vector<OutputEntry> out;
  if (const Procedure* proc = find_procedure(package, key)) {
    out.reserve(answer.values.size());
    for (const OutputValue& v : answer.values) {
      // The declaration the engine matched, else found by the symbol.
      const OutputSpec* declared = v.declared ? v.declared : find_output(*proc, v.symbol);
      std::string meaning = declared ? declared->meaning : std::string();
      out.push_back(OutputEntry{v.symbol, v.unit, std::move(meaning), v.value.json()});
    }
    return out;
  }
  if (!answer.value) return out;
  const std::string symbol = answer.solved_for.value_or("");
  out.push_back(OutputEntry{symbol, answer.unit.value_or(""), relation_meaning(package, key, symbol),
                            Json::number(*answer.value)});
  return out;
}

}  // namespace ov::fig
