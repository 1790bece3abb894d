// The error bound every value of the body notation carries: a running error
// analysis (each operation adds its operands' errors, scaled by how the
// operation conditions them over the whole of their bounds, and its own
// rounding).
//
// A value v with bound e lies within e * u * weight(v) of the value the same
// formula has for the exact inputs and the constants' defining values, where
// u is the run's unit of rounding (2^-53 on doubles, 2^-bits on
// multiprecision numbers: brellan/shared/run_state.h) and weight(v) is |v|, or 1
// where v is zero (a zero's bound is absolute). A bound of 0 is an exact
// value; an infinite one says nothing. A truth value's bound is 0 where the
// decision is certain, and not 0 where it is not. The bound of a list (or
// tuple) is normwise: each item lies within e * u * weight(list) of its
// exact value, the list's weight being its largest item's; of a complex
// number, against its modulus.
//
// A bound is a Radius (brellan/shared/radius.h): on multiprecision numbers
// it keeps an exponent of its own, so that it holds however far the bound or
// the numbers it weighs lie beyond the doubles; a run on doubles keeps it a
// double. Each rule holds for the whole of its operands' bounds, not only to
// first order: where a function is far from linear over them, the rule
// bounds it over the whole interval or says nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "brellan/shared/radius.h"
#include "brellan/shared/run_state.h"
#include "engine/script/math.h"
#include "engine/script/value.h"

namespace brellan::bound {

inline constexpr double kUnknown = __builtin_huge_val();

// An operand: its value and its bound.
struct Operand {
  const ov::Value& v;
  Radius e;
};

// The bound of a value that no operation of the notation made: 0 for a kind
// that holds numbers exactly (an integer, a fraction, a text, a truth
// value), unknown for a number that may have been rounded.
double untracked(const ov::Value& v);

// The rounding of a result of its kind: 0 for an exact kind, 1 for a
// multiprecision number of the run's precision, and a unit of a double's
// last place (2^(bits - 53) units of a run on more bits) for a double or a
// complex number, whose parts are doubles.
Radius own_rounding(const ov::Value& r);

// |v| (a list's: its largest item's), rounded up, and its weight: |v|, or 1
// for a zero.
Radius size_of_number(const ov::Value& v);
inline Radius size(const ov::Value& v) { return v.is_float() ? Radius(__builtin_fabs(v.as_float())) : size_of_number(v); }
inline Radius weight(const ov::Value& v) {
  const Radius s = size(v);
  return s.zero() ? Radius(1.0) : s;
}
// The absolute error of an operand, in units of the run's last bit: its
// bound times its weight.
inline Radius absolute_error(Operand a) { return a.e.zero() ? Radius() : a.e * weight(a.v); }

// The bounds of the items of a list whose bound is e: e * weight(list) /
// weight(item), the list weighed once for all of its items (none at all
// where e is zero or unknown, which every item's bound is).
class ItemBounds {
 public:
  ItemBounds(Radius e, const ov::Value& list);
  Radius of(const ov::Value& item) const;

 private:
  Radius e_;
  Radius weight_;
  // The list's size as a double, where it holds doubles alone.
  double size_ = 0;
  bool doubles_ = false;
};

// The bound of one item of a list whose bound is e, the list weighed for it
// alone.
Radius item_bound(Radius e, const ov::Value& list, const ov::Value& item);

// The bound of a list built item by item, each with its own bound.
class ListBound {
 public:
  void add(const ov::Value& item, Radius e);
  Radius radius() const;

 private:
  // Adds the item on the doubles below, where they hold it; false where
  // they do not (and nothing is added).
  bool add_on_doubles(const ov::Value& item, double e);
  // Turns the doubles below into radii, exactly.
  void widen();
  // While every item is a finite double whose error weighs a normal double,
  // the largest weight and the largest error as doubles;
  double largest_ = 0;
  double error_ = 0;
  bool wide_ = false;
  // from the first other item on, as radii.
  Radius largest_weight_;
  Radius largest_error_;
  bool items_ = false;

 public:
  // The same with doubles, for code that reckons its bounds on doubles: an
  // item's bound as a double, and the list's rounded up to one.
  void add(const ov::Value& item, double e) { add(item, Radius(e)); }
  double bound() const { return radius().to_double(); }
};

// The bounds of the arithmetic: r is the operation's result. An exact
// result of exact operands (a whole number, a fraction) is told inline; the
// others out of line.
namespace general {
Radius sum(Operand a, Operand b, const ov::Value& r);
Radius difference(Operand a, Operand b, const ov::Value& r);
Radius product(Operand a, Operand b, const ov::Value& r);
Radius quotient(Operand a, Operand b, const ov::Value& r);
}  // namespace general

namespace detail {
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
// Whether a and b are such numbers and r a double, on a run on doubles
// (whose bounds are doubles).
inline bool plain_pair(Operand a, Operand b, const ov::Value& r, double& x, double& y) {
  return r.is_float() && !Route::exact() && plain_number(a.v, x) && plain_number(b.v, y);
}
// A whole number or a fraction the runtime made of exact operands: exact
// itself, as the general rules find it.
inline bool exact_result(Operand a, Operand b, const ov::Value& r) {
  return (r.is_int() || r.is_bigint() || r.is_fraction()) && a.e.zero() && b.e.zero();
}
inline double weight_of(double x) { return x == 0 ? 1.0 : __builtin_fabs(x); }
// The steps of two doubles on a run on doubles, in place (brellan/body.h):
// their bounds as doubles.
//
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

// Those of doubles (and whole numbers a double holds) whose result is a
// double on a run on doubles are reckoned on doubles, in place.
inline Radius sum(Operand a, Operand b, const ov::Value& r) {
  double x, y;
  if (detail::plain_pair(a, b, r, x, y)) return detail::added(x, a.e.plain(), y, b.e.plain(), r.as_float());
  return detail::exact_result(a, b, r) ? Radius() : general::sum(a, b, r);
}
inline Radius difference(Operand a, Operand b, const ov::Value& r) {
  double x, y;
  if (detail::plain_pair(a, b, r, x, y)) return detail::added(x, a.e.plain(), -y, b.e.plain(), r.as_float());
  return detail::exact_result(a, b, r) ? Radius() : general::difference(a, b, r);
}
inline Radius product(Operand a, Operand b, const ov::Value& r) {
  double x, y;
  if (!detail::plain_pair(a, b, r, x, y)) return detail::exact_result(a, b, r) ? Radius() : general::product(a, b, r);
  if (x == 0 || y == 0) [[unlikely]]
    return detail::exact_zero_product(x, a.e.plain(), y, b.e.plain()) ? Radius() : general::product(a, b, r);
  return detail::multiplied(a.e.plain(), b.e.plain(), r.as_float());
}
inline Radius quotient(Operand a, Operand b, const ov::Value& r) {
  double x, y;
  if (!detail::plain_pair(a, b, r, x, y)) return detail::exact_result(a, b, r) ? Radius() : general::quotient(a, b, r);
  if (x == 0 || !(b.e.plain() < 0x1p52)) [[unlikely]]
    return detail::exact_zero_quotient(x, a.e.plain(), y, b.e.plain()) ? Radius() : general::quotient(a, b, r);
  return detail::divided(a.e.plain(), b.e.plain(), r.as_float());
}
// The square root of a double of small relative error e on a run on
// doubles (linear enough): within e/2 of it, and its own rounding.
inline double root(double e, double own) { return 0.5 * e * (1 + 0x1p-19) + own; }
namespace detail {
// x^n of a double x, not zero, of bound e on a run on doubles, n of size
// `n` and `moved` = |ln x| times n's absolute error (units of 2^-53):
// |(1 + t)^(n + s) e^(s ln x) - 1| over |t| <= d, |s| <= n's error, is at
// most e^(n ln(1/(1 - d)) + |s ln x|) - 1, within 2^-28 of n d + |s ln x|
// where each is below 2^-30 (and n's error below 2^-30 of n); none where
// they are not.
inline std::optional<double> power_of_double(double e, double n, double moved, double own) {
  const double spread = n * e;
  if (!(spread < 0x1p23) || !(e < 0x1p23) || !(moved < 0x1p23)) return std::nullopt;
  return (spread + moved) * (1 + 0x1p-28) + own;
}
}  // namespace detail
Radius power(Operand a, Operand b, const ov::Value& r);
Radius modulo(Operand a, Operand b, const ov::Value& r);
// min(a, b) or max(a, b).
Radius extreme(Operand a, Operand b, const ov::Value& r);

// A function of the math module (or its multiprecision form) at x.
Radius function(ov::MathFn f, Operand x, const ov::Value& r);
namespace detail {
// The short ways of function() for the sine, cosine, exponential and
// logarithm of a double on a run on doubles: x's relative bound ex (finite,
// not zero) and absolute error dx in units of 2^-53, whether x is zero, the
// weight of r (1 for a zero) and r's own rounding. None where function()
// takes a longer way.
template <ov::MathFn F>
inline std::optional<double> short_function_bound(double x, double ex, double dx, double weight, double own) {
  using enum ov::MathFn;
  static_assert(F == Sin || F == Cos || F == Exp || F == Expm1 || F == Asin || F == Acos || F == Log);
  constexpr double u = 0x1p-53;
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
  } else if constexpr (F == Expm1) {
    // e^(x + d) - 1 moves by e^x (e^d - 1), about e^x d, against the result
    // (each of the three roundings below within the margin); the general
    // rule takes x far below zero or beyond 2^9, and a d that is not small.
    if (!(__builtin_fabs(x) < 0x1p9) || !(dx * u < 0x1p-30)) return std::nullopt;
    return dx * (1 + 0x1p-29) * (__builtin_exp(x) * (1 + 0x1p-40)) / weight * (1 + 0x1p-49) + own;
  } else if constexpr (F == Asin || F == Acos) {
    // The slope 1/sqrt(1 - x^2) at the nearer end of x's interval, where d
    // is small beside the room 1 - |x| leaves (each rounding below taken
    // down, or within the margin).
    const double below = (1 - __builtin_fabs(x)) * (1 - 0x1p-52);
    if (!(below > 0)) return std::nullopt;
    const double room = __builtin_sqrt(below * (1 + (1 - below)) * (1 - 0x1p-52)) * (1 - 0x1p-52);
    if (!(room > 0) || !(dx * u < 0x1p-20 * room * room)) return std::nullopt;
    return dx / room * (1 + 0x1p-18) / weight * (1 + 0x1p-49) + own;
  } else {
    // ln(x (1 + d)) = ln x + ln(1 + d): an absolute error of about d.
    if (x == 0 || !(ex * u < 0x1p-20)) return kUnknown;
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
  return detail::short_function_bound<F>(x, ex, dx, r == 0 ? 1.0 : __builtin_fabs(r), own);
}
Radius atan2(Operand y, Operand x, const ov::Value& r);
Radius hypot(Operand a, Operand b, const ov::Value& r);
// e^z, the square root and the phase of a complex number.
Radius complex_exp(Operand z, const ov::Value& r);
Radius complex_sqrt(Operand z, const ov::Value& r);
Radius complex_phase(Operand z, const ov::Value& r);
// The real or imaginary part of a complex number.
Radius part(Operand z, const ov::Value& r);
// float(x), mpf(x): x again, rounded to the result's kind.
Radius conversion(Operand x, const ov::Value& r);
// sum(items) of a list whose bound is e.
Radius list_sum(const ov::Value& items, Radius e, const ov::Value& r);
// The sum r of the terms rounded once (no step's rounding): each term's
// error weighed against r, and r's own rounding.
Radius sum_rounded_once(std::span<const Operand> terms, const ov::Value& r);
// An operation without a rule of its own: exact where its operands and its
// result are, unknown otherwise.
Radius unknown(Operand a, const ov::Value& r);
Radius unknown(Operand a, Operand b, const ov::Value& r);
// floor, ceil, trunc, int(): exact, unless a whole number lies within x's
// bound, where the result may be one off.
Radius whole_part(Operand x, const ov::Value& r);

// A bound of e units of the rounding of a run of `bits` bits as a part of
// the number it bounds, e 2^-bits, as a double rounded up (the least
// subnormal at least, for a bound that is not zero).
inline double relative(Radius e, std::uint64_t bits = Route::bits()) {
  if (bits == 53 && e.is_plain()) {
    const double r = e.plain() * 0x1p-53;
    if (r >= 0x1p-1022 || r == 0) return r;
  }
  return e.times_pow2_to_double(-static_cast<std::int64_t>(bits));
}

// Whether a comparison of a and b is decided: |a - b| is beyond both
// bounds, or both are exact. A comparison with an exact zero, and one of
// numbers of moderate size far apart or close together against their
// bounds, is decided at a glance, as the weighing would decide it.
bool separated_general(Operand a, Operand b);
// The same, with |a - b| and the bounds always weighed on multiprecision
// numbers.
bool separated_by_weighing(Operand a, Operand b);
// The same for doubles x and y of bounds ex and ey, on a run on doubles.
inline bool doubles_separated(double x, double ex, double y, double ey) {
  if (!(ex < 0x1p900) || !(ey < 0x1p900)) return false;
  // |x - y| is within a unit of its double.
  const double reach = (detail::weight_of(x) * ex + detail::weight_of(y) * ey) * (1 + 0x1p-40);
  return __builtin_fabs(x - y) * (1 - 0x1p-52) > reach * 0x1p-53;
}
// Numbers read as doubles on a run on doubles (whose bounds are doubles)
// as above, the others by separated_general.
inline bool separated_by_bounds(Operand a, Operand b) {
  double x, y;
  if (Route::exact() || !detail::plain_number(a.v, x) || !detail::plain_number(b.v, y))
    return separated_general(a, b);
  return doubles_separated(x, a.e.plain(), y, b.e.plain());
}
// Exact operands at a glance (a typed input against a literal), in place.
[[gnu::always_inline]] inline bool separated(Operand a, Operand b) {
  return (a.e.zero() && b.e.zero()) || separated_by_bounds(a, b);
}
// Whether the truth of a number (non-zero) is decided: at a glance where
// it is exact.
bool truth_of_inexact_decided(Operand a);
inline bool truth_decided(Operand a) { return a.e.zero() || truth_of_inexact_decided(a); }
// The bound of a comparison's truth value: 0 where it is decided, and
// otherwise, where the operands' bounds are finite, the larger of them,
// which tells the bits a run needs for them to decide it.
inline Radius decision(Operand a, Operand b) {
  if (separated(a, b)) return Radius();
  return a.e.finite() && b.e.finite() ? max(a.e, b.e) : Radius(kUnknown);
}
// The same for doubles on a run on doubles.
inline double decision_of_doubles(double x, double ex, double y, double ey) {
  if ((ex == 0 && ey == 0) || doubles_separated(x, ex, y, ey)) return 0;
  return ex < kUnknown && ey < kUnknown ? (ex < ey ? ey : ex) : kUnknown;
}

// ---- The same on doubles ----------------------------------------------------
//
// For code that reckons its bounds on doubles: an operand's bound as a
// double, and results rounded up to doubles (infinite where they leave
// them). New code takes the radii above.

struct Arg {
  const ov::Value& v;
  double e;
};
// |v| as a double (infinite or zero where it leaves them).
double magnitude(const ov::Value& v);
inline double absolute(Arg a) { return absolute_error({a.v, a.e}).to_double(); }
inline double rounding(const ov::Value& r) { return own_rounding(r).to_double(); }
inline double sum_general(Arg a, Arg b, const ov::Value& r) {
  return general::sum(Operand{a.v, a.e}, Operand{b.v, b.e}, r).to_double();
}

}  // namespace brellan::bound
