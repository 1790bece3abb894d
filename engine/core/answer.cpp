#include "engine/core/answer.h"

#include <cmath>

#include "engine/base/num.h"
#include "engine/core/answer_buffer.h"
#include "engine/core/answer_prepared.h"

namespace ov {
namespace {

using SiList = std::vector<std::pair<std::string, double>>;

const char kDefectMessage[] =
    "Internal error: this is a defect in the engine, not a property of your question. Please report "
    "it with the question.";

// The first output of the procedure's primary symbol; none without one.
const OutputValue* primary_output(const Procedure& proc, const std::vector<OutputValue>& outputs) {
  for (const OutputValue& o : outputs)
    if (o.symbol == proc.primary) return &o;
  return nullptr;
}

// The output's value when it is a finite number.
std::optional<double> finite_value(const OutputValue* o) {
  if (!o || !o->value.is_number()) return std::nullopt;
  const auto d = o->value.to_double();
  if (d && std::isfinite(*d)) return *d;
  return std::nullopt;
}

// Whether the output, which has no finite value, came out without a number:
// null (a double beyond range, or NaN, becomes null) or a number that is not
// finite.
bool beyond_range(const OutputValue* o) { return o && (o->value.is_number() || o->value.json().is_null()); }

const char kBeyondRangeMessage[] =
    "the result is beyond the range of numbers this program computes with (about 1.8e308); try less extreme "
    "inputs";  // the refusal adds the period

// The unit a procedure's answers name: its primary output's.
std::string primary_unit(const Package& package, const Procedure& proc) {
  if (proc.primary_json) return proc.primary_json->unit;
  const OutputSpec* primary = find_output(proc, proc.primary);
  return primary ? declared_unit(package, *primary) : kind_unit(package, "");
}

// The answer's value: the text of an output made from the same double when
// there is one, else written afresh.
void write_value(AnswerBuffer& out, const std::optional<double>& value, const std::vector<OutputValue>& outputs) {
  if (!value) return out.put("null");
  if (answer_prepared::put_value_from_outputs(out, *value, outputs)) return;
  out.number(*value);
}

// `member` is the member's name written with its comma, quotes and colon.
void write_text_member(AnswerBuffer& out, std::string_view member, std::string_view text) {
  out.put(member);
  out.string(text);
}

// The outcome, message and value.
void write_head(AnswerBuffer& out, const Answer& a) {
  if (!answer_prepared::put_solved_head(out, a)) {
    out.put("{\"outcome\":\"");
    out.put(outcome_code(a.outcome));  // capitals and underscores: nothing to escape
    out.put("\",\"message\":");
    out.string(a.message);
    out.put(",\"value\":");
  }
  write_value(out, a.value, a.values);
}

// The unit (null when there is none) and solved_for.
void write_unit_solved_for(AnswerBuffer& out, const Answer& a) {
  if (answer_prepared::put_unit_solved_for(out, a)) return;
  out.put(",\"unit\":");
  if (a.unit)
    out.string(*a.unit);
  else
    out.put("null");
  if (a.solved_for) write_text_member(out, ",\"solved_for\":", *a.solved_for);
}

// [[symbol, SI value], ...]. The separators are written with the text around
// them, a few pieces per row rather than one per character.
void write_si(AnswerBuffer& out, const SiList& si, const Procedure* proc) {
  for (std::size_t i = 0; i < si.size(); ++i) {
    out.put(i ? std::string_view("],[") : std::string_view(",\"si\":[["));
    if (!answer_prepared::put_si_symbol(out, proc, i, si[i].first)) {
      out.string(si[i].first);
      out.put(',');
    }
    out.number(si[i].second);
  }
  out.put("]]");
}

// [[symbol, value, unit], ...].
void write_values(AnswerBuffer& out, const std::vector<OutputValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const OutputValue& v = values[i];
    if (answer_prepared::put_values_row(out, v, i == 0)) continue;
    out.put(i ? std::string_view("],[") : std::string_view(",\"values\":[["));
    out.string(v.symbol);
    out.put(',');
    answer_prepared::put_result(out, v.value);
    out.put(',');
    out.string(v.unit);
  }
  out.put("]]");
}

// The texts about what was solved.
void write_answer_texts(AnswerBuffer& out, const AnswerTexts& texts) {
  if (!texts.phrase.empty()) write_text_member(out, ",\"phrase\":", texts.phrase);
  for (std::size_t i = 0; i < texts.assumptions.size(); ++i) {
    out.put(i ? std::string_view(",") : std::string_view(",\"assumptions\":["));
    out.string(texts.assumptions[i]);
  }
  if (!texts.assumptions.empty()) out.put(']');
  if (!texts.name.empty()) write_text_member(out, ",\"name\":", texts.name);
  if (!texts.equation.empty()) write_text_member(out, ",\"equation\":", texts.equation);
}

// The target and the texts about what was solved.
void write_target_texts(AnswerBuffer& out, const Answer& a) {
  if (answer_prepared::put_target_texts(out, a)) return;
  if (a.target) write_text_member(out, ",\"target\":", *a.target);
  if (!answer_prepared::put_answer_texts(out, a)) write_answer_texts(out, answer_texts(a));
}

}  // namespace

std::string_view outcome_code(Outcome outcome) {
  switch (outcome) {
    case Outcome::Solved: return "SOLVED";
    case Outcome::NeedsInput: return "NEEDS_INPUT";
    case Outcome::InvalidInput: return "INVALID_INPUT";
    case Outcome::OutOfScope: return "OUT_OF_SCOPE";
    case Outcome::InternalError: return "INTERNAL_ERROR";
    case Outcome::UnrecognizedFormat: return "UNRECOGNIZED_FORMAT";
    case Outcome::Ambiguous: return "AMBIGUOUS";
  }
  return "INTERNAL_ERROR";
}

Answer make_answer(Outcome outcome, std::string message) {
  Answer a;
  a.outcome = outcome;
  a.message = std::move(message);
  return a;
}

Answer refusal_answer(const Procedure& proc, const SiList& si, std::string_view message) {
  std::string text = proc.name;
  text += ": ";
  text += message;
  text += '.';
  Answer a = make_answer(Outcome::InvalidInput, std::move(text));
  a.si = si;
  a.solved_for = proc.primary;
  return a;
}

Answer internal_error_answer() { return make_answer(Outcome::InternalError, kDefectMessage); }

std::vector<OutputValue> build_output_values(std::vector<OutputValue> outputs, const Procedure& proc,
                                             const Package& package) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    OutputValue& o = outputs[i];
    o.declared = find_output(proc, o.symbol, i);  // the dispatcher gives the declared order
    if (!o.declared) continue;
    if (o.declared->kind_unit)
      o.unit = *o.declared->kind_unit;  // copied into place, without a temporary
    else
      o.unit = kind_unit(package, o.declared->kind);
  }
  return outputs;
}

Answer finish_solved(const Package& package, const Procedure& proc, std::vector<OutputValue> outputs,
                     double residual, SiList si, std::vector<InputEcho> echo) {
  const OutputValue* primary = primary_output(proc, outputs);
  const std::optional<double> value = finite_value(primary);
  // No answer without its value, whether or not the check confirmed the rest.
  if (!value && beyond_range(primary)) return refusal_answer(proc, si, kBeyondRangeMessage);
  const bool solved = residual <= 1e-9;
  Answer a = solved ? make_answer(Outcome::Solved, "")
                    : make_answer(Outcome::InternalError,
                                  "I computed a value but it did not pass the checks, so I am not showing it.");
  if (solved) a.value = value;
  a.unit = primary_unit(package, proc);
  a.solved_for = proc.primary;
  a.target = proc.primary;
  a.si = std::move(si);
  if (solved) a.values = std::move(outputs);
  a.procedure = &proc;
  a.input_echo = std::move(echo);
  return a;
}

AnswerTexts procedure_texts(const Procedure& proc) {
  const std::string_view phrase = proc.outputs.empty() ? std::string_view() : proc.outputs.front().meaning;
  return AnswerTexts{phrase, proc.assumptions, proc.name, proc.method};
}

AnswerTexts answer_texts(const Answer& a) {
  if (a.procedure) return procedure_texts(*a.procedure);
  return AnswerTexts{a.phrase, a.assumptions, a.name, a.equation};
}

void append_answer_texts(std::string& out, const AnswerTexts& texts) {
  AnswerBuffer text;
  write_answer_texts(text, texts);
  out += text.take();
}

std::string answer_to_json(const Answer& a) {
  AnswerBuffer out;
  write_head(out, a);
  write_unit_solved_for(out, a);
  if (!a.si.empty()) write_si(out, a.si, a.procedure);
  if (!a.values.empty()) write_values(out, a.values);
  write_target_texts(out, a);
  out.put('}');
  return out.take();
}

}  // namespace ov
