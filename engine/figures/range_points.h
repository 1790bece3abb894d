// The points of the answer over an input range: the candidate's sample values
// solved in bisection order (or outward from the entered value), with one
// refinement pass where most samples had no answer. The entered value's point
// comes from the user's own answer and costs no solve.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/figures/context.h"
#include "engine/figures/records.h"
#include "engine/figures/sampler.h"

namespace ov::fig {

// One sampled point: a number per plot selector (absent where the selector
// gives none), the candidate's value, and the category output's short text.
struct RangePoint {
  std::vector<std::optional<double>> numbers;
  double x = 0;
  std::optional<std::string> text;

  // At least one number or the text is present.
  bool useful() const;
};

struct RangeSamples {
  std::vector<RangePoint> points;  // ascending by x (NaN last)
  std::vector<double> too_long;    // values the work limit stopped
};

// The point of the candidate's plot selectors and category output in the
// output entries, at x.
RangePoint point_from(const std::vector<OutputEntry>& entries, const SweepCandidate& candidate, double x);

// The points of the candidate, `count` samples asked for (at least 3 are
// used). Every solve goes through the sampler.
RangeSamples sample_range(SamplerState& state, const FigureContext& context, const SweepCandidate& candidate,
                          std::size_t count);

}  // namespace ov::fig
