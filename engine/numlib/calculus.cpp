// Derivatives and Taylor coefficients of script function values.
#include "engine/numlib/calculus.h"

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/mp/lambdify.h"
#include "engine/mp/mpfloat.h"
#include "engine/mp/numbers.h"
#include "engine/numlib/library.h"
#include "engine/script/arith.h"
#include "engine/script/precision.h"
#include "engine/sym/derivative.h"
#include "engine/sym/diff.h"
#include "engine/sym/series.h"

namespace ov {

namespace {

// Compared with the order after values_to_orders_next has saturated it, so an order such as 1e30
// arrives as the largest count and is refused, while a negative one has become 0 and passes.
constexpr std::uint64_t kMaxTaylorOrder = 10000;

bool is_sequence(const Value& v) { return v.is_list() || v.is_tuple(); }

PyResult call_one(const Value& f, const Value& x) { return call_value(f, std::span<const Value>(&x, 1)); }

// The coordinates of the point: a List or Tuple item by item, else one.
PyResultOf<std::vector<double>> read_point(const Value& x) {
  if (is_sequence(x)) return values_to_f64s_next(x.seq_items());
  OV_TRY(double d, value_to_f64(x));
  return std::vector<double>{d};
}

// The orders, read only from a third of exactly three arguments; else 1 for
// the first coordinate and 0 for the others.
PyResultOf<std::vector<std::uint64_t>> read_orders(std::span<const Value> args, std::size_t n) {
  if (args.size() != 3) {
    std::vector<std::uint64_t> orders(n, 0);
    if (n > 0) orders[0] = 1;
    return orders;
  }
  if (is_sequence(args[2])) return values_to_orders_next(args[2].seq_items());
  return values_to_orders_next(args.subspan(2, 1));
}

// Above 53 bits: the symbolic derivative, made a function again and called
// with the point values as they were passed.
PyResult diff_symbolic(const ExprAndNames& fe, const Value& point, std::span<const std::uint64_t> orders) {
  Expr d = fe.expr;
  for (std::size_t j = 0; j < orders.size(); ++j) {
    // orders[j] belongs to names[j], so there must not be more orders than names; mpmath_diff
    // checks both counts against the coordinates. Orders {2, 1} differentiate twice by the first
    // name, then once by the second.
    for (std::uint64_t t = 0; t < orders[j]; ++t) d = expr_diff(d, fe.names[j]);
  }
  OV_TRY(Value g, lambdify(d, fe.names));
  if (!is_sequence(point)) return call_one(g, point);
  OV_TRY(std::vector<Value> items, value_iter(point));
  return call_value(g, items);
}

PyResult diff_expression(const ExprAndNames& fe, const Value& point, std::span<const double> coords,
                         std::span<const std::uint64_t> orders) {
  // Checked ahead of both branches, because the loops in diff_symbolic run once for every unit of
  // order.
  if (std::optional<PyError> bad = check_diff_orders(orders)) return std::move(*bad);
  if (extended_precision()) return diff_symbolic(fe, point, orders);
  OV_TRY(double d, diff_at_point(fe.expr, fe.names, coords, orders));
  return Value::from_float(d);
}

// (f(x + h) - f(x - h)) / (2h) with h = 2^(-p-10), at 2p + 40 bits.
PyResult central_difference_at(const Value& f, const Value& x, std::uint64_t p) {
  const mpz_class work = mpz_class(static_cast<unsigned long>(p)) * 2 + 40;
  OV_TRY(std::uint64_t previous, enter_precision("workprec", bigint_to_value(work)));
  static_cast<void>(previous);  // the caller's scope restores it
  // For p = 100 the step is 2^-110 and the work is done at 240 bits: the truncation error is of
  // the order of h^2 = 2^-220, and the subtraction f(x + h) - f(x - h) loses about 110 leading
  // bits, which leaves about 130.
  const double h = std::pow(2.0, -static_cast<double>(p) - 10.0);
  OV_TRY(Value step, builtin_mpf(Value::from_float(h)));
  OV_TRY(Value xp, value_add(x, step));
  OV_TRY(Value fp, call_one(f, xp));
  OV_TRY(Value xm, value_sub(x, step));
  OV_TRY(Value fm, call_one(f, xm));
  OV_TRY(Value num, value_sub(fp, fm));
  OV_TRY(Value den, value_mul(Value::from_int(2), step));
  return value_truediv(num, den);
}

// The first derivative above 53 bits, rounded to the caller's precision.
PyResult diff_extended(const Value& f, const Value& point) {
  Value x = point;
  if (is_sequence(point)) {
    OV_TRY(std::vector<Value> items, value_iter(point));
    // diff_numeric has made sure of exactly one coordinate, so the first item exists. It is used
    // as passed, not as the double in coords, which could have lost bits.
    x = items[0];
  }
  PyResult d = Value();
  {
    PrecisionScope restore;
    // get_precision() is evaluated before the call, so p is the caller's precision and not the
    // raised one.
    d = central_difference_at(f, x, get_precision());
  }
  if (!d.ok()) return d;
  // The quotient still carries the working width; adding zero once the scope has ended rounds it
  // to the restored precision.
  OV_TRY(Value zero, builtin_mpf(Value::from_int(0)));
  return value_add(*d, zero);
}

PyResult diff_numeric(const Value& f, const Value& point, std::span<const double> coords,
                      std::span<const std::uint64_t> orders) {
  // The size is tested first so that orders[0] is read only when it exists: an empty point has no
  // orders and stops here.
  if (coords.size() != 1 || orders[0] >= 2) {
    return err_unsupported("mpmath.diff of higher order of a function with no expression");
  }
  if (orders[0] == 0) return call_one(f, Value::from_float(coords[0]));
  if (extended_precision()) return diff_extended(f, point);
  OV_TRY(double d, diff_ridders([&f](double x) { return call_function_f64(f, x); }, coords[0]));
  return Value::from_float(d);
}

}  // namespace

PyResult mpmath_diff(std::span<const Value> args) {
  if (args.size() < 2) return err_type("diff() needs a point");
  const Value& f = args[0];
  const Value& point = args[1];
  OV_TRY(std::vector<double> coords, read_point(point));
  OV_TRY(std::vector<std::uint64_t> orders, read_orders(args, coords.size()));
  if (orders.size() != coords.size()) return err_type("diff(): the orders do not match the point");
  std::optional<ExprAndNames> fe = lookup_function_expr(f);
  // An expression whose parameter count differs from the number of coordinates is treated like a
  // callable with no expression.
  if (fe && fe->names.size() == coords.size()) return diff_expression(*fe, point, coords, orders);
  return diff_numeric(f, point, coords, orders);
}

PyResult mpmath_taylor(std::span<const Value> args) {
  if (args.size() < 2) return err_type("taylor() needs a point");
  OV_TRY(double x0, value_to_f64(args[1]));
  if (args.size() != 3) return err_type("taylor() needs an order");
  OV_TRY(std::vector<std::uint64_t> order, values_to_orders_next(args.subspan(2, 1)));
  std::optional<ExprAndNames> fe = lookup_function_expr(args[0]);
  if (!fe) return err_unsupported("mpmath.taylor of a function with no expression");
  if (fe->names.size() != 1) return err_unsupported("mpmath.taylor of several variables");
  if (order[0] > kMaxTaylorOrder) return err_unsupported("mpmath.taylor of an order above 10000");
  const std::string& x = fe->names[0];
  auto env = [&](std::string_view name) -> std::optional<ValueSlope> {
    if (name != x) return std::nullopt;
    // The parameter is the line x0 + 1 t, so the series in t has the Taylor coefficients at x0:
    // for x^2 at 3 with n = 2, (3 + t)^2 gives 9, 6, 1. A name other than the parameter has no
    // value.
    return ValueSlope{x0, 1.0};
  };
  SeriesResult r = series_eval(fe->expr, env, order[0]);
  if (!r.ok()) return eval_failure_to_error(r.failure());
  return list_from_floats(r.value());
}

}  // namespace ov
