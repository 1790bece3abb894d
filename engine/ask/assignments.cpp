#include "engine/ask/assignments.h"

#include <optional>

#include "engine/ask/compare.h"
#include "engine/ask/index.h"
#include "engine/ask/stated.h"
#include "engine/ask/values.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

bool is_assignment_sign(const WordToken& t) { return t.text == "=" || t.text == ":"; }

// The position of the first input whose lower-cased symbol is `lower`.
std::optional<std::size_t> input_named(const std::vector<std::string>& lowered, std::string_view lower) {
  for (std::size_t k = 0; k < lowered.size(); ++k)
    if (lowered[k] == lower) return k;
  return std::nullopt;
}

void flag(MatchState& state, std::size_t from, std::size_t count) {
  for (std::size_t k = from; k < from + count && k < state.used.size(); ++k) state.used[k] = 1;
}

// A number assigned to a number input: with a unit of its kind when it is
// dimensional, a plain or percent number when it is pure. A ratio ("3/2") is
// one number; the tokens it spans after the first are flagged with its unit.
std::optional<EngineValue> number_value(const MatchContext& ctx, MatchState& state, const InputSpec& input,
                                        std::size_t at) {
  const StatedNumber v = stated_number(ctx.tokens, at);
  const std::optional<UnitReading> unit = unit_after(ctx.tokens, v.last);
  if (is_dimensional(ctx.package, input)) {
    const Kind* kind = find_kind(ctx.package, input.kind);
    if (unit && dimension_equal(unit->unit.dim, kind->dim)) {
      flag(state, at + 1, v.last - at + unit->count);
      return EngineValue::text(stated_text(v) + " " + unit->text);
    }
    state.reading.doubts.push_back(input.symbol + " needs a unit of its kind");
    return std::nullopt;
  }
  if (unit && !is_dimensionless(unit->unit.dim)) {
    state.reading.doubts.push_back(input.symbol + " is a pure number, but a unit is written after it");
    return std::nullopt;
  }
  flag(state, at + 1, v.last - at);
  if (v.last + 1 < ctx.tokens.size() && ctx.tokens[v.last + 1].text == "%") {
    state.used[v.last + 1] = 1;
    return EngineValue::floating(v.value / 100.0);
  }
  return EngineValue::floating(v.value);
}

// A word assigned to a choice or text input, when nothing but the end of a
// phrase follows it.
std::optional<EngineValue> word_value(const MatchContext& ctx, MatchState& state, const InputSpec& input,
                                      std::size_t at) {
  bool ends = at + 1 >= ctx.tokens.size();
  if (!ends) {
    const WordToken& next = ctx.tokens[at + 1];
    ends = next.text == "!" || next.text == "," || next.text == "." || next.text == ";" || next.text == "?" ||
           next.lower == "and";
  }
  if (ends) return EngineValue::text(ctx.tokens[at].text);
  state.reading.doubts.push_back(input.symbol + " is written as an expression this reader does not read");
  return std::nullopt;
}

// The value written at `at` for the input, by the kind of its token.
std::optional<EngineValue> assigned_value(const MatchContext& ctx, MatchState& state, const InputSpec& input,
                                          std::size_t at) {
  const WordToken& v = ctx.tokens[at];
  if (v.is_number()) return is_number_input(input) ? number_value(ctx, state, input, at) : std::nullopt;
  if (v.is_group()) {
    if (is_number_input(input)) return std::nullopt;
    std::optional<Json> list = read_list_value(v.text);
    return list ? std::optional<EngineValue>(EngineValue::json(std::move(*list))) : std::nullopt;
  }
  if (v.is_word() && (input.type == InputType::Choice || input.type == InputType::Text))
    return word_value(ctx, state, input, at);
  return std::nullopt;
}

}  // namespace

void place_assignments(const MatchContext& ctx, MatchState& state) {
  const std::vector<InputSpec>& inputs = ctx.procedure.inputs;
  std::vector<std::string> lowered;
  for (const InputSpec& in : inputs) lowered.push_back(uni::to_lower(in.symbol));
  for (std::size_t i = 0; i + 2 < ctx.tokens.size(); ++i) {
    const WordToken& name = ctx.tokens[i];
    if (!name.is_word() || !is_assignment_sign(ctx.tokens[i + 1])) continue;
    const std::optional<std::size_t> k = input_named(lowered, name.lower);
    if (!k) {
      const WordToken& v = ctx.tokens[i + 2];
      if (ctx.index.symbols.contains(name.lower) && (v.is_number() || v.is_group())) {
        state.used[i + 2] = 1;
        ++state.reading.unread;
      }
      continue;
    }
    std::optional<EngineValue> value = assigned_value(ctx, state, inputs[*k], i + 2);
    if (!value) continue;
    if (state.values[*k]) state.reading.doubts.push_back(inputs[*k].symbol + " is given twice");
    state.values[*k] = std::move(*value);
    flag(state, i, 3);
  }
}

}  // namespace ov::ask
