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

// expm1 and log1p by the library's own functions: rounded correctly to p
// bits for every argument, and as cheap for a tiny one (far below the
// doubles, where they are x rounded or one step from it) as for any other.
PyResultOf<MpFloat> small_argument(bool expm1, const MpFloat& x, std::uint64_t p) {
  if (x.is_zero()) return x;
  if (expm1) return apply(mpfr_expm1, x, p);
  if (!x.is_nan()) {
    const int side = mpfr_cmp_si(x.raw(), -1);
    if (side == 0) return neg_inf(p);
    if (side < 0) return mpc_error();
  }
  return apply(mpfr_log1p, x, p);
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
