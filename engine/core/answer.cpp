#include "engine/core/answer.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/base/num.h"

namespace ov {
namespace {

using SiList = std::vector<std::pair<std::string, double>>;

const char kDefectMessage[] =
    "Internal error: this is a defect in the engine, not a property of your question. Please report "
    "it with the question.";

void append_double_or_null(std::string& out, double x) {
  if (std::isfinite(x))
    append_float_repr(out, x);
  else
    out += "null";
}

// The primary output's value when it is a finite number.
std::optional<double> primary_value(const Procedure& proc, const std::vector<OutputValue>& outputs) {
  for (const OutputValue& o : outputs) {
    if (o.symbol != proc.primary) continue;
    if (o.value.is_number()) {
      auto d = o.value.to_double();
      if (d && std::isfinite(*d)) return *d;
    }
    break;
  }
  return std::nullopt;
}

// The answer's value: the text of an output made from the same double when
// there is one (it is that double's float_repr), else written afresh.
void append_value(std::string& out, const std::optional<double>& value, const std::vector<OutputValue>& outputs) {
  if (!value) {
    out += "null";
    return;
  }
  for (const OutputValue& o : outputs) {
    const std::optional<double> source = o.value.source_double();
    if (source && std::bit_cast<std::uint64_t>(*source) == std::bit_cast<std::uint64_t>(*value)) {
      out += o.value.as_number_text();
      return;
    }
  }
  append_double_or_null(out, *value);
}

// The separators are written with the text around them, a few appends per
// row rather than one per character.
void append_si(std::string& out, const SiList& si) {
  for (std::size_t i = 0; i < si.size(); ++i) {
    out.append(i ? std::string_view("],[") : std::string_view(",\"si\":[["));
    append_json_string(out, si[i].first);
    out += ',';
    append_double_or_null(out, si[i].second);
  }
  out.append("]]");
}

void append_values(std::string& out, const std::vector<OutputValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    out.append(i ? std::string_view("],[") : std::string_view(",\"values\":[["));
    append_json_string(out, values[i].symbol);
    out += ',';
    values[i].value.dump_to(out);
    out += ',';
    append_json_string(out, values[i].unit);
  }
  out.append("]]");
}

// `member` is the member's name written with its comma, quotes and colon.
void append_text_member(std::string& out, std::string_view member, std::string_view text) {
  out.append(member);
  append_json_string(out, text);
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

std::vector<OutputValue> build_output_values(std::vector<std::pair<std::string, Json>> pairs,
                                             const Procedure& proc, const Package& package) {
  std::vector<OutputValue> out;
  out.reserve(pairs.size());
  for (auto& [symbol, value] : pairs) {
    const OutputSpec* decl = find_output(proc, symbol);
    out.emplace_back(std::move(symbol), std::move(value), decl ? declared_unit(package, *decl) : std::string());
  }
  return out;
}

Answer finish_solved(const Package& package, const Procedure& proc, std::vector<OutputValue> outputs,
                     double residual, SiList si, std::vector<InputEcho> echo) {
  const OutputSpec* primary = find_output(proc, proc.primary);
  const bool solved = residual <= 1e-9;
  Answer a = solved ? make_answer(Outcome::Solved, "")
                    : make_answer(Outcome::InternalError,
                                  "I computed a value but it did not pass the checks, so I am not showing it.");
  if (solved) a.value = primary_value(proc, outputs);
  a.unit = primary ? declared_unit(package, *primary) : kind_unit(package, "");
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
  if (!texts.phrase.empty()) append_text_member(out, ",\"phrase\":", texts.phrase);
  for (std::size_t i = 0; i < texts.assumptions.size(); ++i) {
    out.append(i ? std::string_view(",") : std::string_view(",\"assumptions\":["));
    append_json_string(out, texts.assumptions[i]);
  }
  if (!texts.assumptions.empty()) out += ']';
  if (!texts.name.empty()) append_text_member(out, ",\"name\":", texts.name);
  if (!texts.equation.empty()) append_text_member(out, ",\"equation\":", texts.equation);
}

std::string answer_to_json(const Answer& a) {
  std::string out;
  out.reserve(1024);
  out += "{\"outcome\":\"";
  out += outcome_code(a.outcome);  // capitals and underscores: nothing to escape
  out += "\",\"message\":";
  append_json_string(out, a.message);
  out += ",\"value\":";
  append_value(out, a.value, a.values);
  out += ",\"unit\":";
  if (a.unit)
    append_json_string(out, *a.unit);
  else
    out += "null";
  if (a.solved_for) append_text_member(out, ",\"solved_for\":", *a.solved_for);
  if (!a.si.empty()) append_si(out, a.si);
  if (!a.values.empty()) append_values(out, a.values);
  if (a.target) append_text_member(out, ",\"target\":", *a.target);
  if (a.procedure && a.procedure->answer_texts_json)
    out += *a.procedure->answer_texts_json;
  else
    append_answer_texts(out, answer_texts(a));
  out += '}';
  return out;
}

}  // namespace ov
