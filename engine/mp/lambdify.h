// Functions made from expressions. lambdify turns an expression and an
// ordered list of parameter names into a script Function value; calling it
// binds the parameters to the arguments by position and evaluates the
// expression, in double precision while MP_PREC is 53 bits or less and at
// the working precision above. Each such function is also entered in a
// per-thread registry, from which lookup_function_expr recovers the
// expression and names behind a Function value.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/sym/expr.h"
#include "engine/value/value.h"

namespace ov {

// The registry never holds more entries than this, dead ones included.
inline constexpr std::size_t kMaxFunctionExprs = 4096;

// The expression and parameter names behind an expression-backed function.
struct ExprAndNames {
  Expr expr;
  std::vector<std::string> names;
};

// A new Function value of the expression in the named parameters. Fails
// with Value "unexpected variable {name}" for the first free symbol that is
// none of the names, and Value "cannot evaluate ComplexInfinity" ("NaN")
// for an undefined node. The function remembers the current MP_PREC as the
// precision of the expression's rational numbers. It is registered unless
// the registry is full (after dropping the entries whose function died).
//
// A call converts its arguments (value_to_f64; value_to_mpf above 53 bits,
// Type "a number is required"), ignores arguments past the parameters, and
// fails with Value "the expression is not real there" or "the expression is
// not defined there (ZeroDivisionError)" ("OverflowError", "ValueError").
PyResult lambdify(const Expr& e, std::vector<std::string> names);

// The expression and names of a registered function whose callable is the
// one `v` holds; none for anything else.
std::optional<ExprAndNames> lookup_function_expr(const Value& v);

// Entries in this thread's registry (dead ones not yet dropped included).
std::size_t function_expr_count();

// Each value through value_to_f64, in order; the first failure ends the
// conversion and is the result.
PyResultOf<std::vector<double>> values_to_f64s_next(std::span<const Value> values);

}  // namespace ov
