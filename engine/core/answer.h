// The answer record: what every solve gives back (failures included), its
// outcome codes, the constructors that build it and its compact JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/names.h"
#include "engine/core/pack.h"

namespace ov {

// How a solve ended. The code's text is written only with the answer.
enum class Outcome : std::uint8_t {
  Solved,
  NeedsInput,
  InvalidInput,
  OutOfScope,
  InternalError,
  UnrecognizedFormat,
  Ambiguous,
};

// The code as answers write it: "SOLVED", "NEEDS_INPUT", …
std::string_view outcome_code(Outcome outcome);

// One computed output: symbol, JSON value (numbers as decimal text), unit.
struct OutputValue {
  std::string symbol;
  Json value;
  std::string unit;
};

// One input as it was used; travels with the Answer, never written to JSON.
struct InputEcho {
  std::string symbol;
  std::string unit;   // the unit of the input's kind; empty for none
  double value = 0;   // the SI value; NaN for a text input
  std::string text;   // the text of a text input
};

struct Answer {
  Outcome outcome = Outcome::InternalError;
  std::string message;
  std::optional<double> value;
  std::optional<std::string> unit;
  std::optional<std::string> solved_for;
  std::vector<std::pair<std::string, double>> si;
  std::vector<OutputValue> values;
  std::optional<std::string> target;
  std::string phrase;
  std::vector<std::string> assumptions;
  std::string name;
  std::string equation;
  std::vector<InputEcho> input_echo;
};

Answer make_answer(Outcome outcome, std::string message);
// INVALID_INPUT "{name}: {message}." carrying the SI list and solved_for.
Answer refusal_answer(const Procedure& proc, const std::vector<std::pair<std::string, double>>& si,
                      std::string_view message);
Answer internal_error_answer();
Answer finish_solved(const Package& package, const Procedure& proc, std::vector<OutputValue> outputs,
                     double residual, std::vector<std::pair<std::string, double>> si,
                     const std::vector<std::string>& numeric_symbols, const Bindings& si_map,
                     const NameMap<std::string>& text_map);
// The dispatcher's outputs with the units of their kinds (the pairs are taken over).
std::vector<OutputValue> build_output_values(std::vector<std::pair<std::string, Json>> pairs,
                                             const Procedure& proc, const Package& package);
// The unit of a kind: empty for "number" and for a kind the package lacks.
std::string kind_unit(const Package& package, std::string_view kind);
// Compact JSON with the members in the Answer's order; empty members left out.
std::string answer_to_json(const Answer& answer);

}  // namespace ov
