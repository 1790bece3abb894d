/*
 * Groups the answer's numeric outputs by unit and draws the largest group as a bar chart, with the
 * same values written out in the caption. Entries flow from unit_groups through largest_group into
 * values_side_by_side, which cuts the winner to the bar limit and feeds one list to both chart and
 * caption, so the two agree. The groups hold pointers into the context's outputs, which must stay
 * in place while the figure is built. A separate helper charts one ready-made series with an
 * optional highlighted bar.
 */
#include "engine/figures/side_by_side.h"

#include <algorithm>

#include "engine/figures/shown_number.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

constexpr std::size_t kBarLabelChars = 12;

// The entry gives symbol, meaning, unit and decimal text; the double beside it sets the bar's
// height.
struct NumericEntry {
  const OutputEntry* entry;
  double value;
};

// The numeric entries grouped by unit text, groups in order of first occurrence.
std::vector<std::vector<NumericEntry>> unit_groups(const std::vector<OutputEntry>& outputs) {
  std::vector<std::vector<NumericEntry>> groups;
  for (const OutputEntry& e : outputs) {
    const std::optional<double> x = finite_number(e.value);
    // An output without a finite number has no bar height, so it joins no group.
    if (!x) continue;
    // Units are compared as exact text, so "m" and "cm" form two groups. A group is created with
    // its first entry in it, which is why front() is valid here and in the callers.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& g) { return g.front().entry->unit == e.unit; });
    if (group == groups.end()) {
      groups.push_back({NumericEntry{&e, *x}});
    } else {
      group->push_back(NumericEntry{&e, *x});
    }
  }
  return groups;
}

const std::vector<NumericEntry>* largest_group(const std::vector<std::vector<NumericEntry>>& groups) {
  const std::vector<NumericEntry>* best = nullptr;
  for (const auto& g : groups)
    if (!best || g.size() > best->size()) best = &g;
  return best;
}

std::string value_axis_label(const std::string& unit) {
  if (unit.empty() || unit == "1") return "Value";
  return "Value (" + unit + ")";
}

std::string value_lines(const std::vector<NumericEntry>& shown) {
  std::string out;
  for (const NumericEntry& n : shown) {
    if (!out.empty()) out += "; ";
    const OutputEntry& e = *n.entry;
    out += e.symbol + " (" + (e.meaning.empty() ? e.symbol : e.meaning) + ") = " +
           shown_decimal(e.value.as_number_text(), 4, e.unit);
  }
  return out;
}

}  // namespace

std::optional<DrawnFigure> values_side_by_side(const FigureContext& context, std::size_t least_count) {
  const auto groups = unit_groups(context.outputs);
  const std::vector<NumericEntry>* group = largest_group(groups);
  if (!group || group->size() < least_count) return std::nullopt;

  // Cutting the list here, before labels, bars and caption are made, keeps all three the same
  // length.
  const std::vector<NumericEntry> shown(group->begin(),
                                        group->begin() + std::min(group->size(), kMaxSideBySide));
  std::vector<std::string> labels;
  BarSeries series;
  for (const NumericEntry& n : shown) {
    labels.push_back(shorten(n.entry->symbol, kBarLabelChars));
    series.values.push_back(n.value);
  }
  DrawnFigure figure;
  figure.body = bar_chart(labels, {series}, {}, "", value_axis_label(group->front().entry->unit), context.headline);
  std::string lead;
  if (group->size() == 1) {
    const OutputSelector whole = OutputSelector::whole(group->front().entry->symbol);
    // output_label may end in " (unit)"; it is stripped because the value axis already names the
    // unit.
    figure.title = computed_caption(strip_paren_suffix(output_label(context.outputs, whole)));
    lead = "The answer";
  } else {
    figure.title = "The computed values side by side";
    lead = "Every answer of one unit";
  }
  figure.caption = lead + " for your inputs: " + value_lines(shown) + ".";
  return figure;
}

std::string single_series_bars(const std::vector<std::string>& categories, const BarSeries& series,
                               std::optional<std::size_t> highlighted, std::string_view category_label,
                               std::string_view value_label, std::string_view headline) {
  std::vector<std::size_t> marks;
  if (highlighted) marks.push_back(*highlighted);
  return bar_chart(categories, {series}, marks, category_label, value_label, headline);
}

}  // namespace ov::fig
