/*
 * Turns the list outputs of an answer into a chart with a title and a caption. series_figure reads
 * the numeric lists through answer_series and tries two forms in order: lists plotted against a
 * strictly rising one, or else the entries of the first list and its companions by position, as
 * bars or lines. Series points into the outputs, and Against and the groups point into the vector
 * of Series, so both containers must stay unchanged until the figure is built.
 */
#include "engine/figures/series.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/charts.h"
#include "engine/figures/kinds.h"
#include "engine/figures/plot.h"
#include "engine/figures/svg.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

constexpr std::size_t kMinValues = 2;
constexpr std::size_t kMaxValues = 400;
constexpr std::size_t kMinRisingValues = 4;
constexpr std::size_t kMaxDrawn = 3;
constexpr std::size_t kMaxStemmed = 40;  // a Y of more points gets no stems
constexpr std::size_t kMaxDots = 200;
constexpr std::size_t kMaxBarEntries = 40;
constexpr std::size_t kCaptionValues = 8;
constexpr std::size_t kTitlePartChars = 50;
constexpr std::size_t kEntryLabelChars = 10;

bool is_whole(double v) { return v == std::trunc(v); }
bool all_whole(const std::vector<double>& v) { return std::all_of(v.begin(), v.end(), is_whole); }

// Equal neighbours fail as well: 1, 2, 2, 3 cannot serve as the x axis.
bool rises_strictly(const std::vector<double>& v) {
  for (std::size_t i = 1; i < v.size(); ++i)
    if (!(v[i] > v[i - 1])) return false;
  return true;
}

// x_max and y_max match by their last three characters, rate_1 and rate_2 by their first three,
// while T and rate do not match.
bool similar_symbols(std::string_view a, std::string_view b) {
  if (a == b || (a.size() < 3 && b.size() < 3)) return true;
  const std::u32string ua = uni::to_u32(a);
  const std::u32string ub = uni::to_u32(b);
  // Sizes are now in characters, not bytes: two Greek letters take four bytes and get past the
  // test above. Without this return, size() - 3 would wrap and substr would throw.
  if (ua.size() < 3 || ub.size() < 3) return false;
  return ua.substr(0, 3) == ub.substr(0, 3) || ua.substr(ua.size() - 3) == ub.substr(ub.size() - 3);
}

bool resembles(const Series& s, const Series& first) {
  return s.values.size() == first.values.size() && s.entry->unit == first.entry->unit &&
         all_whole(s.values) == all_whole(first.values) && similar_symbols(s.entry->symbol, first.entry->symbol);
}

std::string label_of(const std::vector<OutputEntry>& outputs, const Series& s) {
  return output_label(outputs, OutputSelector::whole(s.entry->symbol));
}

std::string joined_symbols(const std::vector<const Series*>& group, std::string_view separator) {
  std::string out;
  for (const Series* s : group) out += (out.empty() ? "" : std::string(separator)) + s->entry->symbol;
  return out;
}

// Widens an empty or non-finite range, then adds 6 % at both ends.
AxisScale padded_scale(double lo, double hi, double start, double end) {
  // A flat list has no span to scale by: 5 to 5 becomes 4.5 to 5.5 here, and 4.44 to 5.56 with the
  // margin.
  if (!(lo < hi) || !std::isfinite(hi - lo)) {
    const double d = lo == 0 ? 1 : 0.1 * std::fabs(lo);
    lo -= d;
    hi += d;
  }
  const double margin = 0.06 * (hi - lo);
  return AxisScale{lo - margin, hi + margin, start, end, false};
}

// --- Against form ----------------------------------------------------------------

struct Against {
  const Series* x = nullptr;
  std::vector<const Series*> ys;
};

// The first list in output order that rises and finds a partner becomes x. With v = 0.5, 0.9, 1.4,
// 2 ahead of t = 0, 1, 2, 3, v fails as x because its only partner t is whole; t then takes v as
// its y.
std::optional<Against> against_form(const std::vector<Series>& series) {
  for (const Series& x : series) {
    if (x.values.size() < kMinRisingValues || !rises_strictly(x.values)) continue;
    Against a{&x, {}};
    for (const Series& y : series) {
      // Comparing symbols rules out x itself and also another output under the same symbol.
      // Whole-number lists, such as counters, are not drawn as y.
      if (y.entry->symbol == x.entry->symbol || y.values.size() != x.values.size() || all_whole(y.values)) continue;
      if (a.ys.size() < kMaxDrawn) a.ys.push_back(&y);
    }
    if (!a.ys.empty()) return a;
  }
  return std::nullopt;
}

void draw_y_series(std::string& body, const Against& a, std::size_t k, const AxisScale& xs, const AxisScale& ys) {
  const std::vector<double>& x = a.x->values;
  const std::vector<double>& y = a.ys[k]->values;
  std::vector<PlotPoint> points;
  for (std::size_t i = 0; i < x.size(); ++i) points.push_back(XY{x[i], y[i]});
  body += "<path class=\"" + std::string(curve_class(k)) + "\" d=\"" + path_data(points, xs, ys) + "\"/>";
  // Stems start at the zero line, which lies inside the axis because draw_against keeps 0 in the y
  // range.
  const std::string zero = dec1(ys.position(0));
  // Only the dots and stems are capped; the path above is given the full list of points.
  for (std::size_t i = 0; i < std::min(x.size(), kMaxDots); ++i) {
    const std::string px = dec1(xs.position(x[i]));
    const std::string py = dec1(ys.position(y[i]));
    // The stem is written before its dot because SVG paints in document order, so the dot covers
    // the stem's end.
    if (y.size() <= kMaxStemmed)
      body += "<line class=\"ovp-g\" x1=\"" + px + "\" y1=\"" + zero + "\" x2=\"" + px + "\" y2=\"" + py + "\"/>";
    body += "<circle class=\"" + std::string(dot_class(k)) + "\" cx=\"" + px + "\" cy=\"" + py + "\" r=\"3.5\"/>";
  }
}

DrawnFigure draw_against(const FigureContext& context, const Against& a) {
  const auto [x_lo, x_hi] = std::minmax_element(a.x->values.begin(), a.x->values.end());
  // Starting both bounds at 0 keeps zero in view: values from 3 to 5 give 0 to 5, then -0.3 to 5.3
  // with the margin.
  double y_lo = 0;
  double y_hi = 0;
  for (const Series* y : a.ys) {
    y_lo = std::min(y_lo, *std::min_element(y->values.begin(), y->values.end()));
    y_hi = std::max(y_hi, *std::max_element(y->values.begin(), y->values.end()));
  }
  const AxisScale xs = padded_scale(*x_lo, *x_hi, kPlotLeft, kPlotRight);
  // Bottom comes before top because y grows downward in SVG, so the low end needs the larger pixel
  // value.
  const AxisScale ys = padded_scale(y_lo, y_hi, kPlotBottom, kPlotTop);
  const std::string x_label = label_of(context.outputs, *a.x);
  const std::string y_label = a.ys.size() == 1 ? label_of(context.outputs, *a.ys.front()) : "Value";

  DrawnFigure figure;
  draw_axes(figure.body, xs, ys, x_label, y_label, context.headline);
  for (std::size_t k = 0; k < a.ys.size(); ++k) draw_y_series(figure.body, a, k, xs, ys);
  // A single y is already named by the axis label; several share the label "Value" and need the
  // legend to tell them apart.
  if (a.ys.size() >= 2) {
    std::vector<LegendEntry> legend;
    // The index k that picks the curve's class also picks the legend's, so the order of a.ys must
    // be the same in both loops.
    for (std::size_t k = 0; k < a.ys.size(); ++k) legend.push_back(LegendEntry{a.ys[k]->entry->symbol, bar_class(k)});
    draw_legend(figure.body, legend);
  }
  figure.title = shorten(strip_paren_suffix(y_label), kTitlePartChars) + " against " +
                 decapitalise(shorten(strip_paren_suffix(x_label), kTitlePartChars));
  figure.caption = "The computed " + joined_symbols(a.ys, " and ") + " plotted against " + a.x->entry->symbol + " (" +
                   std::to_string(a.x->values.size()) + " points, from your inputs).";
  return figure;
}

// --- Entries form ----------------------------------------------------------------

std::vector<std::string> entry_labels(const std::vector<OutputEntry>& outputs, std::size_t n) {
  std::vector<std::string> labels;
  for (const OutputEntry& e : outputs) {
    // The first output that is a list of exactly n strings supplies the labels. Length is the only
    // link to the values; without such a list the entries are numbered from 1.
    if (!e.value.is_array() || e.value.items().size() != n) continue;
    const auto& items = e.value.items();
    if (!std::all_of(items.begin(), items.end(), [](const Json& j) { return j.is_string(); })) continue;
    for (const Json& item : items) labels.push_back(shorten(item.as_string(), kEntryLabelChars));
    return labels;
  }
  for (std::size_t i = 1; i <= n; ++i) labels.push_back(std::to_string(i));
  return labels;
}

// The first member's unit can stand for the group because resembles demands equal unit text. A
// unit of m gives "Value (m)"; an empty one or "1" gives plain "Value".
std::string group_y_label(const std::vector<OutputEntry>& outputs, const std::vector<const Series*>& group) {
  if (group.size() == 1) return label_of(outputs, *group.front());
  const std::string& unit = group.front()->entry->unit;
  return unit.empty() || unit == "1" ? "Value" : "Value (" + unit + ")";
}

std::string entries_body(const FigureContext& context, const std::vector<const Series*>& group,
                         const std::string& y_label) {
  // The front's length holds for the whole group, since resembles demands equal sizes; the
  // indexing of s->values[i] below relies on it.
  const std::size_t n = group.front()->values.size();
  if (n <= kMaxBarEntries) {
    std::vector<BarSeries> bars;
    for (const Series* s : group) bars.push_back(BarSeries{s->entry->symbol, {s->values.begin(), s->values.end()}});
    return bar_chart(entry_labels(context.outputs, n), bars, {}, "Entry", y_label, context.headline);
  }
  std::vector<PlotSeries> lines;
  for (const Series* s : group) {
    PlotSeries line{s->entry->symbol, {}};
    // Positions count from 1 to match the x range of 1 to n passed to line_chart.
    for (std::size_t i = 0; i < n; ++i) line.points.push_back(XY{static_cast<double>(i + 1), s->values[i]});
    lines.push_back(std::move(line));
  }
  return line_chart(lines, {}, 1, static_cast<double>(n), "Entry", y_label, std::nullopt, "", context.headline,
                    true, false);
}

// Lists up to eight values of the first series only, so a larger group says whose they are: ten
// entries of a and b read "10 entries, a first:", then eight numbers and ", ...".
std::string entries_caption(const std::vector<const Series*>& group) {
  const std::vector<double>& values = group.front()->values;
  std::string listed;
  for (std::size_t i = 0; i < std::min(values.size(), kCaptionValues); ++i)
    listed += (i ? ", " : "") + format_number(values[i], 4);
  if (values.size() > kCaptionValues) listed += ", ...";
  const std::string first = group.size() > 1 ? ", " + group.front()->entry->symbol + " first" : "";
  return "Every entry of " + joined_symbols(group, ", ") + " as computed for your inputs (" +
         std::to_string(values.size()) + " entries" + first + ": " + listed + ").";
}

// Needs a non-empty series list, which series_figure has checked before it calls.
DrawnFigure draw_entries(const FigureContext& context, const std::vector<Series>& series) {
  const std::vector<const Series*> group = companion_series(series, series.front());
  const std::string y_label = group_y_label(context.outputs, group);
  DrawnFigure figure;
  figure.body = entries_body(context, group, y_label);
  figure.title = group.size() == 1 ? computed_caption(strip_paren_suffix(y_label))
                                   : "The computed " + joined_symbols(group, ", ");
  figure.caption = entries_caption(group);
  return figure;
}

}  // namespace

std::vector<Series> answer_series(const std::vector<OutputEntry>& outputs) {
  std::vector<Series> out;
  for (const OutputEntry& e : outputs) {
    if (!e.value.is_array()) continue;
    const std::size_t n = e.value.items().size();
    if (n < kMinValues || n > kMaxValues) continue;
    // A list for which json_number_list gives nothing is left out whole, so a Series has no gaps
    // and its positions match the output's entries.
    if (auto values = json_number_list(e.value.items())) out.push_back(Series{&e, std::move(*values)});
  }
  return out;
}

// Members are told apart by address, so `first` must be the element itself: a copy would get its
// own original as a companion.
std::vector<const Series*> companion_series(const std::vector<Series>& series, const Series& first) {
  std::vector<const Series*> group{&first};
  for (const Series& s : series) {
    // The group already counts `first`, so this stops after two companions.
    if (group.size() == kMaxDrawn) break;
    if (&s != &first && resembles(s, first)) group.push_back(&s);
  }
  return group;
}

std::optional<DrawnFigure> series_figure(const FigureContext& context) {
  const std::vector<Series> series = answer_series(context.outputs);
  if (series.empty()) return std::nullopt;
  // Against points into the local series, which lives until the drawing is done.
  if (const std::optional<Against> a = against_form(series)) return draw_against(context, *a);
  return draw_entries(context, series);
}

}  // namespace ov::fig
