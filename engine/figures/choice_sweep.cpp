// One bar per value of a boolean or choice input, every other input as the
// user entered it. The user's own choice takes the answer's value; every
// other choice is one sample solve.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/join.h"
#include "engine/base/unicode.h"
#include "engine/figures/kinds.h"
#include "engine/figures/side_by_side.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

constexpr std::size_t kMinChoices = 2;
constexpr std::size_t kMaxChoices = 12;
// Values closer than this fraction of the larger magnitude count as equal.
constexpr double kFlatTolerance = 1e-12;

// Finds the description of an input that can be swept by choices. Null means it is unknown, of
// another type or outside 2 to 12 choices. The pointer refers into context.inputs and is valid
// only as long as that list.
const InputDescriptor* choice_descriptor(const FigureContext& context, std::string_view symbol) {
  const auto it = std::find_if(context.inputs.begin(), context.inputs.end(),
                               [&](const InputDescriptor& d) { return d.symbol == symbol; });
  if (it == context.inputs.end()) return nullptr;
  if (it->type != "boolean" && it->type != "choice") return nullptr;
  if (it->choices.size() < kMinChoices || it->choices.size() > kMaxChoices) return nullptr;
  return &*it;
}

// The bars of one choice input: the user's choice from the answer, the
// others solved.
struct ChoiceBars {
  // Runs parallel to the descriptor's choices: a choice without an answer or number keeps an empty
  // slot, so later bars stay under their own labels.
  std::vector<std::optional<double>> values;
  // Empty when the user's text matches none of the choices.
  std::optional<std::size_t> highlighted;
};

// Needs at least one plot selector, which choice_sweep_figure checks first.
ChoiceBars solve_choices(SamplerState& state, const FigureContext& context, const std::string& symbol,
                         const EngineValue& value, const InputDescriptor& d) {
  const OutputSelector& target = context.plot_selectors.front();
  // Trimmed and lower-cased, so that " Steel " still matches the choice "steel".
  const std::string user = uni::to_lower(uni::trim(input_value_text(value).value_or("")));
  ChoiceBars bars;
  for (std::size_t i = 0; i < d.choices.size(); ++i) {
    const std::string& choice = d.choices[i];
    // Only the first match takes the answer's value. If nothing matches, all choices are solved.
    if (!bars.highlighted && uni::to_lower(choice) == user) {
      bars.highlighted = i;
      bars.values.push_back(output_number(context.outputs, target));
      continue;
    }
    std::optional<double> v;
    if (const std::optional<Answer> answer = sample_solve(state, inputs_with_text(context.request_inputs, symbol, choice)))
      v = output_number(answer_outputs(*state.package, state.key, *answer), target);
    bars.values.push_back(v);
  }
  return bars;
}

// At least two values, and not all the same within the tolerance.
bool varies(const std::vector<std::optional<double>>& values) {
  std::vector<double> present;
  for (const auto& v : values)
    if (v) present.push_back(*v);
  if (present.size() < 2) return false;
  const auto [lo, hi] = std::minmax_element(present.begin(), present.end());
  const double scale = std::max(std::fabs(*lo), std::fabs(*hi));
  // The tolerance scales with the values: 100 and 100.00000000001 differ by 1e-11, less than the
  // allowed 1e-10, and count as equal. Two zeros give 0 > 0 and are equal as well.
  return *hi - *lo > kFlatTolerance * scale;
}

DrawnFigure draw_choices(const FigureContext& context, const std::string& symbol, const InputDescriptor& d,
                         const ChoiceBars& bars) {
  const std::string y_label = output_label(context.outputs, context.plot_selectors.front());
  const std::string x_label = upper_first(shorten(d.meaning, 50));
  DrawnFigure f;
  f.body = single_series_bars(d.choices, BarSeries{"", bars.values}, bars.highlighted, x_label, y_label,
                              context.headline);
  f.title = shorten(strip_paren_suffix(y_label), 60) + " for each choice of " + decapitalise(shorten(d.meaning, 50));
  // The caption repeats the values as text, so they can be read without measuring the bars.
  f.caption = upper_first(strip_paren_suffix(y_label)) + " for every choice of " + symbol +
              ", every other input as you entered it (highlighted: your choice). " +
              join(value_labels(d.choices, bars.values), "; ") + ".";
  return f;
}

}  // namespace

std::optional<DrawnFigure> choice_sweep_figure(SamplerState& state, const FigureContext& context) {
  if (context.plot_selectors.empty()) return std::nullopt;
  // Tries the inputs in the order of the request and draws the first whose bars differ. A flat
  // input is passed over, although its choices have been solved by then.
  for (const auto& [symbol, value] : context.request_inputs) {
    const InputDescriptor* d = choice_descriptor(context, symbol);
    // The user's own choice needs no solve, so 5 choices fit an allowance of 4. The allowance is
    // read anew for each input, since earlier ones were solved on the same state.
    if (!d || remaining_samples(state) + 1 < d->choices.size()) continue;
    const ChoiceBars bars = solve_choices(state, context, symbol, value, *d);
    if (varies(bars.values)) return draw_choices(context, symbol, *d, bars);
  }
  return std::nullopt;
}

}  // namespace ov::fig
