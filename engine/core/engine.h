// The engine's entry: a solve request (capability key, inputs, optional
// target) answered with an Answer, as a call or as JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/coerce.h"
#include "engine/base/json.h"
#include "engine/core/pack.h"

namespace ov {

// The request's inputs in request order; a symbol may repeat.
using RequestInputs = std::vector<std::pair<std::string, EngineValue>>;

// A solve request as read from its JSON form.
struct Request {
  std::string key;
  RequestInputs inputs;
  std::optional<std::string> target;
};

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
  std::string outcome;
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

// What the model's native dispatcher returns.
struct NativeOutcome {
  enum class Kind : std::uint8_t { NotComputed, Refused, Computed };
  Kind kind = Kind::NotComputed;
  std::string message;                              // Refused
  std::vector<std::pair<std::string, Json>> outputs;  // Computed, in the procedure's order
  double residual = 0;                              // Computed: the self-check's disagreement

  static NativeOutcome not_computed() { return {}; }
  static NativeOutcome refused(std::string message) {
    NativeOutcome o;
    o.kind = Kind::Refused;
    o.message = std::move(message);
    return o;
  }
  static NativeOutcome computed(std::vector<std::pair<std::string, Json>> outputs, double residual) {
    NativeOutcome o;
    o.kind = Kind::Computed;
    o.outputs = std::move(outputs);
    o.residual = residual;
    return o;
  }
};

// The last SOLVED request made through solve_json on this thread.
struct LastSolved {
  Answer answer;
  std::string fingerprint;
  std::uint64_t work_units = 0;
};

// --- Answers -----------------------------------------------------------------------

Answer make_answer(std::string outcome, std::string message);
// INVALID_INPUT "{name}: {message}." carrying the SI list and solved_for.
Answer refusal_answer(const Procedure& proc, const std::vector<std::pair<std::string, double>>& si,
                      std::string_view message);
Answer internal_error_answer();
Answer finish_solved(const Package& package, const Procedure& proc, std::vector<OutputValue> outputs,
                     double residual, const std::vector<std::pair<std::string, double>>& si,
                     const std::vector<std::string>& numeric_symbols, const Bindings& si_map,
                     const NameMap<std::string>& text_map);
std::vector<OutputValue> build_output_values(const std::vector<std::pair<std::string, Json>>& pairs,
                                             const Procedure& proc, const Package& package);
// The unit of a kind: empty for "number" and for a kind the package lacks.
std::string kind_unit(const Package& package, std::string_view kind);
// Compact JSON with the members in the Answer's order; empty members left out.
std::string answer_to_json(const Answer& answer);

// --- Solving -------------------------------------------------------------------------

// A procedure or relation capability; never fails: every problem is an outcome.
Answer solve(const Package& package, std::string_view key, const RequestInputs& inputs,
             const std::optional<std::string>& target);
// The procedure path.
Answer solve_native(const Package& package, std::string_view key, const RequestInputs& inputs);

// A quantity value split into its number and unit text (the default unit
// when the value has none); none when it does not read.
std::optional<std::pair<double, std::string>> split_quantity(const EngineValue& value,
                                                             std::string_view default_unit);
// INVALID_INPUT "cannot read {}={}: give a number and a unit of {} (e.g. '3 {}')."
Answer unreadable_quantity_answer(std::string_view symbol, const EngineValue& value, const Kind& kind);
// A number given without a unit ("3/4", " 1 2 ", true); none when it does not read.
std::optional<double> read_plain_number(const EngineValue& value);

// --- The JSON interface ----------------------------------------------------------------

// Request text in, Answer JSON out; keeps this thread's LastSolved.
std::string solve_json(const Package& package, std::string_view text);
// The request's key, inputs and target as solve takes them.
Request read_request(const Json& request);
// The compact JSON of [key, inputs, target]; the empty text when writing fails.
std::string request_fingerprint(const Json& request);
// This thread's last solved request, if any.
const std::optional<LastSolved>& last_solved();

namespace test_hooks {
// Replaces the writer of request fingerprints on this thread (null restores
// the standard writer); lets tests make writing fail. Returns the old one.
using JsonWriter = std::string (*)(const Json&);
JsonWriter set_fingerprint_writer(JsonWriter writer);
}  // namespace test_hooks

}  // namespace ov
