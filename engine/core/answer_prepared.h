// Exists only for speed: the parts of an answer's JSON written whole from
// texts prepared once, instead of piece by piece. A procedure read from a
// package carries its symbols, units and texts as JSON (prepared in pack.cpp
// when the package is read), a number made from a double keeps its text, and
// a SOLVED answer starts alike. Each writer here writes exactly what the
// general writer of answer.cpp writes for the same answer, or nothing (and
// says false) when the answer's members are not those prepared. Tests
// (tests/engine/core/solve/answer_prepared_test.cpp) compare the answers of
// a package read with those of the same records built by hand, which have
// nothing prepared, on random outputs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/answer.h"
#include "engine/core/answer_buffer.h"
#include "engine/core/output_value.h"
#include "engine/core/pack.h"

namespace ov::answer_prepared {

// The start of a SOLVED answer with an empty message, up to its value.
inline bool put_solved_head(AnswerBuffer& out, const Answer& a) {
  if (a.outcome != Outcome::Solved || !a.message.empty()) return false;
  out.put("{\"outcome\":\"SOLVED\",\"message\":\"\",\"value\":");
  return true;
}

// An output's JSON: the text its double keeps, when it was made from one.
[[gnu::always_inline]] inline void put_result(AnswerBuffer& out, const ResultJson& v) {
  const std::string_view text = v.double_text();
  if (!text.empty()) return out.put(text);
  std::string json;
  v.dump_to(json);
  out.put(json);
}

// The answer's value as the text of an output made from the same double,
// which is that double's float_repr.
inline bool put_value_from_outputs(AnswerBuffer& out, double value, const std::vector<OutputValue>& outputs) {
  for (const OutputValue& o : outputs) {
    const std::optional<double> source = o.value.source_double();
    if (source && std::bit_cast<std::uint64_t>(*source) == std::bit_cast<std::uint64_t>(value)) {
      out.put(o.value.as_number_text());
      return true;
    }
  }
  return false;
}

// The texts the answer's procedure prepared about its primary output, when
// it has them.
inline const Procedure::PrimaryJson* prepared_primary(const Answer& a) {
  if (!a.procedure || !a.procedure->primary_json || !a.procedure->answer_texts_json) return nullptr;
  return &*a.procedure->primary_json;
}

// ",\"unit\":…,\"solved_for\":…" in one text, when both are the procedure's own.
inline bool put_unit_solved_for(AnswerBuffer& out, const Answer& a) {
  const Procedure::PrimaryJson* primary = prepared_primary(a);
  if (!primary || !a.unit || !a.solved_for || *a.unit != primary->unit || *a.solved_for != a.procedure->primary)
    return false;
  out.put(primary->unit_solved_for);
  return true;
}

// The symbol of SI row i and its comma, when the row is the procedure's
// input at the same place.
inline bool put_si_symbol(AnswerBuffer& out, const Procedure* proc, std::size_t i, std::string_view symbol) {
  const InputSpec* in = proc && i < proc->inputs.size() ? &proc->inputs[i] : nullptr;
  if (!in || !in->answer_json || in->symbol != symbol) return false;
  out.put(in->answer_json->symbol_comma);
  return true;
}

// A whole row of "values" (with the separator before it, or the member's
// name before the first), when the output is matched to its declaration.
[[gnu::always_inline]] inline bool put_values_row(AnswerBuffer& out, const OutputValue& v, bool first) {
  if (!v.declared || !v.declared->answer_json) return false;
  const OutputAnswerJson& prepared = *v.declared->answer_json;
  if (first) {
    out.put(",\"values\":[");
    out.put(std::string_view(prepared.row_start).substr(2));  // without the "]," of a row before
  } else {
    out.put(prepared.row_start);
  }
  put_result(out, v.value);
  out.put(prepared.comma_unit);
  return true;
}

// The target and the texts about what was solved in one text, when the
// target is the procedure's primary output.
inline bool put_target_texts(AnswerBuffer& out, const Answer& a) {
  const Procedure::PrimaryJson* primary = prepared_primary(a);
  if (!primary || !a.target || *a.target != a.procedure->primary) return false;
  out.put(primary->target_texts);
  return true;
}

// The texts about what was solved, as the procedure prepared them.
inline bool put_answer_texts(AnswerBuffer& out, const Answer& a) {
  if (!a.procedure || !a.procedure->answer_texts_json) return false;
  out.put(*a.procedure->answer_texts_json);
  return true;
}

}  // namespace ov::answer_prepared
