// Arithmetic operators of the script runtime: two-operand +, -, *, /, %, &,
// ^ and >>, unary minus and round(x).
//
// Each operator tries a fixed sequence of rules, one per family of operand
// kinds, and the first rule that applies decides the result. +, -, * and /
// charge the work limit (engine/script/worklimit.h) before anything else; a
// Fraction with a Float is done again on the two Floats, which charges a
// second time. %, unary minus and round charge nothing.
#pragma once

#include <gmpxx.h>

#include <optional>
#include <string_view>

#include "engine/script/cmath.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"

namespace ov {

// ---- Hooks of the multiprecision and symbolic subsystems -------------------
//
// The operators offer their operands to these first (after the work-limit
// charge), multiprecision before symbolic; a hook returns nothing when it
// does not take the pair, and the operator goes on with its own rules. The
// symbolic operands go to expr_binary_op (engine/sym/operators.h).

// Takes the pair when one operand is an Mpf and neither is a Complex: the
// mixed arithmetic of mpf_binary_op (engine/mp/mpfloat.h).
// op is "+", "-", "*", "/" or "**".
std::optional<PyResult> mp_binary_hook(const Value& a, const Value& b, std::string_view op);
// Unary minus of an Expr or a Poly; nothing for any other kind.
std::optional<PyResult> sym_neg_hook(const Value& v);
// Whether either hook can take the pair at all: the multiprecision one needs
// an Mpf, the symbolic one an Expr or a Poly, on either side.
inline bool mp_hook_operands(const Value& a, const Value& b) { return a.is_mpf() || b.is_mpf(); }
inline bool sym_hook_operands(const Value& a, const Value& b) {
  return a.is_expr() || b.is_expr() || a.is_poly() || b.is_poly();
}

// ---- Operators ----------------------------------------------------------------

PyResult value_add(const Value& a, const Value& b);
PyResult value_sub(const Value& a, const Value& b);
PyResult value_mul(const Value& a, const Value& b);
PyResult value_truediv(const Value& a, const Value& b);
// The remainder with the sign of the divisor.
PyResult value_mod(const Value& a, const Value& b);
PyResult value_bitand(const Value& a, const Value& b);
PyResult value_bitxor(const Value& a, const Value& b);
// a >> n, rounding toward minus infinity.
PyResult value_rshift(const Value& a, const Value& n);
PyResult unary_minus(const Value& v);
// round(v) without a digit count: an Int or a BigInt, ties to even.
PyResult builtin_round(const Value& v);

// The Set result of &, - or ^ when each operand is a Set or a List; nothing
// for any other pair.
std::optional<Value> set_binary_op(const Value& a, const Value& b, char op);

// ---- Kernels ------------------------------------------------------------------

struct FloatDivMod {
  double quot;  // the floor quotient
  double rem;   // the remainder, with the sign of the divisor
};
// Python's divmod of two doubles; ZeroDivision for a zero divisor.
PyResultOf<FloatDivMod> float_divmod(double x, double y);

// The nearest integer, ties to even.
mpz_class ratio_round_half_even(const mpq_class& x);

// The complex product and quotient in plain double arithmetic, by the
// runtime's own formulas (not std::complex, whose operators choose other
// signs of zero). The quotient fails only with ZeroDivision (a 0+0j divisor).
CPair complex_mul(CPair a, CPair b);
PyResultOf<CPair> complex_div(CPair a, CPair b);

}  // namespace ov
