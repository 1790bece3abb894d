// The symbolic functions of the runtime, called by name ("sympy.{}" in their
// messages): N, S, diff, Poly, sign, prod, sqrt and the fifteen elementary
// functions, and the integrate method of an expression.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

// The largest order of a derivative "diff" takes, for each variable.
inline constexpr std::uint64_t kMaxSymbolicDiffOrder = 10000;

// name(args...). Every function needs a first argument (Type "sympy.{}()
// missing an argument"); arguments beyond those it reads are ignored; an
// unknown name is Unsupported "sympy.{}".
PyResult sym_function_call(std::string_view name, std::span<const Value> args);

// f.integrate(args...): each argument a variable, or a Tuple (v, lo, hi) for
// a definite integral, taken in order; the result expanded. Unsupported
// "integrate without a variable" with no argument.
PyResult sym_integrate(const Expr& f, std::span<const Value> args);

}  // namespace ov
