// The script values a body receives for its inputs.
#pragma once

#include <cstddef>
#include <optional>

#include "brellan/shared/procedure.h"
#include "brellan/wrapper.h"
#include "engine/core/coerce.h"
#include "engine/core/native.h"
#include "engine/script/value.h"

namespace brellan {

// The share of c from which a speed reaches its body as a multiprecision
// number: gamma from 1 - v/c of doubles carries a relative error of up to
// 2^-53 / (2 (1 - v/c)), which closer to c reaches the digits an answer
// shows (half a unit of the twelfth at 0.9999 c).
inline constexpr double kNearLight = 0.999;

// The value of a coerced input, as the engine's bridge makes it; a speed
// of at least kNearLight c in magnitude as the multiprecision number that
// holds it exactly (the number typed, or its double), so that the formulas
// form 1 - v/c on the wider numbers.
ov::Value body_input(const ov::CoercedInput& input, const InputDecl& decl);

// How body_arguments makes a number input's value.
enum class Numbers { AsGiven, Exact };

// The body's arguments from the coerced inputs, in its order (a missing
// optional input its default, then the trailing flag), written into
// `values`; how many there are, or none when a required input is missing.
// With Numbers::Exact every number input, also in a list, is the
// multiprecision number that holds it.
std::optional<std::size_t> body_arguments(const ProcedureEntry& proc, const ov::ArgMap& args,
                                          BodyArguments& values, Numbers numbers = Numbers::AsGiven);

}  // namespace brellan
