// Records that the window state holds and that the compute road, the
// figures and the question glue fill: the capability form, the compute
// result, figures, and the question reading.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>


namespace tamsel {

// --- Capability form ----------------------------------------------------------

struct FormRow {
  std::string symbol;
  std::string meaning;
  std::string kind_unit;  // empty or "1" for a dimensionless kind
  std::string type;       // the declared type; "number" when none is declared
  std::vector<std::string> choices;
  std::string value;  // edited by the user
  std::string unit;   // edited by the user
  std::string example_value;
  std::string example_unit;
  bool required = true;
};

struct CapabilityForm {
  std::string key;
  std::vector<FormRow> rows;
  std::optional<std::string> target;
  std::optional<std::string> example_target;
  std::string_view model_id;
  bool formula = false;  // true for a relation, false for a procedure
};

// --- Compute result -------------------------------------------------------------

// One shown output value.
struct ResultRow {
  std::string symbol;
  std::string meaning;
  std::string text;       // the value as shown
  std::string full_text;  // every digit, for copying
  std::string unit;       // empty when the engine's unit is "1"
};

struct ComputeResult {
  std::string outcome;  // the answer's outcome code; "INTERNAL_ERROR" when it has none
  std::string message;
  std::vector<ResultRow> rows;  // empty unless solved
  std::string heading;          // the answer's name, or "{name}: {equation}"; empty unless solved
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double elapsed_ms = 0.0;  // of the engine call
  bool solved = false;
};

// What run_capability gives: the result and the compact JSON text of the
// request it sent, which the figures are drawn from.
struct ComputeRun {
  ComputeResult result;
  std::string request;
};

// --- Figures --------------------------------------------------------------------

// RGBA pixels with straight alpha, rows top to bottom.
struct RasterImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Figure {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const RasterImage> image;  // none when the SVG cannot be drawn
};


// --- Questions and search hits ----------------------------------------------------

// One capability row: a search hit, a closest capability of an unread
// question, or an alternative reading.
struct HitRow {
  std::string key;
  std::string name;
  std::string topic;
  std::string model_display;
  std::string_view model_id;  // the static id of a ModelEntry, or a literal
  float score = 0.0f;         // 0 when the row did not come from a search
};

// One form entry read from a question, as the user would type it.
struct ReadInput {
  std::string symbol;
  std::string value;
  std::string unit;
};

// A question read as a capability.
struct AskReading {
  HitRow capability;
  std::vector<ReadInput> inputs;
  std::vector<HitRow> alternatives;  // at most 6, never the capability itself
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;
  std::optional<std::string> target;
  bool answered = false;
};

// A question that nothing reads: a message and the closest capabilities.
struct AskNotice {
  std::string message;
  std::vector<HitRow> hits;  // at most 6
};

using AskResult = std::variant<AskReading, AskNotice>;

}  // namespace tamsel
