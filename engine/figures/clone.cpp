/*
 * Copies a request's inputs pair by pair into a new list, so the caller's list stays as it was.
 */
#include "engine/figures/clone.h"

namespace ov {

EngineValue clone_engine_value(const EngineValue& value) { return value; }

RequestInputs clone_engine_inputs(const RequestInputs& inputs) {
  RequestInputs out;
  out.reserve(inputs.size());
  for (const auto& [symbol, value] : inputs) out.emplace_back(symbol, clone_engine_value(value));
  return out;
}

}  // namespace ov
