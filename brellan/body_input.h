// The arguments a body receives for its inputs: on doubles, each number its
// double with the bound of its rounding (brellan/shared/bound.h); on
// multiprecision numbers (brellan/shared/run_state.h), each number read from
// what the request gave at the run's bits: the decimal typed times its
// unit's defining factor, or the JSON number's double itself.
#pragma once

#include <cstddef>
#include <optional>

#include "brellan/shared/procedure.h"
#include "engine/core/coerce.h"
#include "engine/core/native.h"

namespace brellan {

// The body's arguments from the coerced inputs, in its order (a missing
// optional input its default, then the trailing flag), for a run in the
// route's present mode, written into `values`; how many there are, or none
// when a required input is missing. Where `held` is given, it is set to
// whether the double of every number input holds its number: none is zero,
// subnormal or infinite where its number is not. Where one does not, a run
// on doubles is no run of these inputs.
std::optional<std::size_t> body_arguments(const ProcedureEntry& proc, const ov::ArgMap& args,
                                          BodyArguments& values, bool* held = nullptr);

}  // namespace brellan
