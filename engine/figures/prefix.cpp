// The answer for growing prefixes of a letter text: a line over the prefix
// length for one text, a grid over the prefix lengths of two. The full texts
// are the user's own answer; every shorter prefix is one sample solve.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/charts.h"
#include "engine/figures/genotype.h"
#include "engine/figures/kinds.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

constexpr std::size_t kMaxPlotPositions = 40;
constexpr std::size_t kMinPlotValues = 3;
constexpr std::size_t kMinGridSide = 3;
constexpr std::size_t kMaxGridSide = 10;
constexpr std::size_t kMinGridCells = 4;
// Relative to the larger magnitude of the two extremes, so the same bound serves tiny and huge
// answers.
constexpr double kFlatTolerance = 1e-12;

// p counts characters, not bytes; the conversion to a byte offset keeps a multi-byte character
// from being cut in two.
std::string prefix_of(std::string_view text, std::size_t p) {
  return std::string(text.substr(0, uni::byte_offset(text, p)));
}

// None both when the solve gives no answer and when the answer holds no number at `target`, so
// callers treat the two alike.
std::optional<double> solve_target(SamplerState& state, const RequestInputs& inputs, const OutputSelector& target) {
  const std::optional<Answer> answer = sample_solve(state, inputs);
  if (!answer) return std::nullopt;
  return output_number(answer_outputs(*state.package, state.key, *answer), target);
}

// Values must not be empty, since both extremes are dereferenced. The strict comparison makes a
// series of zeros count as flat: 0 > 0 is false.
bool spread_enough(const std::vector<double>& values) {
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  return *hi - *lo > kFlatTolerance * std::max(std::fabs(*lo), std::fabs(*hi));
}

// Draws nothing unless at least three lengths give a number, the full text has one too, and the
// values are not flat.
std::optional<DrawnFigure> prefix_plot(SamplerState& state, const FigureContext& context, const LetterText& letters) {
  const OutputSelector& target = context.plot_selectors.front();
  const std::optional<double> own = output_number(context.outputs, target);
  const std::size_t n = uni::count_chars(letters.text);
  // Asking for no more positions than there are samples left keeps the solves within the budget;
  // the full length takes none.
  const std::vector<std::size_t> positions =
      spread_positions(n, std::min<std::uint64_t>(remaining_samples(state), kMaxPlotPositions));
  PlotSeries series;
  std::vector<double> values;
  for (std::size_t p : positions) {
    const std::optional<double> v =
        p == n ? own
               : solve_target(state, inputs_with_text(context.request_inputs, letters.symbol, prefix_of(letters.text, p)),
                              target);
    // A prefix without a number stays in the series as a gap, so the curve breaks there instead of
    // joining its neighbours.
    series.points.push_back(v ? PlotPoint(XY{static_cast<double>(p), *v}) : std::nullopt);
    if (v) values.push_back(*v);
  }
  // The count is tested before spread_enough, which cannot take an empty list. The test of `own`
  // guards the dereferences below.
  if (values.size() < kMinPlotValues || !own || !spread_enough(values)) return std::nullopt;
  const std::string y_label = output_label(context.outputs, target);
  DrawnFigure f;
  f.body = line_chart({series}, {}, 1, static_cast<double>(n), "Length of the prefix of " + letters.symbol, y_label,
                      XY{static_cast<double>(n), *own}, "your full input", context.headline, true, false);
  f.title = shorten(strip_paren_suffix(y_label), 50) + " for growing prefixes of " + letters.symbol;
  f.caption = upper_first(strip_paren_suffix(y_label)) + " for the first 1, 2, ... letters of " + letters.symbol +
              "; the last point is your full input (" + selector_label(target) + " = " + format_number(*own, 4) + ").";
  return f;
}

// Unlike the line plot, the grid is drawn even when the full input has no number; that cell then
// stays NaN.
std::optional<DrawnFigure> prefix_grid(SamplerState& state, const FigureContext& context, const LetterText& first,
                                       const LetterText& second) {
  // The root rounded down gives a square that the budget can fill: 15 samples left give side 3, 8
  // give side 2 and no figure, and 200 give 14, cut to 10.
  const std::size_t k = static_cast<std::size_t>(std::sqrt(static_cast<double>(remaining_samples(state))));
  if (k < kMinGridSide) return std::nullopt;
  const std::size_t s = std::min(k, kMaxGridSide);
  const OutputSelector& target = context.plot_selectors.front();
  const std::optional<double> own = output_number(context.outputs, target);
  const std::size_t l1 = uni::count_chars(first.text), l2 = uni::count_chars(second.text);
  const std::vector<std::size_t> rows = spread_positions(l1, s), cols = spread_positions(l2, s);
  // NaN marks a cell without an answer until a value is written over it.
  std::vector<std::vector<double>> grid(rows.size(),
                                        std::vector<double>(cols.size(), std::numeric_limits<double>::quiet_NaN()));
  std::size_t finite = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < cols.size(); ++c) {
      std::optional<double> v;
      // Both texts must be at full length to reuse the known answer; a cell with just one of them
      // full is still solved.
      if (rows[r] == l1 && cols[c] == l2) {
        v = own;
      } else {
        // The second text is replaced in the inputs that already hold the first prefix, so one
        // solve sees both prefixes.
        const RequestInputs in1 = inputs_with_text(context.request_inputs, first.symbol, prefix_of(first.text, rows[r]));
        v = solve_target(state, inputs_with_text(in1, second.symbol, prefix_of(second.text, cols[c])), target);
      }
      if (v) grid[r][c] = *v;
      // An infinite value is stored in its cell but does not count towards the least number of
      // cells.
      if (v && std::isfinite(*v)) ++finite;
    }
  }
  if (finite < kMinGridCells) return std::nullopt;
  const std::string y_label = strip_paren_suffix(output_label(context.outputs, target));
  DrawnFigure f;
  f.body = heat_cells(grid, prefix_labels(rows, first.text), prefix_labels(cols, second.text), context.headline);
  f.title = shorten(y_label, 50) + " for the prefixes of " + first.symbol + " and " + second.symbol;
  // The last sentence holds only while both position lists end at the full length, which puts the
  // full input in the last row and column.
  f.caption = "Each cell: " + decapitalise(y_label) + " for the first letters of " + first.symbol +
              " (row, its last letters shown) and of " + second.symbol +
              " (column); the bottom-right cell is your full input.";
  return f;
}

}  // namespace

// The check for an empty selector list must come first, because both figures take the front
// selector without testing it.
std::optional<DrawnFigure> prefix_figure(SamplerState& state, const FigureContext& context) {
  if (context.plot_selectors.empty()) return std::nullopt;
  const std::vector<LetterText> letters = letter_text_inputs(context, 2);
  if (letters.size() == 1) return prefix_plot(state, context, letters[0]);
  if (letters.size() == 2) return prefix_grid(state, context, letters[0], letters[1]);
  return std::nullopt;
}

}  // namespace ov::fig
