// A number computed apart from the notation, on more bits than the run's
// (with MPFR, from exact inputs), handed to the run as one of its own:
// rounded once to the run's numbers, with a bound of that rounding and of
// the longer computation's own error.
#pragma once

#include <optional>

#include "brellan/shared/body.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

// The number of the run nearest v (a double on doubles, a number of the
// run's bits on more), where the exact value lies within `reach` of v; its
// bound covers both distances. None where that double would be neither
// zero nor normal.
std::optional<Term> rounded_to_run(const ov::MpFloat& v, const ov::MpFloat& reach);

}  // namespace brellan
