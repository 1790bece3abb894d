// Operations on a sweep candidate that the figures varying one input share:
// the interval around the entered value, the sample values, thinning a value
// list, and the texts that name the varied input and the answer's outputs in
// axis labels and captions. All are pure functions of their arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/figures/context.h"
#include "engine/figures/records.h"

namespace ov::fig {

// The interval [lo, hi] that the samples of the candidate span, by its step,
// range flags, integer flag and value, then cut to its bounds; never empty.
std::pair<double, double> sweep_range(const SweepCandidate& candidate);
// The sample values for about `count` samples (at least 2), ascending unless
// fixed; the entered value is always among them (within 1e-12 of its size).
std::vector<double> sweep_values(const SweepCandidate& candidate, std::size_t count);
// At most `count` values taken evenly from the list, the first and last
// always among them.
std::vector<double> thin_values(const std::vector<double>& values, std::size_t count);
// "Barrier width (nm)": the label capitalised and cut to 52 characters, with
// the display unit.
std::string sweep_axis_label(const SweepCandidate& candidate);
// The name of the varied quantity in captions: "x", "E[1]", "A[2,2]", "the
// number in s".
std::string sweep_reference(const SweepCandidate& candidate);
// The meaning of the output with that symbol, else its symbol.
std::string output_meaning(const std::vector<OutputEntry>& entries, std::string_view symbol);
// The short text of the candidate's category output in the entries.
std::optional<std::string> text_output_value(const std::vector<OutputEntry>& entries,
                                             const SweepCandidate& candidate);

// Within the tolerance of the entered value v: |x - v| <= max(|v|, 1e-300) * 1e-12.
double value_tolerance(double v);
// Ascending order with NaN after every number: a strict weak order on any doubles.
bool ascending_nan_last(double a, double b);

}  // namespace ov::fig
