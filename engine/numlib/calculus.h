// The library's "diff" and "taylor": derivatives of script function values
// at a point and Taylor coefficients of functions made from expressions.
#pragma once

#include <span>

#include "engine/script/value.h"

namespace ov {

// diff(f, x) or diff(f, x, n): x one coordinate or a List/Tuple of them, n
// one order or a List/Tuple of orders (read only with exactly three
// arguments; else order 1 in the first coordinate). A function made from an
// expression with one parameter per coordinate is differentiated exactly:
// symbolically and then evaluated above 53 bits, from power series at 53
// bits or less. Any other callable gets its value (order 0) or a first
// derivative in one variable: Ridders' extrapolation in double precision, a
// central difference at 2p + 40 bits above. The working precision is always
// restored. Errors: Type "diff() needs a point", Type "diff(): the orders do
// not match the point", Unsupported "mpmath.diff of an order above 10000",
// Unsupported "mpmath.diff of higher order of a function with no
// expression"; conversions, the function and the operators pass theirs on.
PyResult mpmath_diff(std::span<const Value> args);

// taylor(f, x0, n): the coefficients c0 .. cn of a one-parameter function
// made from an expression at x0, a List of n + 1 Floats. Errors: Type
// "taylor() needs a point", Type "taylor() needs an order", Unsupported
// "mpmath.taylor of a function with no expression", "mpmath.taylor of
// several variables", "mpmath.taylor of an order above 10000", and the
// series failures as eval_failure_to_error gives them.
PyResult mpmath_taylor(std::span<const Value> args);

}  // namespace ov
