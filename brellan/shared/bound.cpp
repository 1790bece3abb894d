#include "brellan/shared/bound.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "brellan/shared/route.h"
#include "engine/base/binary_scale.h"
#include "engine/mp/mpfloat.h"

namespace brellan::bound {

namespace {

using ov::Value;
using ov::ValueKind;

constexpr double kInverseLn2 = 1.4426950408889634;
constexpr double kInverseLn10 = 0.4342944819032518;
constexpr double kTwoOverSqrtPi = 1.1283791670955126;

double unit() { return Route::unit(); }

// A positive number as a mantissa in [0.5, 1) and a binary exponent, so that
// ratios of numbers beyond the doubles' range come out right.
struct Scaled {
  double m = 0;
  long e = 0;
};

Scaled scaled_double(double x) {
  int e = 0;
  const double m = ov::split_binary(std::fabs(x), &e);
  return {m, e};
}

Scaled scaled_of(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Float: return scaled_double(v.as_float());
    case ValueKind::Int:
    case ValueKind::Bool: return scaled_double(static_cast<double>(v.small_int()));
    case ValueKind::Mpf: {
      if (!mpfr_regular_p(v.mpf().raw())) return scaled_double(mpfr_get_d(v.mpf().raw(), MPFR_RNDN));
      long e = 0;
      const double m = mpfr_get_d_2exp(&e, v.mpf().raw(), MPFR_RNDN);
      return {std::fabs(m), e};
    }
    case ValueKind::BigInt: {
      long e = 0;
      const double m = mpz_get_d_2exp(&e, v.as_bigint().get_mpz_t());
      return {std::fabs(m), e};
    }
    case ValueKind::Fraction: {
      long en = 0, ed = 0;
      const double mn = mpz_get_d_2exp(&en, v.as_fraction().get_num_mpz_t());
      const double md = mpz_get_d_2exp(&ed, v.as_fraction().get_den_mpz_t());
      return Scaled{std::fabs(mn / md), en - ed};
    }
    case ValueKind::Complex: return scaled_double(std::hypot(v.complex_re(), v.complex_im()));
    case ValueKind::List:
    case ValueKind::Tuple: {
      Scaled largest{0, 0};
      for (const Value& item : v.seq_items()) {
        const Scaled x = scaled_of(item);
        if (largest.m == 0 || (x.m != 0 && (x.e > largest.e || (x.e == largest.e && x.m > largest.m)))) largest = x;
      }
      return largest;
    }
    default: return {0, 0};
  }
}

// The weight of a value, scaled: |v|, or 1 for zero.
Scaled scaled_weight(const Value& v) {
  Scaled s = scaled_of(v);
  if (s.m == 0 || !std::isfinite(s.m)) return s.m == 0 ? Scaled{0.5, 1} : s;
  return s;
}

double to_double(Scaled s) {
  const long e = std::clamp<long>(s.e, -2200, 2200);
  return ov::scale_binary(s.m, static_cast<int>(e));
}

// weight(a) / weight(b), whatever their size.
double ratio(const Value& a, const Value& b) {
  if (a.is_float() && b.is_float()) {
    const double x = std::fabs(a.as_float()), y = std::fabs(b.as_float());
    return (x == 0 ? 1.0 : x) / (y == 0 ? 1.0 : y);
  }
  const Scaled x = scaled_weight(a), y = scaled_weight(b);
  return to_double({x.m / y.m, x.e - y.e});
}

// Whether b is an exact power of two (of either sign) by which `other`, a
// double or a number of the run's precision, scales into r without
// rounding: the product or quotient keeps the other operand's bound alone.
// (A double scaled into the subnormals rounds, and raises the underflow flag
// that the route heeds; a whole number beyond 2^53 may hold more bits than r.)
bool scales_exactly(Arg b, Arg other, const Value& r) {
  if (b.e != 0) return false;
  const bool small_whole = other.v.is_int() && other.v.as_int() <= (std::int64_t{1} << 53) &&
                          other.v.as_int() >= -(std::int64_t{1} << 53);
  const bool holds_other = ((other.v.is_float() || small_whole) && (r.is_float() || r.is_mpf())) ||
                           (other.v.is_mpf() && r.is_mpf() &&
                            static_cast<std::uint64_t>(mpfr_min_prec(other.v.mpf().raw())) <=
                                std::min<std::uint64_t>(mpfr_get_prec(r.mpf().raw()), ov::get_precision()));
  if (!holds_other) return false;
  if (b.v.is_int()) {
    const std::uint64_t n = b.v.as_int() < 0 ? 0 - static_cast<std::uint64_t>(b.v.as_int())
                                             : static_cast<std::uint64_t>(b.v.as_int());
    return n != 0 && (n & (n - 1)) == 0;
  }
  if (b.v.is_mpf()) return mpfr_regular_p(b.v.mpf().raw()) && mpfr_min_prec(b.v.mpf().raw()) == 1;
  if (!b.v.is_float() || !std::isfinite(b.v.as_float())) return false;
  int e = 0;
  return std::fabs(ov::split_binary(b.v.as_float(), &e)) == 0.5;
}

// e * weight(a) / weight(b), whatever the sizes of e, a and b (a tiny
// error of a zero against a tiny number, a huge number against a huge one):
// the ratio of the weights alone may leave the doubles where the product
// does not.
double weighed(double e, const Value& a, const Value& b) {
  if (e == 0) return 0;
  if (a.is_float() && b.is_float()) {
    const double r = e * ratio(a, b);
    if (std::isnormal(r)) return r;
  }
  if (!std::isfinite(e)) return e;
  const Scaled x = scaled_weight(a), y = scaled_weight(b);
  int k = 0;
  const double m = ov::split_binary(e, &k);
  return to_double({m * x.m / y.m, x.e - y.e + k});
}

// An operand's error as a share of r: e * weight(a) / weight(r); none for an
// exact operand, however small r is beside it (an angle of 1e310 against
// its sine stays a double where the ratio alone would not).
double share(Arg a, const Value& r) { return weighed(a.e, a.v, r); }

// ln |v|, whatever its size (-inf for zero).
double log_magnitude(const Value& v) {
  const Scaled s = scaled_of(v);
  if (s.m == 0 || !std::isfinite(s.m)) return std::log(s.m);
  return std::log(s.m) + static_cast<double>(s.e) * 0.6931471805599453;
}

// Whether r is the number v itself (min and max give one of their operands).
bool same_number(const Value& r, const Value& v) {
  if (r.is_float() && v.is_float()) return r.as_float() == v.as_float();
  if (r.is_mpf() && v.is_mpf()) return mpfr_equal_p(r.mpf().raw(), v.mpf().raw()) != 0;
  if (r.is_int() && v.is_int()) return r.as_int() == v.as_int();
  return false;
}

bool is_zero(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Float: return v.as_float() == 0;
    case ValueKind::Int:
    case ValueKind::Bool: return v.small_int() == 0;
    case ValueKind::Mpf: return mpfr_zero_p(v.mpf().raw()) != 0;
    case ValueKind::Complex: return v.complex_re() == 0 && v.complex_im() == 0;
    case ValueKind::BigInt: return mpz_sgn(v.as_bigint().get_mpz_t()) == 0;
    case ValueKind::Fraction: return mpq_sgn(v.as_fraction().get_mpq_t()) == 0;
    default: return false;
  }
}

int sign_of(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Float: return (v.as_float() > 0) - (v.as_float() < 0);
    case ValueKind::Int:
    case ValueKind::Bool: return (v.small_int() > 0) - (v.small_int() < 0);
    case ValueKind::Mpf: return mpfr_sgn(v.mpf().raw());
    case ValueKind::BigInt: return mpz_sgn(v.as_bigint().get_mpz_t());
    case ValueKind::Fraction: return mpq_sgn(v.as_fraction().get_mpq_t());
    default: return 0;  // complex: no order
  }
}

// Whether a kind holds inexact numbers.
bool inexact_kind(const Value& v) {
  return v.is_float() || v.is_mpf() || v.is_complex();
}

bool inexact_items(const Value& v) {
  if (inexact_kind(v)) return true;
  if (!v.is_list() && !v.is_tuple()) return false;
  for (const Value& item : v.seq_items())
    if (inexact_items(item)) return true;
  return false;
}

// A relative error where a first-order bound is no longer one (the result
// of a nonlinear step whose operand is known only to a large share of
// itself) says nothing.
double checked(double e) { return e * unit() < 0x1p-20 ? e : kUnknown; }
// Whether an operand's relative error is small enough for a first-order
// bound of a nonlinear function of it.
bool linear_enough(Arg x) { return x.e * unit() < 0x1p-20; }

// The rounding of a function's result: a double's within two units of 2^-53
// (the library's functions are within an ulp), a multiprecision one's within
// two of its precision.
double function_rounding(const Value& r, double ulps_of_double = 2) {
  // A zero result without a range flag is exact (an underflow to zero
  // raises one, which the route heeds).
  if (is_zero(r)) return 0;
  if (r.is_float()) return Route::exact() ? ulps_of_double * ov::scale_binary(1.0, static_cast<int>(Route::bits()) - 53)
                                          : ulps_of_double;
  if (r.is_mpf() || r.is_complex()) return 2;
  return 0;
}

// The square root of a zero within `dx` units of 2^-bits: it lies within
// sqrt(dx 2^-bits), sqrt(dx) 2^(bits/2) units. (Route::unit() stops at
// 2^-1022, which here would understate it.)
double zero_root(double dx) {
  const int bits = static_cast<int>(std::min<std::uint64_t>(Route::bits(), 4000));
  return ov::scale_binary(std::sqrt(dx), (bits + 1) / 2);
}

// The bound of `absolute_error` (units of u) against the weight of r, plus
// r's rounding.
double against(double absolute_error, const Value& r, double own_rounding) {
  if (absolute_error == 0) return own_rounding;
  return absolute_error / weight(r) + own_rounding;
}

}  // namespace

double untracked(const Value& v) { return inexact_items(v) ? kUnknown : 0.0; }

double rounding(const Value& r) {
  if (is_zero(r)) return 0;
  if (r.is_float()) return Route::exact() ? ov::scale_binary(1.0, static_cast<int>(Route::bits()) - 53) : 1.0;
  if (r.is_mpf() || r.is_complex()) return 1.0;
  return 0.0;
}

double magnitude(const Value& v) {
  if (v.is_float()) return std::fabs(v.as_float());
  // A machine integer's double, as scaled_of reads it.
  if (v.is_int() || v.is_bool()) return std::fabs(static_cast<double>(v.small_int()));
  return to_double(scaled_of(v));
}

double item_bound(double e, const Value& list, const Value& item) {
  // Formed on exponents: an item far below the largest (4e-323 beside
  // 1.7e-10) has a ratio beyond the doubles where its bound is not.
  return weighed(e, list, item);
}

void ListBound::scale() {
  scaled_ = true;
  int k = 0;
  if (items_) {
    largest_mantissa_ = ov::split_binary(largest_, &k);
    largest_exponent_ = k;
  }
  if (error_ != 0) {
    error_mantissa_ = ov::split_binary(error_, &k);
    error_exponent_ = k;
  }
}

bool ListBound::add_on_doubles(const Value& item, double e) {
  if (!item.is_float() || !std::isfinite(e)) return false;
  const double x = std::fabs(item.as_float());
  // The same numbers as the mantissas and exponents below, compared and
  // rounded alike: e w is their product of mantissas, scaled exactly.
  const double w = x == 0 ? 1.0 : x, err = e * w;
  if (!std::isfinite(x) || (e != 0 && !std::isnormal(err))) return false;
  if (!items_ || w > largest_) largest_ = w;
  items_ = true;
  if (e != 0 && (error_ == 0 || err > error_)) error_ = err;
  return true;
}

void ListBound::add(const Value& item, double e) {
  if (!scaled_) {
    if (add_on_doubles(item, e)) [[likely]]
      return;
    scale();
  }
  const Scaled w = scaled_weight(item);
  if (!items_ || w.m * ov::scale_binary(1.0, static_cast<int>(std::clamp<long>(w.e - largest_exponent_, -2000, 2000))) >
                     largest_mantissa_) {
    largest_mantissa_ = w.m;
    largest_exponent_ = w.e;
  }
  items_ = true;
  if (e == 0) return;
  // An item whose error is unknown leaves the list's unknown, whatever the
  // others' (an infinite error weighed against a far larger one would
  // compare as NaN, and be lost).
  if (!std::isfinite(e) || !std::isfinite(error_mantissa_)) {
    error_mantissa_ = kUnknown;
    return;
  }
  int k = 0;
  const double em = ov::split_binary(e, &k);
  const Scaled err{em * w.m, w.e + k};
  if (error_mantissa_ == 0 ||
      err.m * ov::scale_binary(1.0, static_cast<int>(std::clamp<long>(err.e - error_exponent_, -2000, 2000))) >
          error_mantissa_) {
    error_mantissa_ = err.m;
    error_exponent_ = err.e;
  }
}

double ListBound::bound() const {
  if (!scaled_) {
    if (error_ == 0) return 0;
    if (const double r = error_ / largest_; std::isnormal(r)) return r;
    ListBound scaled = *this;
    scaled.scale();
    return scaled.bound();
  }
  if (error_mantissa_ == 0) return 0;
  if (!std::isfinite(error_mantissa_)) return kUnknown;
  // An error far below the largest item's stays an error: the least
  // double rather than an exact zero.
  const double e = to_double({error_mantissa_ / largest_mantissa_, error_exponent_ - largest_exponent_});
  return std::max(e, std::numeric_limits<double>::denorm_min());
}

double weight(const Value& v) {
  const double m = magnitude(v);
  return m == 0 ? 1.0 : m;
}

// The bits a nonzero number spans: its exponent and that of its lowest set
// bit (none for a zero or a number that is no finite number).
struct Span {
  long top = 0, bottom = 0;
  bool some = false;
};
Span span_of(const Value& v) {
  const auto m = ov::value_to_mpf(v);
  if (!m || !mpfr_regular_p(m->raw())) return {};
  const long top = mpfr_get_exp(m->raw());
  return {top, top - static_cast<long>(mpfr_min_prec(m->raw())), true};
}

// Whether r, a multiprecision number, holds the sum or difference of two
// exact operands exactly: its precision spans every bit of both (two JSON
// doubles far apart, 1e308 - 1, on a run of more than 1100 bits). Their
// rounding then adds nothing, which a phase of 1e308 rad needs: a unit of
// rounding of it is more radians than a double counts.
bool holds_exactly(const Value& a, const Value& b, const Value& r) {
  if (!r.is_mpf() || !mpfr_regular_p(r.mpf().raw())) return false;
  const Span x = span_of(a), y = span_of(b);
  if (!x.some && !y.some) return false;
  const long top = std::max(x.some ? x.top : y.top, y.some ? y.top : x.top) + 1;
  const long bottom = std::min(x.some ? x.bottom : y.bottom, y.some ? y.bottom : x.bottom);
  // The runtime rounds to the working precision, whatever the precision the
  // result is kept at.
  const long rounded_to = static_cast<long>(std::min<std::uint64_t>(mpfr_get_prec(r.mpf().raw()), ov::get_precision()));
  return top - bottom <= rounded_to;
}

double sum_general(Arg a, Arg b, const Value& r) {
  if (a.e == 0 && b.e == 0) return holds_exactly(a.v, b.v, r) ? 0.0 : rounding(r);
  if (!std::isfinite(a.e) || !std::isfinite(b.e)) return kUnknown;
  // Each term's error weighed against the sum: of terms of one sign, never
  // more than the larger bound, and far less where the term with it is far
  // the smaller (1 + u of a tiny u known only to a share of itself).
  return share(a, r) + share(b, r) + rounding(r);
}

double difference_general(Arg a, Arg b, const Value& r) {
  if (a.e == 0 && b.e == 0) return holds_exactly(a.v, b.v, r) ? 0.0 : rounding(r);
  if (!std::isfinite(a.e) || !std::isfinite(b.e)) return kUnknown;
  return share(a, r) + share(b, r) + rounding(r);
}

double product_general(Arg a, Arg b, const Value& r) {
  const double own = r.is_complex() ? 4 * rounding(r) : rounding(r);
  if (scales_exactly(b, a, r)) return a.e;
  if (scales_exactly(a, b, r)) return b.e;
  if (a.e == 0 && b.e == 0) return own;
  // (1 + da)(1 + db) - 1 = da + db + da db, exactly; the product of the two
  // bounds is taken after one is scaled to u, which keeps it finite for
  // bounds past 1e154 units (a run of many bits far from its answer).
  if (!is_zero(a.v) && !is_zero(b.v)) return a.e + b.e + a.e * (b.e * unit()) + own;
  if (!std::isfinite(a.e) || !std::isfinite(b.e)) return kUnknown;
  // A zero operand's bound is absolute: the product's is that times the
  // other. A factor of zero counts as none at all, so that an operand beyond
  // the doubles' range (whose size is inf as a double) times an exact zero
  // is no NaN.
  const auto times = [](double x, double y) { return x == 0 || y == 0 ? 0.0 : x * y; };
  const double absolute_error = times(absolute(a), magnitude(b.v)) + times(absolute(b), magnitude(a.v)) +
                                times(absolute(a), absolute(b) * unit());
  return against(absolute_error, r, own);
}

double quotient_general(Arg a, Arg b, const Value& r) {
  const double own = r.is_complex() ? 4 * rounding(r) : rounding(r);
  if (scales_exactly(b, a, r)) return a.e;
  if (a.e == 0 && b.e == 0) return own;
  if (is_zero(b.v) || b.e * unit() >= 0.5) return kUnknown;
  // (1 + da)/(1 + db) - 1 = (da - db)/(1 + db), exactly.
  const double shrink = 1 / (1 - b.e * unit());
  if (!is_zero(a.v)) return (a.e + b.e) * shrink + own;
  // A zero's absolute error over |b|, as a ratio of the numbers themselves
  // (an exact zero over a b below the doubles' range is still exact).
  return against(share(a, b.v) * shrink, r, own);
}

double detail::product_with_zero(double x, double ex, double y, double ey, const Value& r) {
  if (exact_zero_product(x, ex, y, ey)) return 0;
  return product_general({Value::from_float(x), ex}, {Value::from_float(y), ey}, r);
}

double detail::quotient_of_zero_or_vague(double x, double ex, double y, double ey, const Value& r) {
  if (exact_zero_quotient(x, ex, y, ey)) return 0;
  return quotient_general({Value::from_float(x), ex}, {Value::from_float(y), ey}, r);
}

double power(Arg a, Arg b, const Value& r) {
  const double own = function_rounding(r);
  if (a.e == 0 && b.e == 0) return r.is_int() || r.is_bigint() || r.is_fraction() ? 0.0 : own;
  if (!std::isfinite(a.e) || !std::isfinite(b.e)) return kUnknown;
  const double n = magnitude(b.v);
  double e = 0;
  if (a.e != 0) {
    if (is_zero(a.v)) return n >= 1 ? against(std::pow(absolute(a) * unit(), n) / unit(), r, own) : kUnknown;
    e += n * a.e;
  }
  if (b.e != 0) e += std::fabs(log_magnitude(a.v)) * absolute(b);
  // e is relative to r already (weighed against r, a result beyond the
  // doubles' range would make it inf/inf).
  return e + own;
}

double modulo(Arg a, Arg b, const Value& r) {
  const double own = rounding(r);
  if (a.e == 0 && b.e == 0) return own;
  const double whole = std::floor(magnitude(a.v) / weight(b.v));
  const double absolute_error = absolute(a) + whole * absolute(b);
  // The whole multiple taken must not change within the bound.
  const double near = std::min(magnitude(r), std::fabs(magnitude(b.v) - magnitude(r)));
  if (!(near > absolute_error * unit() * (1 + 0x1p-40))) return kUnknown;
  return against(absolute_error, r, own);
}

double extreme(Arg a, Arg b, const Value& r) {
  if (a.e == 0 && b.e == 0) return 0;
  if (!std::isfinite(a.e) || !std::isfinite(b.e)) return kUnknown;
  // Operands apart beyond their bounds: the one taken is taken for every
  // value within them, and its bound is the result's.
  if (separated(a, b)) {
    if (same_number(r, a.v)) return a.e;
    if (same_number(r, b.v)) return b.e;
  }
  return std::max(share(a, r), share(b, r));
}

double function(ov::MathFn f, Arg x, const Value& r) {
  using F = ov::MathFn;
  switch (f) {
    case F::Isfinite:
    case F::Isinf:
    case F::Isnan: return 0;
    case F::Floor:
    case F::Ceil:
    case F::Trunc: return whole_part(x, r);
    case F::Fabs: return x.e;
    default: break;
  }
  // e^x below the multiprecision numbers' range (2^-2^31) is their 0, within
  // far less of it than any number shows, but not exactly: the least bound.
  if (f == F::Exp && r.is_mpf() && is_zero(r)) return std::numeric_limits<double>::denorm_min();
  const double own = function_rounding(r, f == F::Gamma || f == F::Lgamma ? 16 : 4);
  if (x.e == 0) return own;
  if (!std::isfinite(x.e)) return kUnknown;
  const double dx = absolute(x);  // x's absolute error, units of u
  const double xv = magnitude(x.v) * (sign_of(x.v) < 0 ? -1 : 1);
  const double rv = magnitude(r) * (sign_of(r) < 0 ? -1 : 1);
  switch (f) {
    // sqrt(1 + d) - 1 lies within d/2 (and within |d| for |d| <= 1).
    case F::Sqrt:
      if (is_zero(x.v)) return zero_root(dx);
      if (linear_enough(x)) return root(x.e, own);
      return x.e * unit() <= 1 ? x.e + own : kUnknown;
    case F::Exp:
      if (std::optional<double> e = detail::short_function_bound<F::Exp>(x.e, dx, is_zero(x.v), weight(r), own))
        return *e;
      return checked(std::expm1(dx * unit()) / unit() + own);
    // dx |r + 1| / |r|, as 1 + 1/r where r may lie beyond the doubles, and
    // against r's weight where it may lie below them.
    case F::Expm1:
      // Far below zero, within half of itself: e^(x + dx) is below the
      // unit, and -1 stands.
      if (xv < 0 && x.e * unit() < 0.5 && xv / 2 < -0.7 * static_cast<double>(Route::bits() + 2)) return own + 1;
      if (std::fabs(rv) >= 1) return dx * std::fabs(1 + 1 / rv) + own;
      return share(x, r) * std::fabs(rv + 1) + own;
    case F::Log: return *detail::short_function_bound<F::Log>(x.e, dx, is_zero(x.v), weight(r), own);
    case F::Log1p:
      // From x = 1 on, x/(1 + x) < 1: the absolute error is below x's
      // relative one, whatever x's size.
      if (xv >= 1) return linear_enough(x) ? against(x.e * (1 + 0x1p-19), r, own) : kUnknown;
      return dx * unit() < 0x1p-20 * std::fabs(1 + xv) ? against(dx / std::fabs(1 + xv) * (1 + 0x1p-19), r, own)
                                                      : kUnknown;
    case F::Log2: return linear_enough(x) ? against(x.e * kInverseLn2 * (1 + 0x1p-19), r, own) : kUnknown;
    case F::Log10: return linear_enough(x) ? against(x.e * kInverseLn10 * (1 + 0x1p-19), r, own) : kUnknown;
    // Lipschitz with constant 1: no higher order at all. An angle beyond the
    // doubles' range has no absolute error as a double; its error as its
    // share of r (a ratio of the numbers themselves) may still be one.
    case F::Sin:
    case F::Cos:
      if (std::optional<double> e = detail::short_function_bound<F::Sin>(x.e, dx, is_zero(x.v), weight(r), own))
        return *e;
      return std::min(share(x, r), against(2 / unit(), r, 0)) + own;
    case F::Tan:
      if (!(dx * unit() * (1 + rv * rv) < 0x1p-20)) return kUnknown;
      return against(dx * (1 + rv * rv) * (1 + 0x1p-19), r, own);
    case F::Asin:
    case F::Acos: {
      if (!(std::fabs(xv) < 1)) return kUnknown;
      const double room = std::sqrt((1 - xv) * (1 + xv));
      if (!(dx * unit() < 0x1p-20 * room * room)) return kUnknown;
      return against(dx / room * (1 + 0x1p-18), r, own);
    }
    case F::Atan: return against(dx / (1 + xv * xv), r, own);
    case F::Sinh: return linear_enough({x.v, dx}) ? against(dx * std::sqrt(1 + rv * rv) * (1 + 0x1p-19), r, own)
                                                  : kUnknown;
    case F::Cosh: return linear_enough({x.v, dx}) ? checked(dx * (1 + 0x1p-19) + own) : kUnknown;
    case F::Tanh: return against(dx, r, own);
    case F::Erf: return against(kTwoOverSqrtPi * dx, r, own);
    case F::Erfc:
      if (xv < 0) return against(kTwoOverSqrtPi * dx, r, own);
      return checked((xv + std::sqrt(xv * xv + 2)) * dx + own);
    case F::Gamma:
    case F::Lgamma: {
      if (!(xv > 0)) return kUnknown;
      // |psi(x)| <= |ln x| + 1/x for x > 0.
      const double psi = std::fabs(std::log(xv)) + 1 / xv;
      return f == F::Gamma ? checked(psi * dx + own) : against(psi * dx, r, own);
    }
    case F::Degrees:
    case F::Radians: return checked(x.e + 2 + own);
    default: return kUnknown;
  }
}

double atan2(Arg y, Arg x, const Value& r) {
  const double own = function_rounding(r);
  if (y.e == 0 && x.e == 0) return own;
  if (!std::isfinite(x.e) || !std::isfinite(y.e)) return kUnknown;
  // dtheta <= (|x| dy + |y| dx) / (x^2 + y^2): with q = |y| / |x|, a ratio of
  // the numbers themselves (any of them may lie beyond the doubles' range),
  // (e_x + e_y) q / (1 + q^2) units of a radian; a zero operand's bound is
  // absolute, and moves the angle by its share of the other.
  const bool y_zero = is_zero(y.v), x_zero = is_zero(x.v);
  if (y_zero && x_zero) return kUnknown;
  // Across the negative x axis the angle jumps from pi to -pi: where y's
  // bound reaches zero and x may be negative, no first-order bound holds.
  const bool y_spans_zero = y.e != 0 && (y_zero || y.e * unit() >= 1);
  const bool x_may_be_negative = sign_of(x.v) < 0 || x_zero || x.e * unit() >= 1;
  if (y_spans_zero && x_may_be_negative) return kUnknown;
  double spread = 0;
  if (y_zero) spread = share(y, x.v);
  else if (x_zero) spread = share(x, y.v);
  else {
    const double q = ratio(y.v, x.v);
    const double lean = q <= 1 ? q / (1 + q * q) : (1 / q) / (1 + 1 / (q * q));
    spread = (x.e + y.e) * lean;
  }
  // An angle below the doubles' range is y/x itself (x > 0), within the
  // operands' relative bounds.
  if (!y_zero && !x_zero && magnitude(r) < 0x1p-1000) return x.e + y.e + own;
  return against(spread, r, own);
}

double hypot(Arg a, Arg b, const Value& r) {
  // hypot(0, b) is |b|, rounded only where it is no double (a double holds
  // a double's magnitude).
  const auto magnitude_of = [&](Arg x) { return x.e + (x.v.is_float() && r.is_float() ? 0.0 : rounding(r)); };
  if (a.e == 0 && is_zero(a.v)) return magnitude_of(b);
  if (b.e == 0 && is_zero(b.v)) return magnitude_of(a);
  const double own = function_rounding(r);
  if (a.e == 0 && b.e == 0) return own;
  if (!std::isfinite(a.e) || !std::isfinite(b.e)) return kUnknown;
  // d hypot = (|a| da + |b| db) / r: each operand's relative error weighs
  // by (|a| / r)^2, a ratio of the numbers themselves, which keeps a part
  // beyond the doubles' range (1e-347 beside 1e-304) at its size.
  // A zero operand's bound is absolute: hypot moves by no more than it, its
  // share of r, which stays a double where the square of a zero's weight of
  // 1 against a tiny r does not (a momentum of 1e-158 beside a zero known
  // to 1e-316 units).
  const auto part = [&](Arg x) {
    if (x.e == 0) return 0.0;
    const double q = ratio(x.v, r);
    const double squared = q * q * x.e;
    if (!is_zero(x.v)) return squared;
    const double moved = share(x, r);
    return moved < 1 ? std::min(moved, squared) : squared;
  };
  return part(a) + part(b) + own;
}

double complex_exp(Arg z, const Value& r) {
  (void)r;
  if (z.e == 0) return 4;
  const double dz = absolute(z);
  if (dz * unit() < 0x1p-30) return dz * (1 + 0x1p-29) + 4;
  return checked(std::expm1(dz * unit()) / unit() + 4);
}

double complex_sqrt(Arg z, const Value& r) {
  if (z.e == 0) return 4;
  if (is_zero(z.v)) return checked(zero_root(absolute(z)));
  (void)r;
  return checked(0.5 * z.e + 4);
}

double complex_phase(Arg z, const Value& r) {
  if (z.e == 0) return function_rounding(r);
  if (is_zero(z.v)) return kUnknown;
  return against(z.e, r, function_rounding(r));
}

double part(Arg z, const Value& r) {
  return share(z, r);
}

double conversion(Arg x, const Value& r) {
  const double own = rounding(r);
  if (x.e == 0) return (r.is_float() || r.is_mpf()) && !(x.v.is_float() && r.is_float()) ? own : 0.0;
  return checked(x.e + own);
}

double list_sum(const Value& items, double e, const Value& r) {
  if (!items.is_list() && !items.is_tuple()) return unknown(Arg{items, e}, r);
  const std::vector<Value>& xs = items.seq_items();
  const double own = rounding(r);
  if (e == 0 && own == 0) return 0;
  // n items each within e of the list's weight, and the roundings of n - 1
  // additions of partial sums no larger than the sum of magnitudes, against
  // the sum's weight.
  const double n = static_cast<double>(xs.size());
  double magnitudes = 0;
  if (n > 1)
    for (const Value& x : xs) magnitudes += is_zero(x) ? 0.0 : ratio(x, r);
  return (e == 0 ? 0.0 : n * e * ratio(items, r)) + (n - 1) * own * magnitudes + own;
}

double sum_rounded_once(std::span<const Arg> terms, const Value& r) {
  double e = 0;
  for (const Arg& t : terms) {
    if (t.e == 0) continue;
    if (!std::isfinite(t.e)) return kUnknown;
    e += weighed(t.e, t.v, r);
  }
  return e + rounding(r);
}

double unknown(Arg a, const Value& r) { return a.e == 0 && !inexact_items(r) ? 0 : kUnknown; }

double unknown(Arg a, Arg b, const Value& r) {
  return a.e == 0 && b.e == 0 && !inexact_items(r) ? 0 : kUnknown;
}

namespace {

// Whether a multiprecision x lies farther from the nearest whole number than
// its error e |x| 2^-bits, both at 64 bits (the distance rounded down, the
// error up).
bool whole_distance_exceeds(Arg x) {
  const ov::MpFloat& m = x.v.mpf();
  if (!mpfr_number_p(m.raw())) return false;
  ov::mp_thread_init();
  ov::MpFloat whole(std::max<mpfr_prec_t>(mpfr_get_prec(m.raw()), 64)), d(64), limit(64);
  mpfr_rint(whole.raw(), m.raw(), MPFR_RNDN);
  mpfr_sub(d.raw(), m.raw(), whole.raw(), MPFR_RNDZ);
  mpfr_abs(d.raw(), d.raw(), MPFR_RNDZ);
  if (mpfr_zero_p(m.raw())) mpfr_set_ui(limit.raw(), 1, MPFR_RNDU);
  else mpfr_abs(limit.raw(), m.raw(), MPFR_RNDU);
  mpfr_mul_d(limit.raw(), limit.raw(), x.e * (1 + 0x1p-40), MPFR_RNDU);
  mpfr_mul_2si(limit.raw(), limit.raw(), -static_cast<long>(Route::bits()), MPFR_RNDU);
  return mpfr_greater_p(d.raw(), limit.raw()) != 0;
}

}  // namespace

double whole_part(Arg x, const Value& r) {
  (void)r;
  if (x.e == 0) return 0;
  if (!std::isfinite(x.e)) return kUnknown;
  // The distance of x from the nearest whole number must exceed its error;
  // a multiprecision x's distance is its own (1 + 1e-18 is no double).
  if (x.v.is_mpf()) return whole_distance_exceeds(x) ? 0 : kUnknown;
  const double v = magnitude(x.v);
  if (v >= 0x1p52) return 0;
  const double distance = std::fabs(v - std::nearbyint(v));
  return distance > absolute(x) * unit() * (1 + 0x1p-40) ? 0 : kUnknown;
}

double relative(double e, std::uint64_t bits) {
  return std::ldexp(e, -static_cast<int>(std::min<std::uint64_t>(bits, 4000)));
}

namespace {

// Whether v is a zero the weighing reads as a number (not a complex one).
bool real_zero(const Value& v) { return !v.is_complex() && is_zero(v); }

// Whether v is a finite number other than zero, as a Float, an Int, a Bool
// or an Mpf far from both ends of MPFR's exponents (neither its reach nor
// its distance from zero leaves them).
bool plain_nonzero(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Float: return std::isfinite(v.as_float()) && v.as_float() != 0;
    case ValueKind::Int:
    case ValueKind::Bool: return v.small_int() != 0;
    case ValueKind::Mpf: {
      const mpfr_srcptr x = v.mpf().raw();
      return mpfr_regular_p(x) != 0 && mpfr_get_exp(x) < mpfr_get_emax() / 2 && mpfr_get_exp(x) > mpfr_get_emin() / 2;
    }
    default: return false;
  }
}

// A comparison of a (within a finite bound, not exact) with an exact zero,
// at a glance, as the weighing decides it: a finite a other than zero whose
// reach is at most half of it stays clear of zero, and a zero within its
// bound does not. None where they must be weighed.
std::optional<bool> apart_from_exact_zero(Arg a, Arg zero) {
  if (zero.e != 0 || !real_zero(zero.v)) return std::nullopt;
  if (is_zero(a.v)) return false;
  if (plain_nonzero(a.v) && relative(a.e) <= 0.5) return true;
  return std::nullopt;
}

// v's number as a double within 2^-52 of itself, where it is a Float, an
// Int, a Bool or an Mpf, zero or between 2^-900 and 2^900 in magnitude;
// none otherwise.
std::optional<double> moderate_double(const Value& v) {
  double x = 0;
  switch (v.kind()) {
    case ValueKind::Float: x = v.as_float(); break;
    case ValueKind::Int:
    case ValueKind::Bool: x = static_cast<double>(v.small_int()); break;
    case ValueKind::Mpf: {
      const mpfr_srcptr m = v.mpf().raw();
      if (mpfr_zero_p(m)) return 0.0;
      if (!mpfr_regular_p(m) || mpfr_get_exp(m) < -900 || mpfr_get_exp(m) > 900) return std::nullopt;
      x = ov::mpf_to_f64(v.mpf());
      break;
    }
    default: return std::nullopt;
  }
  if (x != 0 && !(0x1p-900 <= std::fabs(x) && std::fabs(x) <= 0x1p900)) return std::nullopt;
  return x;
}

// A comparison of two numbers of moderate size on doubles, as the weighing
// decides it, where |a - b| is more than twice their reach or less than
// half of it; none in between, where they must be weighed. Everything is
// reckoned relative to the larger magnitude, m, so that nothing overflows:
// the doubles stand within 2^-51 m of the numbers, and the reach, formed
// from the doubles, within a few roundings of its own, or within 2^-1060
// where it falls below the normal doubles.
std::optional<bool> separated_on_doubles(Arg a, Arg b) {
  if (!(a.e < 0x1p60) || !(b.e < 0x1p60)) return std::nullopt;
  const auto x = moderate_double(a.v), y = moderate_double(b.v);
  if (!x || !y) return std::nullopt;
  const double m = std::max(std::fabs(*x), std::fabs(*y));
  if (m == 0) return false;  // two zeros, one of them not exact
  // A zero reaches as far as its bound, a number its bound times itself.
  const auto reach_of = [&](double v, double e) { return e == 0 ? 0.0 : e * (v == 0 ? 1 / m : std::fabs(v) / m); };
  const double reach = relative(reach_of(*x, a.e) + reach_of(*y, b.e));
  const double apart = std::fabs(*x - *y) / m;
  constexpr double kSlack = 0x1p-51, kTiny = 0x1p-1060;
  if (apart * (1 - 0x1p-50) - kSlack > 2 * (reach * (1 + 0x1p-50) + kTiny)) return true;
  if (apart * (1 + 0x1p-50) + kSlack < (reach * (1 - 0x1p-50) - kTiny) / 2) return false;
  return std::nullopt;
}

}  // namespace

bool separated_general(Arg a, Arg b) {
  if (a.e == 0 && b.e == 0) return true;
  if (!std::isfinite(a.e) || !std::isfinite(b.e)) return false;
  if (const auto apart = apart_from_exact_zero(a, b)) return *apart;
  if (const auto apart = apart_from_exact_zero(b, a)) return *apart;
  if (const auto apart = separated_on_doubles(a, b)) return *apart;
  return separated_by_weighing(a, b);
}

bool separated_by_weighing(Arg a, Arg b) {
  if (a.e == 0 && b.e == 0) return true;
  if (!std::isfinite(a.e) || !std::isfinite(b.e)) return false;
  const auto x = ov::value_to_mpf(a.v), y = ov::value_to_mpf(b.v);
  if (!x || !y) return false;
  ov::mp_thread_init();
  // |a - b| at 64 bits, rounded down, against e_a |a| + e_b |b| (weights)
  // in units of 2^-bits, rounded up.
  ov::MpFloat d(64);
  mpfr_sub(d.raw(), x->raw(), y->raw(), MPFR_RNDN);
  mpfr_abs(d.raw(), d.raw(), MPFR_RNDN);
  mpfr_mul_d(d.raw(), d.raw(), 1 - 0x1p-60, MPFR_RNDD);
  // The reach e |v| of each, from the numbers themselves: beyond the
  // doubles' range their weights as doubles say nothing (1e-1700 is no
  // double), rounded up.
  ov::MpFloat limit(64), part(64);
  mpfr_set_zero(limit.raw(), 1);
  for (const auto& [v, e] : {std::pair{&*x, a.e}, std::pair{&*y, b.e}}) {
    if (e == 0) continue;
    if (mpfr_zero_p(v->raw())) mpfr_set_ui(part.raw(), 1, MPFR_RNDU);
    else mpfr_abs(part.raw(), v->raw(), MPFR_RNDU);
    mpfr_mul_d(part.raw(), part.raw(), e, MPFR_RNDU);
    mpfr_add(limit.raw(), limit.raw(), part.raw(), MPFR_RNDU);
  }
  mpfr_mul_d(limit.raw(), limit.raw(), 1 + 0x1p-40, MPFR_RNDU);
  mpfr_mul_2si(limit.raw(), limit.raw(), -static_cast<long>(Route::bits()), MPFR_RNDU);
  return mpfr_greater_p(d.raw(), limit.raw()) != 0;
}

bool truth_decided(Arg a) {
  if (a.e == 0) return true;
  if (a.v.is_bool()) return false;
  if (!std::isfinite(a.e)) return false;
  if (is_zero(a.v)) return false;
  // A non-zero number with a relative bound below 1 is not zero.
  return a.e * unit() < 1;
}

}  // namespace brellan::bound
