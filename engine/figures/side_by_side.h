// The figure that shows the answer itself: the numeric outputs of the most
// common unit as bars side by side, and the bar chart of one series with at
// most one highlighted bar.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/charts.h"
#include "engine/figures/context.h"
#include "engine/figures/records.h"

namespace ov::fig {

// The most bars (and value lines) of the side-by-side figure.
inline constexpr std::size_t kMaxSideBySide = 12;

// The largest group of numeric outputs sharing one unit (the earliest unit
// among equals), when it has at least `least_count` members.
std::optional<DrawnFigure> values_side_by_side(const FigureContext& context, std::size_t least_count);

// bar_chart of one series; the highlighted list holds `highlighted` when given.
std::string single_series_bars(const std::vector<std::string>& categories, const BarSeries& series,
                               std::optional<std::size_t> highlighted, std::string_view category_label,
                               std::string_view value_label, std::string_view headline);

}  // namespace ov::fig
