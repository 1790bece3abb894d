// Quadrature of a script function over consecutive intervals, and summation
// at the working precision.
#pragma once

#include <optional>
#include <span>

#include "engine/script/value.h"

namespace ov {

// The integral of the Function f over the pairs of consecutive points (a
// List or other iterable of numbers): tanh-sinh on finite pairs, adaptive
// Gauss-Kronrod after substitution where an end is infinite, all in double
// precision with tolerances set by the working precision. A Float, or a
// Complex when the imaginary part is nonzero. Type "quad needs at least two
// points"; the integrand's errors pass through.
PyResult mp_quad(const Value& f, const Value& points);

// The sum of the items at MP_PREC + 64 bits, rounded once; none (declined)
// while MP_PREC <= 53. Type "fsum of a non-number".
std::optional<PyResult> mp_fsum(std::span<const Value> items);

}  // namespace ov
