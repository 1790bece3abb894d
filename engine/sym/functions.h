// The elementary functions applied to expressions: exact values at simple
// arguments (multiples of pi/6 and pi/4, 0, 1, E), inverse pairs (exp and
// log), and the sign rules of odd and even functions.
#pragma once

#include <gmpxx.h>

#include <optional>

#include "engine/sym/expr.h"

namespace ov {

// The simplified application kind(x).
Expr expr_apply_function(FuncKind kind, const Expr& x);
// The exact value of sin(k*pi) when k is a multiple of 1/6 or 1/4; else none.
std::optional<Expr> sin_pi_multiple(const mpq_class& k);
// True when x reads as negative: a negative coefficient, or a sum whose
// first non-number term has one (-x, -2*x*y, 1 - x; not x - 1).
bool expr_looks_negative(const Expr& x);
// -x when x reads as negative, unless -x reads as negative too and orders
// after x (so of x and -x at most one is ever rewritten); else none.
std::optional<Expr> expr_extract_minus(const Expr& x);

}  // namespace ov
