// Antiderivatives in one variable: polynomials with any coefficient
// expressions, and single terms that are a constant times sin, cos or exp
// of an argument linear in the variable.
#pragma once

#include <string_view>
#include <vector>

#include "engine/sym/expr.h"

namespace ov {

// An antiderivative of f in x with no added constant, expanded first;
// Unsupported "integrate of a non-polynomial" for any other integrand.
PyResultOf<Expr> antiderivative(const Expr& f, std::string_view x);

// The canonical sum of c_k/(k + 1) * x**(k + 1).
Expr integrate_coeffs(const std::vector<Expr>& c, std::string_view x);

}  // namespace ov
