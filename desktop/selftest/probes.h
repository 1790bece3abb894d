// The self-test's two probes, run on the driver's thread after the workers:
// the question probe asks every capability's worked question and counts the
// readings that find the capability; the typesetting probe lays out every
// formula and condition tree of the model descriptions.
//
// Both walk a description's capabilities in key order (bytes), so that the
// report does not depend on the map's order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/math/widgets.h"
#include "desktop/model/model_data.h"
#include "engine/base/json.h"

namespace tamsel {

// One model as the probes see it.
struct ProbedModel {
  std::string_view id;
  const ModelDescription* description = nullptr;
  bool in_catalogue = false;  // only models of the catalogue are probed
};

// What asking a question gave, as far as the question probe looks: for a
// reading, its capability and its alternatives (each a model id and a
// capability key); nothing for a notice.
struct AskedCapabilities {
  std::pair<std::string, std::string> capability;
  std::vector<std::pair<std::string, std::string>> alternatives;
};
using SelftestAsk = std::function<std::optional<AskedCapabilities>(std::string_view question)>;

struct QuestionProbe {
  std::uint64_t questions = 0;   // worked questions asked
  std::uint64_t own = 0;         // read as their own capability
  std::uint64_t own_in_top = 0;  // own capability read or among the alternatives
};

QuestionProbe probe_questions(std::span<const ProbedModel> models, const SelftestAsk& ask);

// Lays out one tree at a size in points: its metrics, or why it cannot.
using SelftestTypeset = std::function<std::variant<math::ProbeMetrics, std::string>(const ov::Json& tree, float size)>;

inline constexpr float kFormulaProbeSize = 21.0f;
inline constexpr float kConditionProbeSize = 15.5f;

struct TypesetProbe {
  std::uint64_t formulas = 0;    // capabilities with formula pieces or a tree
  std::uint64_t typeset = 0;     // formula trees laid out
  std::uint64_t conditions = 0;  // conditions, with or without a tree
  std::uint64_t conditions_with_typeset_math = 0;
  std::vector<std::string> failures;  // "{id}/{key}: {why}", "{id}/{key} (condition): {why}"
};

TypesetProbe probe_typesetting(std::span<const ProbedModel> models, const SelftestTypeset& typeset);

}  // namespace tamsel
