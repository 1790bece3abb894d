// The answer over an input range: the candidate varied over its range, the
// selected numbers plotted as lines, shaded by a short text output where it
// changes, with the user's own value marked.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/charts.h"
#include "engine/figures/kinds.h"
#include "engine/figures/measure.h"
#include "engine/figures/range_points.h"
#include "engine/figures/shown_number.h"
#include "engine/figures/sweep.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

constexpr double kFlat = 1e-12;
constexpr std::size_t kMaxShadeTexts = 4;
constexpr std::size_t kLongOutputLabel = 35;
constexpr std::size_t kTitleOutputChars = 60;
constexpr std::size_t kTitleInputChars = 50;

bool has_unit(const std::string& unit) { return !unit.empty() && unit != "1"; }

std::string unit_of(const std::vector<OutputEntry>& entries, std::string_view symbol) {
  const OutputEntry* e = find_output(entries, symbol);
  return e && has_unit(e->unit) ? e->unit : std::string();
}

bool numbers_flat(const std::vector<RangePoint>& useful) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  bool any = false;
  for (const RangePoint& p : useful) {
    for (const auto& n : p.numbers) {
      if (!n) continue;
      any = true;
      lo = std::min(lo, *n);
      hi = std::max(hi, *n);
    }
  }
  return !any || hi - lo <= std::max(std::fabs(hi), std::fabs(lo)) * kFlat;
}

// The distinct texts of the points, in order of first appearance.
std::vector<std::string> distinct_texts(const std::vector<RangePoint>& points) {
  std::vector<std::string> out;
  for (const RangePoint& p : points)
    if (p.text && std::find(out.begin(), out.end(), *p.text) == out.end()) out.push_back(*p.text);
  return out;
}

std::string plural_left_out(std::size_t t) {
  const bool one = t == 1;
  std::string out = " ";
  out += std::to_string(t);
  out += one ? " value" : " values";
  out += " that would take too long to compute here ";
  out += one ? "is" : "are";
  out += " left out.";
  return out;
}

class RangeFigure {
 public:
  RangeFigure(const FigureContext& context, const SweepCandidate& candidate, RangeSamples samples)
      : context_(context), c_(candidate), samples_(std::move(samples)) {}

  std::optional<DrawnFigure> draw() {
    for (const RangePoint& p : samples_.points)
      if (p.useful()) useful_.push_back(p);
    const std::size_t least = c_.integer || c_.step ? 2 : 3;
    if (useful_.size() < least) return std::nullopt;
    flat_ = numbers_flat(useful_);
    texts_ = distinct_texts(useful_);
    varies_ = texts_.size() >= 2 && texts_.size() <= kMaxShadeTexts;
    if (flat_ && !varies_) return std::nullopt;
    plot_range();
    make_series();
    marked_value();
    const std::string t = output_phrase();
    DrawnFigure figure;
    figure.title = upper_first(shorten_at_word(strip_paren_suffix(title_phrase()), kTitleOutputChars)) + " as " +
                   decapitalise(shorten_at_word(c_.label, kTitleInputChars)) + " varies";
    figure.caption = caption(t);
    figure.body = line_chart(series_, shading(), lo_, hi_, sweep_axis_label(c_), y_label(), marked_,
                             marked_label(), context_.headline, c_.integer || c_.step.has_value(), c_.logarithmic,
                             c_.integer || c_.step.has_value());
    return figure;
  }

 private:
  const std::vector<OutputEntry>& own() const { return context_.outputs; }
  const OutputSelector* first_selector() const { return c_.plot_selectors.empty() ? nullptr : &c_.plot_selectors[0]; }

  // The useful points' range, widened to the entered value; the points
  // outside it are gaps beyond the outermost answers.
  void plot_range() {
    x_min_ = std::numeric_limits<double>::infinity();
    x_max_ = -std::numeric_limits<double>::infinity();
    for (const RangePoint& p : useful_) {
      x_min_ = std::min(x_min_, p.x);
      x_max_ = std::max(x_max_, p.x);
    }
    lo_ = std::min(x_min_, c_.value);
    hi_ = std::max(x_max_, c_.value);
    for (const RangePoint& p : samples_.points)
      if (lo_ <= p.x && p.x <= hi_) plotted_.push_back(p);
  }

  void make_series() {
    if (flat_) return;
    for (std::size_t k = 0; k < c_.plot_selectors.size(); ++k) {
      PlotSeries s{selector_label(c_.plot_selectors[k]), {}};
      std::size_t present = 0;
      for (const RangePoint& p : plotted_) {
        const auto& n = p.numbers[k];
        s.points.push_back(n ? PlotPoint(XY{p.x, *n}) : std::nullopt);
        present += n ? 1 : 0;
      }
      if (present >= 2) series_.push_back(std::move(s));
    }
  }

  std::vector<ShadeSample> shading() const {
    std::vector<ShadeSample> out;
    if (!varies_) return out;
    for (const RangePoint& p : plotted_) out.push_back(ShadeSample{p.x, p.text});
    return out;
  }

  std::string y_label() const {
    if (series_.empty()) return {};
    const OutputSelector& s0 = *first_selector();
    if (c_.plot_selectors.size() == 1 || series_.size() == 1) {
      const std::string l = output_label(own(), s0);
      if (uni::count_chars(l) < kLongOutputLabel) return l;
      const std::string unit = unit_of(own(), s0.symbol);
      return selector_label(s0) + (unit.empty() ? "" : " (" + unit + ")");
    }
    const std::string unit = s0.is_entry() ? std::string() : unit_of(own(), s0.symbol);
    return unit.empty() ? "Value" : "Value (" + unit + ")";
  }

  void marked_value() {
    if (const OutputSelector* s0 = first_selector()) y0_ = output_number(own(), *s0);
    if (!flat_ && y0_) marked_ = XY{c_.value, *y0_};
  }

  // "t = 1.25 s at v = 0.6 c": both numbers with their units.
  std::string marked_label() const {
    if (!marked_) return {};
    return selector_label(*first_selector()) + " = " + marked_output_text() + " at " + sweep_reference(c_) + " = " +
           entered_value_text();
  }

  // The numbers of the marked point as the answer and the request wrote
  // them, so that neither reads as a landmark it is not (0, 1, -1, the
  // speed of light): the entered one echoed as typed.
  std::string marked_output_text() const {
    const OutputSelector& s0 = *first_selector();
    const std::string unit = s0.is_entry() ? std::string() : unit_of(own(), s0.symbol);
    return with_unit(shown_decimal(output_number_text(own(), s0).value_or(""), 4, unit), unit);
  }

  std::string entered_value_text() const {
    return with_unit(echoed_decimal(entered_decimal(), 4, c_.display_unit), c_.display_unit);
  }

  // The entered value as typed ("1e-400" of "1e-400 m/s", whose double is
  // 0) where the candidate is a number input written as text; else its double.
  std::string entered_decimal() const {
    if (c_.entry || c_.text_form) return float_repr(c_.value);
    for (const auto& [symbol, value] : context_.request_inputs) {
      if (symbol != c_.symbol) continue;
      const std::optional<std::string> text = input_value_text(value);
      std::optional<std::string> number = text ? quantity_number_text(*text) : std::nullopt;
      if (number && parse_decimal(*number) == c_.value) return std::move(*number);
    }
    return float_repr(c_.value);
  }

  // The title's name of what the figure shows: the first plotted output's
  // label with its meaning whole, or the shading output's meaning. The title
  // drops only its last " (...)", the unit or a closing note, so that a
  // formula in the meaning stays whole.
  std::string title_phrase() const {
    const OutputSelector* s0 = first_selector();
    if (s0 && !flat_) return whole_output_label(own(), *s0);
    return c_.category_output ? output_meaning(own(), *c_.category_output) : std::string();
  }

  // What the figure shows: the first plotted output, or the shading output.
  std::string output_phrase() const {
    if (first_selector() && !flat_) return output_label(own(), *first_selector());
    return c_.category_output ? output_meaning(own(), *c_.category_output) : std::string();
  }

  // A number and its unit joined by a no-break space, so that a caption
  // never breaks between them.
  static std::string with_unit(std::string number, const std::string& unit) {
    if (has_unit(unit)) number += "\u00A0" + unit;
    return number;
  }

  std::string caption(const std::string& t) const {
    std::string out = upper_first(strip_paren_suffix(t)) + " as " + sweep_reference(c_) + " runs from " +
                      shown_number(x_min_, 4, c_.display_unit) + " to " +
                      with_unit(shown_number(x_max_, 4, c_.display_unit), c_.display_unit) +
                      ", every other input as you entered it (" + std::to_string(useful_.size()) + " solutions).";
    const std::size_t gaps = static_cast<std::size_t>(std::count_if(
        plotted_.begin(), plotted_.end(), [](const RangePoint& p) { return !p.useful(); }));
    if (gaps > 0)
      out += " Values in this range where the inputs admit no answer (" + std::to_string(gaps) + " of " +
             std::to_string(plotted_.size()) + ") are left out.";
    const std::size_t too_long = static_cast<std::size_t>(std::count_if(
        samples_.too_long.begin(), samples_.too_long.end(), [&](double x) { return lo_ <= x && x <= hi_; }));
    if (too_long > 0) out += plural_left_out(too_long);
    if (marked_)
      out += " Marked: your " + sweep_reference(c_) + " = " + entered_value_text() + " gives " +
             selector_label(*first_selector()) + " = " + marked_output_text() + ".";
    if (varies_) out += shading_sentence();
    return out;
  }

  std::string shading_sentence() const {
    std::string listed;
    for (const std::string& text : texts_) listed += (listed.empty() ? "" : ", ") + text;
    return " Shaded by " + decapitalise(output_meaning(own(), c_.category_output.value_or(""))) + ": " + listed + ".";
  }

  const FigureContext& context_;
  const SweepCandidate& c_;
  RangeSamples samples_;
  std::vector<RangePoint> useful_;
  std::vector<RangePoint> plotted_;
  std::vector<std::string> texts_;
  std::vector<PlotSeries> series_;
  bool flat_ = true;
  bool varies_ = false;
  double x_min_ = 0, x_max_ = 0, lo_ = 0, hi_ = 0;
  std::optional<double> y0_;
  std::optional<XY> marked_;
};

}  // namespace

std::optional<DrawnFigure> range_figure(SamplerState& state, const FigureContext& context,
                                        const SweepCandidate& candidate, std::size_t count) {
  if (candidate.plot_selectors.empty() && !candidate.category_output) return std::nullopt;
  return RangeFigure(context, candidate, sample_range(state, context, candidate, count)).draw();
}

}  // namespace ov::fig
