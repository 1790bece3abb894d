// Derivatives at a point in double precision: partial derivatives of an
// expression in named variables from truncated power series, and the first
// derivative of any one-argument function by Ridders' extrapolation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/sym/expr.h"
#include "engine/value/error.h"

namespace ov {

// The largest order in one variable that is differentiated.
inline constexpr std::uint64_t kMaxDiffOrder = 10000;
// The largest total order of a mixed derivative: from 7 on, the fit over
// the directions below has a singular normal matrix.
inline constexpr std::uint64_t kMaxMixedOrder = 6;

// Unsupported "mpmath.diff of an order above 10000" when an order exceeds
// kMaxDiffOrder.
std::optional<PyError> check_diff_orders(std::span<const std::uint64_t> orders);

// The partial derivative of the given order in each variable at the point
// (names, point and orders of one length). All orders 0 gives the value;
// one active variable takes one series along its axis; two or more take a
// least-squares fit over directional series. Errors: the order bound above,
// Unsupported "mpmath.diff of a mixed derivative of order above 6", and the
// series failures as eval_failure_to_error gives them.
PyResultOf<double> diff_at_point(const Expr& e, std::span<const std::string> names, std::span<const double> point,
                                 std::span<const std::uint64_t> orders);

// The order-U derivative along the direction (one entry per name).
PyResultOf<double> directional_derivative(const Expr& e, std::span<const std::string> names,
                                          std::span<const double> point, std::span<const double> direction,
                                          std::uint64_t U);

// Every k-tuple of non-negative integers with sum U: by the first entry
// ascending, then the second, ..., the last making up the sum.
std::vector<std::vector<std::uint64_t>> compositions(std::size_t k, std::uint64_t U);

// A function of one double (a script function called with a Float).
using F64Function = std::function<PyResultOf<double>(double)>;

// f'(x) by Ridders' extrapolation of central differences (a 12 x 12
// tableau, first step 0.1 * max(|x|, 1), at most 24 evaluations). The first
// failing evaluation is the result.
PyResultOf<double> diff_ridders(const F64Function& f, double x);

}  // namespace ov
