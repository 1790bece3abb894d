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
  // The procedure that answered, when one did: its phrase, assumptions, name
  // and equation are the answer's (read through answer_texts), not copied, so
  // such an answer must not outlive its package. The four members below then
  // stay empty; other answers (relations, hand-made ones) fill them.
  const Procedure* procedure = nullptr;
  std::string phrase;
  std::vector<std::string> assumptions;
  std::string name;
  std::string equation;
  std::vector<InputEcho> input_echo;
};

// The texts that say what an answer solved: its procedure's when it has one,
// else its own members.
struct AnswerTexts {
  std::string_view phrase;
  const std::vector<std::string>& assumptions;
  std::string_view name;
  std::string_view equation;
};
AnswerTexts answer_texts(const Answer& answer);
// The texts a procedure's answers give: its first output's meaning as the
// phrase, its assumptions, name and method.
AnswerTexts procedure_texts(const Procedure& proc);

Answer make_answer(Outcome outcome, std::string message);
// INVALID_INPUT "{name}: {message}." carrying the SI list and solved_for.
Answer refusal_answer(const Procedure& proc, const std::vector<std::pair<std::string, double>>& si,
                      std::string_view message);
Answer internal_error_answer();
// SOLVED with the outputs when the residual is at most 1e-9, else the
// INTERNAL_ERROR of a failed check; `echo` is the inputs as they were used.
// A primary output that came out null or not finite is refused first:
// "{name}: the result is beyond the range of numbers this program computes
// with (about 1.8e308); try less extreme inputs."
Answer finish_solved(const Package& package, const Procedure& proc, std::vector<OutputValue> outputs,
                     double residual, std::vector<std::pair<std::string, double>> si, std::vector<InputEcho> echo);
// The dispatcher's outputs with the units of their kinds and their declared
// outputs set (each output's symbol looked up among the procedure's, first at
// its own place).
std::vector<OutputValue> build_output_values(std::vector<OutputValue> outputs, const Procedure& proc,
                                             const Package& package);
// The JSON members a solved answer writes about what it solved: ",\"phrase\":…",
// ",\"assumptions\":[…]", ",\"name\":…" and ",\"equation\":…", each left out
// when empty. A procedure read from a package keeps its own as
// answer_texts_json.
void append_answer_texts(std::string& out, const AnswerTexts& texts);
// Compact JSON with the members in the Answer's order; empty members left out.
std::string answer_to_json(const Answer& answer);

}  // namespace ov
