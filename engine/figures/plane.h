// Two-dimensional data in the plane on one scale for both axes: reading a
// small matrix of numbers out of an answer, the vectors a plane figure draws,
// and the equal-scale ranges that keep lengths and angles true.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/figures/context.h"
#include "engine/figures/plot.h"

namespace ov::fig {

// The rows of a JSON array of 1 to 40 rows, each of 1 to 40 finite numbers,
// all rows of one length; none otherwise.
std::optional<std::vector<std::vector<double>>> json_number_matrix(const Json& value);

// format_number with 4 digits of every entry.
std::vector<std::string> number_labels(const std::vector<double>& values);

// A two-entry vector of the request or of the answer.
struct PlaneVector {
  std::string name;
  double x = 0;
  double y = 0;
  bool answer = false;
};

// Whether the vector's unit (of its output entry, or of its input's kind)
// equals `unit` byte for byte; a vector whose entry or descriptor is not
// found has the empty unit.
bool unit_matches(const FigureContext& context, std::string_view unit, const PlaneVector& vector);

// The x scale (pixels 96..504) and y scale (278..44) that show the values
// with one unit of equal length across and up, centred, the larger extent
// covering 234 / 1.16 units. NaN values do not count; an empty or
// non-finite range is widened by a tenth of its lower end (1 at 0).
std::pair<AxisScale, AxisScale> equal_scale_ranges(const std::vector<double>& xs, const std::vector<double>& ys);

}  // namespace ov::fig
