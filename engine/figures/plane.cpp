/*
 * Draws two-coordinate data in the plane, in one of two variants. plane_figure turns away requests
 * with an edges input, then gather coerces the request inputs once, and its result decides: a
 * point set gives points_figure, otherwise vectors_figure draws the answer's vectors with those of
 * the inputs. Each variant first collects its coordinates, since equal_scale_ranges needs them
 * before anything can be placed, and then writes axes, shapes and caption. Some functions outside
 * the unnamed namespace serve other figures too: the network figure takes its scale from here and
 * the matrix figure its reading of JSON.
 */
#include "engine/figures/plane.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/num.h"
#include "engine/figures/declared_input.h"
#include "engine/figures/kinds.h"
#include "engine/figures/svg.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

// Bounds the columns as well as the rows.
constexpr std::size_t kMaxMatrixRows = 40;
constexpr std::size_t kMinPoints = 3;
constexpr std::size_t kMaxPoints = 400;
constexpr std::size_t kMaxSquareInputRows = 20;
constexpr std::size_t kMaxSquaresDrawn = 40;
constexpr std::size_t kMaxLegendLabels = 4;
constexpr std::size_t kMaxVectors = 5;
// Up to this size a value counts as zero: it is the least span of a range, and a line coefficient
// must exceed it to be divided by.
constexpr double kTiny = 1e-300;

using Rows = std::vector<std::vector<double>>;
using Coerced = std::pair<std::string, CoercedInput>;

struct XYList {
  std::vector<double> xs;
  std::vector<double> ys;
  void add(double x, double y) {
    xs.push_back(x);
    ys.push_back(y);
  }
};

// One axis of the equal-scale range: centre c, half-width h.
AxisScale scale_around(double c, double h, double start, double end) {
  double lo = c - h;
  double hi = c + h;
  // A half-width too small to change c leaves lo equal to hi, a range without length. For c = 5
  // and h near 1e-300 both round to 5, and the pad of 0.5 gives 4.5 to 5.5. The negated test also
  // catches NaN.
  if (!(hi > lo) || !std::isfinite(hi - lo)) {
    const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
    lo -= pad;
    hi += pad;
  }
  return AxisScale{lo, hi, start, end, false};
}

// NaN entries are skipped. Without any number the result is (+inf, -inf), so the callers here pass
// at least one point.
std::pair<double, double> extent(const std::vector<double>& values) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (double v : values) {
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

// Looks at the first row only and counts on all rows having the same length.
bool two_columns(const Rows& rows) { return !rows.empty() && rows.front().size() == 2; }

// --- Gathering ------------------------------------------------------------------

struct Gathered {
  std::vector<Coerced> inputs;  // every request input that coerced, in request order
  std::vector<PlaneVector> vectors;
  std::optional<std::size_t> point_set;  // index into `inputs`
  // Only to be called when point_set is set, which plane_figure checks before it enters the points
  // variant.
  const Coerced& points() const { return inputs[*point_set]; }
};

Gathered gather(const FigureContext& context) {
  Gathered g;
  if (context.request_inputs.empty() || context.inputs.empty()) return g;
  for (const auto& [symbol, value] : context.request_inputs)
    if (auto c = coerce_declared(context.inputs, symbol, value)) g.inputs.emplace_back(symbol, std::move(*c));
  // References into g.inputs are taken only in this second loop, once the vector has stopped
  // growing and can no longer move its elements.
  for (std::size_t i = 0; i < g.inputs.size(); ++i) {
    const Coerced& c = g.inputs[i];
    if (c.second.kind() == CoercedInput::Kind::Vector && c.second.as_vector().size() == 2) {
      const auto& v = c.second.as_vector();
      g.vectors.push_back(PlaneVector{c.first, v[0], v[1], false});
    } else if (c.second.kind() == CoercedInput::Kind::Matrix && !g.point_set) {
      const Rows& rows = c.second.as_matrix();
      // The first matrix that fits becomes the point set; one of the wrong shape doesn't stop a
      // later one from being chosen.
      if (two_columns(rows) && rows.size() >= kMinPoints && rows.size() <= kMaxPoints) g.point_set = i;
    }
  }
  return g;
}

// Goes by the declared type alone, whether or not the value can be read as edges.
bool has_edges_input(const FigureContext& context) {
  for (const auto& input : context.request_inputs) {
    const InputDescriptor* d = find_descriptor(context.inputs, input.first);
    if (d && d->type == "edges") return true;
  }
  return false;
}

// --- Points variant ---------------------------------------------------------------

struct LabelList {
  std::string name;
  std::vector<std::string> labels;
};

struct SquareSet {
  std::string name;
  std::vector<XY> points;
};

std::optional<LabelList> output_labels(const std::vector<OutputEntry>& outputs, std::size_t n) {
  for (const OutputEntry& e : outputs) {
    if (!e.value.is_array() || e.value.items().size() != n) continue;
    const auto& items = e.value.items();
    if (!std::all_of(items.begin(), items.end(), [](const Json& j) { return j.is_number() || j.is_string(); }))
      continue;
    LabelList list{e.symbol, {}};
    for (const Json& item : items)
      list.labels.push_back(item.is_string() ? item.as_string() : format_number(finite_number(item).value_or(0), 4));
    return list;
  }
  return std::nullopt;
}

// The answer's labels come before an input's. A point set has at least 3 rows, so a vector of two
// entries, which is drawn as a star or used as w, is never taken for labels.
std::optional<LabelList> label_list(const std::vector<OutputEntry>& outputs, const Gathered& g, std::size_t n) {
  if (auto list = output_labels(outputs, n)) return list;
  for (const Coerced& c : g.inputs)
    if (c.second.kind() == CoercedInput::Kind::Vector && c.second.as_vector().size() == n)
      return LabelList{c.first, number_labels(c.second.as_vector())};
  return std::nullopt;
}

SquareSet square_set(std::string name, const Rows& rows) {
  SquareSet set{std::move(name), {}};
  for (const auto& row : rows) set.points.push_back(XY{row[0], row[1]});
  return set;
}

std::vector<SquareSet> square_sets(const std::vector<OutputEntry>& outputs, const Gathered& g) {
  std::vector<SquareSet> sets;
  for (const OutputEntry& e : outputs) {
    const auto rows = json_number_matrix(e.value);
    if (rows && two_columns(*rows)) sets.push_back(square_set(e.symbol, *rows));
  }
  for (const Coerced& c : g.inputs) {
    // The point set itself is left out by its symbol, so it is not drawn twice.
    if (c.second.kind() != CoercedInput::Kind::Matrix || c.first == g.points().first) continue;
    const Rows& rows = c.second.as_matrix();
    if (two_columns(rows) && rows.size() <= kMaxSquareInputRows) sets.push_back(square_set(c.first, rows));
  }
  return sets;
}

// The line w.x + b = 0: w's entries and b's number.
struct Line {
  double w1 = 0;
  double w2 = 0;
  double b = 0;
};

// The line hangs on the fixed names "w" and "b". w must be one of the two-entry vectors, while b
// is read from its request text; if either is missing there is no line.
std::optional<Line> separating_line(const FigureContext& context, const Gathered& g) {
  const auto w = std::find_if(g.vectors.begin(), g.vectors.end(), [](const PlaneVector& v) { return v.name == "w"; });
  if (w == g.vectors.end()) return std::nullopt;
  const auto b = std::find_if(context.request_inputs.begin(), context.request_inputs.end(),
                              [](const auto& input) { return input.first == "b"; });
  if (b == context.request_inputs.end()) return std::nullopt;
  const std::optional<std::string> text = input_value_text(b->second);
  if (!text) return std::nullopt;
  const auto quantity = read_quantity(*text);
  if (!quantity) return std::nullopt;
  return Line{w->x, w->y, quantity->first};
}

std::string line_element(double x1, double y1, double x2, double y2) {
  return "<line class=\"ovp-c4\" stroke-dasharray=\"6 4\" x1=\"" + dec1(x1) + "\" y1=\"" + dec1(y1) + "\" x2=\"" +
         dec1(x2) + "\" y2=\"" + dec1(y2) + "\"/>";
}

std::string draw_line(const Line& line, const AxisScale& xs, const AxisScale& ys) {
  // The line is solved for y at both ends of the x range: w = (1, 2) and b = -4 give y = 2 at x =
  // 0 and y = 0 at x = 4. The ends may lie far above or below the plot; the clip path cuts them.
  if (std::fabs(line.w2) > kTiny) {
    const auto y_at = [&](double x) { return -(line.w1 * x + line.b) / line.w2; };
    return line_element(xs.position(xs.lo), ys.position(y_at(xs.lo)), xs.position(xs.hi), ys.position(y_at(xs.hi)));
  }
  // With no w2 to divide by, the line is vertical: w = (2, 0) and b = -6 put it at x = 3.
  if (std::fabs(line.w1) > kTiny) {
    const double px = xs.position(-line.b / line.w1);
    return line_element(px, ys.position(ys.lo), px, ys.position(ys.hi));
  }
  return {};
}

// The number of each point's label among the distinct labels, in order of
// first occurrence, and the distinct labels.
std::pair<std::vector<std::size_t>, std::vector<std::string>> label_numbers(const std::vector<std::string>& labels) {
  std::vector<std::size_t> numbers;
  std::vector<std::string> distinct;
  for (const std::string& label : labels) {
    auto it = std::find(distinct.begin(), distinct.end(), label);
    // insert may move the elements, so `it` is taken from its result. Labels b, a, b get the
    // numbers 0, 1, 0.
    if (it == distinct.end()) it = distinct.insert(distinct.end(), label);
    numbers.push_back(static_cast<std::size_t>(it - distinct.begin()));
  }
  return {numbers, distinct};
}

std::string star_path(double px, double py) {
  // The order jumps to every second corner, so the strokes cross into a five-pointed star; going
  // round the corners in turn would draw a pentagon.
  const double corners[5][2] = {{px, py - 9}, {px + 8, py + 6}, {px - 8, py - 3}, {px + 8, py - 3}, {px - 8, py + 6}};
  std::string d;
  for (const auto& c : corners) d += std::string(d.empty() ? "M" : " L") + dec1(c[0]) + "," + dec1(c[1]);
  return "<path class=\"ovp-m\" d=\"" + d + " Z\"/>";
}

struct PointsPlot {
  // Points into the Gathered, which must outlive the plot.
  const Rows* points;
  std::string name;
  std::optional<LabelList> labels;
  std::vector<SquareSet> squares;
  std::vector<PlaneVector> stars;
  std::optional<Line> line;
};

// The separating line has no part in the range, so a line far from the data can't shrink the
// points.
std::pair<AxisScale, AxisScale> points_scales(const PointsPlot& p) {
  XYList all;
  for (const auto& row : *p.points) all.add(row[0], row[1]);
  for (const SquareSet& s : p.squares)
    for (const XY& q : s.points) all.add(q.x, q.y);
  for (const PlaneVector& v : p.stars) all.add(v.x, v.y);
  return equal_scale_ranges(all.xs, all.ys);
}

// Expects the clipped group that points_figure opened in the body, and closes it.
void draw_points(std::string& body, const PointsPlot& p, const AxisScale& xs, const AxisScale& ys) {
  std::vector<std::size_t> numbers;
  std::vector<std::string> distinct;
  if (p.labels) std::tie(numbers, distinct) = label_numbers(p.labels->labels);
  for (std::size_t i = 0; i < p.points->size(); ++i) {
    const auto& row = (*p.points)[i];
    const std::string_view css = p.labels ? dot_class(numbers[i]) : dot_class(0);
    body += "<circle class=\"" + std::string(css) + "\" cx=\"" + dec1(xs.position(row[0])) + "\" cy=\"" +
            dec1(ys.position(row[1])) + "\" r=\"5\"/>";
  }
  for (const SquareSet& s : p.squares)
    for (std::size_t i = 0; i < std::min(s.points.size(), kMaxSquaresDrawn); ++i)
      body += "<rect class=\"ovp-k\" x=\"" + dec1(xs.position(s.points[i].x) - 6) + "\" y=\"" +
              dec1(ys.position(s.points[i].y) - 6) + "\" width=\"12\" height=\"12\"/>";
  for (const PlaneVector& v : p.stars) body += star_path(xs.position(v.x), ys.position(v.y));
  // Closed before the legend is drawn, so that the legend is not clipped to the plot.
  body += "</g>";
  if (!p.labels || distinct.size() > kMaxLegendLabels) return;
  std::vector<LegendEntry> legend;
  for (std::size_t k = 0; k < distinct.size(); ++k)
    legend.push_back(LegendEntry{p.labels->name + " " + distinct[k], dot_class(k)});
  draw_legend(body, legend);
}

std::string points_caption(const PointsPlot& p) {
  std::string caption = "The " + std::to_string(p.points->size()) + " rows of " + p.name +
                        " as points (first column across, second up)";
  if (p.labels) caption += ", coloured by " + p.labels->name;
  caption += ".";
  for (const SquareSet& s : p.squares)
    caption += " Squares: " + s.name + " (" + std::to_string(s.points.size()) + " points).";
  for (const PlaneVector& v : p.stars)
    caption += " Star: " + v.name + " = (" + format_number(v.x, 4) + ", " + format_number(v.y, 4) + ").";
  if (p.line) caption += " Line: where w.x + b = 0.";
  return caption;
}

DrawnFigure points_figure(const FigureContext& context, const Gathered& g) {
  PointsPlot p{&g.points().second.as_matrix(), g.points().first, {}, {}, {}, {}};
  p.labels = label_list(context.outputs, g, p.points->size());
  p.squares = square_sets(context.outputs, g);
  p.line = separating_line(context, g);
  // w is the normal of the line rather than a place in the plane, so it never becomes a star, even
  // when b is missing.
  for (const PlaneVector& v : g.vectors)
    if (v.name != "w") p.stars.push_back(v);
  const auto [xs, ys] = points_scales(p);
  DrawnFigure figure;
  draw_axes(figure.body, xs, ys, "First column", "Second column", context.headline);
  figure.body += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
                 "<g clip-path=\"url(#CLIPID)\">";
  // Written before the points so that they lie on top of it.
  if (p.line) figure.body += draw_line(*p.line, xs, ys);
  draw_points(figure.body, p, xs, ys);
  figure.title = "The points of " + p.name + " in the plane";
  figure.caption = points_caption(p);
  return figure;
}

// --- Vectors variant --------------------------------------------------------------

std::vector<PlaneVector> answer_vectors(const std::vector<OutputEntry>& outputs) {
  std::vector<PlaneVector> out;
  for (const OutputEntry& e : outputs) {
    if (!e.value.is_array() || e.value.items().size() != 2) continue;
    if (const auto xy = json_number_list(e.value.items())) out.push_back(PlaneVector{e.symbol, (*xy)[0], (*xy)[1], true});
  }
  return out;
}

std::string vector_text(const PlaneVector& v) {
  return v.name + " = (" + format_number(v.x, 4) + ", " + format_number(v.y, 4) + ")";
}

std::string draw_vector(const PlaneVector& v, std::size_t i, const AxisScale& xs, const AxisScale& ys) {
  // Input vectors all use index 3, while answers run through 0 to 2 by their place in the list:
  // after two inputs, three answers get 2, 0 and 1.
  const std::string line_class(v.answer ? curve_class(i % 3) : curve_class(3));
  const std::string dot(v.answer ? dot_class(i % 3) : dot_class(3));
  const double tx = xs.position(v.x);
  const double ty = ys.position(v.y);
  const std::string label = v.name + " (" + format_number(v.x, 4) + ", " + format_number(v.y, 4) + ")";
  return "<line class=\"" + line_class + "\" x1=\"" + dec1(xs.position(0)) + "\" y1=\"" + dec1(ys.position(0)) +
         "\" x2=\"" + dec1(tx) + "\" y2=\"" + dec1(ty) + "\"/><circle class=\"" + dot + "\" cx=\"" + dec1(tx) +
         "\" cy=\"" + dec1(ty) + "\" r=\"4.5\"/><text class=\"ovp-bt\" x=\"" + dec1(tx + 7) + "\" y=\"" +
         dec1(ty - 7) + "\">" + xml_escape(label) + "</text>";
}

// The vectors to draw, after the unit filter, without zero vectors and at
// most five; none when fewer than two remain or none is an answer.
struct VectorList {
  std::vector<PlaneVector> drawn;
  std::vector<std::string> zeros;  // names of the zero vectors taken out
};

std::optional<VectorList> vector_list(const FigureContext& context, const Gathered& g) {
  const std::vector<PlaneVector> answers = answer_vectors(context.outputs);
  if (answers.empty()) return std::nullopt;
  VectorList v{g.vectors, {}};
  v.drawn.insert(v.drawn.end(), answers.begin(), answers.end());
  // The first answer's unit rules the plane: vectors in another unit can't share its axes and are
  // dropped.
  const OutputEntry* reference = find_output(context.outputs, answers.front().name);
  const std::string unit = reference ? reference->unit : "";
  std::erase_if(v.drawn, [&](const PlaneVector& p) { return !unit_matches(context, unit, p); });
  // Names are noted before the zero vectors are erased and after the unit filter, so the caption
  // mentions no vector of another unit.
  for (const PlaneVector& p : v.drawn)
    if (p.x == 0 && p.y == 0) v.zeros.push_back(p.name);
  std::erase_if(v.drawn, [](const PlaneVector& p) { return p.x == 0 && p.y == 0; });
  if (v.drawn.size() < 2 || std::none_of(v.drawn.begin(), v.drawn.end(), [](const PlaneVector& p) { return p.answer; }))
    return std::nullopt;
  if (v.drawn.size() > kMaxVectors) v.drawn.resize(kMaxVectors);
  return v;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : ", ") + t;
  return out;
}

std::optional<DrawnFigure> vectors_figure(const FigureContext& context, const Gathered& g) {
  const std::optional<VectorList> v = vector_list(context, g);
  if (!v) return std::nullopt;
  XYList all;
  for (const PlaneVector& p : v->drawn) all.add(p.x, p.y);
  // Every vector starts at the origin, so the origin has to lie in the range: (10, 10) and (11,
  // 10) alone would give a y range of 9.42 to 10.58.
  all.add(0, 0);
  const auto [xs, ys] = equal_scale_ranges(all.xs, all.ys);
  DrawnFigure figure;
  draw_axes(figure.body, xs, ys, "First entry", "Second entry", context.headline);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < v->drawn.size(); ++i) {
    figure.body += draw_vector(v->drawn[i], i, xs, ys);
    texts.push_back(vector_text(v->drawn[i]));
  }
  figure.title = "The vectors in the plane";
  figure.caption = "Each vector drawn from the origin: " + joined(texts) + " (answers drawn bold).";
  if (!v->zeros.empty()) figure.caption += " Zero (not drawn): " + joined(v->zeros) + ".";
  return figure;
}

}  // namespace

// Accepts 1 to 40 rows of 1 to 40 numbers, all rows of one length, and nothing else. Callers rely
// on that when they take the width from the first row.
std::optional<Rows> json_number_matrix(const Json& value) {
  if (!value.is_array() || value.items().empty() || value.items().size() > kMaxMatrixRows) return std::nullopt;
  Rows rows;
  for (const Json& item : value.items()) {
    if (!item.is_array()) return std::nullopt;
    auto row = json_number_list(item.items());
    if (!row || row->empty() || row->size() > kMaxMatrixRows) return std::nullopt;
    if (!rows.empty() && row->size() != rows.front().size()) return std::nullopt;
    rows.push_back(std::move(*row));
  }
  return rows;
}

std::vector<std::string> number_labels(const std::vector<double>& values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(format_number(v, 4));
  return out;
}

// A vector whose name is not found counts as having no unit, and so matches only an empty one.
bool unit_matches(const FigureContext& context, std::string_view unit, const PlaneVector& vector) {
  std::string_view own;
  if (vector.answer) {
    if (const OutputEntry* e = find_output(context.outputs, vector.name)) own = e->unit;
  } else if (const InputDescriptor* d = find_descriptor(context.inputs, vector.name)) {
    own = d->kind_unit;
  }
  return own == unit;
}

std::pair<AxisScale, AxisScale> equal_scale_ranges(const std::vector<double>& xs, const std::vector<double>& ys) {
  const auto [xmin, xmax] = extent(xs);
  const auto [ymin, ymax] = extent(ys);
  // The larger of the two spans sets both ranges, so a unit is as long across as up. For x from 0
  // to 10 and y from 0 to 4 the span is 10 and h is 5.8, so y runs from -3.8 to 7.8, and x gets
  // the same scale over the plot's own width. The factor 0.58 leaves 8 percent of the span free on
  // each side.
  const double span = std::max(std::max(xmax - xmin, ymax - ymin), kTiny);
  const double h = 0.58 * span;
  const double hx = h * kPlotWidth / kPlotHeight;
  // y starts at the bottom of the plot, so that larger values stand higher although SVG counts y
  // downwards.
  return {scale_around((xmax + xmin) * 0.5, hx, kPlotLeft, kPlotRight),
          scale_around((ymax + ymin) * 0.5, h, kPlotBottom, kPlotTop)};
}

std::optional<DrawnFigure> plane_figure(const FigureContext& context) {
  if (has_edges_input(context)) return std::nullopt;
  const Gathered g = gather(context);
  if (g.point_set) return points_figure(context, g);
  // Can still draw without any input, when the answer alone holds two nonzero vectors of one unit.
  return vectors_figure(context, g);
}

}  // namespace ov::fig
