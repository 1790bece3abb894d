/*
 * Turns one solved answer into a short list of SVG figures. make_figures takes the request's own
 * answer or solves once through the sampler, then fills a FigureContext whose later parts are
 * computed from the earlier ones. Dispatch offers that context to the figure kinds in a fixed
 * order. The kinds that solve share one sampler state, so samples spent by an early kind are gone
 * for the later ones. Drawn figures go through push into one list, and its length decides which of
 * the last steps still run.
 */
#include "engine/figures/builder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/dispatch.h"
#include "engine/figures/svg.h"
#include "engine/figures/text.h"

namespace ov::fig {
namespace {

// Companions of the main output: at most this many selectors in all, and at
// most this ratio between the larger and the smaller magnitude.
constexpr std::size_t kMaxCompanionSelectors = 3;
constexpr double kCompanionRatio = 30;
// A list output gives selectors when it holds 1 to 6 numbers.
constexpr std::size_t kMaxSelectorList = 6;
constexpr std::size_t kCaptionInputs = 8;
constexpr std::size_t kCaptionValueChars = 28;

// Compares magnitudes only, so -2 and 60 are just within the ratio of 30. A zero on either side
// gives false, which also keeps the division defined; a main value of zero therefore gets no
// companions.
bool within_ratio(double a, double b) {
  if (a == 0 || b == 0) return false;
  const double hi = std::max(std::fabs(a), std::fabs(b));
  const double lo = std::min(std::fabs(a), std::fabs(b));
  return hi / lo <= kCompanionRatio;
}

// The main output is the primary one when its value is a finite number, otherwise the first output
// with a finite number. Companions follow in output order, not by closeness: with a main value of
// 300 K, an output of 290 K joins it, while one of 5 K stays out because 300 / 5 = 60.
std::vector<OutputSelector> numeric_selectors(const std::vector<OutputEntry>& outputs, std::string_view primary) {
  const OutputEntry* main = nullptr;
  for (const OutputEntry& e : outputs) {
    if (!finite_number(e.value)) continue;
    if (!main) main = &e;
    if (e.symbol == primary) {
      main = &e;
      break;
    }
  }
  if (!main) return {};
  std::vector<OutputSelector> out{OutputSelector::whole(main->symbol)};
  // Without a unit, or with the unit "1", nothing shows that two numbers belong on one scale, so
  // the main output stays alone.
  if (main->unit.empty() || main->unit == "1") return out;
  const double main_value = *finite_number(main->value);
  for (const OutputEntry& e : outputs) {
    if (out.size() >= kMaxCompanionSelectors) break;
    const std::optional<double> x = finite_number(e.value);
    if (!x || e.symbol == main->symbol || e.unit != main->unit) continue;
    if (within_ratio(main_value, *x)) out.push_back(OutputSelector::whole(e.symbol));
  }
  return out;
}

// The length of a list of 1 to 6 numbers. An empty list, a longer one or one that json_number_list
// refuses gives none, so list_selectors moves on to the next output.
std::optional<std::size_t> short_list_size(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  const auto& items = value.items();
  if (items.empty() || items.size() > kMaxSelectorList || !json_number_list(items)) return std::nullopt;
  return items.size();
}

std::vector<OutputSelector> list_selectors(const std::vector<OutputEntry>& outputs, std::string_view primary) {
  std::vector<const OutputEntry*> ordered;
  for (const OutputEntry& e : outputs)
    if (e.symbol == primary) ordered.push_back(&e);
  for (const OutputEntry& e : outputs)
    if (e.symbol != primary) ordered.push_back(&e);
  // The primary output is tried first, then the others in their order. The first short list ends
  // the search, so the selectors never mix entries of two outputs.
  for (const OutputEntry* e : ordered) {
    const std::optional<std::size_t> n = short_list_size(e->value);
    if (!n) continue;
    std::vector<OutputSelector> out;
    for (std::size_t i = 0; i < std::min(*n, kMaxPlotSelectors); ++i) out.push_back(OutputSelector::entry(e->symbol, i));
    return out;
  }
  return {};
}

// Tries the primary output if it has a text, then the output of the first selector if that
// selector means a whole output, then simply the first output. Only the first choice is checked
// for a text, so figure_headline must cope with an output that has none. Null comes back only for
// an empty list.
const OutputEntry* headline_output(const std::vector<OutputEntry>& outputs, std::string_view primary,
                                   const std::vector<OutputSelector>& selectors) {
  for (const OutputEntry& e : outputs)
    if (e.symbol == primary && output_entry_text(e)) return &e;
  if (!selectors.empty() && !selectors.front().is_entry())
    if (const OutputEntry* e = find_output(outputs, selectors.front().symbol)) return e;
  return outputs.empty() ? nullptr : &outputs.front();
}

std::string joined(std::string_view a, std::string_view b) { return std::string(a) + ";  " + std::string(b); }

std::string value_text_or_list(const EngineValue& value) { return input_value_text(value).value_or("(list)"); }

// Offers the answer to the figure kinds in their fixed order.
class Dispatch {
 public:
  // State, context and kinds are kept as references and must outlive the object; only the caption
  // tail and the slug are owned.
  Dispatch(SamplerState& state, const FigureContext& context, const FigureKinds& kinds, std::string tail,
           std::string slug)
      : state_(state), context_(context), kinds_(kinds), tail_(std::move(tail)), slug_(std::move(slug)) {}

  // Call it once, since it moves the list out. The candidates must come first because first_range,
  // drawn_group, category_grid and further_ranges all read them.
  std::vector<SvgFigure> run() {
    candidates_ = kinds_.candidates(state_, context_);
    first_range();
    if (!context_.plot_selectors.empty()) push(kinds_.choice_sweep(state_, context_));
    push(kinds_.truth_table(state_, context_));
    for (DrawnFigure& f : kinds_.genotype(state_, context_)) push(std::move(f));
    drawn_group();
    category_grid();
    if (further_ranges()) {
      if (list_.size() < 2 && !context_.plot_selectors.empty()) push(kinds_.prefix(state_, context_));
      answer_itself();
    }
    return std::move(list_);
  }

 private:
  // The result says whether the kind returned a figure. drawn_group counts by it, and the range
  // steps use it to decide which candidate comes next.
  bool push(std::optional<DrawnFigure> figure) {
    if (!figure) return false;
    push_figure(tail_, slug_, list_, std::move(figure));
    return true;
  }

  // Step 1: the first ranked candidate over its range.
  void first_range() {
    ranged_first_ = sampler_allows_solve(state_) && !candidates_.empty();
    if (!ranged_first_) return;
    const std::uint64_t a = remaining_samples(state_);
    // At most 41 samples, otherwise 40 percent of those left but not under 9 while 9 remain. With
    // 200 left, 80 is cut to 41; with 50 left it is 20; with 12 left, 4 is raised to 9; with 5
    // left it is all 5.
    const std::uint64_t n = std::min<std::uint64_t>(41, std::max(std::min<std::uint64_t>(a, 9), scaled(a, 0.4)));
    first_range_drew_ = push(kinds_.range(state_, context_, candidates_.front(), n));
  }

  // Step 5: of these kinds only the first two that draw are pushed.
  void drawn_group() {
    // Null when no range was attempted. The pointer goes into candidates_, which must not change
    // while the group runs.
    const SweepCandidate* roots_candidate = ranged_first_ ? &candidates_.front() : nullptr;
    // Each kind is wrapped in a lambda so that it runs only when its turn comes. Once two have
    // drawn, the rest are never called and spend no samples.
    const std::function<std::optional<DrawnFigure>()> group[] = {
        [&] { return kinds_.network(context_); },
        [&] { return kinds_.plane(context_); },
        [&] { return kinds_.roots(state_, context_, roots_candidate); },
        [&] { return kinds_.series(context_); },
        [&] { return kinds_.output_matrix(context_); },
        [&] { return kinds_.object_bars(context_, 2); },
        [&] { return kinds_.letter_shift(context_); },
    };
    int pushed = 0;
    for (const auto& kind : group) {
      if (pushed == 2) break;
      if (push(kind())) ++pushed;
    }
  }

  // Step 6: a category output over the first two ranked candidates.
  void category_grid() {
    // The grid varies two whole inputs against each other, so it is given up if either candidate
    // is an entry of a list or a number inside a text.
    if (candidates_.size() < 2 || !candidates_[0].category_output) return;
    for (std::size_t i = 0; i < 2; ++i)
      if (candidates_[i].entry || candidates_[i].text_form) return;
    push(kinds_.category_grid(state_, context_, candidates_[0], candidates_[1]));
  }

  // Step 7: the next ranked candidates over their ranges. False when the
  // builder stops here.
  bool further_ranges() {
    if (list_.size() >= 3) return false;
    // If the first range drew, the search goes on with the second candidate. If it did not, the
    // first candidate gets another try, now with the sample count of later_range.
    const std::size_t m = first_range_drew_ ? 1 : 0;
    if (m >= candidates_.size()) return true;
    const bool drew = later_range(m);
    if (list_.size() >= 3) return false;
    // One more candidate is tried only as a replacement for a range that did not draw, so this
    // step adds at most one figure.
    if (!drew && m + 1 < candidates_.size() && list_.size() <= 2) later_range(m + 1);
    return true;
  }

  bool later_range(std::size_t position) {
    const std::uint64_t a = remaining_samples(state_);
    // Takes 60 percent of the remaining samples, raised to 9 where 9 remain and cut to 29 in the
    // call below. With 100 left, 60 becomes 29; with 40 left it is 24; with 10 left, 6 becomes 9.
    // With 4 or fewer left no range is tried.
    const std::uint64_t n = std::max(std::min<std::uint64_t>(a, 9), scaled(a, 0.6));
    if (n <= 4) return false;
    return push(kinds_.range(state_, context_, candidates_[position], std::min<std::uint64_t>(n, 29)));
  }

  // Step 9: the answer itself, while fewer than two figures exist.
  void answer_itself() {
    // The two calls with 1 are fallbacks that run only while there is no figure at all; one figure
    // from an earlier step is enough to skip them.
    if (list_.size() >= 2) return;
    push(kinds_.side_by_side(context_, 2));
    if (list_.empty()) push(kinds_.object_bars(context_, 1));
    if (list_.empty()) push(kinds_.side_by_side(context_, 1));
  }

  // The cast drops the fraction, so small counts can scale to 0; the callers take the larger of
  // this and their own minimum.
  static std::uint64_t scaled(std::uint64_t a, double factor) {
    return static_cast<std::uint64_t>(static_cast<double>(a) * factor);
  }

  SamplerState& state_;
  const FigureContext& context_;
  const FigureKinds& kinds_;
  std::string tail_;
  std::string slug_;
  std::vector<SweepCandidate> candidates_;
  std::vector<SvgFigure> list_;
  // Records that a range was attempted, whereas first_range_drew_ records that it gave a figure.
  // The roots kind gets its candidate on the attempt alone.
  bool ranged_first_ = false;
  bool first_range_drew_ = false;
};

}  // namespace

// A procedure found under the key decides, whatever the answer says. The result is empty when
// there is no procedure and the answer names no solved symbol; the selectors then fall back on the
// order of the outputs.
std::string primary_symbol(const Package& package, std::string_view key, const Answer& answer) {
  if (const Procedure* proc = find_procedure(package, key)) return proc->primary;
  return answer.solved_for.value_or("");
}

// Lists are looked at only when no output is a finite number, so whole-output selectors and entry
// selectors never occur together.
std::vector<OutputSelector> plot_selectors(const std::vector<OutputEntry>& outputs, std::string_view primary) {
  std::vector<OutputSelector> out = numeric_selectors(outputs, primary);
  if (out.empty()) out = list_selectors(outputs, primary);
  return out;
}

std::optional<std::string> text_output(const std::vector<OutputEntry>& outputs) {
  for (const OutputEntry& e : outputs) {
    // The search for "form" matches anywhere in the symbol, so "formula" and "transformed" are
    // passed over as well.
    if (e.symbol.ends_with("_exact") || e.symbol.find("form") != std::string::npos) continue;
    if (json_short_text(e.value)) return e.symbol;
  }
  return std::nullopt;
}

// Starts from the text of the head output and adds at most one other output. A head that is not a
// number is paired with the first finite number found; a short head otherwise gets the next output
// that has a text. Lengths are counted in characters, not bytes, because units may hold non-ASCII
// letters.
std::string figure_headline(const std::vector<OutputEntry>& outputs, std::string_view primary,
                            const std::vector<OutputSelector>& selectors) {
  const OutputEntry* head = headline_output(outputs, primary, selectors);
  if (!head) return {};
  std::string headline = output_entry_text(*head).value_or("");
  const std::size_t head_chars = uni::count_chars(headline);
  if (!finite_number(head->value)) {
    for (const OutputEntry& e : outputs) {
      if (e.symbol == head->symbol || !finite_number(e.value)) continue;
      const std::string line = *output_entry_text(e);
      // Up to 60 characters together, the head stays first; the separator adds three, giving 63. A
      // longer pair puts the number in front before shorten applies the limit.
      headline = head_chars + uni::count_chars(line) <= 60 ? joined(headline, line) : joined(line, headline);
      return shorten(headline, kMaxHeadlineChars);
    }
  }
  if (head_chars <= 34) {
    for (const OutputEntry& e : outputs) {
      if (e.symbol == head->symbol) continue;
      const std::optional<std::string> line = output_entry_text(e);
      if (!line) continue;
      // Only the first other output with a text is considered. If it is too long, the loop still
      // ends, and the headline stays as it was rather than taking a later output.
      if (head_chars + uni::count_chars(*line) <= 55) headline = joined(headline, *line);
      break;
    }
  }
  return shorten(headline, kMaxHeadlineChars);
}

// A procedure's declared inputs take precedence over a relation of the same key; a key that
// matches neither gives an empty list.
std::vector<InputDescriptor> input_descriptors(const Package& package, std::string_view key) {
  std::vector<InputDescriptor> out;
  if (const Procedure* proc = find_procedure(package, key)) {
    for (const InputSpec& decl : proc->inputs) out.push_back(describe_input(package, decl));
    return out;
  }
  const Relation* rel = find_by_key(package.relations, key);
  if (!rel) return out;
  for (const RelationSymbol& sym : rel->symbols) {
    InputDescriptor d;
    // Both signs give the same lower bound of 0, so the bound alone does not say whether 0 itself
    // is allowed.
    if (sym.sign == "positive" || sym.sign == "nonnegative") d.lower = 0.0;
    d.symbol = sym.name;
    d.meaning = sym.desc;
    d.type = "number";
    d.kind_unit = kind_unit(package, sym.kind);
    out.push_back(std::move(d));
  }
  return out;
}

namespace {

// "0.6 c" with a no-break space between the number and its unit, so that a
// caption never breaks between them; any other text as it is.
std::string number_and_unit(std::string text) {
  const std::size_t blank = text.find(' ');
  // Exactly one blank is required, with text before it: "3 m s" is returned unchanged, as is a
  // text without a blank.
  if (blank == std::string::npos || blank == 0 || text.find(' ', blank + 1) != std::string::npos) return text;
  if (blank + 1 == text.size() || !parse_decimal(text.substr(0, blank))) return text;
  return text.replace(blank, 1, "\u00A0");
}

}  // namespace

std::string caption_tail(InputsView inputs) {
  if (inputs.empty()) return {};
  std::string listed;
  for (std::size_t i = 0; i < std::min(inputs.size(), kCaptionInputs); ++i) {
    if (i) listed += ", ";
    // The value is shortened before the no-break space goes in, so number_and_unit judges the text
    // as the caption will show it. Inputs after the eighth are left out without a mark.
    listed += inputs[i].first + " = " +
              number_and_unit(shorten(value_text_or_list(inputs[i].second), kCaptionValueChars));
  }
  return " Your inputs: " + listed + ".";
}

std::string slug_base(std::string_view key) {
  std::string out(key);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

std::vector<SvgFigure> make_figures(const Package& package, std::string_view key, const RequestInputs& inputs,
                                    const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                    std::optional<double> ms, std::optional<SolvedRequest> last_solve,
                                    const FigureClock& clock) {
  SamplerState state = start_sampler(package, std::string(key), target, budget, ms, clock);
  std::optional<Answer> answer;
  // A solved answer that came with the request saves a sample solve, and its work units give the
  // sampler its estimate of what one solve costs. Otherwise the sampler solves once, and without
  // an answer there are no figures.
  if (last_solve && is_solved(last_solve->answer)) {
    take_own_estimate(state, last_solve->work_units);
    answer = std::move(last_solve->answer);
  } else {
    answer = sample_solve(state, inputs);
    if (!answer) return {};
  }
  FigureContext context;
  context.outputs = answer_outputs(package, key, *answer);
  if (context.outputs.empty()) return {};
  context.primary = primary_symbol(package, key, *answer);
  // The order matters here: the selectors need the primary symbol, and the headline needs both.
  context.plot_selectors = plot_selectors(context.outputs, context.primary);
  context.headline = figure_headline(context.outputs, context.primary, context.plot_selectors);
  context.inputs = input_descriptors(package, key);
  context.text_output = text_output(context.outputs);
  context.request_inputs = inputs;
  // The answer is released before any kind runs, so nothing in the context may point into it.
  answer.reset();
  return Dispatch(state, context, figure_kinds(), caption_tail(inputs), slug_base(key)).run();
}

}  // namespace ov::fig
