// The model interface: the native dispatcher that computes a procedure
// capability from its coerced inputs, and the outcome it hands back for the
// engine to judge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/flat_map.h"
#include "engine/base/json.h"
#include "engine/core/coerce.h"
#include "engine/core/output_value.h"

namespace ov {

// What the model's native dispatcher returns.
struct NativeOutcome {
  enum class Kind : std::uint8_t { NotComputed, Refused, Computed };
  Kind kind = Kind::NotComputed;
  std::string message;               // Refused
  std::vector<OutputValue> outputs;  // Computed, in the procedure's order, units not yet set
  double residual = 0;               // Computed: the self-check's disagreement

  static NativeOutcome not_computed() { return {}; }
  static NativeOutcome refused(std::string message) {
    NativeOutcome o;
    o.kind = Kind::Refused;
    o.message = std::move(message);
    return o;
  }
  static NativeOutcome computed_outputs(std::vector<OutputValue> outputs, double residual) {
    NativeOutcome o;
    o.kind = Kind::Computed;
    o.outputs = std::move(outputs);
    o.residual = residual;
    return o;
  }
  // The same from symbol and value pairs (a dispatcher written by hand).
  static NativeOutcome computed(std::vector<std::pair<std::string, Json>> outputs, double residual) {
    std::vector<OutputValue> values;
    values.reserve(outputs.size());
    for (auto& [symbol, value] : outputs) values.emplace_back(std::move(symbol), std::move(value), std::string());
    return computed_outputs(std::move(values), residual);
  }
};

// Input symbol to coerced input, in the order the inputs were first given:
// what the native dispatcher receives.
using ArgMap = FlatNameMap<CoercedInput>;
// The model's native dispatcher: capability key and input map in, outcome out.
using NativeDispatcher = NativeOutcome (*)(std::string_view key, const ArgMap& args);

// One native procedure's body as its model registers it. The model sets a
// procedure record's `native_body` when it reads its package, so that a solve
// runs the body without finding the key a second time; the engine only hands
// the record back to `run`.
struct NativeBody {
  // The outcome for the coerced inputs: what `dispatcher` gives for the
  // procedure's key.
  NativeOutcome (*run)(const NativeBody& body, const ArgMap& args) = nullptr;
  // The dispatcher the body belongs to. A package whose native slot holds
  // another one (one that wraps the model's, say) is asked by key.
  NativeDispatcher dispatcher = nullptr;
};

}  // namespace ov
