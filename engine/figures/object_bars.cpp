// An output that maps names to numbers, as one bar per name whose value is a
// finite number, in the output's own order.
#include <string>
#include <vector>

#include "engine/base/num.h"
#include "engine/figures/charts.h"
#include "engine/figures/kinds.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

// Draws the first object output with enough finite numbers as a bar chart. named_numbers picks the
// usable members, and one pass over them builds the bar labels, the bar values and the caption's
// list together, so the three stay in the same order. Outputs that don't qualify are passed over,
// and nullopt means that none did.
constexpr std::size_t kMaxKeys = 30;
constexpr std::size_t kKeyLabelChars = 10;

// The key points into the object itself, so a NamedNumber must not outlive the output it came
// from.
struct NamedNumber {
  const std::string* key;
  double value;
};

// The finite numbers of an object output, in the object's order.
std::vector<NamedNumber> named_numbers(const Json& object) {
  std::vector<NamedNumber> out;
  for (const Json::Member& m : object.members())
    if (const std::optional<double> x = finite_number(m.second)) out.push_back(NamedNumber{&m.first, *x});
  return out;
}

bool is_complex_object(const Json& object) { return object.find("re") && object.find("im"); }

}  // namespace

std::optional<DrawnFigure> object_bars_figure(const FigureContext& context, std::size_t least_count) {
  for (const OutputEntry& e : context.outputs) {
    if (!e.value.is_object() || is_complex_object(e.value)) continue;
    const std::size_t keys = e.value.members().size();
    if (keys < least_count || keys > kMaxKeys) continue;
    const std::vector<NamedNumber> numbers = named_numbers(e.value);
    // Counted again because members that are not finite numbers have dropped out: with a
    // least_count of 2, {"a": 1, "b": "x"} passes the first test and fails here.
    if (numbers.size() < least_count) continue;

    std::vector<std::string> labels;
    BarSeries series{e.symbol, {}};
    std::string listed;
    for (const NamedNumber& n : numbers) {
      labels.push_back(shorten(*n.key, kKeyLabelChars));
      series.values.push_back(n.value);
      listed += (listed.empty() ? "" : ", ") + *n.key + " " + format_number(n.value, 4);
    }
    const std::string label = output_label(context.outputs, OutputSelector::whole(e.symbol));
    DrawnFigure figure;
    figure.title = computed_caption(strip_paren_suffix(label));
    figure.body = bar_chart(labels, {series}, {}, "", label, context.headline);
    figure.caption = upper_first(strip_paren_suffix(label)) + " for your inputs: " + listed + ".";
    return figure;
  }
  return std::nullopt;
}

}  // namespace ov::fig
