// Script values as expressions and polynomials: the conversions shared by the
// symbolic operators, functions and methods of the runtime.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sym/expr.h"
#include "engine/sym/subs.h"
#include "engine/value/value.h"

namespace ov {

// The value of an expression or a polynomial (one new shared payload for a
// Poly; an Expr's value shares its node).
Value expr_to_value(Expr e);
Value poly_to_value(Poly p);

// Bool, Int, BigInt, Fraction, finite Float (exactly), an Expr; else none.
std::optional<Expr> value_to_expr(const Value& v);

// value_to_expr, and a Poly's expression form; Type "cannot use {} as an
// expression" with the type name for every other kind.
PyResultOf<Expr> value_as_expr(const Value& v);

// A rational Poly in `gen`: a rational Poly value in that generator as it
// is, or a number or expression whose coefficients in `gen` are all
// rational (a Float with the exact value of the double); else none.
std::optional<Poly> value_as_poly(const Value& v, std::string_view gen);

// The text of a Str or the name of a Symbol; Type "a variable is expected".
PyResultOf<std::string> value_to_symbol_name(const Value& v);

// The entries of a Dict as substitution pairs (keys through
// value_to_symbol_name, values through value_as_expr); the first failure.
PyResultOf<SubsPairs> read_subs_pairs(const std::vector<DictPair>& entries);

// The first argument, or Type "sympy.{}() missing an argument".
PyResultOf<Value> first_arg(std::span<const Value> args, std::string_view function);

// sub equals e or one of its subexpressions.
bool expr_has(const Expr& e, const Expr& sub);

// The Poly of a value in `gen` (the "Poly" function): a Poly is relabelled
// with its coefficients kept; other values go through value_as_expr and
// their coefficients in `gen`, rational or not. Other "PolynomialError" when
// the value is no polynomial in `gen`.
PyResultOf<Poly> poly_from_value(const Value& v, const std::string& gen);

}  // namespace ov
