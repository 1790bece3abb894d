// Differentiation of expressions with respect to one symbol, by the sum,
// product, power and chain rules. Results are rebuilt through the canonical
// builders; undefined parts give NaN.
#pragma once

#include <string_view>

#include "engine/sym/expr.h"

namespace ov {

// d e / d var.
Expr expr_diff(const Expr& e, std::string_view var);

}  // namespace ov
