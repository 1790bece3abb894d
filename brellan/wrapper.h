// The wrapper every procedure shares: it turns the body's first result into
// the outcome the engine judges (a refusal, nothing computed, or the outputs
// with a self-check residual from a second run of the body).
//
// With OV_DEBUG present in the environment (any value, looked up each time)
// it writes "internal error: {}", "check error: {}" and "check failed:
// residual {}" lines on standard error.
#pragma once

#include <array>
#include <string>

#include "brellan/shared/procedure.h"
#include "engine/core/native.h"
#include "engine/script/value.h"

namespace brellan {

// Never fails: every failure becomes part of the outcome. A body's own
// refusal (a Value error) is passed on as it is; a failure that the input
// values caused in the arithmetic (a division by zero, an overflow, a math
// domain error and the runtime's like) is refused in a sentence of ours;
// any other error is a defect and nothing is computed.
ov::NativeOutcome wrap_result(ov::PyResult first, const ov::ArgMap& args, const ProcedureEntry& proc);

// The residual as the diagnostics print it: shortest round-trip digits,
// positional ("0.000000001", "2"), "inf" or "NaN".
std::string residual_text(double residual);

}  // namespace brellan
