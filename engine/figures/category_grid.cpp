// The short-text answer over a grid of two inputs around the user's values:
// each answered cell painted in the colour of its text, the user's inputs
// ringed, blank where the capability gives no answer.
#include "engine/figures/category_grid.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/figures/kinds.h"
#include "engine/figures/svg.h"
#include "engine/figures/sweep.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

// Smallest side worth drawing. An allowance of 25 samples gives a side of 5, while 24 gives 4 and
// therefore no figure.
constexpr std::size_t kMinSide = 5;
// 11 x 11, so the side stops growing at 11 however large the allowance is.
constexpr std::size_t kMaxCells = 121;
constexpr std::size_t kMaxCategories = 4;
constexpr std::size_t kMinCategories = 2;
// Counts answered cells, not samples: a 5 x 5 grid with 18 blanks has 7 answers and is dropped.
constexpr std::size_t kMinAnswered = 8;
constexpr double kAxisMargin = 0.06;

// One answered cell. The column indexes xs, the row indexes ys and the category indexes
// GridSamples::categories; a blank cell has no record at all.
struct CellRecord {
  std::size_t column = 0;
  std::size_t row = 0;
  std::size_t category = 0;
};

// Categories stand in order of first appearance. Their index picks the colour of both the cell and
// its legend entry, so the order must not change after sampling.
struct GridSamples {
  std::vector<std::string> categories;
  std::vector<CellRecord> cells;
};

// Empty both when the answer lacks the output and when its value has no short text. The found
// entry points into the local list, so that list has to outlive the read.
std::optional<std::string> cell_text(const SamplerState& state, const Answer& answer, const std::string& output) {
  const std::vector<OutputEntry> entries = answer_outputs(*state.package, state.key, answer);
  const OutputEntry* e = find_output(entries, output);
  return e ? json_short_text(e->value) : std::nullopt;
}

// None when a fifth distinct text turns up.
std::optional<GridSamples> sample_grid(SamplerState& state, const FigureContext& context, const SweepCandidate& a,
                                       const SweepCandidate& b, const std::vector<double>& xs,
                                       const std::vector<double>& ys) {
  GridSamples grid;
  for (std::size_t r = 0; r < ys.size(); ++r) {
    for (std::size_t c = 0; c < xs.size(); ++c) {
      // Both samples are put into a result built from the user's own inputs, so nothing carries
      // over from the previous cell.
      const RequestInputs inputs = inputs_with_sample(inputs_with_sample(context.request_inputs, a, xs[c]), b, ys[r]);
      const std::optional<Answer> answer = sample_solve(state, inputs);
      if (!answer) continue;
      const std::optional<std::string> text = cell_text(state, *answer, *a.category_output);
      if (!text) continue;
      auto it = std::find(grid.categories.begin(), grid.categories.end(), *text);
      if (it == grid.categories.end()) {
        // Tested before the insertion, so four texts are still accepted. Leaving here also spares
        // the solves of the remaining cells.
        if (grid.categories.size() == kMaxCategories) return std::nullopt;
        grid.categories.push_back(*text);
        // The insertion may move the vector's storage and invalidate the iterator, which the index
        // computation below still needs.
        it = grid.categories.end() - 1;
      }
      grid.cells.push_back({c, r, static_cast<std::size_t>(it - grid.categories.begin())});
    }
  }
  return grid;
}

void draw_cells(std::string& body, const GridSamples& grid, const std::vector<double>& xs,
                const std::vector<double>& ys, const AxisScale& x, const AxisScale& y) {
  // There is one edge more than there are samples, which keeps index + 1 valid for the last column
  // and row.
  const std::vector<double> xe = cell_edges(xs), ye = cell_edges(ys);
  for (const CellRecord& cell : grid.cells) {
    // The outer cells reach half a step past the end samples, which can exceed the axis margin.
    // With 5 even samples half a step is 12.5 % of the span against a margin of 6 %, so the cell
    // is cut at the plot edge.
    const double left = std::max(x.position(xe[cell.column]), kPlotLeft);
    const double right = std::min(x.position(xe[cell.column + 1]), kPlotRight);
    // Pixels grow downwards while values grow upwards, so the upper edge value gives the top.
    const double top = std::max(y.position(ye[cell.row + 1]), kPlotTop);
    const double bottom = std::min(y.position(ye[cell.row]), kPlotBottom);
    // The negated comparisons also reject NaN positions, besides cells without any width or
    // height.
    if (!(right > left) || !(bottom > top)) continue;
    body += "<rect class=\"" + std::string(bar_class(cell.category)) + "\" x=\"" + dec1(left) + "\" y=\"" + dec1(top) +
            "\" width=\"" + dec1(right - left) + "\" height=\"" + dec1(bottom - top) + "\"/>";
  }
}

// Later SVG elements cover earlier ones: the cells come first, then the axes, and the user's mark
// lies over both.
DrawnFigure draw_grid(const FigureContext& context, const SweepCandidate& a, const SweepCandidate& b,
                      const GridSamples& grid, const std::vector<double>& xs, const std::vector<double>& ys) {
  const AxisScale x = grid_axis(xs, kPlotLeft, kPlotRight);
  const AxisScale y = grid_axis(ys, kPlotBottom, kPlotTop);
  std::string body;
  draw_cells(body, grid, xs, ys, x, y);
  draw_axes(body, x, y, sweep_axis_label(a), sweep_axis_label(b), context.headline);
  const std::string px = dec1(x.position(a.value)), py = dec1(y.position(b.value));
  body += "<circle class=\"ovp-k\" cx=\"" + px + "\" cy=\"" + py + "\" r=\"8\"/><circle class=\"ovp-m\" cx=\"" + px +
          "\" cy=\"" + py + "\" r=\"4\"/>";
  std::vector<LegendEntry> legend;
  for (std::size_t q = 0; q < grid.categories.size(); ++q) legend.push_back({grid.categories[q], bar_class(q)});
  draw_legend(body, legend);
  const std::string n = output_meaning(context.outputs, *a.category_output);
  const std::string ra = sweep_reference(a), rb = sweep_reference(b);
  DrawnFigure f;
  f.body = std::move(body);
  f.title = shorten(upper_first(n), 50) + " over " + ra + " and " + rb;
  // The first number counts answered cells and can be smaller than the product after it, as in "40
  // 7 x 7 combinations".
  f.caption = upper_first(n) + " for " + std::to_string(grid.cells.size()) + " " + std::to_string(xs.size()) + " x " +
              std::to_string(ys.size()) + " combinations of " + ra + " and " + rb +
              " around your inputs (the other inputs as entered); the ring marks your inputs, which give " +
              text_output_value(context.outputs, a).value_or("") + ". Blank cells admit no answer.";
  return f;
}

}  // namespace

// Takes 60 % of the allowance, but at least 25 samples when that many remain. With 100 left, 60
// are allowed and the side is 7 (49 solves); with 30 left, 60 % is only 18, so 25 are allowed and
// the side is 5.
std::size_t category_grid_side(std::uint64_t remaining) {
  const std::uint64_t scaled = static_cast<std::uint64_t>(static_cast<double>(remaining) * 0.6);
  const std::uint64_t m = std::min<std::uint64_t>(std::max(std::min<std::uint64_t>(remaining, 25), scaled), kMaxCells);
  // The floating-point root is only a first guess; the two loops settle on the largest k whose
  // square does not exceed m.
  auto k = static_cast<std::size_t>(std::sqrt(static_cast<double>(m)));
  while (k * k > m) --k;
  while ((k + 1) * (k + 1) <= m) ++k;
  return k;
}

// Samples 1, 2, 4 give the edges 0.5, 1.5, 3, 5. Neighbouring cells share an edge, so uneven steps
// leave no gaps.
std::vector<double> cell_edges(const std::vector<double>& samples) {
  const std::size_t n = samples.size();
  if (n == 0) return {};
  if (n == 1) return {samples[0], samples[0]};
  std::vector<double> edges{samples[0] - (samples[1] - samples[0]) / 2};
  for (std::size_t i = 0; i + 1 < n; ++i) edges.push_back((samples[i] + samples[i + 1]) / 2);
  edges.push_back(samples[n - 1] + (samples[n - 1] - samples[n - 2]) / 2);
  return edges;
}

// Needs at least one sample, which category_grid_figure checks first. A lone sample of 50 is
// widened to 45..55, and the margins make that 44.4..55.6.
AxisScale grid_axis(const std::vector<double>& samples, double start, double end) {
  double a = samples.front(), b = samples.back();
  if (!(b > a) || !std::isfinite(b - a)) {
    const double d = a == 0 ? 1 : std::fabs(a) * 0.1;
    a -= d;
    b += d;
  }
  const double span = b - a;
  return AxisScale{a - kAxisMargin * span, b + kAxisMargin * span, start, end, false};
}

// The cheap refusals come before sampling, so a grid that is too small costs no solve. The text
// output is read from a alone; b supplies just the second axis.
std::optional<DrawnFigure> category_grid_figure(SamplerState& state, const FigureContext& context,
                                                const SweepCandidate& a, const SweepCandidate& b) {
  if (!a.category_output) return std::nullopt;
  const std::size_t k = category_grid_side(remaining_samples(state));
  if (k < kMinSide) return std::nullopt;
  const std::vector<double> xs = thin_values(sweep_values(a, k - 1), k);
  const std::vector<double> ys = thin_values(sweep_values(b, k - 1), k);
  if (xs.empty() || ys.empty()) return std::nullopt;
  const std::optional<GridSamples> grid = sample_grid(state, context, a, b, xs, ys);
  if (!grid || grid->categories.size() < kMinCategories || grid->cells.size() < kMinAnswered) return std::nullopt;
  return draw_grid(context, a, b, *grid, xs, ys);
}

}  // namespace ov::fig
