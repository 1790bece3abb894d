// The runtime's arithmetic operators on symbolic operands. value_add,
// value_sub, value_mul, value_truediv and value_pow offer their operands here
// after their work-limit charge and the multiprecision rules.
#pragma once

#include <optional>
#include <string_view>

#include "engine/sym/expr.h"
#include "engine/value/value.h"

namespace ov {

// a op b for op "+", "-", "*", "/" or "**" when either operand is an Expr or
// a Poly; nothing otherwise (the runtime goes on with its own kinds).
//
// With a Poly operand, +, - and * stay in its generator when both operands
// convert into it, and ** with an integer exponent 0..512 raises a rational
// Poly; every other combination is computed on expressions. A divisor 0
// gives zoo, 0/0 included. An operand that is no expression fails with Type
// "unsupported operand for {}" (beside an Expr) or "cannot use {} as an
// expression" (beside a Poly).
std::optional<PyResult> expr_binary_op(const Value& a, const Value& b, std::string_view op);

// -p; the coefficient expressions of a Poly that has them are negated one by
// one, the generator kept.
Poly poly_value_neg(const Poly& p);

}  // namespace ov
