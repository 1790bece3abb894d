// Independent copies of request inputs, for the altered requests that the
// figures solve. EngineValue is a value type and Json is immutable with
// shared nodes, so a plain copy is already equal and independent.
#pragma once

#include "engine/core/request_value.h"
#include "engine/core/solve.h"

namespace ov {

EngineValue clone_engine_value(const EngineValue& value);
// Every symbol copied and every value cloned, in the same order.
RequestInputs clone_engine_inputs(const RequestInputs& inputs);

}  // namespace ov
