// Re-solving the capability at sample inputs. Every sample solve of one
// figure request goes through one SamplerState, which holds it to a count
// of solves, an amount of script work (derived from the work of the
// request's own solve) and 250 ms from the start, and fences each solve with
// this thread's work limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/answer.h"
#include "engine/core/pack.h"
#include "engine/core/solve.h"
#include "engine/figures/records.h"
#include "engine/figures/values.h"

namespace ov::fig {

// A monotonic clock; differences are what count.
class FigureClock {
 public:
  virtual ~FigureClock() = default;
  virtual std::chrono::nanoseconds now() const = 0;
};

// The real monotonic clock (std::chrono::steady_clock).
const FigureClock& steady_figure_clock();

// The most sample solves of one figure request, and its time in microseconds.
inline constexpr std::uint64_t kMaxSampleSolves = 400;
inline constexpr std::uint64_t kFigureTimeMicros = 250'000;
// The least estimate of one solve's work, in work units.
inline constexpr std::uint64_t kMinWorkEstimate = 2000;

struct SamplerState {
  std::optional<double> time_figure;       // milliseconds per solve, positive and finite
  std::optional<std::uint64_t> estimate;   // work units of one solve
  std::chrono::nanoseconds start{0};
  const FigureClock* clock = nullptr;
  const Package* package = nullptr;
  std::string key;
  std::optional<std::string> target;
  std::uint64_t solves_started = 0;
  std::uint64_t solve_limit = kMaxSampleSolves;
  std::uint64_t limited_work = 0;
  std::uint64_t limited_solves = 0;
  std::uint64_t work_used = 0;
  bool limit_hit = false;  // the most recent sample solve was stopped by the work limit
};

// The solve limit of a request's "budget": 400 when absent or above 400, 1 for 0.
std::uint64_t solve_limit_of(std::optional<std::uint64_t> budget);
// A fresh state whose start is the clock's reading now.
SamplerState start_sampler(const Package& package, std::string key, std::optional<std::string> target,
                           std::optional<std::uint64_t> budget, std::optional<double> ms,
                           const FigureClock& clock);
// The estimate taken from the request's own solve: its work, at least 2000.
void take_own_estimate(SamplerState& state, std::uint64_t work_units);

// Microseconds since the start; 0 when the clock reads earlier.
std::uint64_t elapsed_micros(const SamplerState& state);
// Whether the count, work and time budgets allow one more solve now.
bool sampler_allows_solve(const SamplerState& state);

// The answer when the sample solves; none when a budget is spent, the work
// limit stopped it (limit_hit set) or the engine gave another outcome.
std::optional<Answer> sample_solve(SamplerState& state, const RequestInputs& inputs);
// How many more sample solves the budgets allow now.
std::uint64_t remaining_samples(const SamplerState& state);

// The outputs of a solved answer as the figures read them.
std::vector<OutputEntry> answer_outputs(const Package& package, std::string_view key, const Answer& answer);

// Whether an answer's outcome is SOLVED.
bool is_solved(const Answer& answer);

}  // namespace ov::fig
