/*
 * Turns numbers into SVG text for three kinds of drawing: curves over a numeric axis, bars by
 * category and a matrix of shaded squares. A curve drawing fixes its scales first, then appends
 * bands, axes, clipped curves, legend and marked point to one string, where later elements cover
 * earlier ones. The boxes of the legends are collected on the way, because the marked point's
 * label is placed last, where it collides least with them and with the curves. Bars and matrices
 * work out their own scale and place elements by index. No state is kept between calls.
 */
#include "engine/figures/charts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/measure.h"
#include "engine/figures/svg.h"
#include "engine/figures/text.h"

namespace ov::fig {

namespace {

// Increasing order with every NaN after all numbers: a strict weak order for
// any input.
bool less_nan_last(double a, double b) {
  // A NaN is before nothing, not even another NaN, so NaNs count as equal to each other. Sorting
  // with a plain < would break the ordering that std::sort requires.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace

AxisScale line_chart_x_scale(double lo, double hi, bool discrete, bool log_x) {
  // A logarithm needs a positive lower end, and an empty range falls back to the linear branch,
  // where it can be widened.
  const bool logarithmic = log_x && lo > 0 && hi > lo;
  // Decided before the widening below, after which lo and hi would no longer be equal.
  const bool margin = lo == hi || discrete;
  if (logarithmic) {
    if (margin) {
      // On a logarithmic axis an even margin is a factor, not a difference: 1..100 becomes about
      // 0.77..130.
      lo = lo / 1.3;
      hi = hi * 1.3;
    }
  } else {
    // The negated test also catches NaN. An empty range at 20 becomes 18..22, and the margin below
    // makes it 17.76..22.24; at 0, where a tenth of the value would add nothing, the half width is
    // 1.
    if (!(lo < hi) || !std::isfinite(hi - lo)) {
      const double d = lo == 0 ? 1 : 0.1 * std::fabs(lo);
      lo -= d;
      hi += d;
    }
    if (margin) {
      const double m = 0.06 * (hi - lo);
      lo -= m;
      hi += m;
    }
  }
  return AxisScale{lo, hi, kPlotLeft, kPlotRight, logarithmic};
}

// Picks one of three y ranges: logarithmic for a wide positive spread, cut to the bulk of the
// values when there are far outliers, otherwise the full range. Pixels run from bottom to top so
// that larger values sit higher.
std::optional<AxisScale> line_chart_y_scale(const std::vector<double>& values, std::optional<double> marked_y) {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  bool any = false;
  for (double v : values) {
    if (std::isnan(v)) continue;
    any = true;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  if (!any) return std::nullopt;
  // Values from 0.5 to 600 have a ratio of 1200 and get a logarithmic axis from about 0.38 to 780.
  // This returns before the outlier cut, which therefore applies to linear axes only.
  if (min > 0 && max / min > 1000) {
    return AxisScale{min / 1.3, max * 1.3, kPlotBottom, kPlotTop, true};
  }
  double lo = min;
  double hi = max;
  // With fewer than ten values the two percentiles would be the extremes or close to them and say
  // little about outliers.
  if (values.size() > 9) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end(), less_nan_last);
    const std::size_t n = sorted.size();
    const double p10 = sorted[n / 10];
    const double p90 = sorted[9 * n / 10];
    // For the values 1 to 19 and 500, the sorted positions 2 and 18 hold 3 and 19, so w is 16. The
    // full spread of 499 exceeds 8 x 16 = 128, and the range becomes 1..35: max(1, 3 - 16) and
    // min(500, 19 + 16). If p10 equals p90 there is no width to measure by, and nothing is cut.
    if (p90 > p10 && max - min > 8 * (p90 - p10)) {
      const double w = p90 - p10;
      lo = std::max(min, p10 - w);
      hi = std::min(max, p90 + w);
      // The cut must not push the marked point off the axis, so its value widens the range again.
      if (marked_y && !std::isnan(*marked_y)) {
        lo = std::min(lo, *marked_y);
        hi = std::max(hi, *marked_y);
      }
    }
  }
  if (!(lo < hi) || !std::isfinite(hi - lo)) {
    const double d = lo == 0 ? 1 : 0.1 * std::fabs(lo);
    lo -= d;
    hi += d;
  }
  const double m = 0.06 * (hi - lo);
  lo -= m;
  hi += m;
  return AxisScale{lo, hi, kPlotBottom, kPlotTop, false};
}

namespace {

// The bands and their legend at the lower left; returns the box the legend
// covers (none without a labelled band).
std::optional<Box> append_shading(std::string& body, const std::vector<ShadeSample>& shading, const AxisScale& xs) {
  std::vector<std::string> labels;  // distinct, in order of first appearance
  std::size_t i = 0;
  while (i < shading.size()) {
    if (!shading[i].label) {
      ++i;
      continue;
    }
    const std::string& label = *shading[i].label;
    std::size_t last = i;
    // Extends the run to the last neighbouring sample with the same label, so it becomes one
    // rectangle instead of several that touch.
    while (last + 1 < shading.size() && shading[last + 1].label && *shading[last + 1].label == label) {
      ++last;
    }
    const std::size_t next = last + 1;
    // A band ends halfway to the neighbouring sample, labelled or not, and at the sample itself
    // where there is no neighbour. Samples at 0, 1, 2, 3 labelled A, A, none, B give A from 0 to
    // 1.5 and B from 2.5 to 3.
    const double from = i == 0 ? shading[i].x : (shading[i - 1].x + shading[i].x) / 2;
    const double to = next < shading.size() ? (shading[last].x + shading[next].x) / 2 : shading[last].x;
    const double p0 = std::max(xs.position(from), kPlotLeft);
    const double p1 = std::min(xs.position(to), kPlotRight);
    auto found = std::find(labels.begin(), labels.end(), label);
    // For a new label this is the current size, which is the index the label gets when it is
    // appended next. It has to be taken before the insertion invalidates the iterator.
    const std::size_t j = static_cast<std::size_t>(found - labels.begin());
    if (found == labels.end()) labels.push_back(label);
    if (p1 > p0) {
      body += "<rect class=\"";
      body += band_class(j);
      body += "\" x=\"" + dec1(p0) + "\" y=\"44\" width=\"" + dec1(p1 - p0) + "\" height=\"234\"/>";
    }
    i = next;
  }
  // Only the first four labels are listed in the legend; bands of later labels are still drawn.
  const std::size_t m = std::min<std::size_t>(labels.size(), 4);
  if (m == 0) return std::nullopt;
  const TextStyle style = class_style("ovp-lt");
  // The rows stack upwards from a last baseline at 270. Three labels have baselines at 238, 254
  // and 270, and the box runs from 227 to 274. Its right edge grows with the widest label in the
  // loop.
  Box covered{104, 270 - 16 * static_cast<double>(m - 1) - 11, 104, 274};
  for (std::size_t k = 0; k < m; ++k) {
    const double ty = 270 - 16 * static_cast<double>(m - 1) + 16 * static_cast<double>(k);
    const std::string label = fit_text(labels[k], style, kPlotRight - 4 - 120);
    covered.right = std::max(covered.right, 120 + text_width(label, style));
    body += "<rect class=\"";
    body += band_class(k);
    body += "\" x=\"104\" y=\"" + dec1(ty - 9) +
            "\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"120\" y=\"" + dec1(ty) + "\">" +
            xml_escape(label) + "</text>";
  }
  return covered;
}

// Where the curves run: the positions of every placeable point of every
// series, and apart the first and last of each (the curves' ends).
struct CurvePlaces {
  std::vector<XY> points;
  std::vector<XY> ends;
};

CurvePlaces curve_places(const std::vector<PlotSeries>& series, const AxisScale& xs, const AxisScale& ys) {
  CurvePlaces out;
  for (const PlotSeries& s : series) {
    // Remembers where this series starts in the shared list, so that a series without any
    // placeable point adds no ends.
    const std::size_t first = out.points.size();
    for (const PlotPoint& p : s.points) {
      if (!p) continue;
      const XY at{xs.position(p->x), ys.position(p->y)};
      if (std::isfinite(at.x) && std::isfinite(at.y)) out.points.push_back(at);
    }
    if (out.points.size() > first) {
      // A series with a single placeable point enters it twice, so covering it costs a label 40
      // instead of 20.
      out.ends.push_back(out.points[first]);
      out.ends.push_back(out.points.back());
    }
  }
  return out;
}

// A candidate position for the label: x, y and anchor go into the SVG text element, and box is the
// area the text would cover. The anchor views a string literal, so it stays valid when places are
// copied.
struct LabelPlace {
  double x;
  double y;
  std::string_view anchor;
  Box box;
};

// The places beside the marked point at (mx, my) for a label w wide, the
// preferred first: right of the point, left of it and centred on it, just
// above and just under it, then further off; last centred over the plot
// near its top and its bottom.
std::vector<LabelPlace> label_places(double mx, double my, double w, const TextStyle& style) {
  const double up = text_ascent(style);
  const double down = text_descent(style);
  std::vector<LabelPlace> places;
  auto add = [&](double tx, double ty, std::string_view anchor) {
    // The box needs the true left edge, which depends on the anchor. A text 80 wide at x = 300
    // starts at 300, 220 or 260 for start, end or middle.
    const double left = anchor == "start" ? tx : anchor == "end" ? tx - w : tx - w / 2;
    places.push_back({tx, ty, anchor, Box{left, ty - up, left + w, ty + down}});
  };
  for (const double ty : {my - 10, my + 22, my - 34, my + 46}) {
    add(mx + 10, ty, "start");
    add(mx - 10, ty, "end");
    add(mx, ty, "middle");
  }
  // Fallbacks that do not depend on the point's x. 300 is the middle of the clip rectangle, which
  // runs from 96 to 504.
  for (const double ty : {my - 10, my + 22, kPlotTop + 20, kPlotBottom - 8}) add(300, ty, "middle");
  return places;
}

// How badly a label at `box` sits: off the plot area, over a legend, over
// the end of a curve, over the curve itself.
int place_cost(const Box& box, const std::vector<Box>& avoid, const CurvePlaces& curves) {
  // The weights rank the evils: a legend costs 80, leaving the plot 40, a curve end 20. Crossing a
  // curve costs 1 per point but at most 10, so a dense curve with 30 points under the label still
  // weighs less than one hidden end.
  int cost = 0;
  if (box.left < kPlotLeft || box.right > kPlotRight || box.top < kPlotTop || box.bottom > kPlotBottom) cost += 40;
  for (const Box& b : avoid)
    if (box.overlaps(b)) cost += 80;
  for (const XY& e : curves.ends)
    if (box.overlaps(Box{e.x - 8, e.y - 8, e.x + 8, e.y + 8})) cost += 20;
  int crossed = 0;
  for (const XY& p : curves.points)
    if (box.overlaps(Box{p.x - 2, p.y - 2, p.x + 2, p.y + 2})) ++crossed;
  return cost + std::min(crossed, 10);
}

void append_marked_point(std::string& body, const XY& marked, std::string_view marked_label, const AxisScale& xs,
                         const AxisScale& ys, const std::vector<Box>& avoid, const CurvePlaces& curves) {
  const double mx = xs.position(marked.x);
  const double my = ys.position(marked.y);
  // A point without a place on the scales, such as zero on a logarithmic axis, gets neither dot
  // nor label.
  if (!std::isfinite(mx) || !std::isfinite(my)) return;
  const TextStyle style = class_style("ovp-mt");
  const std::string label = fit_text(marked_label, style, kPlotWidth - 8);
  const double w = text_width(label, style);
  const std::vector<LabelPlace> places = label_places(mx, my, w, style);
  const LabelPlace* best = &places.front();
  int best_cost = place_cost(best->box, avoid, curves);
  for (const LabelPlace& p : places) {
    const int cost = place_cost(p.box, avoid, curves);
    // Strictly less, so on a tie the earlier place wins; the order of label_places is thereby the
    // order of preference.
    if (cost < best_cost) {
      best = &p;
      best_cost = cost;
    }
  }
  body += "<circle class=\"ovp-m\" cx=\"" + dec1(mx) + "\" cy=\"" + dec1(my) +
          "\" r=\"6\"/><text class=\"ovp-mt\" x=\"" + dec1(best->x) + "\" y=\"" + dec1(best->y) +
          "\" text-anchor=\"";
  body += best->anchor;
  body += "\">" + xml_escape(label) + "</text>";
}

}  // namespace

std::string line_chart(const std::vector<PlotSeries>& series, const std::vector<ShadeSample>& shading,
                       double lo, double hi, std::string_view x_label, std::string_view y_label,
                       std::optional<XY> marked, std::string_view marked_label,
                       std::string_view headline, bool discrete, bool log_x, bool points_only) {
  std::vector<double> values;
  for (const PlotSeries& s : series) {
    for (const PlotPoint& p : s.points) {
      if (p) values.push_back(p->y);
    }
  }
  // Lets the scale reach the marked point even where no curve does. The value is also passed
  // separately below, because the outlier cut could otherwise exclude it.
  if (marked) values.push_back(marked->y);

  const AxisScale xs = line_chart_x_scale(lo, hi, discrete, log_x);
  const std::optional<AxisScale> ys =
      line_chart_y_scale(values, marked ? std::optional<double>(marked->y) : std::nullopt);

  std::string body;
  std::vector<Box> avoid;  // what the marked point's label must not cover
  if (!shading.empty()) {
    if (const std::optional<Box> legend = append_shading(body, shading, xs)) avoid.push_back(*legend);
  }
  // Drawn after the bands so that the axes stay visible over the shading.
  draw_axes(body, xs, ys, x_label, y_label, headline);
  // Without any numeric y there is nothing to place, so the body ends with bands and axes and
  // holds no clip marker.
  if (!ys) return body;
  const CurvePlaces curves = curve_places(series, xs, *ys);

  // Curves may leave the plot where the y range was cut to the bulk of the values; the clip hides
  // those parts.
  body +=
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\">";
  for (std::size_t k = 0; k < series.size(); ++k) {
    const PlotSeries& s = series[k];
    const std::string d = points_only ? std::string() : path_data(s.points, xs, *ys);
    if (!d.empty()) {
      body += "<path class=\"";
      body += curve_class(k);
      body += "\" d=\"" + d + "\"/>";
    }
    const std::size_t present = static_cast<std::size_t>(
        std::count_if(s.points.begin(), s.points.end(), [](const PlotPoint& p) { return p.has_value(); }));
    // Above 12 points the line alone shows the shape. Discrete and points_only drawings keep their
    // dots, since there the positions themselves matter.
    if (!discrete && !points_only && present > 12) continue;
    std::size_t dots = 0;
    for (const PlotPoint& p : s.points) {
      if (!p) continue;
      // At most 64 dots per series. The count rises before the test for a place, so a point that
      // cannot be placed uses up one of them.
      if (dots++ == 64) break;
      const double cx = xs.position(p->x);
      const double cy = ys->position(p->y);
      // A point that has no place on the scales (a NaN, or a value outside
      // the domain of a logarithmic axis) gets no dot.
      if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
      body += "<circle class=\"";
      body += dot_class(k);
      body += "\" cx=\"" + dec1(cx) + "\" cy=\"" + dec1(cy) + "\" r=\"3\"/>";
    }
  }
  body += "</g>";

  // Drawn outside the clipped group, and before the marked point so that its rows are among the
  // boxes to avoid.
  if (series.size() > 1) {
    std::vector<LegendEntry> legend;
    legend.reserve(series.size());
    for (std::size_t k = 0; k < series.size(); ++k) legend.push_back({series[k].label, bar_class(k)});
    const std::vector<Box> rows = draw_legend(body, legend);
    avoid.insert(avoid.end(), rows.begin(), rows.end());
  }

  if (marked) append_marked_point(body, *marked, marked_label, xs, *ys, avoid, curves);
  return body;
}

std::string bar_chart(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                      const std::vector<std::size_t>& highlighted, std::string_view category_label,
                      std::string_view value_label, std::string_view headline) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  bool any = false;
  for (const BarSeries& s : series) {
    for (const std::optional<double>& v : s.values) {
      if (!v || !std::isfinite(*v)) continue;
      any = true;
      lo = std::min(lo, *v);
      hi = std::max(hi, *v);
    }
  }
  if (categories.empty() || !any) return {};

  // The test on lo rejects zero, where the quotient is infinite or NaN, and negative ranges, whose
  // quotient can be positive too.
  const bool logarithmic = hi / lo > 10000 && lo > 0;
  double ymin;
  double ymax;
  if (logarithmic) {
    ymin = lo / 1.3;
    ymax = hi * 1.3;
  } else {
    // Bars are read by length, so a linear axis has to contain zero: values from 3 to 10 give
    // 0..10 and, with margins, -0.6..10.6. If all values are zero the range becomes -1..1 first.
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (hi <= lo || std::isinf(hi - lo)) {
      const double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
      lo -= d;
      hi += d;
    }
    const double span = hi - lo;
    ymin = lo - 0.06 * span;
    ymax = hi + 0.06 * span;
  }

  std::string body;
  draw_axes(body, std::nullopt, AxisScale{ymin, ymax, kPlotBottom, kPlotTop, logarithmic}, category_label,
            value_label, headline);

  const std::size_t n = categories.size();
  const std::size_t m = series.size();
  const std::size_t mm = std::max<std::size_t>(m, 1);
  const double slot = kPlotWidth / static_cast<double>(n);
  // The bars of a category share 78 % of its slot, and the rest separates the categories. In a
  // slot of 100, two series get 39 each; a single one would get 78 and is held at 60.
  const double w = std::min(slot * 0.78 / static_cast<double>(mm), 60.0);
  const std::string drawn_width = dec1(std::max(w - 1, 1.0));
  // Bars start at the height of zero. A logarithmic axis has no zero, so there they start at the
  // bottom of the plot.
  const double baseline = logarithmic ? kPlotBottom : kPlotBottom - kPlotHeight * (0 - ymin) / (ymax - ymin);
  // Rounds n / 14 up to keep at most 14 labels: 30 categories give a step of 3 and 10 labels.
  const std::size_t label_step = std::max<std::size_t>(1, (n + 13) / 14);
  const bool numbers = mm * n <= 16;
  const bool by_series = m >= 2 || highlighted.empty();

  for (std::size_t i = 0; i < n; ++i) {
    const double c = (static_cast<double>(i) + 0.5) * slot + kPlotLeft;
    for (std::size_t s = 0; s < m; ++s) {
      const auto& values = series[s].values;
      // A series shorter than the category list counts as having gaps at its end.
      if (i >= values.size() || !values[i] || !std::isfinite(*values[i])) continue;
      const double v = *values[i];
      // Centres the whole group on c: half the group width to the left, then one bar width per
      // series.
      const double x = c - static_cast<double>(mm) * w * 0.5 + static_cast<double>(s) * w;
      const double t = logarithmic
                           ? (std::log10(v) - std::log10(ymin)) / (std::log10(ymax) - std::log10(ymin))
                           : (v - ymin) / (ymax - ymin);
      const double yv = kPlotBottom - kPlotHeight * t;
      // SVG rectangles need a top edge and a positive height, so a bar below the baseline starts
      // at the baseline. The minimum of 0.5 keeps a zero value visible.
      const double top = std::min(yv, baseline);
      const double height = std::max(std::fabs(yv - baseline), 0.5);
      std::string_view cls;
      if (by_series) {
        cls = bar_class(s);
      } else {
        const bool lit = std::find(highlighted.begin(), highlighted.end(), i) != highlighted.end();
        cls = lit ? "ovp-b" : "ovp-b4";
      }
      body += "<rect class=\"";
      body += cls;
      body += "\" x=\"" + dec1(x) + "\" y=\"" + dec1(top) + "\" width=\"" + drawn_width + "\" height=\"" +
              dec1(height) + "\"/>";
      if (numbers) {
        // The number goes under a negative bar and above the others. On a logarithmic axis every
        // bar rises from the bottom, so it stands above.
        double ly = (!logarithmic && v < 0) ? top + height + 13 : top - 4;
        ly = std::max(ly, 55.0);
        body += "<text class=\"ovp-bt\" x=\"" + dec1(x + w * 0.5) + "\" y=\"" + dec1(ly) +
                "\" text-anchor=\"middle\">" + xml_escape(format_number(v, 4)) + "</text>";
      }
    }
    if (i % label_step == 0) {
      // A label may use the width of the unlabelled slots up to the next label, less a gap of 6.
      const std::string label =
          fit_text(categories[i], class_style("ovp-t"), slot * static_cast<double>(label_step) - 6);
      body += "<text class=\"ovp-t\" x=\"" + dec1(c) + "\" y=\"298\" text-anchor=\"middle\">" +
              xml_escape(label) + "</text>";
    }
  }

  if (m >= 2) {
    std::vector<LegendEntry> legend;
    legend.reserve(m);
    for (std::size_t s = 0; s < m; ++s) legend.push_back({series[s].name, bar_class(s)});
    draw_legend(body, legend);
  }
  return body;
}

std::string heat_cells(const std::vector<std::vector<double>>& matrix,
                       const std::vector<std::string>& row_labels,
                       const std::vector<std::string>& column_labels, std::string_view headline) {
  std::string body;
  draw_headline(body, headline);
  if (matrix.empty()) return body;

  const std::size_t rows = matrix.size();
  const std::size_t cols = matrix.front().size();
  const double R = static_cast<double>(rows);
  const double C = static_cast<double>(cols);
  // The largest square that fits both ways, at most 70. For 10 rows and 20 columns that is
  // min(19.7, 25.4, 70) = 19.7; the columns are counted in the first row, so rows should be
  // equally long.
  const double e = std::min({394 / C, 254 / R, 70.0});
  const double x0 = (394 - e * C) * 0.5 + 110;
  const double y0 = 52;
  const double fr = e * 0.32;
  const double f = fr < 8 ? 8 : fr > 14 ? 14 : fr;
  // Both signs share one scale, the largest finite magnitude, so equal shading means equal size.
  double scale = 0;
  for (const auto& row : matrix) {
    for (double v : row) {
      if (std::isfinite(v)) scale = std::max(scale, std::fabs(v));
    }
  }
  const bool numbers = rows * cols <= 144;
  const std::string cell_size = dec1(e - 1);
  const std::string font = plain_decimal(f);

  for (std::size_t i = 0; i < rows; ++i) {
    const double y = y0 + static_cast<double>(i) * e;
    for (std::size_t j = 0; j < matrix[i].size(); ++j) {
      const double v = matrix[i][j];
      const double x = x0 + static_cast<double>(j) * e;
      if (!std::isfinite(v)) {
        const std::string full = dec1(e);
        body += "<rect class=\"ovp-f\" x=\"" + dec1(x) + "\" y=\"" + dec1(y) + "\" width=\"" + full +
                "\" height=\"" + full + "\"/>";
        continue;
      }
      // Opacity runs from 0.12 for zero to 0.90 for the largest magnitude; half of that magnitude
      // gives 0.51. An all-zero matrix takes the fixed 0.12 and avoids dividing by zero.
      const double opacity = scale > 0 ? std::fabs(v) * 0.78 / scale + 0.12 : 0.12;
      body += "<rect class=\"";
      body += v < 0 ? "ovp-hn" : "ovp-hp";
      body += "\" x=\"" + dec1(x) + "\" y=\"" + dec1(y) + "\" width=\"" + cell_size + "\" height=\"" +
              cell_size + "\" fill-opacity=\"" + dec2(opacity) + "\"/>";
      if (numbers) {
        body += "<text class=\"ovp-ht\" x=\"" + dec1(x + e * 0.5) + "\" y=\"" + dec1(y + e * 0.5 + f * 0.35) +
                "\" text-anchor=\"middle\" font-size=\"" + font + "\">" + xml_escape(format_number(v, 3)) +
                "</text>";
      }
    }
  }

  const double gr = e * 0.6;
  const std::string label_font = plain_decimal(gr < 8 ? 8 : gr > 12 ? 12 : gr);
  // Rounds up to keep at most 16 labels per side: 40 rows give a step of 3 and 14 labels.
  const std::size_t row_step = std::max<std::size_t>(1, (rows + 15) / 16);
  const std::size_t col_step = std::max<std::size_t>(1, (cols + 15) / 16);
  for (std::size_t i = 0; i < row_labels.size(); i += row_step) {
    body += "<text class=\"ovp-lt\" x=\"" + dec1(x0 - 5) + "\" y=\"" +
            dec1((static_cast<double>(i) + 0.5) * e + 52 + 4) + "\" text-anchor=\"end\" font-size=\"" +
            label_font + "\">" + xml_escape(shorten(row_labels[i], 10)) + "</text>";
  }
  if (!column_labels.empty()) {
    // Allows one character per 7.5 pixels between two column labels, kept within 2 to 8. A cell of
    // 40 with step 1 gives 5 characters; a cell of 20 would give 2.
    const double raw = std::floor(e * static_cast<double>(col_step) / 7.5);
    std::size_t limit = raw > 0 ? static_cast<std::size_t>(std::min(raw, 1e6)) : 0;
    if (limit < 3) limit = 2;
    if (limit > 8) limit = 8;
    const std::string y = dec1(e * R + 52 + 15);
    for (std::size_t j = 0; j < column_labels.size(); j += col_step) {
      body += "<text class=\"ovp-lt\" x=\"" + dec1((static_cast<double>(j) + 0.5) * e + x0) + "\" y=\"" + y +
              "\" text-anchor=\"middle\" font-size=\"" + label_font + "\">" +
              xml_escape(shorten_left(column_labels[j], limit)) + "</text>";
    }
  }
  return body;
}

}  // namespace ov::fig
