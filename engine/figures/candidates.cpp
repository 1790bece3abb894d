/*
 * Finds the inputs of a request that can be varied and orders them for the figure kinds. Each
 * input is matched to its descriptor, whose type picks the collector that turns the value into
 * sweep candidates. The collectors fill three groups, which are merged by precedence and filtered
 * against the node names of edges inputs. Only then does sweep_candidates look at the sampler: it
 * trims the list to the samples left and either settles for the front candidate or has all of them
 * probed and ranked. An input that cannot be read gives no candidate and no error.
 */
#include "engine/figures/candidates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/figures/kinds.h"
#include "engine/figures/logic.h"
#include "engine/figures/probe.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

// Below 2^53, about 9.007e15, so that whole numbers within the limit are held exactly in a double.
constexpr double kMaxWholeInput = 1e15;
constexpr std::size_t kMaxVectorLength = 64;
constexpr std::size_t kVectorEntries = 6;
constexpr std::size_t kMatrixEntries = 4;
constexpr std::size_t kMaxMatrixNumbers = 400;
constexpr std::size_t kMaxScannedText = 400;
constexpr std::size_t kMaxDigitRun = 6;
constexpr std::size_t kDigitRunsTaken = 2;
constexpr std::size_t kTextLabelChars = 24;
constexpr std::size_t kEdgesRead = 200;

// Candidates by where they go: numbers and integers (a), vector entries and
// numbers inside texts (b), matrix entries (c).
struct Collected {
  std::vector<SweepCandidate> a, b, c;
};

// Null means the request carries an input that has no descriptor; such an input is skipped by both
// callers.
const InputDescriptor* descriptor_of(const FigureContext& context, std::string_view symbol) {
  for (const InputDescriptor& d : context.inputs)
    if (d.symbol == symbol) return &d;
  return nullptr;
}

std::string label_base(const InputDescriptor& d) { return d.meaning.empty() ? d.symbol : d.meaning; }

SweepCandidate plain_candidate(const InputDescriptor& d, std::string_view symbol, double value) {
  SweepCandidate c;
  c.symbol = std::string(symbol);
  c.label = label_base(d);
  c.value = value;
  return c;
}

// Takes the value through its text form, so a number and a quantity with a unit are read the same
// way. The bounds of the descriptor go along with the candidate, which the other collectors do not
// do.
void collect_quantity(const InputDescriptor& d, std::string_view symbol, const EngineValue& value,
                      Collected& out) {
  const std::optional<std::string> text = input_value_text(value);
  if (!text) return;
  const auto quantity = read_quantity(*text);
  if (!quantity) return;
  const auto& [x, unit] = *quantity;
  SweepCandidate c = plain_candidate(d, symbol, x);
  c.lower = d.lower;
  c.upper = d.upper;
  if (d.type == "integer") {
    // An integer input must be a bare whole number: "12" passes, while "12.5" and "12 m" give no
    // candidate.
    if (!unit.empty() || std::fabs(x) > kMaxWholeInput || x != std::trunc(x)) return;
    c.integer = true;
  } else {
    // The written unit stays empty if the request gave none; only the unit for display falls back
    // to the one of the input's kind.
    c.written_unit = unit;
    c.display_unit = unit.empty() ? d.kind_unit : unit;
  }
  out.a.push_back(std::move(c));
}

// Needs the input's declaration, since the coercion is done against it. A failed coercion and a
// result of another kind both give none, which lets the callers use as_vector, as_matrix or
// as_edges without a further check.
std::optional<CoercedInput> coerced(const InputDescriptor& d, const EngineValue& value, CoercedInput::Kind kind) {
  if (!d.declaration) return std::nullopt;
  CoerceResult r = coerce_input(*d.declaration, value);
  if (!r.ok() || r.value().kind() != kind) return std::nullopt;
  return std::move(r).value();
}

bool all_finite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

void collect_vector(const InputDescriptor& d, std::string_view symbol, const EngineValue& value, Collected& out) {
  const auto input = coerced(d, value, CoercedInput::Kind::Vector);
  if (!input) return;
  const std::vector<double>& numbers = input->as_vector();
  // One number that is not finite drops the whole input, because each candidate carries the full
  // list and not just its own entry.
  if (numbers.empty() || numbers.size() > kMaxVectorLength || !all_finite(numbers)) return;
  for (std::size_t i = 0; i < std::min(numbers.size(), kVectorEntries); ++i) {
    SweepCandidate c = plain_candidate(d, symbol, numbers[i]);
    c.entry = i;
    c.list_values = numbers;
    c.display_unit = d.kind_unit;
    // Entries are stored from 0 but named from 1, so the candidate with entry 0 reads "entry 1".
    c.label += ", entry " + std::to_string(i + 1);
    out.b.push_back(std::move(c));
  }
}

void collect_matrix(const InputDescriptor& d, std::string_view symbol, const EngineValue& value, Collected& out) {
  const auto input = coerced(d, value, CoercedInput::Kind::Matrix);
  if (!input) return;
  const auto& rows = input->as_matrix();
  if (rows.empty() || rows.front().empty()) return;
  const std::size_t c = rows.front().size();
  // Dividing avoids the overflow that rows times columns could have, and the check above keeps c
  // from being 0. With 30 columns 400 / 30 is 13, so 13 rows (390 numbers) pass and 14 (420) do
  // not.
  if (rows.size() > kMaxMatrixNumbers / c) return;
  std::vector<double> numbers;
  // The rows are laid end to end, so entry i is at row i / c and column i % c. The labels rely on
  // this: with 2 columns, entry 3 is row 2 column 2.
  for (const auto& row : rows) numbers.insert(numbers.end(), row.begin(), row.end());
  if (!all_finite(numbers)) return;
  // The first four entries in this order, so a matrix with four or more columns offers only
  // entries of its first row.
  for (std::size_t i = 0; i < std::min(numbers.size(), kMatrixEntries); ++i) {
    SweepCandidate cand = plain_candidate(d, symbol, numbers[i]);
    cand.entry = i;
    cand.row_length = c;
    cand.list_values = numbers;
    cand.display_unit = d.kind_unit;
    cand.label += ", row " + std::to_string(i / c + 1) + " column " + std::to_string(i % c + 1);
    out.c.push_back(std::move(cand));
  }
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

bool is_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// A text input named "gates" is a gate list, which names its qubits and gates
// with digits written against letters ("H0", "CNOT01"): such a digit names
// something rather than counts it, so a sweep over it would not be over a
// quantity.
bool is_gate_list(const InputDescriptor& d) { return d.symbol == "gates"; }

// The runs of digits a text input offers, at most two: 1 to 6 digits, not
// part of a decimal number, and in a gate list not written against a letter.
std::vector<std::pair<std::size_t, std::size_t>> digit_runs(std::string_view text, bool gate_list) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t i = 0;
  while (i < text.size() && runs.size() < kDigitRunsTaken) {
    if (!is_digit(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    // Together these two tests reject both halves of a decimal: in "3.14" the 3 stands before a
    // fraction and the 14 after a point. A number that ends a sentence, as in "take 3.", still
    // counts.
    const bool after_point = start > 0 && text[start - 1] == '.';
    const bool before_fraction = i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1]);
    const bool names_a_thing =
        gate_list && ((start > 0 && is_letter(text[start - 1])) || (i < text.size() && is_letter(text[i])));
    // A run is judged as a whole, so seven digits are refused and not cut to six. A refused run
    // does not use up one of the two places, and the scan goes on behind it.
    if (i - start <= kMaxDigitRun && !after_point && !before_fraction && !names_a_thing) runs.emplace_back(start, i);
  }
  return runs;
}

void collect_text(const InputDescriptor& d, std::string_view symbol, const EngineValue& value, Collected& out) {
  const std::optional<std::string> text = input_value_text(value);
  if (!text || text->size() > kMaxScannedText) return;
  // Texts that read as a list of assignments or as a formula are left alone, so their digits are
  // not offered as numbers to vary.
  if (read_assignment_list(*text) || scan_formula(*text)) return;
  for (const auto& [start, end] : digit_runs(*text, is_gate_list(d))) {
    std::int64_t n = 0;
    // The result needs no check: a run has 1 to 6 digits, so the value is at most 999999. Leading
    // zeros vanish, and "007" gives 7.
    std::from_chars(text->data() + start, text->data() + end, n);
    SweepCandidate c = plain_candidate(d, symbol, static_cast<double>(n));
    c.integer = true;
    // Keeps the whole text with the half-open byte range of the digits, which still marks all
    // three characters of "007".
    c.text_form = TextForm{*text, start, end};
    c.label = "the number " + std::to_string(n) + " in " + std::string(symbol) + " (" +
              shorten(*text, kTextLabelChars) + ")";
    out.b.push_back(std::move(c));
  }
}

// Inputs of any other type offer nothing to vary; edges inputs matter only through
// request_node_names.
void collect_input(const InputDescriptor& d, std::string_view symbol, const EngineValue& value, Collected& out) {
  if (d.type == "number" || d.type == "integer") collect_quantity(d, symbol, value, out);
  else if (d.type == "vector") collect_vector(d, symbol, value, out);
  else if (d.type == "matrix") collect_matrix(d, symbol, value, out);
  else if (d.type == "text") collect_text(d, symbol, value, out);
}

// Plain numbers come first and the second group fills what is left, up to 8. With 6 plain numbers
// and 9 others, min(8, 4, 9) = 4 are added; with no plain numbers, 8 are.
std::vector<SweepCandidate> merged(Collected collected) {
  std::vector<SweepCandidate> out = std::move(collected.a);
  if (out.size() < kMaxSweepCandidates) {
    const std::size_t taken =
        std::min({kMaxSecondaryCandidates, kMaxSweepCandidates - out.size(), collected.b.size()});
    std::move(collected.b.begin(), collected.b.begin() + static_cast<std::ptrdiff_t>(taken), std::back_inserter(out));
  }
  // Matrix entries are used only if both other groups were empty.
  if (out.empty()) out = std::move(collected.c);
  if (out.size() > kMaxSweepCandidates) out.resize(kMaxSweepCandidates);
  return out;
}

}  // namespace

std::vector<std::string> request_node_names(const FigureContext& context) {
  std::vector<std::string> names;
  // A linear search instead of a set keeps the names in order of first appearance.
  const auto add = [&names](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& [symbol, value] : context.request_inputs) {
    const InputDescriptor* d = descriptor_of(context, symbol);
    if (!d || d->type != "edges") continue;
    const auto input = coerced(*d, value, CoercedInput::Kind::Edges);
    if (!input) continue;
    const std::vector<Edge>& edges = input->as_edges();
    for (std::size_t i = 0; i < std::min(edges.size(), kEdgesRead); ++i) {
      add(edges[i].from);
      add(edges[i].to);
    }
  }
  return names;
}

std::vector<SweepCandidate> collect_sweep_candidates(const FigureContext& context) {
  Collected collected;
  for (const auto& [symbol, value] : context.request_inputs)
    if (const InputDescriptor* d = descriptor_of(context, symbol)) collect_input(*d, symbol, value, collected);
  std::vector<SweepCandidate> out = merged(std::move(collected));
  const std::vector<std::string> nodes = request_node_names(context);
  if (nodes.empty()) return out;
  // This runs after the merge has cut the list, so a candidate removed here is not replaced by one
  // that was cut.
  std::erase_if(out, [&](const SweepCandidate& c) { return !keep_sweep_candidate(nodes, context.inputs, c); });
  return out;
}

std::vector<SweepCandidate> sweep_candidates(SamplerState& state, const FigureContext& context) {
  std::vector<SweepCandidate> candidates = collect_sweep_candidates(context);
  // One candidate for every ten samples left, but at least one: 45 samples allow 4 candidates, and
  // 5 samples still allow 1. The cut keeps request order, since nothing is ranked yet.
  const std::size_t cap = std::max<std::uint64_t>(remaining_samples(state) / 10, 1);
  if (candidates.size() > cap) candidates.resize(cap);
  if (candidates.empty()) return {};
  // With so few samples the first candidate is taken unranked, which leaves the samples to the
  // figures themselves.
  if (remaining_samples(state) <= kLowBudgetSamples) return {low_budget_candidate(state, context, candidates.front())};
  return probe_and_rank(state, context, std::move(candidates));
}

}  // namespace ov::fig
