// The phase k a of a barrier above its top, formed at the bits its size
// needs from the inputs as given: a Float as it is, a number typed beyond or
// below the doubles as the decimal it was typed as, which the 160 bits held
// of it give back where it had at most 40 significant digits.
#pragma once

#include <optional>

#include "brellan/shared/body.h"

namespace brellan {

// Above the top, a phase k a beyond this (in radians) is taken from the exact
// inputs, not from its double, whose last units would move sin(k a) by more
// than 1e-11.
inline constexpr double kLongPhase = 0x1p16;

// sin^2(k a) above the top, with k a = a sqrt(2 m (E - V0)) 2 pi/h formed
// with h exact, 128 bits below its unit, from the inputs as given, so that
// the phase is that of the given inputs to far below the last digit shown.
// None where the decimal of a number typed beyond or below the doubles
// cannot be told (more than 40 digits, or a unit whose factor no double
// holds, which leaves it the number typed to a double's precision) and that
// number may move a phase beyond kLongPhase by more than 2^-56 rad.
std::optional<double> exact_phase_sine_squared(const Term& E, const Term& V0, const Term& a, const Term& m);

}  // namespace brellan
