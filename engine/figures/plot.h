// The fixed plot layout shared by every figure that plots against an axis:
// a plot area x 96..504, y 44..278 of the 520 x 340 document, with grid
// lines, tick labels, axis labels, a headline at the top left and a legend row
// at the top right; the value-to-pixel scales and the path data of curves.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::fig {

// Plot area, in document units.
inline constexpr double kPlotLeft = 96;
inline constexpr double kPlotRight = 504;
inline constexpr double kPlotTop = 44;
inline constexpr double kPlotBottom = 278;
inline constexpr double kPlotWidth = 408;
inline constexpr double kPlotHeight = 234;

// One axis: values lo..hi at pixel positions start..end, linear or following
// log10 of the value. The caller keeps lo < hi with a finite difference, and
// lo > 0 on a logarithmic scale; positions are not clamped.
struct AxisScale {
  double lo = 0;
  double hi = 1;
  double start = 0;
  double end = 1;
  bool logarithmic = false;

  double position(double v) const;
};

// Class cycles of series k (from 0): entry k mod 4.
inline constexpr std::array<std::string_view, 4> kCurveClasses{"ovp-c", "ovp-c2", "ovp-c3", "ovp-c4"};
inline constexpr std::array<std::string_view, 4> kDotClasses{"ovp-d", "ovp-d2", "ovp-d3", "ovp-d4"};
inline constexpr std::array<std::string_view, 4> kBarClasses{"ovp-b", "ovp-b2", "ovp-b3", "ovp-b4"};
inline constexpr std::array<std::string_view, 4> kBandClasses{"ovp-s", "ovp-s2", "ovp-s3", "ovp-s4"};
inline std::string_view curve_class(std::size_t k) { return kCurveClasses[k % 4]; }
inline std::string_view dot_class(std::size_t k) { return kDotClasses[k % 4]; }
inline std::string_view bar_class(std::size_t k) { return kBarClasses[k % 4]; }
inline std::string_view band_class(std::size_t k) { return kBandClasses[k % 4]; }

// A rectangle of the figure that a text or a legend covers.
struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// The room that texts of the fixed layout may take: the headline from the
// plot's left edge to near the figure's right edge, the axis labels along
// their axes.
inline constexpr double kHeadlineWidth = 420;
inline constexpr double kXLabelWidth = 430;
inline constexpr double kYLabelWidth = 300;

struct LegendEntry {
  std::string label;
  std::string_view css_class;  // one of the class names above
};

// A point of a series; an absent point is a gap.
struct XY {
  double x = 0;
  double y = 0;
};
using PlotPoint = std::optional<XY>;

// The tick values of a scale: "nice" steps of 1, 2 or 5 times a power of ten
// (at most 12 ticks), or every k-th power of ten on a logarithmic scale;
// always at least one tick.
std::vector<double> axis_ticks(const AxisScale& scale);

// Grid lines and tick labels of each given scale, the frame, the two axis
// labels and the headline, appended to `body`. The x axis labels every k-th
// tick, k the least that leaves each label a blank clear of the next.
void draw_axes(std::string& body, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
               std::string_view x_label, std::string_view y_label, std::string_view headline);
// The headline above the plot, shortened to its room (whole "; "-separated
// items first); nothing for an empty headline.
void draw_headline(std::string& body, std::string_view headline);
std::string fit_headline(std::string_view headline);
// The legend, right-aligned in rows from the top of the plot downwards: the
// last entry rightmost, each entry as wide as its own text, at most 4
// labelled entries (the last ones). Returns the boxes the rows cover.
std::vector<Box> draw_legend(std::string& body, const std::vector<LegendEntry>& entries);

// SVG path data of the points: the pen lifts at gaps, at points that cannot
// be placed, and where the curve jumps over a pole (a sign change with a jump
// of more than 0.6 of the plot height). Empty when no point can be placed.
std::string path_data(std::span<const PlotPoint> points, const AxisScale& x, const AxisScale& y);

}  // namespace ov::fig
