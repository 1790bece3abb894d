// The phase k a of a barrier above its top, formed at the bits its size
// needs from the inputs as given: each number as typed, read at those bits,
// or its double where it was given as one.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// Above the top, a phase k a beyond this (in radians) is taken from the exact
// inputs, not from its double, whose last units would move sin(k a) by more
// than 1e-11.
inline constexpr double kLongPhase = 0x1p16;

// sin^2(k a) above the top, with k a = a sqrt(2 m (E - V0)) 2 pi/h formed
// with h exact, 128 bits below its unit, from the inputs as given, so that
// the phase is that of the given inputs to far below the last digit shown.
double exact_phase_sine_squared(const Term& E, const Term& V0, const Term& a, const Term& m);

}  // namespace brellan
