// The multiprecision function library: one entry, mpmath_call, that serves a
// function by name with positional arguments ("sin", "gammainc", "quad" ...),
// in double precision unless the working precision is above 53 bits, where
// the elementary functions and a few others switch to their working-precision
// forms.
#pragma once

#include <span>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

// Calls the library function `name` (exact, case-sensitive) with the
// positional arguments. A name outside the table fails with Unsupported
// "mpmath.{name}"; a missing second or third argument with Type
// "{name}() missing an argument".
PyResult mpmath_call(std::string_view name, std::span<const Value> args);

// The complex constructor: complex(x) or complex(re, im); Type
// "unsupported operand for complex" for any other count or a non-number.
PyResult builtin_complex(std::span<const Value> args);

// True while this thread's working precision is above 53 bits.
bool extended_precision();

// Calls a Function value with the single argument Float x and converts its
// result with value_to_f64; errors pass through unchanged.
PyResultOf<double> call_function_f64(const Value& f, double x);

}  // namespace ov
