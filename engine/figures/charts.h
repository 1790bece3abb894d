// The shared chart drawers: lines against a numeric x axis with shaded bands
// and a marked point, bars by category, and a matrix as shaded cells. Each
// returns the SVG body of a drawn figure; none samples or writes titles.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/plot.h"

namespace ov::fig {

// One series of a line chart; absent points are gaps.
struct PlotSeries {
  std::string label;
  std::vector<PlotPoint> points;
};

// One sample of the shading: consecutive samples with the same label form one
// shaded band; samples without a label are not shaded.
struct ShadeSample {
  double x = 0;
  std::optional<std::string> label;
};

// The scales that line_chart chooses. x: the range lo..hi, widened when empty
// or not finite, with a margin for discrete positions or an empty range. y:
// from the y values (the marked point's y last), none when no value is a
// number.
AxisScale line_chart_x_scale(double lo, double hi, bool discrete, bool log_x);
std::optional<AxisScale> line_chart_y_scale(const std::vector<double>& values, std::optional<double> marked_y);

// Series against a numeric x axis over lo..hi. The scales follow the data (the
// y axis turns logarithmic for positive values over more than three decades,
// and a linear y axis cuts off far outliers); `discrete` gives the x range a
// margin and every point a dot; `points_only` leaves the lines between the
// dots out (whole-number inputs); `log_x` asks for a logarithmic x axis when
// the range allows it. The marked point, when given, is drawn last with its
// label, where the label covers neither a legend nor the end of a curve, and
// is never clipped. The body holds the clip marker that push_figure replaces.
std::string line_chart(const std::vector<PlotSeries>& series, const std::vector<ShadeSample>& shading,
                       double lo, double hi, std::string_view x_label, std::string_view y_label,
                       std::optional<XY> marked, std::string_view marked_label,
                       std::string_view headline, bool discrete, bool log_x, bool points_only = false);

// One series of bars: value i belongs to category i; absent values are gaps.
struct BarSeries {
  std::string name;
  std::vector<std::optional<double>> values;
};

// Bars by category on a value axis that includes zero, or runs
// logarithmically for positive values over more than four decades. With one
// series, highlighted categories stand out against grey bars. Empty text when
// there is no category or no value.
std::string bar_chart(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                      const std::vector<std::size_t>& highlighted, std::string_view category_label,
                      std::string_view value_label, std::string_view headline);

// A matrix (at least one row) as square cells shaded by size and sign, with
// the numbers written inside when there are at most 144 cells, and row and
// column labels. Cells that are not finite are empty squares.
std::string heat_cells(const std::vector<std::vector<double>>& matrix,
                       const std::vector<std::string>& row_labels,
                       const std::vector<std::string>& column_labels, std::string_view headline);

}  // namespace ov::fig
