#include "engine/ask/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/ask/compare.h"
#include "engine/ask/index.h"
#include "engine/ask/match.h"
#include "engine/ask/stated.h"
#include "engine/ask/values.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

// A number no earlier step took, with what is written around it.
struct FreeNumber {
  std::size_t at = 0;
  StatedNumber number;
  bool pct = false;  // "%" follows it
  std::optional<UnitReading> unit;
  std::vector<ContextWord> context;
  bool plain() const { return !unit || is_dimensionless(unit->unit.dim); }
};

bool is_whole(double x) { return std::isfinite(x) && x == std::floor(x); }

// The stated numbers no step took: a ratio ("3/2") is one, and the numbers
// inside a unit ("m^-3"), after "^", or in a name ("carbon-14", "3j") are none.
std::vector<FreeNumber> free_numbers(const MatchContext& ctx, const MatchState& state) {
  std::vector<FreeNumber> out;
  const auto& tokens = ctx.tokens;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].is_number() || state.used[i] || (i > 0 && tokens[i - 1].text == "^")) continue;
    FreeNumber f;
    f.at = i;
    f.number = stated_number(tokens, i);
    const std::size_t last = f.number.last;
    f.pct = last + 1 < tokens.size() && tokens[last + 1].text == "%";
    f.unit = unit_after(tokens, last);
    const std::size_t extra = last - i + (f.pct ? 1 : (f.unit ? f.unit->count : 0));
    i += extra;  // the ratio's and the unit's tokens hold no number of their own
    if (is_name_number(tokens, f.at, last)) continue;
    f.context = context_words(tokens, f.at, extra);
    out.push_back(std::move(f));
  }
  return out;
}

// The number inputs without a value, by input position.
std::vector<std::size_t> open_number_inputs(const Procedure& proc, const MatchState& state) {
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < proc.inputs.size(); ++k)
    if (is_number_input(proc.inputs[k]) && !state.values[k]) out.push_back(k);
  return out;
}

// The input can hold the number: a pure number for a pure input, a unit of
// its kind for a dimensional one, a whole number that is no percentage for an
// integer one.
bool accepts(const MatchContext& ctx, const InputSpec& in, const FreeNumber& f) {
  const double value = f.number.value;
  if (in.type == InputType::Integer && (!is_whole(value) || f.pct)) return false;
  if (!is_dimensional(ctx.package, in)) return f.plain();
  const Kind* kind = find_kind(ctx.package, in.kind);
  return f.unit && dimension_equal(f.unit->unit.dim, kind->dim);
}

WordSet word_set(std::vector<std::string> words) { return WordSet(words.begin(), words.end()); }

// The input's meaning names no quantity: collection nouns and single
// characters only.
bool says_nothing(const InputSpec& in) {
  for (const std::string& w : content_words(in.meaning))
    if (!is_collection_noun(w) && uni::count_chars(w) != 1) return false;
  return true;
}

// No output's meaning shares a word with the number's context.
bool points_to_no_output(const MatchContext& ctx, const FreeNumber& f) {
  for (const OutputSpec& out : ctx.procedure.outputs)
    if (context_score(f.context, word_set(content_words(out.meaning)), ctx.index.idf) > 0.0f) return false;
  return true;
}

// The one free number goes to the one free required input when nothing
// speaks against it. Returns the pair (row, column) when it applies.
std::optional<std::pair<std::size_t, std::size_t>> lone_number(const MatchContext& ctx,
                                                                const std::vector<FreeNumber>& numbers,
                                                                const std::vector<std::size_t>& open,
                                                                const std::vector<std::vector<float>>& table,
                                                                const Assignment& a) {
  if (a.free_rows.size() != 1) return std::nullopt;
  std::optional<std::size_t> column;
  for (std::size_t c : a.free_columns) {
    if (!ctx.procedure.inputs[open[c]].required) continue;
    if (column) return std::nullopt;
    column = c;
  }
  if (!column) return std::nullopt;
  const std::size_t r = a.free_rows.front();
  if (std::any_of(table[r].begin(), table[r].end(), [](float s) { return s != 0.0f; })) return std::nullopt;
  const InputSpec& n = ctx.procedure.inputs[open[*column]];
  const FreeNumber& f = numbers[r];
  if (is_dimensional(ctx.package, n) || !f.plain()) return std::nullopt;
  if (n.type == InputType::Integer && !is_whole(f.number.value)) return std::nullopt;
  if (!says_nothing(n) || !points_to_no_output(ctx, f)) return std::nullopt;
  return std::make_pair(r, *column);
}

// The dimension of a number (none for a pure one) and of an output's kind
// (none for a kind the package does not list).
Dimension number_dimension(const FreeNumber& f) { return f.unit ? f.unit->unit.dim : Dimension{}; }

Dimension output_dimension(const Package& package, const OutputSpec& out) {
  const Kind* kind = find_kind(package, out.kind);
  return kind != nullptr ? kind->dim : Dimension{};
}

// The first output of the number's dimension whose words fit the number's
// context better than the input's words gives a doubt: a length cannot be
// the energy the question asks for.
void check_result_words(const MatchContext& ctx, MatchState& state, const FreeNumber& f, const InputSpec& n) {
  const ProcedureWordsOf words(ctx);
  const auto input = static_cast<std::size_t>(&n - ctx.procedure.inputs.data());
  const float s = context_score(f.context, words->inputs[input], ctx.index.idf);
  const Dimension dim = number_dimension(f);
  for (std::size_t o = 0; o < words->outputs.size(); ++o) {
    if (context_score(f.context, words->outputs[o], ctx.index.idf) <= s) continue;
    if (dimension_equal(output_dimension(ctx.package, ctx.procedure.outputs[o]), dim)) {
      state.reading.doubts.push_back("the words before " + f.number.text + " describe a result, not " + n.symbol);
      return;
    }
  }
}

// The one open input of the dimension, if exactly one has it; `kinds` holds
// the kind of each open input (none for a pure one).
std::optional<std::size_t> only_input_of(const std::vector<const Kind*>& kinds, const Dimension& dim) {
  std::optional<std::size_t> only;
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    if (kinds[c] == nullptr || !dimension_equal(kinds[c]->dim, dim)) continue;
    if (only) return std::nullopt;
    only = c;
  }
  return only;
}

// Another free number than row r has a unit of the dimension.
bool shares_dimension(const std::vector<FreeNumber>& numbers, std::size_t r, const Dimension& dim) {
  for (std::size_t g = 0; g < numbers.size(); ++g)
    if (g != r && !numbers[g].plain() && dimension_equal(numbers[g].unit->unit.dim, dim)) return true;
  return false;
}

// A number with a unit whose dimension only one open input has, and no
// other free number has, belongs to that input whatever its words: the entry
// gains 1, as a formula reading gives a lone quantity of its dimension.
void add_lone_dimensions(const MatchContext& ctx, const std::vector<FreeNumber>& numbers,
                         const std::vector<std::size_t>& open, std::vector<std::vector<float>>& table) {
  if (std::all_of(numbers.begin(), numbers.end(), [](const FreeNumber& f) { return f.plain(); })) return;
  std::vector<const Kind*> kinds;
  for (std::size_t k : open) {
    const InputSpec& in = ctx.procedure.inputs[k];
    kinds.push_back(is_dimensional(ctx.package, in) ? find_kind(ctx.package, in.kind) : nullptr);
  }
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    if (numbers[r].plain()) continue;
    const Dimension& dim = numbers[r].unit->unit.dim;
    const std::optional<std::size_t> only = only_input_of(kinds, dim);
    if (!only || shares_dimension(numbers, r, dim)) continue;
    if (accepts(ctx, ctx.procedure.inputs[open[*only]], numbers[r])) table[r][*only] += 1.0f;
  }
}

EngineValue number_value(const MatchContext& ctx, const FreeNumber& f, const InputSpec& n) {
  const double value = f.number.value;
  if (is_dimensional(ctx.package, n)) return EngineValue::text(stated_text(f.number) + " " + (f.unit ? f.unit->text : ""));
  if (f.pct && uni::to_lower(n.meaning).find("percent") == std::string::npos)
    return EngineValue::floating(value / 100.0);
  if (n.type == InputType::Integer) return EngineValue::integer(saturating_int(value));
  return EngineValue::floating(value);
}

// The words of the phrase stand together among the question's words.
bool holds_run(const std::vector<std::string>& words, const std::vector<std::string>& phrase) {
  if (phrase.empty() || phrase.size() > words.size()) return false;
  return std::search(words.begin(), words.end(), phrase.begin(), phrase.end()) != words.end();
}

}  // namespace

std::int64_t saturating_int(double x) {
  constexpr double kTwo63 = 9223372036854775808.0;
  if (std::isnan(x)) return 0;
  if (x >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (x < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

void place_numbers(const MatchContext& ctx, MatchState& state) {
  const std::vector<FreeNumber> numbers = free_numbers(ctx, state);
  const std::vector<std::size_t> open = open_number_inputs(ctx.procedure, state);
  std::vector<std::vector<float>> table(numbers.size(), std::vector<float>(open.size(), 0.0f));
  const ProcedureWordsOf words(ctx);
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    for (std::size_t c = 0; c < open.size(); ++c) {
      const InputSpec& in = ctx.procedure.inputs[open[c]];
      if (accepts(ctx, in, numbers[r]))
        table[r][c] = context_score(numbers[r].context, words->inputs[open[c]], ctx.index.idf);
    }
  }
  add_lone_dimensions(ctx, numbers, open, table);
  Assignment a = assign_pairs(table, 1.5f);
  std::size_t free_rows = a.free_rows.size();
  if (auto lone = lone_number(ctx, numbers, open, table, a)) {
    a.pairs.push_back(*lone);
    free_rows = 0;
  }
  state.reading.unread += free_rows;
  const std::vector<InputSpec>& inputs = ctx.procedure.inputs;
  for (const auto& [r, c] : a.pairs) check_result_words(ctx, state, numbers[r], inputs[open[c]]);
  for (const auto& [r, c] : a.pairs) state.values[open[c]] = number_value(ctx, numbers[r], inputs[open[c]]);
}

namespace {

// The words of a choice as the question's words are read: split at "-"
// only, so that "K_S0" stays the one word a question writes.
std::vector<std::string> choice_words(std::string_view choice) {
  std::string lowered = uni::to_lower(choice);
  std::replace(lowered.begin(), lowered.end(), '-', ' ');
  return word_parts(tokenize_words(lowered));
}

}  // namespace

void place_choices(const MatchContext& ctx, MatchState& state) {
  const std::vector<std::string> words = word_parts(ctx.tokens);
  const std::vector<InputSpec>& inputs = ctx.procedure.inputs;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k].type != InputType::Choice || state.values[k]) continue;
    std::vector<const std::string*> found;
    for (const std::string& choice : inputs[k].choices)
      if (holds_run(words, choice_words(choice))) found.push_back(&choice);
    if (found.size() == 1)
      state.values[k] = EngineValue::text(*found.front());
    else if (found.size() > 1)
      state.reading.doubts.push_back("several values of " + inputs[k].symbol + " are written");
  }
}

}  // namespace ov::ask
