// Elementary functions at the working precision.
#include "engine/mp/elementary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/mp/kernels.h"

namespace ov {

namespace {

// The functions of this path, in the order of their names below.
enum class Fn : std::uint8_t {
  ln, exp, log, sin, cos, tan, sec, csc, cot, sqrt, asin, acos, atan, sinh, cosh, tanh, fabs, expm1, log1p
};

constexpr std::array<std::string_view, 19> kNames = {
    "ln",   "exp",  "log",  "sin",  "cos",  "tan",  "sec",  "csc",  "cot",   "sqrt",
    "asin", "acos", "atan", "sinh", "cosh", "tanh", "fabs", "expm1", "log1p"};

// The function named, none for a name outside the set; the names are at
// most five letters long, so longer ones are not compared.
std::optional<Fn> function_named(std::string_view name) {
  if (name.size() < 2 || name.size() > 5) return std::nullopt;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i].size() == name.size() && kNames[i][0] == name[0] && kNames[i] == name) return static_cast<Fn>(i);
  }
  return std::nullopt;
}

PyError mpc_error() { return err_unsupported("mpc"); }

MpFloat neg_inf(std::uint64_t p) {
  MpFloat r(p);
  mpfr_set_inf(r.raw(), -1);
  return r;
}

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

MpFloat apply(MpfrUnary f, const MpFloat& x, std::uint64_t p) {
  MpFloat r(p);
  f(r.raw(), x.raw(), MPFR_RNDN);
  return r;
}

// expm1 and log1p with guard bits that grow with the smallness of x.
PyResultOf<MpFloat> small_argument(bool expm1, const MpFloat& x, std::uint64_t p) {
  if (x.is_zero()) return x;
  std::uint64_t g = 16;
  // |x| = 0.m * 2^e with 1/2 <= 0.m < 1: |x| < 1 exactly when e <= 0, and
  // then 16 + ceil(-log2 |x|) = 16 + 1 - e, from the exponent of x itself so
  // that a number below the double range keeps its guard.
  if (!x.is_nan() && !x.is_inf() && mpfr_get_exp(x.raw()) <= 0) {
    g = 16 + static_cast<std::uint64_t>(1 - static_cast<std::int64_t>(mpfr_get_exp(x.raw())));
  }
  if (g > 4096) {
    return err_unsupported(expm1 ? "mpmath.expm1 of a tiny argument" : "mpmath.log1p of a tiny argument");
  }
  // Worked at q bits, each step rounded to nearest, then rounded to p bits.
  const std::uint64_t q = p + g + 64;
  if (expm1) {
    MpFloat r = mp_exp(x, q);
    mpfr_sub_ui(r.raw(), r.raw(), 1, MPFR_RNDN);
    mpfr_prec_round(r.raw(), mp_clamp_prec(p), MPFR_RNDN);
    return r;
  }
  MpFloat s(q);
  mpfr_add_ui(s.raw(), x.raw(), 1, MPFR_RNDN);
  if (s.is_zero()) return neg_inf(p);
  if (mpfr_sgn(s.raw()) < 0) return mpc_error();
  mpfr_log(s.raw(), s.raw(), MPFR_RNDN);
  mpfr_prec_round(s.raw(), mp_clamp_prec(p), MPFR_RNDN);
  return s;
}

PyResultOf<MpFloat> quotient(const MpFloat& num, const MpFloat& den, std::uint64_t p) {
  if (den.is_zero()) return err_zero_division();
  MpFloat r(p);
  mpfr_div(r.raw(), num.raw(), den.raw(), MPFR_RNDN);
  return r;
}

PyResultOf<MpFloat> elementary(Fn fn, const MpFloat& x, std::uint64_t p) {
  mp_thread_init();
  switch (fn) {
    case Fn::ln:
    case Fn::log:
      if (x.is_nan()) return MpFloat(p);
      if (x.is_zero()) return neg_inf(p);
      if (x.is_negative()) return mpc_error();
      return apply(mpfr_log, x, p);
    case Fn::exp: return mp_exp(x, p);
    case Fn::sin: return mp_sin(x, p);
    case Fn::cos: return mp_cos(x, p);
    case Fn::tan: return apply(mpfr_tan, x, p);
    case Fn::sec:
    case Fn::csc:
    case Fn::cot: {
      MpFloat s = mp_sin(x, p);
      MpFloat c = mp_cos(x, p);
      MpFloat one(p);
      mpfr_set_ui(one.raw(), 1, MPFR_RNDN);
      if (fn == Fn::sec) return quotient(one, c, p);
      if (fn == Fn::csc) return quotient(one, s, p);
      return quotient(c, s, p);
    }
    case Fn::sqrt:
      if (!x.is_nan() && !x.is_zero() && x.is_negative()) return mpc_error();
      return apply(mpfr_sqrt, x, p);
    case Fn::asin:
    case Fn::acos:
      if (std::fabs(mpf_to_f64(x)) > 1.0) return mpc_error();
      return apply(fn == Fn::asin ? mpfr_asin : mpfr_acos, x, p);
    case Fn::atan: return apply(mpfr_atan, x, p);
    case Fn::sinh: return apply(mpfr_sinh, x, p);
    case Fn::cosh: return apply(mpfr_cosh, x, p);
    case Fn::tanh: return apply(mpfr_tanh, x, p);
    case Fn::fabs: {
      MpFloat r(x.prec());
      mpfr_abs(r.raw(), x.raw(), MPFR_RNDN);
      return r;
    }
    case Fn::expm1: return small_argument(true, x, p);
    case Fn::log1p: break;
  }
  return small_argument(false, x, p);
}

}  // namespace

PyResultOf<MpFloat> mp_elementary_at(std::string_view name, const MpFloat& x, std::uint64_t p) {
  // A name outside the set takes the last row, as log1p.
  return elementary(function_named(name).value_or(Fn::log1p), x, p);
}

std::optional<PyResult> mp_elementary(std::string_view name, const Value& arg) {
  const std::uint64_t p = get_precision();
  if (p < 54) return std::nullopt;
  std::optional<Fn> fn = function_named(name);
  if (!fn) return std::nullopt;
  // The argument as value_to_mpf gives it: an Mpf as it is, a Float exactly
  // at max(p, 64) bits in this thread's reused number (no call below comes
  // back here), any other number converted.
  const MpFloat* x = nullptr;
  std::optional<MpFloat> converted;
  if (arg.is_mpf()) {
    x = &arg.mpf();
  } else if (arg.is_float()) {
    thread_local MpFloat float_argument(64);
    mp_limb_t limb[1];
    mpfr_t exact;
    mpf_view_double(exact, limb, arg.as_float());
    mpfr_set_prec(float_argument.raw(), mp_clamp_prec(std::max<std::uint64_t>(p, 64)));
    mpfr_set(float_argument.raw(), exact, MPFR_RNDN);
    x = &float_argument;
  } else {
    converted = value_to_mpf(arg);
    if (!converted) return std::nullopt;
    x = &*converted;
  }
  PyResultOf<MpFloat> r = elementary(*fn, *x, p);
  if (!r.ok()) return PyResult(std::move(r).error());
  return PyResult(mpf_to_value(std::move(r).value()));
}

}  // namespace ov
