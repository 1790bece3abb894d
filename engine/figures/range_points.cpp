/*
 * Turns a sweep candidate into points sorted by x, each holding the numbers and text read from one
 * answer. A RangeSampler serves one call of sample_range: it either walks outward from the entered
 * value or makes a pass over a sample list, with a second pass if refinement proposes values. Both
 * routes collect in out_, where a value without an answer stays as a gap and one stopped by the
 * work limit is listed apart. Each pass ends sorted, because refinement looks at neighbouring
 * points.
 */
#include "engine/figures/range_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/figures/complex.h"
#include "engine/figures/sweep.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

// The outward search: at most this many steps each side, until this many
// useful points, and at most 4 x max(count, 24) solves.
constexpr int kOutwardSteps = 400;
constexpr std::size_t kOutwardUseful = 16;
constexpr std::size_t kOutwardTriesPerCount = 4;
constexpr std::size_t kOutwardLeastCount = 24;
// Refinement: at least this many samples left; 8 to 25 intervals.
constexpr std::uint64_t kRefineLeast = 8;
constexpr double kRefineMinIntervals = 8;
constexpr double kRefineMaxIntervals = 25;

// Serves a single run: state, context and candidate are held by reference and must outlive it, and
// run moves the result out.
class RangeSampler {
 public:
  RangeSampler(SamplerState& state, const FigureContext& context, const SweepCandidate& candidate)
      : state_(state), context_(context), c_(candidate) {}

  RangeSamples run(std::size_t count) {
    if (c_.outward) {
      outward(count);
    } else {
      pass(sweep_values(c_, std::max<std::size_t>(count, 3)));
      if (const auto refined = refinement()) pass(*refined);
    }
    return std::move(out_);
  }

 private:
  void add_users_point() { out_.points.push_back(point_from(context_.outputs, c_, c_.value)); }

  void add_sampled_point(double x) {
    const std::optional<Answer> answer = sample_solve(state_, inputs_with_sample(context_.request_inputs, c_, x));
    if (answer) {
      out_.points.push_back(point_from(answer_outputs(*state_.package, state_.key, *answer), c_, x));
    } else if (state_.limit_hit) {
      // The limit flag separates a solve that ran out of work from inputs without an answer; such
      // a value makes no point and so is no gap.
      out_.too_long.push_back(x);
    } else {
      RangePoint gap;
      // One empty slot per selector keeps numbers[k] valid for the same k as in a solved point.
      gap.numbers.assign(c_.plot_selectors.size(), std::nullopt);
      gap.x = x;
      out_.points.push_back(std::move(gap));
    }
  }

  std::size_t useful_count() const {
    return static_cast<std::size_t>(
        std::count_if(out_.points.begin(), out_.points.end(), [](const RangePoint& p) { return p.useful(); }));
  }

  bool outside_bounds(double x) const { return (c_.lower && x < *c_.lower) || (c_.upper && x > *c_.upper); }

  // Whole steps away from the entered value, below then above, until enough
  // points are useful.
  void outward(std::size_t count) {
    add_users_point();
    // A count of 10 allows 4 x 24 = 96 solves, a count of 30 allows 120.
    const std::size_t most_tries = kOutwardTriesPerCount * std::max(count, kOutwardLeastCount);
    std::size_t tries = 0;
    for (int j = 1; j <= kOutwardSteps; ++j) {
      for (const double x : {c_.value - j, c_.value + j}) {
        // Tested before each value, so the search can end between the lower and the upper one of a
        // step. The entered value's point counts as useful too if it holds anything.
        if (useful_count() >= kOutwardUseful || !sampler_allows_solve(state_) || tries >= most_tries) {
          sort_points();
          return;
        }
        // A skipped value uses up no try, so beyond one bound the search goes on along the other
        // side alone.
        if (outside_bounds(x)) continue;
        add_sampled_point(x);
        ++tries;
      }
    }
    sort_points();
  }

  bool known(double x) const {
    return std::any_of(out_.points.begin(), out_.points.end(), [x](const RangePoint& p) { return p.x == x; }) ||
           std::find(out_.too_long.begin(), out_.too_long.end(), x) != out_.too_long.end();
  }

  // One pass over the sample list, ends first, then midpoints.
  void pass(const std::vector<double>& samples) {
    const double tol = value_tolerance(c_.value);
    // The loop runs on when no more solves are allowed, since the entered value may still come up
    // and its point needs none.
    for (const std::size_t i : bisection_order(samples.size())) {
      const double x = samples[i];
      if (known(x)) continue;
      if (std::fabs(x - c_.value) <= tol) {
        add_users_point();
      } else if (sampler_allows_solve(state_)) {
        add_sampled_point(x);
      }
    }
    sort_points();
  }

  // The values between the neighbours of the first and last useful points,
  // when most points of the first pass had no answer.
  std::optional<std::vector<double>> refinement() const {
    if (c_.integer || c_.step || !c_.fixed_samples.empty()) return std::nullopt;
    std::vector<std::size_t> useful;
    for (std::size_t i = 0; i < out_.points.size(); ++i)
      if (out_.points[i].useful()) useful.push_back(i);
    const std::size_t p = out_.points.size();
    // With 4 useful points of 9 the range is refined (8 < 9), with 5 of 10 it is not. The test for
    // empty must come first, as front and back are read below.
    if (useful.empty() || 2 * useful.size() >= p || remaining_samples(state_) < kRefineLeast) return std::nullopt;
    const std::size_t a = useful.front() == 0 ? 0 : useful.front() - 1;
    const std::size_t b = std::min(useful.back() + 1, p - 1);
    const double xa = out_.points[a].x;
    const double xb = out_.points[b].x;
    const double half = std::floor(0.5 * static_cast<double>(remaining_samples(state_)));
    // With 30 samples left this gives 15 intervals, with 8 left 8, and with 60 left 25. Only the n
    // - 1 inner values are new, so 8 intervals need at most 7 solves and fit the least budget.
    const auto n = static_cast<std::size_t>(std::min(std::max(kRefineMinIntervals, half), kRefineMaxIntervals));
    std::vector<double> out;
    for (std::size_t i = 1; i < n; ++i) out.push_back(xa + static_cast<double>(i) * (xb - xa) / static_cast<double>(n));
    return out;
  }

  void sort_points() {
    std::stable_sort(out_.points.begin(), out_.points.end(),
                     [](const RangePoint& a, const RangePoint& b) { return ascending_nan_last(a.x, b.x); });
  }

  SamplerState& state_;
  const FigureContext& context_;
  const SweepCandidate& c_;
  RangeSamples out_;
};

}  // namespace

bool RangePoint::useful() const {
  // An empty text or a number 0 still counts, because only presence is tested.
  return text || std::any_of(numbers.begin(), numbers.end(), [](const auto& n) { return n.has_value(); });
}

RangePoint point_from(const std::vector<OutputEntry>& entries, const SweepCandidate& candidate, double x) {
  RangePoint p;
  p.numbers.reserve(candidate.plot_selectors.size());
  for (const OutputSelector& s : candidate.plot_selectors) p.numbers.push_back(output_number(entries, s));
  p.x = x;
  p.text = text_output_value(entries, candidate);
  return p;
}

RangeSamples sample_range(SamplerState& state, const FigureContext& context, const SweepCandidate& candidate,
                          std::size_t count) {
  return RangeSampler(state, context, candidate).run(count);
}

}  // namespace ov::fig
