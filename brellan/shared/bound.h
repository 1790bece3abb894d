// The error bound every value of the body notation carries: a first-order
// running error analysis (each operation adds its operands' errors, scaled
// by how the operation conditions them, and its own rounding).
//
// A value v with bound e lies within e * u * weight(v) of the value the same
// formula has for the exact inputs and the constants' defining values, where
// u is the run's unit of rounding (2^-53 on doubles, 2^-bits on
// multiprecision numbers: brellan/shared/route.h) and weight(v) is |v|, or 1
// where v is zero (a zero's bound is absolute). A bound of 0 is an exact
// value; an infinite one says nothing. A truth value's bound is 0 where the
// decision is certain and infinite where it is not. The bound of a list (or
// tuple) is normwise: each item lies within e * u * weight(list) of its
// exact value, the list's weight being its largest item's; of a complex
// number, against its modulus.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "brellan/shared/route.h"
#include "engine/script/math.h"
#include "engine/script/value.h"

namespace brellan::bound {

inline constexpr double kUnknown = __builtin_huge_val();

// An operand: its value and its bound.
struct Arg {
  const ov::Value& v;
  double e;
};

// The bound of a value that no operation of the notation made: 0 for a kind
// that holds numbers exactly (an integer, a fraction, a text, a truth
// value), unknown for a number that may have been rounded.
double untracked(const ov::Value& v);

// The rounding of a result of its kind: 0 for an exact kind, 1 for a double
// or a multiprecision number of the run's precision; a double's in units of
// a run on more bits is far more.
double rounding(const ov::Value& r);

// |v| as a double (infinite or zero where it leaves them), and its weight
// (a list's: its largest item's).
double magnitude(const ov::Value& v);
double weight(const ov::Value& v);
// The absolute error of an operand, in units of the run's last bit: its
// bound times its weight.
inline double absolute(Arg a) { return a.e == 0 ? 0.0 : a.e * weight(a.v); }

// The bound of an item of a list whose bound is e: e * weight(list) /
// weight(item).
double item_bound(double e, const ov::Value& list, const ov::Value& item);

// The bound of a list built item by item, each with its own bound.
class ListBound {
 public:
  void add(const ov::Value& item, double e);
  double bound() const;

 private:
  // Adds the item on the doubles below, where they hold it; false where
  // they do not (and nothing is added).
  bool add_on_doubles(const ov::Value& item, double e);
  // Turns the doubles below into mantissas and exponents, exactly.
  void scale();
  // While every item is a finite double whose error weighs a normal double,
  // the largest weight and the largest error as doubles;
  double largest_ = 0;
  double error_ = 0;
  bool scaled_ = false;
  // from the first other item on, as mantissas and exponents.
  double largest_mantissa_ = 0;
  long largest_exponent_ = 0;
  double error_mantissa_ = 0;
  long error_exponent_ = 0;
  bool items_ = false;
};

// The bounds of the arithmetic: r is the operation's result. Those of two
// doubles on a run on doubles are inline (the common step of every body);
// the others are out of line.
double sum_general(Arg a, Arg b, const ov::Value& r);
double difference_general(Arg a, Arg b, const ov::Value& r);
double product_general(Arg a, Arg b, const ov::Value& r);
double quotient_general(Arg a, Arg b, const ov::Value& r);

namespace detail {
// Whether a, b and r are doubles of a run on doubles.
inline bool doubles(Arg a, Arg b, const ov::Value& r) {
  return a.v.is_float() && b.v.is_float() && r.is_float() && !Route::exact();
}
// A double or a whole number a double holds, as a double.
inline bool plain_number(const ov::Value& v, double& x) {
  if (v.is_float()) {
    x = v.as_float();
    return true;
  }
  if (v.is_int() && v.as_int() <= (std::int64_t{1} << 53) && v.as_int() >= -(std::int64_t{1} << 53)) {
    x = static_cast<double>(v.as_int());
    return true;
  }
  return false;
}
// Whether a and b are such numbers and r a double, on a run on doubles.
inline bool plain_pair(Arg a, Arg b, const ov::Value& r, double& x, double& y) {
  return r.is_float() && !Route::exact() && plain_number(a.v, x) && plain_number(b.v, y);
}
// A whole number or a fraction the runtime made of exact operands: exact
// itself, as the general rules find it.
inline bool exact_result(Arg a, Arg b, const ov::Value& r) {
  return (r.is_int() || r.is_bigint() || r.is_fraction()) && a.e == 0 && b.e == 0;
}
inline double weight_of(double x) { return x == 0 ? 1.0 : __builtin_fabs(x); }
// x + y = s of doubles: each term's error weighed against the sum. Terms of
// one sign weigh no more than it, so that the larger bound holds too, and
// serves where the two are alike (within four times): the weighing, a
// division, is kept for a small term that carries a large share of error
// (a Newton step beside its root, e^-x beside 1), which adds little.
inline double added(double x, double ex, double y, double ey, double s) {
  const double own = s == 0 ? 0.0 : 1.0;
  if (ex == 0 && ey == 0) return own;
  if ((x > 0 && y > 0) || (x < 0 && y < 0)) {
    const double larger = ex < ey ? ey : ex, smaller = ex < ey ? ex : ey;
    if (smaller * 4 >= larger) return larger + own;
  }
  return (weight_of(x) * ex + weight_of(y) * ey) / weight_of(s) + own;
}
}  // namespace detail

inline double sum(Arg a, Arg b, const ov::Value& r) {
  double x, y;
  if (!detail::plain_pair(a, b, r, x, y)) return detail::exact_result(a, b, r) ? 0.0 : sum_general(a, b, r);
  return detail::added(x, a.e, y, b.e, r.as_float());
}
inline double difference(Arg a, Arg b, const ov::Value& r) {
  double x, y;
  if (!detail::plain_pair(a, b, r, x, y)) return detail::exact_result(a, b, r) ? 0.0 : difference_general(a, b, r);
  return detail::added(x, a.e, -y, b.e, r.as_float());
}
namespace detail {
// The product r of two doubles, neither zero, of bounds ea and eb:
// (1 + da)(1 + db) - 1 = da + db + da db, exactly.
inline double multiplied(double ea, double eb, double r) { return ea + eb + ea * eb * 0x1p-53 + (r == 0 ? 0.0 : 1.0); }
// The quotient r of two doubles, the dividend not zero and eb below 2^52:
// (1 + da)/(1 + db) - 1 = (da - db)/(1 + db), exactly.
inline double divided(double ea, double eb, double r) {
  const double own = r == 0 ? 0.0 : 1.0;
  // An exact divisor (a literal, a constant of exact value) needs no division.
  if (eb == 0) return ea + own;
  return (ea + eb) / (1 - eb * 0x1p-53) + own;
}
// An exact zero times a finite double known within a finite bound (a
// qubit's amplitude of 0): exactly zero, as the general rule finds.
inline bool exact_zero_product(double x, double ex, double y, double ey) {
  const auto finite = [](double v, double e) { return __builtin_isfinite(v) && __builtin_isfinite(e); };
  return (x == 0 && ex == 0 && finite(y, ey)) || (y == 0 && ey == 0 && finite(x, ex));
}
// An exact zero over a finite double, not zero, known within a fair bound:
// exactly zero.
inline bool exact_zero_quotient(double x, double ex, double y, double ey) {
  return x == 0 && ex == 0 && y != 0 && __builtin_isfinite(y) && ey < 0x1p52;
}
// The bound of the product r of doubles x and y where one is zero, and of
// the quotient r of x and y where x is zero or y's bound is 2^52 units or
// more: out of line, to keep the steps of doubles short.
[[gnu::noinline]] double product_with_zero(double x, double ex, double y, double ey, const ov::Value& r);
[[gnu::noinline]] double quotient_of_zero_or_vague(double x, double ex, double y, double ey, const ov::Value& r);
}  // namespace detail

inline double product(Arg a, Arg b, const ov::Value& r) {
  double x, y;
  if (!detail::plain_pair(a, b, r, x, y)) return detail::exact_result(a, b, r) ? 0.0 : product_general(a, b, r);
  if (x == 0 || y == 0) [[unlikely]]
    return detail::exact_zero_product(x, a.e, y, b.e) ? 0.0 : product_general(a, b, r);
  return detail::multiplied(a.e, b.e, r.as_float());
}
inline double quotient(Arg a, Arg b, const ov::Value& r) {
  double x, y;
  if (!detail::plain_pair(a, b, r, x, y)) return detail::exact_result(a, b, r) ? 0.0 : quotient_general(a, b, r);
  if (x == 0 || !(b.e < 0x1p52)) [[unlikely]]
    return detail::exact_zero_quotient(x, a.e, y, b.e) ? 0.0 : quotient_general(a, b, r);
  return detail::divided(a.e, b.e, r.as_float());
}
// The square root of a number of small relative error e (linear enough):
// within e/2 of it, and its own rounding.
inline double root(double e, double own) { return 0.5 * e * (1 + 0x1p-19) + own; }
double power(Arg a, Arg b, const ov::Value& r);
double modulo(Arg a, Arg b, const ov::Value& r);
// min(a, b) or max(a, b).
double extreme(Arg a, Arg b, const ov::Value& r);

// A function of the math module (or its multiprecision form) at x.
double function(ov::MathFn f, Arg x, const ov::Value& r);
namespace detail {
// The short ways of function() for the sine, cosine, exponential and
// logarithm, on the doubles it reads: x's relative bound ex (finite, not
// zero) and absolute error dx in units of the run, whether x is zero, the
// weight of r (1 for a zero) and r's own rounding. None where function()
// takes a longer way.
template <ov::MathFn F>
inline std::optional<double> short_function_bound(double ex, double dx, bool x_zero, double weight, double own) {
  using enum ov::MathFn;
  static_assert(F == Sin || F == Cos || F == Exp || F == Log);
  const double u = Route::unit();
  const auto against = [&](double error) { return error == 0 ? own : error / weight + own; };
  if constexpr (F == Sin || F == Cos) {
    // Lipschitz with constant 1, and never more than the span of the values.
    if (!__builtin_isfinite(dx)) return std::nullopt;
    return against(dx < 2 / u ? dx : 2 / u);
  } else if constexpr (F == Exp) {
    // e^(x + d) = e^x e^d: a relative error of e^d - 1, about d.
    if (dx * u > 700) return kUnknown;
    if (dx * u < 0x1p-30) return dx * (1 + 0x1p-29) + own;
    return std::nullopt;
  } else {
    // ln(x (1 + d)) = ln x + ln(1 + d): an absolute error of about d.
    if (x_zero || !(ex * u < 0x1p-20)) return kUnknown;
    return against(ex * (1 + 0x1p-19));
  }
}
}  // namespace detail
// The same for a double x of bound ex whose result r is a double, on a run
// on doubles, read without the general reads of function(): none where it
// takes a longer way, which is then left to it.
template <ov::MathFn F>
inline std::optional<double> function_of_double(double x, double ex, double r) {
  const double own = r == 0 ? 0.0 : 4.0;
  if (ex == 0) return own;
  if (!__builtin_isfinite(ex)) return std::nullopt;
  const double dx = ex * (x == 0 ? 1.0 : __builtin_fabs(x));
  return detail::short_function_bound<F>(ex, dx, x == 0, r == 0 ? 1.0 : __builtin_fabs(r), own);
}
double atan2(Arg y, Arg x, const ov::Value& r);
double hypot(Arg a, Arg b, const ov::Value& r);
// e^z, the square root and the phase of a complex number.
double complex_exp(Arg z, const ov::Value& r);
double complex_sqrt(Arg z, const ov::Value& r);
double complex_phase(Arg z, const ov::Value& r);
// The real or imaginary part of a complex number.
double part(Arg z, const ov::Value& r);
// float(x), mpf(x): x again, rounded to the result's kind.
double conversion(Arg x, const ov::Value& r);
// sum(items) of a list whose bound is e.
double list_sum(const ov::Value& items, double e, const ov::Value& r);
// The sum r of the terms rounded once (no step's rounding): each term's
// error weighed against r, and r's own rounding.
double sum_rounded_once(std::span<const Arg> terms, const ov::Value& r);
// An operation without a rule of its own: exact where its operands and its
// result are, unknown otherwise.
double unknown(Arg a, const ov::Value& r);
double unknown(Arg a, Arg b, const ov::Value& r);
// floor, ceil, trunc, int(): exact, unless a whole number lies within x's
// bound, where the result may be one off.
double whole_part(Arg x, const ov::Value& r);

// A bound of e units of the rounding of a run of `bits` bits as a part of
// the number it bounds: e 2^-bits, or 0 where that falls below the doubles
// (Route::unit() stops at 2^-1022 instead).
double relative(double e, std::uint64_t bits = Route::bits());

// Whether a comparison of a and b is decided: |a - b| is beyond both
// bounds, or both are exact. A comparison with an exact zero, and one of
// numbers of moderate size far apart or close together against their
// bounds, is decided at a glance, as the weighing would decide it.
bool separated_general(Arg a, Arg b);
// The same, with |a - b| and the bounds always weighed on multiprecision
// numbers.
bool separated_by_weighing(Arg a, Arg b);
bool separated_by_bounds(Arg a, Arg b);
// Exact operands at a glance (a typed input against a literal), in place.
[[gnu::always_inline]] inline bool separated(Arg a, Arg b) { return (a.e == 0 && b.e == 0) || separated_by_bounds(a, b); }
// The same for doubles x and y of bounds ex and ey, on a run on doubles.
inline bool doubles_separated(double x, double ex, double y, double ey) {
  if (!(ex < 0x1p900) || !(ey < 0x1p900)) return false;
  // |x - y| is within a unit of its double.
  const double reach = (detail::weight_of(x) * ex + detail::weight_of(y) * ey) * (1 + 0x1p-40);
  return __builtin_fabs(x - y) * (1 - 0x1p-52) > reach * 0x1p-53;
}
inline bool separated_by_bounds(Arg a, Arg b) {
  double x, y;
  if (Route::exact() || !detail::plain_number(a.v, x) || !detail::plain_number(b.v, y)) return separated_general(a, b);
  return doubles_separated(x, a.e, y, b.e);
}
// Whether the truth of a number (non-zero) is decided.
bool truth_decided(Arg a);
// The bound of a comparison's truth value.
inline double decision(Arg a, Arg b) { return separated(a, b) ? 0.0 : kUnknown; }
// The same for doubles on a run on doubles.
inline double decision_of_doubles(double x, double ex, double y, double ey) {
  return (ex == 0 && ey == 0) || doubles_separated(x, ex, y, ey) ? 0.0 : kUnknown;
}

}  // namespace brellan::bound
