// The compute road: a capability form becomes the engine's JSON request,
// solved on the calling thread and timed; the response is read into the
// rows, heading, assumptions and explanation the answer block shows; a solved
// request brings its figures, drawn into images.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/model_data.h"
#include "desktop/model/records.h"
#include "desktop/model/svg.h"
#include "engine/base/json.h"
#include "engine/core/pack.h"

namespace tamsel {

// The request of a form and the typed copy of its inputs for the
// explanation.
struct RequestParts {
  std::string text;               // {"key","inputs","target"}, compact
  ov::Json explanation_inputs;    // symbol -> {"value": typed value, "unit": text}
};

// Builds the request from the form's rows: the target's row and rows with a
// blank value are left out; a dimensionless kind sends the value alone. A
// value written with a unit of its own is sent as typed, without the unit
// box; otherwise the unit box follows the value.
RequestParts build_request(const CapabilityForm& form);

// What a result computed from the form `computed` was computed from, where
// the form `now` would send something else: "find E" first when the target
// differs, then each input "v = 0.6 c" as it was sent ("v empty" when it
// was left out), in the form's order. Empty when both send the same, or
// when they are forms of different capabilities.
std::vector<std::string> previous_inputs(const CapabilityForm& computed, const CapabilityForm& now);

// The typed value of a trimmed value text for the explanation: a choice's
// text as written, a boolean (boolean rows only), an integer, a finite
// decimal number (its text as typed where the explanation would show its
// double in `unit` as another number), else the text.
ov::Json explanation_value(std::string_view type, std::string_view text, std::string_view unit = {});

// One output of a solved response: its symbol, its JSON value and the unit as
// the engine wrote it ("1" for a dimensionless quantity).
struct ResponseOutput {
  std::string symbol;
  ov::Json value;
  std::string unit;
  bool given = false;  // the element carried a value (a null one is a number beyond range)
};

// What a result row shows of an output whose value the engine wrote as null
// because it is not a finite number.
inline constexpr std::string_view kBeyondRange = "beyond range";

// The outputs of a parsed response: one per element of a non-empty "values",
// else one from "value" (named by the response's target, the request's, or
// "value"), else none.
std::vector<ResponseOutput> response_outputs(const ov::Json& response, const std::optional<std::string>& target);

// The data the explanation templates are filled from: {"inputs", "outputs"},
// each symbol -> {"value", "unit"}.
ov::Json explanation_data(const ov::Json& explanation_inputs, const std::vector<ResponseOutput>& outputs);

// Reads the engine's response text into the result. `description` is the
// carried model's description, or null when it is not this model's; it gives
// the outputs' meanings and the explanation templates.
ComputeResult read_response(std::string_view response, double elapsed_ms, const ModelDescription* description,
                            const CapabilityForm& form, const ov::Json& explanation_inputs);

// Solves the form on the calling thread through the engine's JSON entry,
// timing only that call, and returns the result with the request text.
ComputeRun run_capability(const ModelEntry& entry, const CapabilityForm& form);
// The same over a given package and description (null: none).
ComputeRun run_capability(const ov::Package& package, const ModelDescription* description,
                          const CapabilityForm& form);

// The figures of a solved request, each drawn at the raster scale, in the
// engine's order. Takes the answer this thread has just solved.
std::vector<Figure> build_figures(const ModelEntry& entry, std::string_view request_text, bool dark, float scale);

// Reads a figure list text (a JSON array of {"slug","title","svg","caption"})
// and draws each figure; a text that does not read gives no figures.
std::vector<Figure> read_figure_list(std::string_view list_text, bool dark, float scale);

}  // namespace tamsel
