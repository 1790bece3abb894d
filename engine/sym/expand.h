// Expansion: products and small positive integer powers of sums are
// multiplied out, everywhere in the tree except in exponents.
#pragma once

#include "engine/sym/expr.h"

namespace ov {

// The largest exponent of a power of a sum that is multiplied out; larger
// powers stay powers.
inline constexpr unsigned kMaxExpandPower = 64;

Expr expr_expand(const Expr& e);
// The product of two expanded expressions, multiplied out term by term.
Expr expand_product(const Expr& a, const Expr& b);

}  // namespace ov
