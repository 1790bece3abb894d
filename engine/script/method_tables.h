// The methods of Expr and Poly values; the runtime's method call hands them
// the receiver, the method name and the arguments.
#pragma once

#include <span>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

// has, subs, diff, evalf, expand, as_expr, integrate; any other name is
// Unsupported "expression method .{}".
PyResult expr_method_table(const Value& receiver, std::string_view name, std::span<const Value> args);

// diff, eval, monic, degree, as_expr, sqf_part, sqf_list, integrate; any
// other name is Unsupported "polynomial method .{}". A Poly with coefficient
// expressions has only degree and as_expr.
PyResult poly_method_table(const Value& receiver, std::string_view name, std::span<const Value> args);

}  // namespace ov
