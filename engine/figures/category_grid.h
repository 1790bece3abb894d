// The grid of the category figure: its size from the sample allowance, the
// edges of its cells between the sample values, and the axis over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/figures/plot.h"

namespace ov::fig {

// The side k of the grid for `remaining` samples, at most 11; below 5 there
// is no grid.
std::size_t category_grid_side(std::uint64_t remaining);
// The n + 1 cell edges of n ascending sample values: midpoints inside, half a
// step beyond the ends; a single value is both edges of its cell.
std::vector<double> cell_edges(const std::vector<double>& samples);
// The axis from the first to the last sample value with 6 % margins, on
// pixels start..end; an empty or infinite span is widened first.
AxisScale grid_axis(const std::vector<double>& samples, double start, double end);

}  // namespace ov::fig
