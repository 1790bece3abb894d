// The complex plane of the roots figure: how many sample values a sweep asks
// for, and the view window with one scale for both axes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/figures/plot.h"

namespace ov::fig {

// The most complex outputs the figure draws, and the most sample values it asks for.
inline constexpr std::size_t kMaxRoots = 4;
inline constexpr std::size_t kMaxRootSamples = 31;

// min(max(min(N, 9), floor(0.3 N), 2), 31) for N remaining samples.
std::size_t roots_sample_count(std::uint64_t remaining);

// The two axes of the complex plane.
struct PlaneView {
  AxisScale x;  // the real part, pixels 96..504
  AxisScale y;  // the imaginary part, pixels 278..44
};

// A window centred on the values, 1.16 times their larger span high and
// 408/234 times as wide, so that one unit has the same length on both axes.
// NaN values are skipped; the lists are never both empty of numbers.
PlaneView complex_plane_view(const std::vector<double>& re, const std::vector<double>& im);

}  // namespace ov::fig
