// The canonical sum and product of expressions and the small builders on
// them. Every sum and product of the symbolic algebra is made here, so an
// expression is always in the form in which it is compared and printed:
// like terms collected, equal bases collected into one power, the number
// first, the rest in ascending expr_cmp order. None of them fails: undefined
// results are ComplexInfinity and NaN.
#pragma once

#include <gmpxx.h>

#include <vector>

#include "engine/sym/expr.h"

namespace ov {

// The canonical sum of the items (the empty sum is 0).
Expr expr_sum(std::vector<Expr> items);
// The canonical product of the factors (the empty product is 1).
Expr expr_product(std::vector<Expr> factors);
// c * t; a sum is distributed.
Expr expr_scale(const mpq_class& c, const Expr& t);

Expr expr_mul(const Expr& a, const Expr& b);
// a * b**(-1); a divisor 0 gives ComplexInfinity (NaN for 0/0).
Expr expr_div(const Expr& a, const Expr& b);
Expr expr_neg(const Expr& a);
Expr expr_add(const Expr& a, const Expr& b);
Expr expr_sub(const Expr& a, const Expr& b);

// expr_cmp as a strict weak order, for ordered maps and sorts.
struct ExprLess {
  bool operator()(const Expr& a, const Expr& b) const { return expr_cmp(a, b) < 0; }
};

}  // namespace ov
