#include "brellan/shared/bound.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "brellan/shared/run_state.h"
#include "engine/base/binary_scale.h"
#include "engine/mp/mpfloat.h"

namespace brellan::bound {

namespace {

using ov::Value;
using ov::ValueKind;

constexpr double kInverseLn2 = 1.4426950408889634;
constexpr double kInverseLn10 = 0.4342944819032518;
constexpr double kTwoOverSqrtPi = 1.1283791670955126;
// A ratio of two sizes, each within 2^-52 of its number, is within this
// factor of the ratio of the numbers.
constexpr double kRatioMargin = 1 + 0x1p-50;

std::int64_t run_bits() { return static_cast<std::int64_t>(Route::bits()); }

// A radius in units of the run's rounding as a number itself (e 2^-bits),
// and back.
Radius in_numbers(Radius e) { return e.times_pow2(-run_bits()); }
Radius in_units(Radius x) { return x.times_pow2(run_bits()); }

// `ulps` units of a double's last place: 2^(bits - 53) units of a run on
// more bits each.
Radius double_rounding(double ulps = 1) {
  return Route::exact() ? Radius(ulps).times_pow2(run_bits() - 53) : Radius(ulps);
}

// |x| of a double, moved up by a unit of its last place where it was rounded.
Radius rounded_up_size(double m, long e) { return Radius::scaled(std::fabs(m) * (1 + 0x1p-52), e); }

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
bool inexact_kind(const Value& v) { return v.is_float() || v.is_mpf() || v.is_complex(); }

bool inexact_items(const Value& v) {
  if (inexact_kind(v)) return true;
  if (!v.is_list() && !v.is_tuple()) return false;
  for (const Value& item : v.seq_items())
    if (inexact_items(item)) return true;
  return false;
}

// v's number as a double, signed: infinite or zero where it leaves them.
double signed_magnitude(const Value& v) { return magnitude(v) * (sign_of(v) < 0 ? -1 : 1); }

// weight(a) / weight(b), whatever their size, rounded up.
Radius ratio(const Value& a, const Value& b) { return weight(a) / weight(b) * kRatioMargin; }

// |v| of a double, or the largest of a list or tuple of doubles (a vector
// on a run on doubles); false for any other value.
bool size_of_doubles(const Value& v, double& size) {
  if (v.is_float()) {
    size = std::fabs(v.as_float());
    return true;
  }
  if (!v.is_list() && !v.is_tuple()) return false;
  size = 0;
  for (const Value& item : v.seq_items()) {
    if (!item.is_float()) return false;
    size = std::max(size, std::fabs(item.as_float()));
  }
  return true;
}

// e * weight(a) / weight(b) on doubles, a of size x: where b holds doubles
// alone and the result is a normal double.
[[gnu::always_inline]] inline std::optional<double> weighed_on_doubles(double e, double x, const Value& b) {
  double y = 0;
  if (!size_of_doubles(b, y)) return std::nullopt;
  const double r = e * ((x == 0 ? 1.0 : x) / (y == 0 ? 1.0 : y));
  if (std::isnormal(r)) return r;
  return std::nullopt;
}

// e * weight(a) / weight(b), whatever the sizes of e, a and b (a tiny error
// of a zero against a tiny number, a huge number against a huge one). On a
// run on doubles, of two doubles, as the doubles reckon it.
Radius weighed(Radius e, const Value& a, const Value& b) {
  if (e.zero()) return Radius();
  if (!e.finite()) return e;
  double x = 0;
  if (e.is_plain() && !Route::exact() && size_of_doubles(a, x))
    if (const std::optional<double> r = weighed_on_doubles(e.plain(), x, b)) return *r;
  return e * ratio(a, b);
}

// An operand's error as a share of r: e * weight(a) / weight(r); none for an
// exact operand, however small r is beside it.
Radius share(Operand a, const Value& r) { return weighed(a.e, a.v, r); }

// ln |v|, whatever its size (-inf for zero).
double log_magnitude(const Value& v) {
  const Radius s = size(v);
  if (s.zero()) return -__builtin_huge_val();
  if (!s.finite()) return __builtin_huge_val();
  double m = 0;
  std::int64_t e = 0;
  s.split(m, e);
  return std::log(m) + static_cast<double>(e) * 0.6931471805599453;
}

// Whether r is the number v itself (min and max give one of their operands).
bool same_number(const Value& r, const Value& v) {
  if (r.is_float() && v.is_float()) return r.as_float() == v.as_float();
  if (r.is_mpf() && v.is_mpf()) return mpfr_equal_p(r.mpf().raw(), v.mpf().raw()) != 0;
  if (r.is_int() && v.is_int()) return r.as_int() == v.as_int();
  return false;
}

// Whether an operand's relative error is small enough for the bound of a
// function that is nearly linear over it (the rules add a margin of 2^-19
// for the rest).
bool linear_enough(Radius e) { return relative(e) < 0x1p-20; }

// The rounding of a function's result: a double's within two units of 2^-53
// (the library's functions are within an ulp), a multiprecision one's within
// two of its precision.
Radius function_rounding(const Value& r, double ulps_of_double = 2) {
  // A zero result without a range flag is exact (an underflow to zero
  // raises one, which the route heeds).
  if (is_zero(r)) return Radius();
  if (r.is_float() || r.is_complex()) return double_rounding(ulps_of_double);
  if (r.is_mpf()) return 2.0;
  return Radius();
}

// The square root of a zero within `dx` units of 2^-bits: it lies within
// sqrt(dx 2^-bits), in units of 2^-bits.
Radius zero_root(Radius dx) { return in_units(sqrt(in_numbers(dx))); }

// The bound of `absolute_error` (units of u) against the weight of r, plus
// r's rounding.
Radius against(Radius absolute_error, const Value& r, Radius own_rounding) {
  if (absolute_error.zero()) return own_rounding;
  return absolute_error / weight(r) * kRatioMargin + own_rounding;
}

// |e^t - 1| over |t| <= d (a number, not units): e^d - 1, rounded up;
// infinite where e^d leaves the doubles.
Radius grown(Radius d) {
  if (d < 0x1p-30) return d * (1 + 0x1p-29);
  const double x = d.to_double();
  if (!(x < 700)) return kUnknown;
  return std::expm1(x) * (1 + 0x1p-50);
}

// 1 - x of a double x in [0, 1], rounded down.
double less_than_one_minus(double x) { return (1 - x) * (1 - 0x1p-52); }

}  // namespace

double untracked(const Value& v) { return inexact_items(v) ? kUnknown : 0.0; }

Radius own_rounding(const Value& r) {
  if (is_zero(r)) return Radius();
  if (r.is_float() || r.is_complex()) return double_rounding();
  if (r.is_mpf()) return 1.0;
  return Radius();
}

Radius size_of_number(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Float: return std::fabs(v.as_float());
    case ValueKind::Int:
    case ValueKind::Bool: {
      const std::int64_t n = v.small_int();
      const double x = std::fabs(static_cast<double>(n));
      return x <= 0x1p53 ? Radius(x) : Radius(x * (1 + 0x1p-52));
    }
    case ValueKind::Mpf: {
      const mpfr_srcptr m = v.mpf().raw();
      if (mpfr_zero_p(m)) return Radius();
      if (!mpfr_number_p(m)) return kUnknown;
      long e = 0;
      const double d = mpfr_get_d_2exp(&e, m, MPFR_RNDA);
      return Radius::scaled(std::fabs(d), e);
    }
    case ValueKind::BigInt: {
      long e = 0;
      const double m = mpz_get_d_2exp(&e, v.as_bigint().get_mpz_t());
      return rounded_up_size(m, e);
    }
    case ValueKind::Fraction: {
      long en = 0, ed = 0;
      const double mn = mpz_get_d_2exp(&en, v.as_fraction().get_num_mpz_t());
      const double md = mpz_get_d_2exp(&ed, v.as_fraction().get_den_mpz_t());
      if (mn == 0) return Radius();
      // Each mantissa truncated: the quotient within two units of its own.
      return Radius::scaled(std::fabs(mn / md) * (1 + 0x1p-50), en - ed);
    }
    case ValueKind::Complex: return std::hypot(v.complex_re(), v.complex_im()) * (1 + 0x1p-51);
    case ValueKind::List:
    case ValueKind::Tuple: {
      Radius largest;
      for (const Value& item : v.seq_items()) largest = max(largest, size(item));
      return largest;
    }
    default: return Radius();
  }
}

double magnitude(const Value& v) {
  if (v.is_float()) return std::fabs(v.as_float());
  if (v.is_int() || v.is_bool()) return std::fabs(static_cast<double>(v.small_int()));
  return size(v).to_double();
}

Radius item_bound(Radius e, const Value& list, const Value& item) { return weighed(e, list, item); }

ItemBounds::ItemBounds(Radius e, const Value& list) : e_(e) {
  if (e.zero() || !e.finite()) return;
  doubles_ = e.is_plain() && !Route::exact() && size_of_doubles(list, size_);
  weight_ = doubles_ ? Radius(size_ == 0 ? 1.0 : size_) : weight(list);
}

Radius ItemBounds::of(const Value& item) const {
  if (e_.zero() || !e_.finite()) return e_;
  if (doubles_)
    if (const std::optional<double> r = weighed_on_doubles(e_.plain(), size_, item)) return *r;
  // Formed with exponents: an item far below the largest (4e-323 beside
  // 1.7e-10, 1e-330 beside 0.5) has a ratio beyond the doubles.
  return e_ * (weight_ / weight(item) * kRatioMargin);
}

void ListBound::widen() {
  wide_ = true;
  if (items_) largest_weight_ = largest_;
  largest_error_ = error_;
}

bool ListBound::add_on_doubles(const Value& item, double e) {
  if (!item.is_float() || !std::isfinite(e)) return false;
  const double x = std::fabs(item.as_float());
  // The same numbers as the radii below, compared and rounded alike: e w
  // is their product, where it is a normal double.
  const double w = x == 0 ? 1.0 : x, err = e * w;
  if (!std::isfinite(x) || (e != 0 && !std::isnormal(err))) return false;
  if (!items_ || w > largest_) largest_ = w;
  items_ = true;
  if (e != 0 && (error_ == 0 || err > error_)) error_ = err;
  return true;
}

void ListBound::add(const Value& item, Radius e) {
  if (!wide_) {
    if (e.is_plain() && add_on_doubles(item, e.plain())) [[likely]]
      return;
    widen();
  }
  const Radius w = weight(item);
  if (!items_ || largest_weight_ < w) largest_weight_ = w;
  items_ = true;
  if (e.zero()) return;
  // An item whose error is unknown leaves the list's unknown, whatever the
  // others'.
  const Radius error = e * w;
  if (largest_error_ < error) largest_error_ = error;
}

Radius ListBound::radius() const {
  if (!wide_) {
    if (error_ == 0) return Radius();
    if (const double r = error_ / largest_; std::isnormal(r)) return r;
    return Radius(error_) / Radius(largest_);
  }
  if (largest_error_.zero()) return Radius();
  return largest_error_ / largest_weight_;
}

namespace {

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

// The bits the runtime rounds a multiprecision result r to: the working
// precision, whatever the precision r is kept at.
long rounded_to(const Value& r) {
  return static_cast<long>(std::min<std::uint64_t>(mpfr_get_prec(r.mpf().raw()), ov::get_precision()));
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
  return top - bottom <= rounded_to(r);
}

// Whether r, a multiprecision number, is the quotient a / b of two exact
// operands exactly (600 of 3.79e-130 / 6.32e-133): r b, made exactly, is a.
bool holds_quotient_exactly(const Value& a, const Value& b, const Value& r) {
  if (!r.is_mpf() || !mpfr_regular_p(r.mpf().raw())) return false;
  const auto x = ov::value_to_mpf(a), y = ov::value_to_mpf(b);
  if (!x || !y || !mpfr_regular_p(y->raw())) return false;
  ov::MpFloat back(mpfr_get_prec(r.mpf().raw()) + mpfr_get_prec(y->raw()));
  mpfr_mul(back.raw(), r.mpf().raw(), y->raw(), MPFR_RNDN);
  return mpfr_equal_p(back.raw(), x->raw()) != 0;
}

// Whether r, a multiprecision number, is hypot(a, b) of two exact operands
// exactly (hypot(6, 8) = 10): r r is a a + b b, each made exactly.
bool holds_hypot_exactly(const Value& a, const Value& b, const Value& r) {
  if (!r.is_mpf() || !mpfr_regular_p(r.mpf().raw())) return false;
  const auto x = ov::value_to_mpf(a), y = ov::value_to_mpf(b);
  if (!x || !y || !mpfr_regular_p(x->raw()) || !mpfr_regular_p(y->raw())) return false;
  const auto square = [](const ov::MpFloat& v) {
    ov::MpFloat q(2 * mpfr_get_prec(v.raw()));
    mpfr_sqr(q.raw(), v.raw(), MPFR_RNDN);
    return q;
  };
  const ov::MpFloat xx = square(*x), yy = square(*y), rr = square(r.mpf());
  // The sum exactly: its bits span both squares' and one more.
  const long top = std::max(mpfr_get_exp(xx.raw()), mpfr_get_exp(yy.raw())) + 1;
  const long bottom = std::min(mpfr_get_exp(xx.raw()) - static_cast<long>(mpfr_get_prec(xx.raw())),
                               mpfr_get_exp(yy.raw()) - static_cast<long>(mpfr_get_prec(yy.raw())));
  if (top - bottom > (1L << 20)) return false;
  ov::MpFloat sum(static_cast<mpfr_prec_t>(top - bottom));
  mpfr_add(sum.raw(), xx.raw(), yy.raw(), MPFR_RNDN);
  return mpfr_equal_p(sum.raw(), rr.raw()) != 0;
}

// Whether r, of the kind of a result, holds x as it is: a double or a whole
// number below 2^53 in a double or a multiprecision number, a
// multiprecision number in one of as many bits.
bool holds_as_it_is(const Value& x, const Value& r) {
  if (x.is_float() || (x.is_int() && x.as_int() <= (std::int64_t{1} << 53) && x.as_int() >= -(std::int64_t{1} << 53)))
    return r.is_float() || r.is_mpf();
  if (!x.is_mpf() || !r.is_mpf()) return false;
  return !mpfr_regular_p(x.mpf().raw()) || mpfr_min_prec(x.mpf().raw()) <= rounded_to(r);
}

// The same for the product of two exact operands: its bits are at most the
// sum of theirs (1 times 1, a component squared).
bool holds_product_exactly(const Value& a, const Value& b, const Value& r) {
  if (!r.is_mpf() || !mpfr_regular_p(r.mpf().raw())) return false;
  const Span x = span_of(a), y = span_of(b);
  if (!x.some || !y.some) return false;
  return (x.top - x.bottom) + (y.top - y.bottom) <= rounded_to(r);
}

// Whether b is an exact power of two (of either sign) by which `other`, a
// double or a number of the run's precision, scales into r without
// rounding: the product or quotient keeps the other operand's bound alone.
// (A double scaled into the subnormals rounds, and raises the underflow flag
// that the route heeds; a whole number beyond 2^53 may hold more bits than r.)
// (A zero's bound is absolute: scaled, it is scaled too.)
bool scales_exactly(Operand b, Operand other, const Value& r) {
  if (!b.e.zero() || (is_zero(other.v) && !other.e.zero()) || !holds_as_it_is(other.v, r)) return false;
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

// The bound of a sum or difference r of a and b: each term's error weighed
// against r (of terms of one sign, never more than the larger bound, and
// far less where the term with it is far the smaller), and r's rounding.
Radius added(Operand a, Operand b, const Value& r) {
  if (a.e.zero() && b.e.zero()) return holds_exactly(a.v, b.v, r) ? Radius() : own_rounding(r);
  if (!a.e.finite() || !b.e.finite()) return kUnknown;
  return share(a, r) + share(b, r) + own_rounding(r);
}

// A result's own rounding, four times over for a complex one (each part of
// a product or quotient rounds more than once).
Radius arithmetic_rounding(const Value& r) { return r.is_complex() ? own_rounding(r).times_pow2(2) : own_rounding(r); }

}  // namespace

Radius general::sum(Operand a, Operand b, const Value& r) { return added(a, b, r); }

Radius general::difference(Operand a, Operand b, const Value& r) { return added(a, b, r); }

namespace {

// The product of a zero (or two) on a run on doubles, as the rule below
// reckons it, on doubles where each term is one: the zero's absolute error
// times the other's size, and the product of the two errors. None where a
// term leaves the normal doubles.
std::optional<double> product_of_zero_on_doubles(Operand a, Operand b, const Value& r) {
  double x = 0, y = 0;
  if (Route::exact() || !r.is_float() || r.as_float() != 0 || !a.e.is_plain() || !b.e.is_plain() ||
      !detail::plain_number(a.v, x) || !detail::plain_number(b.v, y) || (x != 0 && y != 0))
    return std::nullopt;
  const double ax = a.e.plain() * detail::weight_of(x), ay = b.e.plain() * detail::weight_of(y);
  const double absolute = ax * std::fabs(y) + ay * std::fabs(x) + ax * (ay * 0x1p-53);
  if (!(absolute == 0 || (std::isnormal(absolute) && absolute < 0x1p1000))) return std::nullopt;
  return absolute * (1 + 0x1p-50);
}

}  // namespace

Radius general::product(Operand a, Operand b, const Value& r) {
  if (const std::optional<double> e = product_of_zero_on_doubles(a, b, r)) return *e;
  if (scales_exactly(b, a, r)) return a.e;
  if (scales_exactly(a, b, r)) return b.e;
  if (a.e.zero() && b.e.zero()) return holds_product_exactly(a.v, b.v, r) ? Radius() : arithmetic_rounding(r);
  const Radius own = arithmetic_rounding(r);
  // (1 + da)(1 + db) - 1 = da + db + da db, exactly.
  if (!is_zero(a.v) && !is_zero(b.v)) return a.e + b.e + a.e * in_numbers(b.e) + own;
  if (!a.e.finite() || !b.e.finite()) return kUnknown;
  // A zero operand's bound is absolute: the product's is that times the
  // other (a factor of zero, an exact zero's size, counts as none at all).
  const Radius absolute = absolute_error(a) * size(b.v) + absolute_error(b) * size(a.v) +
                          absolute_error(a) * in_numbers(absolute_error(b));
  return against(absolute, r, own);
}

Radius general::quotient(Operand a, Operand b, const Value& r) {
  if (scales_exactly(b, a, r)) return a.e;
  const Radius own = arithmetic_rounding(r);
  if (a.e.zero() && b.e.zero()) return holds_quotient_exactly(a.v, b.v, r) ? Radius() : own;
  if (is_zero(b.v) || !(relative(b.e) < 0.5)) return kUnknown;
  // (1 + da)/(1 + db) - 1 = (da - db)/(1 + db), exactly.
  const double shrink = 1 / less_than_one_minus(relative(b.e)) * (1 + 0x1p-52);
  if (!is_zero(a.v)) return (a.e + b.e) * shrink + own;
  // A zero's absolute error over |b|, as a ratio of the numbers themselves
  // (an exact zero over a b below the doubles' range is still exact).
  return against(share(a, b.v) * shrink, r, own);
}

double detail::product_with_zero(double x, double ex, double y, double ey, const Value& r) {
  if (exact_zero_product(x, ex, y, ey)) return 0;
  return general::product({Value::from_float(x), ex}, {Value::from_float(y), ey}, r).to_double();
}

double detail::quotient_of_zero_or_vague(double x, double ex, double y, double ey, const Value& r) {
  if (exact_zero_quotient(x, ex, y, ey)) return 0;
  return general::quotient({Value::from_float(x), ex}, {Value::from_float(y), ey}, r).to_double();
}

namespace {

// Whether v is a whole number not below zero.
bool whole_not_negative(const Value& v) {
  if (v.is_int() || v.is_bool()) return v.small_int() >= 0;
  if (v.is_bigint()) return mpz_sgn(v.as_bigint().get_mpz_t()) >= 0;
  if (v.is_float()) return v.as_float() >= 0 && std::nearbyint(v.as_float()) == v.as_float();
  if (v.is_mpf()) return mpfr_integer_p(v.mpf().raw()) && mpfr_sgn(v.mpf().raw()) >= 0;
  return false;
}

// |(1 + t)^n - 1| over |t| <= d (numbers): for a whole n >= 0 at most
// (1 + d)^n - 1, below e^(n d) - 1 and below (1 + d)^n, whatever d; for any
// other n, where d < 1, at most e^(|n| ln(1/(1 - d))) - 1.
Radius power_spread(Radius d, Radius n, bool whole) {
  if (n.zero()) return Radius();
  if (whole) return d < Radius(1.0) ? grown(n * d) : power(Radius(1.0) + d, n.to_double());
  const double dd = d.to_double();
  if (!(dd < 1)) return kUnknown;
  // -ln(1 - d), rounded up: d (1 + d) for a small d.
  const Radius log_spread = dd < 0x1p-30 ? d * (1 + 0x1p-29) : Radius(-std::log1p(-dd) * (1 + 0x1p-50));
  return grown(n * log_spread);
}

}  // namespace

// 2^x as an absolute bound in units of the run's last bit: 2^k, k the whole
// number above x (an exponent below -2^62 taken as -2^62; none above 2^62).
Radius power_of_two_above(ov::MpFloat& x) {
  mpfr_ceil(x.raw(), x.raw());
  constexpr std::int64_t kMost = std::int64_t{1} << 62;
  if (!mpfr_number_p(x.raw()) || mpfr_cmp_si(x.raw(), kMost) > 0) return kUnknown;
  const std::int64_t k = mpfr_cmp_si(x.raw(), -kMost) < 0 ? -kMost : mpfr_get_si(x.raw(), MPFR_RNDU);
  return Radius::pow2(k + run_bits());
}

// A power below the multiprecision numbers' range is their 0: |a'^b'| is
// 2^(b' log2|a'|), which the operands' bounds keep within
// (|b| + db) |log2(1 - da)| + db |log2|a|| of b log2|a|.
Radius power_below_range(Operand a, Operand b) {
  const double da = relative(a.e);
  const std::optional<ov::MpFloat> x = ov::value_to_mpf(a.v), y = ov::value_to_mpf(b.v);
  if (!(da < 1) || !x || !y || !mpfr_number_p(y->raw())) return kUnknown;
  const Radius db = in_numbers(absolute_error(b));
  const double log2_a = std::fabs(log_magnitude(a.v)) * std::numbers::log2e * (1 + 0x1p-40);
  const Radius shift = (size(b.v) + db) * Radius(-std::log1p(-da) * std::numbers::log2e * (1 + 0x1p-40)) +
                       db * Radius(log2_a);
  if (!shift.finite()) return kUnknown;
  // b log2|a| at 64 bits, moved up by 2^-60 of itself for its roundings.
  ov::MpFloat top(64), margin(64);
  mpfr_abs(top.raw(), x->raw(), MPFR_RNDN);
  mpfr_log2(top.raw(), top.raw(), MPFR_RNDN);
  mpfr_mul(top.raw(), top.raw(), y->raw(), MPFR_RNDN);
  mpfr_abs(margin.raw(), top.raw(), MPFR_RNDU);
  mpfr_mul_2si(margin.raw(), margin.raw(), -60, MPFR_RNDU);
  mpfr_add(top.raw(), top.raw(), margin.raw(), MPFR_RNDU);
  double m = 0;
  std::int64_t e = 0;
  shift.split(m, e);
  mpfr_set_d(margin.raw(), m, MPFR_RNDU);
  mpfr_mul_2si(margin.raw(), margin.raw(), static_cast<long>(e), MPFR_RNDU);
  mpfr_add(top.raw(), top.raw(), margin.raw(), MPFR_RNDU);
  mpfr_add_ui(top.raw(), top.raw(), 1, MPFR_RNDU);
  return power_of_two_above(top);
}

Radius power(Operand a, Operand b, const Value& r) {
  const Radius own = function_rounding(r);
  // (a^b of a nonzero a is never zero.)
  const bool underflowed = r.is_mpf() && is_zero(r) && !is_zero(a.v);
  if (a.e.zero() && b.e.zero() && !underflowed) return r.is_int() || r.is_bigint() || r.is_fraction() ? Radius() : own;
  if (!a.e.finite() || !b.e.finite()) return kUnknown;
  // A negative base has a real power only at a whole exponent: one known
  // only within a bound may be none.
  if (!b.e.zero() && sign_of(a.v) < 0) return kUnknown;
  if (underflowed) return power_below_range(a, b);
  // A double to an exact power on doubles, as the step beside a literal
  // power reckons it in place.
  if (!Route::exact() && a.v.is_float() && a.v.as_float() != 0 && r.is_float() && b.e.plain() < 0x1p23) {
    const double n = magnitude(b.v), eb = b.e.plain();
    const double moved = eb == 0 ? 0.0 : std::fabs(std::log(std::fabs(a.v.as_float()))) * eb * (n == 0 ? 1 : n);
    if (const auto e = detail::power_of_double(a.e.plain(), n, moved, own.plain())) return *e;
  }
  const Radius n = size(b.v);
  if (!a.e.zero() && is_zero(a.v)) {
    // |t|^n of a zero within |t| <= d, for n >= 1 (and b exact).
    if (!b.e.zero() || !(Radius(1.0) <= n)) return kUnknown;
    return against(in_units(power(in_numbers(absolute_error(a)), n.to_double())), r, own);
  }
  // a^(b + s) (1 + t)^(b + s) / a^b - 1 over the bounds: the base's spread
  // at the exponent's largest size, times e^(s ln|a|).
  Radius spread;
  if (!a.e.zero())
    spread = power_spread(in_numbers(a.e), n + in_numbers(absolute_error(b)), b.e.zero() && whole_not_negative(b.v));
  if (!b.e.zero()) {
    const Radius exponent_spread = grown(in_numbers(absolute_error(b)) * std::fabs(log_magnitude(a.v)));
    spread = spread + exponent_spread + spread * exponent_spread;
  }
  return in_units(spread) + own;
}

namespace {

// |b| - |r| of real numbers, rounded down (0 where it is not above 0).
Radius gap_below(const Value& b, const Value& r) {
  double p = 0, q = 0;
  if (detail::plain_number(b, p) && detail::plain_number(r, q)) {
    const double gap = (std::fabs(p) - std::fabs(q)) - std::fabs(p) * 0x1p-52;
    return gap > 0 ? Radius(gap) : Radius();
  }
  const auto x = ov::value_to_mpf(b), y = ov::value_to_mpf(r);
  if (!x || !y) return Radius();
  ov::MpFloat gap(64);
  if (mpfr_signbit(x->raw()) == mpfr_signbit(y->raw())) mpfr_sub(gap.raw(), x->raw(), y->raw(), MPFR_RNDN);
  else mpfr_add(gap.raw(), x->raw(), y->raw(), MPFR_RNDN);
  if (mpfr_signbit(x->raw())) mpfr_neg(gap.raw(), gap.raw(), MPFR_RNDN);
  // Rounded to nearest at 64 bits: within 2^-64 of itself.
  mpfr_mul_d(gap.raw(), gap.raw(), 1 - 0x1p-62, MPFR_RNDZ);
  if (!(mpfr_sgn(gap.raw()) > 0) || !mpfr_number_p(gap.raw())) return Radius();
  long e = 0;
  const double m = mpfr_get_d_2exp(&e, gap.raw(), MPFR_RNDZ);
  return Radius::scaled(m, e);
}

// Whether a number's double is the number itself.
bool held_by_double(const Value& v) {
  if (v.is_float()) return true;
  if (v.is_small_int()) return std::fabs(static_cast<double>(v.small_int())) <= 0x1p53;
  if (!v.is_mpf()) return false;
  const mpfr_srcptr m = v.mpf().raw();
  if (!mpfr_regular_p(m)) return mpfr_zero_p(m);
  return mpfr_min_prec(m) <= 53 && mpfr_get_exp(m) <= 1024 && mpfr_get_exp(m) >= -1021;
}

// An operand's absolute error in a remainder: the runtime takes the
// remainder of numbers that are not both whole or both fractions on their
// doubles, so an operand that is not one moves r by its rounding to a double
// as by its error.
Radius error_as_double(Operand a, const Value& r) {
  const Radius e = absolute_error(a);
  if (!r.is_float() || held_by_double(a.v)) return e;
  return e + double_rounding() * weight(a.v);
}

}  // namespace

Radius modulo(Operand a, Operand b, const Value& r) {
  const Radius own = own_rounding(r);
  const Radius a_error = error_as_double(a, r);
  const Radius b_error = error_as_double(b, r);
  if (a_error.zero() && b_error.zero()) return own;
  if (!a.e.finite() || !b.e.finite()) return kUnknown;
  // a - k b with k = floor(a / b), |k| <= |a / b| + 1 (a = -1, b = 3 takes
  // k = -1): r moves by a's error and k times b's, and k stays where r stays
  // within [0, b) (or (b, 0]): no farther towards 0 than |r|, and clear of b
  // as it moves, by one more of b's error.
  const Radius whole = (size(a.v) / weight(b.v) + Radius(1.0)) * kRatioMargin;
  const Radius moved = a_error + whole * b_error;
  const Radius above_zero = gap_below(r, Value::from_int(0));
  if (!(above_zero >= in_numbers(moved)) || !(gap_below(b.v, r) > in_numbers(moved + b_error)))
    return kUnknown;
  return against(moved, r, own);
}

Radius extreme(Operand a, Operand b, const Value& r) {
  if (a.e.zero() && b.e.zero()) return Radius();
  if (!a.e.finite() || !b.e.finite()) return kUnknown;
  // Operands apart beyond their bounds: the one taken is taken for every
  // value within them, and its bound is the result's.
  if (separated(a, b)) {
    if (same_number(r, a.v)) return a.e;
    if (same_number(r, b.v)) return b.e;
  }
  // max and min move by no more than the larger of the operands' moves.
  return max(share(a, r), share(b, r));
}

namespace {

using F = ov::MathFn;

// The distance of x from 1 as a double below it: 1 - |x| of |x| < 1, from
// the number itself (a multiprecision x a little below 1 is no double).
double room_below_one(const Value& x) {
  if (x.is_mpf()) {
    ov::mp_thread_init();
    ov::MpFloat d(64);
    mpfr_abs(d.raw(), x.mpf().raw(), MPFR_RNDN);
    mpfr_ui_sub(d.raw(), 1, d.raw(), MPFR_RNDD);
    return mpfr_get_d(d.raw(), MPFR_RNDD);
  }
  return less_than_one_minus(std::fabs(magnitude(x)));
}

// sqrt(1 + r^2), rounded up, whatever r's size.
Radius hyperbolic_slope(const Value& r) {
  const double rv = magnitude(r);
  if (rv < 0x1p500) return std::sqrt(1 + rv * rv) * (1 + 0x1p-51);
  return size(r) * (1 + 0x1p-50);
}

// The bound of x's function by its Lipschitz constant `slope` over the
// whole of x's bound, and never more than the span of its values.
Radius lipschitz(Radius dx, double slope, double span, const Value& r, Radius own) {
  return against(min(dx * slope, in_units(span)), r, own);
}

Radius sqrt_bound(Operand x, Radius dx, const Value& r, Radius own) {
  if (is_zero(x.v)) return zero_root(dx);
  // sqrt(1 + d) - 1 lies within d/2 (and within |d| for |d| <= 1); and
  // |sqrt(a) - sqrt(b)| <= sqrt(|a - b|), whatever their sizes.
  if (linear_enough(x.e)) return x.e * (0.5 * (1 + 0x1p-19)) + own;
  if (relative(x.e) <= 1) return x.e + own;
  return against(zero_root(dx), r, own);
}

Radius exp_bound(Radius dx, Radius own) { return in_units(grown(in_numbers(dx))) + own; }

// e^x of a real x read as a double, rounded up (x's own rounding to the
// double moves it by at most |x| 2^-53 of itself, within the margin up to
// |x| = 2^10; beyond the doubles' range, a power of two above it).
Radius exp_size(double x) {
  if (std::fabs(x) < 700) return std::exp(x) * (1 + 0x1p-40);
  if (!(std::fabs(x) < 0x1p60)) return x < 0 ? Radius() : kUnknown;
  const double top = std::ceil(x * kInverseLn2 * (x < 0 ? 1 - 0x1p-50 : 1 + 0x1p-50)) + 1;
  return Radius::pow2(static_cast<std::int64_t>(top));
}

// e^x - 1 moves by e^x (e^t - 1): against r, e^x / |r| (at most 2 where
// |r| >= 1), with e^x read from x itself (1 + r cancels near r = -1).
Radius expm1_bound(Operand x, Radius dx, const Value& r, Radius own) {
  const double xv = signed_magnitude(x.v);
  // Far below zero, within half of itself: e^(x + dx) is below the unit,
  // and -1 stands.
  if (xv < 0 && relative(x.e) < 0.5 && xv / 2 < -0.7 * static_cast<double>(Route::bits() + 2)) return own + 1.0;
  if (!(std::fabs(xv) < 0x1p10)) return kUnknown;
  const Radius moved = in_units(grown(in_numbers(dx)));
  return moved * exp_size(xv) / weight(r) * kRatioMargin + own;
}

// ln(x (1 + d)) = ln x + ln(1 + d): an absolute error of about d, times
// `scale` (1 / ln 2 for log2, 1 / ln 10 for log10).
Radius log_bound(Operand x, double scale, const Value& r, Radius own) {
  if (is_zero(x.v) || !linear_enough(x.e)) return kUnknown;
  return against(x.e * (scale * (1 + 0x1p-19)), r, own);
}

Radius log1p_bound(Operand x, Radius dx, const Value& r, Radius own) {
  const double xv = signed_magnitude(x.v);
  // From x = 1 on, x/(1 + x) < 1: the absolute error is below x's relative
  // one, whatever x's size.
  if (xv >= 1) return linear_enough(x.e) ? against(x.e * (1 + 0x1p-19), r, own) : kUnknown;
  const double room = std::fabs(1 + xv) * (1 - 0x1p-52);
  const Radius moved = dx / room;
  return linear_enough(moved) ? against(moved * (1 + 0x1p-19), r, own) : kUnknown;
}

// tan(x + t) - tan x = tan t (1 + r^2) / (1 - r tan t).
Radius tan_bound(Radius dx, const Value& r, Radius own) {
  const Radius moved = dx * (Radius(1.0) + size(r) * size(r));
  return linear_enough(moved) ? against(moved * (1 + 0x1p-19), r, own) : kUnknown;
}

// The slope 1/sqrt(1 - x^2) at most room (1 + 2^-19) away from the ends,
// over the whole of the bound.
Radius arcsine_bound(Operand x, Radius dx, const Value& r, Radius own) {
  if (!(magnitude(x.v) < 1)) return kUnknown;
  const double below = room_below_one(x.v);
  const double room = std::sqrt(below * (1 + (1 - below)) * (1 - 0x1p-52)) * (1 - 0x1p-52);
  if (!(room > 0) || !(in_numbers(dx) < Radius(0x1p-20 * room * room))) return kUnknown;
  return against(dx / room * (1 + 0x1p-18), r, own);
}

// The slope 1/(1 + s^2) of atan at its largest over |s - x| <= dx: at the
// s nearest to zero.
Radius atan_bound(Operand x, Radius dx, const Value& r, Radius own) {
  const double share = relative(x.e);
  if (!(share < 1)) return lipschitz(dx, 1, 3.2, r, own);
  const Radius nearest = size(x.v) * less_than_one_minus(share);
  return against(dx / max(Radius(1.0), nearest * nearest), r, own);
}

// erfc's relative slope, 2/sqrt(pi) e^(-s^2) / erfc(s), is at most
// s + sqrt(s^2 + 2) for s >= 0 (and below sqrt(2) for s < 0): at most its
// value at x + dx over the bound.
Radius erfc_bound(Operand x, Radius dx, const Value& r, Radius own) {
  const double xv = signed_magnitude(x.v);
  if (xv < 0) return lipschitz(dx, kTwoOverSqrtPi, 2, r, own);
  const double far = (xv + in_numbers(dx).to_double()) * (1 + 0x1p-52);
  const double slope = (far + std::sqrt(far * far + 2)) * (1 + 0x1p-50);
  return in_units(grown(in_numbers(dx) * slope)) + own;
}

// |psi(s)| <= |ln s| + 1/s for s > 0, at most over [x - d, x + d] its
// largest |ln s| and 1/(x - d).
Radius gamma_bound(bool logarithm, Operand x, Radius dx, const Value& r, Radius own) {
  const double xv = signed_magnitude(x.v), d = in_numbers(dx).to_double();
  const double low = (xv - d) * (1 - 0x1p-52), high = (xv + d) * (1 + 0x1p-52);
  if (!(xv > 0) || !(low > 0)) return kUnknown;
  const double psi = (std::max(std::fabs(std::log(low)), std::fabs(std::log(high))) + 1 / low) * (1 + 0x1p-50);
  if (logarithm) return against(dx * psi, r, own);
  return in_units(grown(in_numbers(dx) * psi)) + own;
}

}  // namespace

namespace {

// e^x below the multiprecision numbers' range (2^-2^31) is their 0: an x'
// within d < 1/2 of x (which is negative) has e^x' <= 2^(x (1 - d) log2 e).
Radius exp_below_range(Operand x) {
  const double d = relative(x.e);
  const std::optional<ov::MpFloat> m = ov::value_to_mpf(x.v);
  if (!(d < 0.5) || !m || !mpfr_number_p(m->raw()) || mpfr_sgn(m->raw()) >= 0) return kUnknown;
  ov::MpFloat k(64);
  mpfr_mul_d(k.raw(), m->raw(), std::nextafter(1 - d, 0.0), MPFR_RNDU);
  mpfr_mul_d(k.raw(), k.raw(), std::nextafter(std::numbers::log2e, 0.0), MPFR_RNDU);
  return power_of_two_above(k);
}

}  // namespace

Radius function(ov::MathFn f, Operand x, const Value& r) {
  switch (f) {
    case F::Isfinite:
    case F::Isinf:
    case F::Isnan: return Radius();
    case F::Floor:
    case F::Ceil:
    case F::Trunc: return whole_part(x, r);
    case F::Fabs: return x.e;
    default: break;
  }
  if (f == F::Exp && r.is_mpf() && is_zero(r)) return exp_below_range(x);
  const Radius own = function_rounding(r, f == F::Gamma || f == F::Lgamma ? 16 : 4);
  // (The square root r of x is exact where x / r is r exactly: sqrt(100).)
  if (x.e.zero()) return f == F::Sqrt && holds_quotient_exactly(x.v, r, r) ? Radius() : own;
  if (!x.e.finite()) return kUnknown;
  const Radius dx = absolute_error(x);  // x's absolute error, units of u
  switch (f) {
    case F::Sqrt: return sqrt_bound(x, dx, r, own);
    case F::Exp: return exp_bound(dx, own);
    case F::Expm1: return expm1_bound(x, dx, r, own);
    case F::Log: return log_bound(x, 1, r, own);
    case F::Log2: return log_bound(x, kInverseLn2, r, own);
    case F::Log10: return log_bound(x, kInverseLn10, r, own);
    case F::Log1p: return log1p_bound(x, dx, r, own);
    // Lipschitz with constant 1: no higher order at all.
    case F::Sin:
    case F::Cos: return lipschitz(dx, 1, 2, r, own);
    case F::Tan: return tan_bound(dx, r, own);
    case F::Asin:
    case F::Acos: return arcsine_bound(x, dx, r, own);
    case F::Atan: return atan_bound(x, dx, r, own);
    // sinh moves by at most dx cosh(x + dx), cosh by dx sinh(|x| + dx):
    // within 2^-19 of dx sqrt(1 + r^2) and dx cosh x for a small dx.
    case F::Sinh:
      if (!linear_enough(dx)) return kUnknown;
      return against(dx * hyperbolic_slope(r) * (1 + 0x1p-19), r, own);
    case F::Cosh: return linear_enough(dx) ? dx * (1 + 0x1p-19) + own : kUnknown;
    case F::Tanh: return lipschitz(dx, 1, 2, r, own);
    case F::Erf: return lipschitz(dx, kTwoOverSqrtPi, 2, r, own);
    case F::Erfc: return erfc_bound(x, dx, r, own);
    case F::Gamma:
    case F::Lgamma: return gamma_bound(f == F::Lgamma, x, dx, r, own);
    // x 180/pi or x pi/180: x's relative error, and the rounding of pi.
    case F::Degrees:
    case F::Radians: return x.e + 2.0 + own;
    default: return kUnknown;
  }
}

namespace {

// The angle of a vector (x, y) moves by at most the angle its error subtends:
// with x (1 + t) and y (1 + s), tan dtheta = x y (s - t) / (x x' + y y'),
// at most (e_x + e_y) q / (1 + q^2) / (1 - max(d_x, d_y)) of q = |y| / |x|,
// where neither relative bound reaches 1 (x x' + y y' stays positive).
Radius turned(Operand y, Operand x, double dy, double dx) {
  const Radius q = ratio(y.v, x.v);
  const Radius lean = q <= Radius(1.0) ? q / (Radius(1.0) + q * q) : (Radius(1.0) / q) / (Radius(1.0) + Radius(1.0) / (q * q));
  return (x.e + y.e) * lean / less_than_one_minus(std::max(dx, dy));
}

}  // namespace

Radius atan2(Operand y, Operand x, const Value& r) {
  const Radius own = function_rounding(r);
  if (y.e.zero() && x.e.zero()) return own;
  if (!x.e.finite() || !y.e.finite()) return kUnknown;
  const bool y_zero = is_zero(y.v), x_zero = is_zero(x.v);
  if (y_zero && x_zero) return kUnknown;
  const double dy = relative(y.e), dx = relative(x.e);
  // Either operand's sign, where its bound leaves it: a zero's bound is
  // absolute, and a number within all of itself may be of either sign.
  const bool y_settled = y.e.zero() || (!y_zero && dy < 1);
  const bool x_settled = x.e.zero() ? !x_zero : (!x_zero && dx < 1);
  // Across the negative x axis the angle jumps from pi to -pi: where y may
  // be zero or of either sign and x may be negative, no bound holds. An
  // exact zero y on either side of the axis is 0 or pi exactly, for every x
  // of a settled sign.
  if (y_zero && y.e.zero()) return x_settled ? own : kUnknown;
  if (!y_settled && !(x_settled && sign_of(x.v) > 0)) return kUnknown;
  // One operand u of no settled sign beside one v of a settled sign: the
  // angle lies within atan((|u| + u's error) / |v'|) of v's axis, and the
  // computed one within atan(|u| / |v|) of it.
  const auto off_axis = [](Operand u, Operand v, double dv) {
    return (absolute_error(u) + in_units(size(u.v)) * 2.0) / (size(v.v) * less_than_one_minus(dv));
  };
  Radius spread;
  if (y_settled && x_settled) spread = turned(y, x, dy, dx);
  else if (y_settled) spread = off_axis(x, y, dy);
  else spread = off_axis(y, x, dx);
  return against(spread, r, own);
}

Radius hypot(Operand a, Operand b, const Value& r) {
  // hypot(0, b) is |b|, rounded only where r does not hold b (a double holds
  // a double's magnitude, a number of the run's bits one of no more).
  const auto size_of = [&](Operand x) { return x.e + (holds_as_it_is(x.v, r) ? Radius() : own_rounding(r)); };
  if (a.e.zero() && is_zero(a.v)) return size_of(b);
  if (b.e.zero() && is_zero(b.v)) return size_of(a);
  const Radius own = function_rounding(r);
  if (a.e.zero() && b.e.zero()) return holds_hypot_exactly(a.v, b.v, r) ? Radius() : own;
  if (!a.e.finite() || !b.e.finite()) return kUnknown;
  // Doubles, none of them zero, each within 2^-20 of itself, on doubles:
  // the rule below on doubles, (1 + d/2) and the ratios' rounding within
  // the margin.
  if (!Route::exact() && a.v.is_float() && b.v.is_float() && r.is_float() && a.e.plain() < 0x1p33 &&
      b.e.plain() < 0x1p33) {
    const double x = a.v.as_float(), y = b.v.as_float(), h = r.as_float();
    if (x != 0 && y != 0 && h != 0 && std::isfinite(h)) {
      const double p = x / h, q = y / h;
      return (p * p * a.e.plain() + q * q * b.e.plain()) * (1 + 0x1p-20) + own.plain();
    }
    // A zero z beside a number w, as below: |w|'s error and the least of z
    // and z^2 / (2 |w|), against h, where each is a normal double.
    if ((x == 0) != (y == 0) && std::isnormal(h)) {
      const double w = std::fabs(x == 0 ? y : x), ew = x == 0 ? b.e.plain() : a.e.plain();
      const double z = x == 0 ? a.e.plain() : b.e.plain();
      const double bent = z * (z * 0x1p-53) / (2 * w), moves = w * ew + std::min(z, bent);
      if (std::isnormal(bent) && std::isnormal(moves) && moves < 0x1p1000)
        return moves / h * (1 + 0x1p-50) + own.plain();
    }
  }
  // hypot moves by at most the hypotenuse of its operands' moves, below
  // their sum; where neither is zero and both are known within themselves,
  // by (a^2 d_a (1 + d_a/2) + b^2 d_b (1 + d_b/2)) / r of itself, each
  // operand's relative error weighed by its share of r^2, which keeps a
  // part far below the other at its size.
  const auto part = [&](Operand x) {
    if (x.e.zero()) return Radius();
    const Radius q = ratio(x.v, r);
    return q * q * x.e * (1 + relative(x.e) / 2);
  };
  const Radius moves = absolute_error(a) + absolute_error(b);
  if (is_zero(a.v) || is_zero(b.v)) {
    // A zero z beside a number w moves it by z^2 / (2 |w|) at most, where
    // that is below z.
    const Operand zero = is_zero(a.v) ? a : b, other = is_zero(a.v) ? b : a;
    const Radius z = absolute_error(zero);
    const Radius bent = z * in_numbers(z) / (size(other.v) * 2);
    return against(absolute_error(other) + min(z, bent), r, own);
  }
  if (!(relative(a.e) <= 1) || !(relative(b.e) <= 1)) return against(moves, r, own);
  return part(a) + part(b) + own;
}

Radius complex_exp(Operand z, const Value& r) {
  const Radius own = own_rounding(r).times_pow2(2);
  if (z.e.zero()) return own;
  // e^(z + t) = e^z e^t, and |e^t - 1| <= e^|t| - 1.
  return exp_bound(absolute_error(z), own);
}

namespace {

// Whether z's disk of error stays clear of the branch cut of the square
// root and the phase, the real axis below zero (a real z moves along its
// axis, and a negative one stays negative within less than itself).
bool clear_of_cut(Operand z) {
  const double d = relative(z.e);
  if (!(d < 1)) return false;
  if (!z.v.is_complex()) return true;
  if (z.v.complex_re() >= 0) return true;
  return std::fabs(z.v.complex_im()) > magnitude(z.v) * d * (1 + 0x1p-50);
}

}  // namespace

Radius complex_sqrt(Operand z, const Value& r) {
  const Radius own = own_rounding(r).times_pow2(2);
  if (z.e.zero()) return own;
  if (is_zero(z.v)) return zero_root(absolute_error(z));
  if (!clear_of_cut(z)) return kUnknown;
  // |sqrt(1 + t) - 1| <= |t| / (1 + sqrt(1 - d)) for |t| <= d < 1.
  if (linear_enough(z.e)) return z.e * (0.5 * (1 + 0x1p-19)) + own;
  return z.e + own;
}

Radius complex_phase(Operand z, const Value& r) {
  const Radius own = function_rounding(r);
  if (z.e.zero()) return own;
  if (is_zero(z.v) || !clear_of_cut(z)) return kUnknown;
  // A real number's phase is 0 or pi, of a sign its bound keeps.
  if (!z.v.is_complex()) return own;
  // |arg(1 + t)| <= asin(d) for |t| <= d < 1.
  const double d = relative(z.e);
  const Radius turn = d < 0x1p-20 ? z.e * (1 + 0x1p-39) : in_units(std::asin(d) * (1 + 0x1p-50));
  return against(turn, r, own);
}

Radius part(Operand z, const Value& r) { return share(z, r); }

Radius conversion(Operand x, const Value& r) {
  const Radius own = own_rounding(r);
  if (x.e.zero()) return (r.is_float() || r.is_mpf()) && !(x.v.is_float() && r.is_float()) ? own : Radius();
  return x.e + own;
}

Radius list_sum(const Value& items, Radius e, const Value& r) {
  if (!items.is_list() && !items.is_tuple()) return unknown(Operand{items, e}, r);
  const std::vector<Value>& xs = items.seq_items();
  const Radius own = own_rounding(r);
  if (e.zero() && own.zero()) return Radius();
  // n items each within e of the list's weight, and the roundings of n - 1
  // additions of partial sums no larger than the sum of magnitudes, against
  // the sum's weight.
  const double n = static_cast<double>(xs.size());
  Radius magnitudes;
  if (n > 1)
    for (const Value& x : xs) magnitudes += is_zero(x) ? Radius() : ratio(x, r);
  return (e.zero() ? Radius() : e * n * ratio(items, r)) + own * (n - 1) * magnitudes + own;
}

Radius sum_rounded_once(std::span<const Operand> terms, const Value& r) {
  Radius e;
  for (const Operand& t : terms) {
    if (t.e.zero()) continue;
    if (!t.e.finite()) return kUnknown;
    e += weighed(t.e, t.v, r);
  }
  return e + own_rounding(r);
}

Radius unknown(Operand a, const Value& r) { return a.e.zero() && !inexact_items(r) ? Radius() : kUnknown; }

Radius unknown(Operand a, Operand b, const Value& r) {
  return a.e.zero() && b.e.zero() && !inexact_items(r) ? Radius() : kUnknown;
}

namespace {

// e |v| 2^-bits (|v| read as 1 for a zero) at 64 bits, rounded up.
void reach_of(mpfr_ptr out, mpfr_srcptr v, Radius e) {
  double m = 0;
  std::int64_t k = 0;
  e.split(m, k);
  if (mpfr_zero_p(v)) mpfr_set_ui(out, 1, MPFR_RNDU);
  else mpfr_abs(out, v, MPFR_RNDU);
  mpfr_mul_d(out, out, m, MPFR_RNDU);
  mpfr_mul_2si(out, out, static_cast<long>(k - run_bits()), MPFR_RNDU);
}

// Whether a multiprecision x lies farther from the nearest whole number than
// its error e |x| 2^-bits, both at 64 bits (the distance rounded down, the
// error up).
bool whole_distance_exceeds(Operand x) {
  const ov::MpFloat& m = x.v.mpf();
  if (!mpfr_number_p(m.raw())) return false;
  ov::mp_thread_init();
  ov::MpFloat whole(std::max<mpfr_prec_t>(mpfr_get_prec(m.raw()), 64)), d(64), limit(64);
  mpfr_rint(whole.raw(), m.raw(), MPFR_RNDN);
  mpfr_sub(d.raw(), m.raw(), whole.raw(), MPFR_RNDZ);
  mpfr_abs(d.raw(), d.raw(), MPFR_RNDZ);
  reach_of(limit.raw(), m.raw(), x.e * (1 + 0x1p-40));
  return mpfr_greater_p(d.raw(), limit.raw()) != 0;
}

}  // namespace

Radius whole_part(Operand x, const Value& r) {
  (void)r;
  if (x.e.zero()) return Radius();
  if (!x.e.finite()) return kUnknown;
  // The distance of x from the nearest whole number must exceed its error;
  // a multiprecision x's distance is its own (1 + 1e-18 is no double).
  if (x.v.is_mpf()) return whole_distance_exceeds(x) ? Radius() : kUnknown;
  const double v = magnitude(x.v);
  if (v >= 0x1p52) return Radius();
  const double distance = std::fabs(v - std::nearbyint(v));
  return distance > relative(absolute_error(x)) * (1 + 0x1p-40) ? Radius() : kUnknown;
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
std::optional<bool> apart_from_exact_zero(Operand a, Operand zero) {
  if (!zero.e.zero() || !real_zero(zero.v)) return std::nullopt;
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
std::optional<bool> separated_on_doubles(Operand a, Operand b) {
  if (!(a.e < Radius(0x1p60)) || !(b.e < Radius(0x1p60))) return std::nullopt;
  const auto x = moderate_double(a.v), y = moderate_double(b.v);
  if (!x || !y) return std::nullopt;
  const double m = std::max(std::fabs(*x), std::fabs(*y));
  if (m == 0) return false;  // two zeros, one of them not exact
  // A zero reaches as far as its bound, a number its bound times itself.
  const auto reach_of = [&](double v, Radius e) {
    return e.zero() ? Radius() : e * (v == 0 ? 1 / m : std::fabs(v) / m);
  };
  const double reach = relative(reach_of(*x, a.e) + reach_of(*y, b.e));
  const double apart = std::fabs(*x - *y) / m;
  constexpr double kSlack = 0x1p-51, kTiny = 0x1p-1060;
  if (apart * (1 - 0x1p-50) - kSlack > 2 * (reach * (1 + 0x1p-50) + kTiny)) return true;
  if (apart * (1 + 0x1p-50) + kSlack < (reach * (1 - 0x1p-50) - kTiny) / 2) return false;
  return std::nullopt;
}

}  // namespace

bool separated_general(Operand a, Operand b) {
  if (a.e.zero() && b.e.zero()) return true;
  if (!a.e.finite() || !b.e.finite()) return false;
  if (const auto apart = apart_from_exact_zero(a, b)) return *apart;
  if (const auto apart = apart_from_exact_zero(b, a)) return *apart;
  if (const auto apart = separated_on_doubles(a, b)) return *apart;
  return separated_by_weighing(a, b);
}

bool separated_by_weighing(Operand a, Operand b) {
  if (a.e.zero() && b.e.zero()) return true;
  if (!a.e.finite() || !b.e.finite()) return false;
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
    if (e.zero()) continue;
    reach_of(part.raw(), v->raw(), e * (1 + 0x1p-40));
    mpfr_add(limit.raw(), limit.raw(), part.raw(), MPFR_RNDU);
  }
  return mpfr_greater_p(d.raw(), limit.raw()) != 0;
}

bool truth_of_inexact_decided(Operand a) {
  if (a.v.is_bool()) return false;
  if (!a.e.finite()) return false;
  if (is_zero(a.v)) return false;
  // A non-zero number with a relative bound below 1 is not zero.
  return relative(a.e) < 1;
}

}  // namespace brellan::bound
