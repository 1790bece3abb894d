/*
 * Finds which inputs the answer responds to, by solving again with one input moved to nearby
 * values and comparing the outputs with the request's own answer. The first set of values that
 * brings a response also decides how that input is to be swept and which output is plotted. One
 * set of reference values serves all candidates, and their solves share the sample budget in the
 * sampler state, so candidates early in the list are tested first. The responding ones are
 * returned in the order of their scores. When samples are scarce, a separate path fixes a
 * candidate's sample values without solving anything.
 */
#include "engine/figures/probe.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "engine/figures/sweep.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

constexpr std::size_t kMaxProbeTargets = 12;
constexpr std::size_t kMaxCategoricalOutputs = 4;
// The least relative change that counts as a response; smaller differences are taken as rounding
// noise.
constexpr double kResponds = 1e-9;
// Below this many remaining samples probing stops; at this many or fewer a
// probe set is passed over.
constexpr std::uint64_t kProbeLeast = 3;
constexpr std::uint64_t kSetLeast = 2;
// The outward set: values v - 1, v + 1, ... v - 40, v + 40, stopping after 8 answers.
constexpr int kOutwardReach = 40;
constexpr int kOutwardAnswers = 8;
// Smaller integers get no outward set; the fixed pairs already reach 6 to either side of them.
constexpr double kOutwardLeast = 10;
constexpr double kMaxHalfStepValue = 50;

// Says how the values were laid out; settle turns it into the candidate's sweep flags, and Plain
// leaves them all false.
enum class ProbeKind { Plain, Symmetric, Logarithmic, Outward };

struct ProbeSet {
  std::vector<double> values;
  ProbeKind kind = ProbeKind::Plain;
  std::optional<double> step;
};

ProbeSet probe_set(std::vector<double> values, ProbeKind kind = ProbeKind::Plain,
                   std::optional<double> step = std::nullopt) {
  return ProbeSet{std::move(values), kind, step};
}

// What a sample is compared on: the plotted numbers and the short texts,
// with their values in the request's own answer.
struct Probe {
  // Index i means the same output in `targets` and `reference_numbers`, and likewise in
  // `categorical` and `reference_texts`.
  std::vector<OutputSelector> targets;
  std::vector<std::optional<double>> reference_numbers;
  std::vector<std::string> categorical;
  std::vector<std::optional<std::string>> reference_texts;
};

// One sample's outputs in the order of the Probe lists. An output that is missing keeps its place
// as an empty entry, so that indices still match.
struct Recorded {
  std::vector<std::optional<double>> numbers;
  std::vector<std::optional<std::string>> texts;
};

// The score is the largest relative change, at most 1, plus 1 if some text changed. A changed text
// therefore scores at least as high as any purely numeric response.
struct Response {
  double score = 0;
  std::vector<double> changes;      // per target: the largest relative change
  std::vector<bool> text_changed;   // per categorical output
};

std::optional<std::string> short_text_of(const std::vector<OutputEntry>& entries, std::string_view symbol) {
  const OutputEntry* e = find_output(entries, symbol);
  return e ? json_short_text(e->value) : std::nullopt;
}

// When the first plotted selector is an entry, the plotted selectors themselves are compared,
// since the scan below offers only whole outputs that are finite numbers.
std::vector<OutputSelector> probe_targets(const FigureContext& context) {
  if (!context.plot_selectors.empty() && context.plot_selectors.front().is_entry()) return context.plot_selectors;
  std::vector<OutputSelector> out;
  for (const OutputEntry& e : context.outputs) {
    if (out.size() == kMaxProbeTargets) break;
    if (finite_number(e.value)) out.push_back(OutputSelector::whole(e.symbol));
  }
  return out;
}

// The context's text output goes first because settle takes the first text that changed. It counts
// towards the limit of four and is not listed twice.
std::vector<std::string> categorical_outputs(const FigureContext& context) {
  std::vector<std::string> out;
  if (context.text_output) out.push_back(*context.text_output);
  for (const OutputEntry& e : context.outputs) {
    if (out.size() >= kMaxCategoricalOutputs) break;
    if (!json_short_text(e.value) || e.symbol.ends_with("_exact")) continue;
    if (std::find(out.begin(), out.end(), e.symbol) == out.end()) out.push_back(e.symbol);
  }
  return out;
}

// The references are read from the answer already in the context, so this costs no sample.
Probe make_probe(const FigureContext& context) {
  Probe p;
  p.targets = probe_targets(context);
  for (const OutputSelector& t : p.targets) p.reference_numbers.push_back(output_number(context.outputs, t));
  p.categorical = categorical_outputs(context);
  for (const std::string& s : p.categorical) p.reference_texts.push_back(short_text_of(context.outputs, s));
  return p;
}

double nearest(double x) { return std::round(x); }

// The order matters, as the first responding set wins: plain pairs near the value come before the
// wide symmetric and logarithmic ones. For v = 10 the first pairs are 6 and 14, 9 and 11, 9.9 and
// 10.1.
void add_real_sets(const SweepCandidate& c, std::vector<ProbeSet>& sets) {
  const double v = c.value;
  if (v != 0) {
    sets.push_back(probe_set({0.6 * v, 1.4 * v}));
    sets.push_back(probe_set({0.9 * v, 1.1 * v}));
    sets.push_back(probe_set({0.99 * v, 1.01 * v}));
  } else {
    // Multiples of zero would all be zero, so fixed offsets take their place.
    sets.push_back(probe_set({-0.5, 0.5}));
    sets.push_back(probe_set({-0.05, 0.05}));
  }
  // True for whole and half values: 7.5 doubles to 15 and passes, 7.3 doubles to 14.6 and does
  // not. The step is kept with the set, so a response here also fixes the sweep's step.
  if (std::fabs(v) <= kMaxHalfStepValue && 2 * v == std::trunc(2 * v) && !c.text_form && !c.entry) {
    sets.push_back(probe_set({v - 0.5, v + 0.5}, ProbeKind::Plain, 0.5));
    sets.push_back(probe_set({v - 1, v + 1}, ProbeKind::Plain, 1.0));
  }
  // Reaches past zero to the mirrored value: v = 4 gives -4 and 12, and v = 0 gives -3 and 3.
  const double h = v == 0 ? 3 : 2 * std::fabs(v);
  sets.push_back(probe_set({v - h, v + h}, ProbeKind::Symmetric));
  // Needs a positive value, since a logarithmic axis has no place for zero or less.
  if (v > 0 && !c.text_form && !c.row_length)
    sets.push_back(probe_set({v / 10, 10 * v, v / 3, 3 * v}, ProbeKind::Logarithmic));
}

void add_integer_sets(const SweepCandidate& c, std::vector<ProbeSet>& sets) {
  const double v = c.value;
  // At least 1, so that the pair differs from the value itself: v = 20 gives 8 and the pair 12 and
  // 28, while v = 1 rounds to 0 and is raised to 1.
  const double k = std::max(nearest(0.4 * std::fabs(v)), 1.0);
  for (double d : {k, 1.0, 2.0, 3.0, 4.0, 6.0}) sets.push_back(probe_set({v - d, v + d}));
  if (std::fabs(v) < kOutwardLeast || c.text_form || c.entry) return;
  ProbeSet outward = probe_set({}, ProbeKind::Outward);
  // Nearest values first, alternating sides, so that stopping early still leaves samples on both
  // sides where the bounds allow.
  for (int j = 1; j <= kOutwardReach; ++j) {
    outward.values.push_back(v - j);
    outward.values.push_back(v + j);
  }
  sets.push_back(std::move(outward));
}

std::vector<ProbeSet> probe_sets(const SweepCandidate& c) {
  std::vector<ProbeSet> sets;
  if (c.integer)
    add_integer_sets(c, sets);
  else
    add_real_sets(c, sets);
  return sets;
}

// Holds references only, so the state, the context and the probe must outlive it. Solving changes
// the shared state.
class Prober {
 public:
  Prober(SamplerState& state, const FigureContext& context, const Probe& probe)
      : state_(state), context_(context), probe_(probe) {}

  // The candidate with its score when some probe set makes the answer respond.
  std::optional<ScoredCandidate> probe(SweepCandidate c) {
    const auto [lo, hi] = sweep_range(c);
    for (const ProbeSet& set : probe_sets(c)) {
      if (remaining_samples(state_) <= kSetLeast) continue;
      const Response r = response(tried(c, set, lo, hi));
      if (!(r.score > kResponds)) continue;
      // The candidate must be settled before it is moved into the result. Later sets are not tried
      // once one has responded.
      settle(c, set, r);
      return ScoredCandidate{std::move(c), r.score};
    }
    return std::nullopt;
  }

 private:
  // Solves the set's values that pass the filters and returns the answers obtained. Integer pairs
  // stay within lo..hi and off the candidate's own value, the outward set is held only to the
  // candidate's own bounds, and real values are not filtered.
  std::vector<Recorded> tried(const SweepCandidate& c, const ProbeSet& set, double lo, double hi) {
    std::vector<Recorded> out;
    for (double p : set.values) {
      if (set.kind == ProbeKind::Outward) {
        // Counts answers, not attempts: a value that fails to solve costs none of the eight
        // places, and the search goes on further out.
        if (out.size() >= kOutwardAnswers || remaining_samples(state_) < kProbeLeast) break;
        if ((c.lower && p < *c.lower) || (c.upper && p > *c.upper)) continue;
      } else if (c.integer && !(lo <= p && p <= hi && p != c.value)) {
        continue;
      }
      if (std::optional<Recorded> r = sample(c, p)) out.push_back(std::move(*r));
    }
    return out;
  }

  std::optional<Recorded> sample(const SweepCandidate& c, double p) {
    const std::optional<Answer> answer = sample_solve(state_, inputs_with_sample(context_.request_inputs, c, p));
    if (!answer) return std::nullopt;
    const std::vector<OutputEntry> entries = answer_outputs(*state_.package, state_.key, *answer);
    Recorded r;
    for (const OutputSelector& t : probe_.targets) r.numbers.push_back(output_number(entries, t));
    for (const std::string& s : probe_.categorical) r.texts.push_back(short_text_of(entries, s));
    return r;
  }

  Response response(const std::vector<Recorded>& samples) const {
    Response r;
    r.changes.assign(probe_.targets.size(), 0.0);
    r.text_changed.assign(probe_.categorical.size(), false);
    for (const Recorded& s : samples) {
      for (std::size_t i = 0; i < probe_.targets.size(); ++i) {
        const auto& a = s.numbers[i];
        const auto& b = probe_.reference_numbers[i];
        // A number missing on either side is no evidence of change, unlike a text, which counts as
        // changed when it appears or vanishes.
        if (!a || !b) continue;
        // The difference over the sum of magnitudes lies between 0 and 1: from 2 to 3 gives 1 / 5
        // = 0.2, and a change of sign gives 1. The tiny addend makes two zeros compare as 0
        // instead of NaN.
        const double term = std::fabs(*a - *b) / (std::fabs(*a) + std::fabs(*b) + 1e-300);
        if (term > r.changes[i]) r.changes[i] = term;  // a NaN term is never the largest
      }
      for (std::size_t i = 0; i < probe_.categorical.size(); ++i)
        if (s.texts[i] != probe_.reference_texts[i]) r.text_changed[i] = true;
    }
    for (double change : r.changes) r.score = std::max(r.score, change);
    if (std::find(r.text_changed.begin(), r.text_changed.end(), true) != r.text_changed.end()) r.score += 1;
    return r;
  }

  // Overwrites the sweep settings from the set that responded. The category output is the first
  // text that changed, or the context's own when none did.
  void settle(SweepCandidate& c, const ProbeSet& set, const Response& r) const {
    c.step = set.step;
    c.symmetric = set.kind == ProbeKind::Symmetric;
    c.logarithmic = set.kind == ProbeKind::Logarithmic;
    c.outward = set.kind == ProbeKind::Outward;
    c.plot_selectors = plotted(r);
    c.category_output = context_.text_output;
    for (std::size_t i = 0; i < probe_.categorical.size(); ++i) {
      if (r.text_changed[i]) {
        c.category_output = probe_.categorical[i];
        break;
      }
    }
  }

  // Keeps the context's selectors if the first of them responded, or if it is an entry even
  // without a response. Otherwise the output that changed most is plotted; the result is empty
  // when only texts changed.
  std::vector<OutputSelector> plotted(const Response& r) const {
    const std::vector<OutputSelector>& own = context_.plot_selectors;
    if (!own.empty()) {
      const std::string first = selector_label(own.front());
      for (std::size_t i = 0; i < probe_.targets.size(); ++i) {
        if (selector_label(probe_.targets[i]) != first) continue;
        if (r.changes[i] > kResponds) return own;
        break;
      }
      if (own.front().is_entry()) return own;
    }
    std::optional<std::size_t> best;
    // With >= the later of two equally strong outputs wins.
    for (std::size_t i = 0; i < r.changes.size(); ++i)
      if (r.changes[i] > kResponds && (!best || r.changes[i] >= r.changes[*best])) best = i;
    if (!best) return {};
    return {probe_.targets[*best]};
  }

  SamplerState& state_;
  const FigureContext& context_;
  const Probe& probe_;
};

// Fractions of the value rounded to whole numbers, without repeats, below the value and not under
// its lower bound. For 16 this gives 8, 4, 12, 2, 6, 1, 14; the last fraction, 0.5, rounds to 1
// and is dropped as a repeat.
std::vector<double> halving_samples(const SweepCandidate& c) {
  static constexpr double kFractions[] = {1.0 / 2, 1.0 / 4, 3.0 / 4, 1.0 / 8, 3.0 / 8, 1.0 / 16, 7.0 / 8, 1.0 / 32};
  const double least = c.lower.value_or(0.0);
  std::vector<double> out;
  for (double f : kFractions) {
    const double x = nearest(f * c.value);
    if (x >= least && x < c.value && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
  }
  return out;
}

}  // namespace

SweepCandidate low_budget_candidate(const SamplerState& state, const FigureContext& context,
                                    SweepCandidate candidate) {
  candidate.plot_selectors = context.plot_selectors;
  candidate.category_output = context.text_output;
  const std::uint64_t left = remaining_samples(state);
  const double v = candidate.value;
  // An integer of 16 or more gets the halving series with at most 2 samples left; a nonzero real
  // gets two values with at most 5, such as 7 and 13 for 10. Other candidates keep their sampling
  // settings and take only the context's outputs.
  if (!candidate.entry && candidate.integer && !candidate.text_form && v >= 16 && left <= 2) {
    candidate.fixed_samples = halving_samples(candidate);
    candidate.logarithmic = true;
  } else if (!candidate.integer && v != 0 && left <= 5) {
    candidate.fixed_samples = {0.7 * v, 1.3 * v};
  }
  return candidate;
}

// Returns only candidates that responded; those without a response, and those not reached before
// the samples ran low, are dropped.
std::vector<SweepCandidate> probe_and_rank(SamplerState& state, const FigureContext& context,
                                           std::vector<SweepCandidate> candidates) {
  const Probe probe = make_probe(context);
  Prober prober(state, context, probe);
  std::vector<ScoredCandidate> scored;
  for (SweepCandidate& c : candidates) {
    if (remaining_samples(state) < kProbeLeast) break;
    // The candidate is moved into the prober and comes back only inside a scored result, so `c`
    // must not be used afterwards.
    if (std::optional<ScoredCandidate> s = prober.probe(std::move(c))) scored.push_back(std::move(*s));
  }
  order_by_score(scored);
  std::vector<SweepCandidate> out;
  out.reserve(scored.size());
  for (ScoredCandidate& s : scored) out.push_back(std::move(s.first));
  return out;
}

}  // namespace ov::fig
