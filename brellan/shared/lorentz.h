// The speed check and the Lorentz factors shared by the procedures that take
// a speed. A formula forms beta = v / c itself, so that a speed close to c,
// read on more bits, gives its beta on them.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// Refuses a speed that is not finite and below c in magnitude: "the speed
// must be smaller than the speed of light (|v| < c)".
void require_subluminal(const Term& v);
// v / c.
Term beta_of(const Term& v);
// sqrt((1 - beta)(1 + beta)) = 1 / gamma, of a Float beta or a multiprecision one.
Term inverse_gamma(const Term& beta);
// 1 / sqrt((1 - beta)(1 + beta)), of a Float beta or a multiprecision one.
Term gamma_from_beta(const Term& beta);
// gamma - 1 without cancellation: beta^2 / (s (1 + s)), s = sqrt((1 - beta)(1 + beta)).
Term gamma_minus_one(const Term& beta);

}  // namespace brellan
