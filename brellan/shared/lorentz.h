// The speed check and the Lorentz factors shared by the procedures that take
// a speed.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// beta = v / c for a finite speed below c in magnitude; otherwise the Value
// error "the speed must be smaller than the speed of light (|v| < c)".
ov::PyResult require_subluminal(const Term& v);
// sqrt((1 - beta)(1 + beta)) = 1 / gamma, of a Float beta or a multiprecision one.
Term inverse_gamma(const Term& beta);
// 1 / sqrt((1 - beta)(1 + beta)), of a Float beta or a multiprecision one.
ov::PyResult gamma_from_beta(const Term& beta);
// gamma - 1 without cancellation: beta^2 / (s (1 + s)), s = sqrt((1 - beta)(1 + beta)).
ov::PyResult gamma_minus_one(const Term& beta);

}  // namespace brellan
