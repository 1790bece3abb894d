// What every figure kind reads: the declared inputs, the inputs a figure may
// vary, and the context of one figure request. The request inputs are
// borrowed from the caller for the length of the request.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/coerce.h"
#include "engine/core/pack.h"
#include "engine/core/request_value.h"
#include "engine/figures/records.h"

namespace ov::fig {

// One declared input of the capability.
struct InputDescriptor {
  std::optional<double> lower;  // the declaration's minimum
  std::optional<double> upper;  // the declaration's maximum
  std::optional<InputSpec> declaration;  // absent without a procedure record
  std::string symbol;
  std::string meaning;
  std::string type;       // "number" when the declaration gives none
  std::string kind_unit;  // the unit of the input's kind; empty for "number" or an unknown kind
  std::vector<std::string> choices;  // "true", "false" for a boolean input
};

// The descriptor of a procedure's declared input.
InputDescriptor describe_input(const Package& package, const InputSpec& decl);

// The text of a text input and the byte span of the run of digits a figure
// varies inside it.
struct TextForm {
  std::string text;
  std::size_t start = 0;
  std::size_t end = 0;
};

// One input value that a figure can vary: a number or integer input, one
// entry of a vector or matrix input, or a run of digits inside a text input.
struct SweepCandidate {
  std::optional<std::size_t> entry;  // entry of a vector, or of a matrix counted row by row
  std::optional<double> lower;
  std::optional<double> upper;
  std::optional<double> step;  // 0.5 or 1: values on a grid through the value
  std::optional<std::size_t> row_length;  // present exactly for a matrix entry
  std::string symbol;
  std::string written_unit;
  std::string label;
  std::string display_unit;
  std::vector<double> list_values;  // all numbers of a vector or matrix input
  std::vector<OutputSelector> plot_selectors;
  std::optional<TextForm> text_form;
  std::optional<std::string> category_output;
  std::vector<double> fixed_samples;  // used instead of a computed range when not empty
  double value = 0;  // the entered value; finite
  bool integer = false;
  bool symmetric = false;
  bool logarithmic = false;
  bool outward = false;
};

// The most plot selectors a context holds, and the longest headline.
inline constexpr std::size_t kMaxPlotSelectors = 4;
inline constexpr std::size_t kMaxHeadlineChars = 64;

// What the figure builder passes to every figure kind.
struct FigureContext {
  std::string primary;
  std::vector<OutputEntry> outputs;
  std::vector<OutputSelector> plot_selectors;
  std::string headline;
  std::vector<InputDescriptor> inputs;
  std::optional<std::string> text_output;
  std::span<const std::pair<std::string, EngineValue>> request_inputs;  // borrowed
};

}  // namespace ov::fig
