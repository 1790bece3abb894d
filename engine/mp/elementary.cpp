// Elementary functions at the working precision.
#include "engine/mp/elementary.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/mp/kernels.h"

namespace ov {

namespace {

constexpr std::array<std::string_view, 19> kNames = {
    "ln",   "exp",  "log",  "sin",  "cos",  "tan",  "sec",  "csc",  "cot",   "sqrt",
    "asin", "acos", "atan", "sinh", "cosh", "tanh", "fabs", "expm1", "log1p"};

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
  if (!x.is_nan() && !x.is_inf()) {
    // |x| < 1: 16 + ceil(-log2 |x|), from the exponent of x itself so that a
    // number below the double range keeps its guard.
    MpFloat ax(x.prec());
    mpfr_abs(ax.raw(), x.raw(), MPFR_RNDN);
    if (mpfr_cmp_ui(ax.raw(), 1) < 0) {
      // |x| = 0.m * 2^e with 1/2 <= 0.m < 1, so ceil(-log2 |x|) = 1 - e.
      std::int64_t c = 1 - static_cast<std::int64_t>(mpfr_get_exp(ax.raw()));
      g = 16 + static_cast<std::uint64_t>(c);
    }
  }
  if (g > 4096) {
    return err_unsupported(expm1 ? "mpmath.expm1 of a tiny argument" : "mpmath.log1p of a tiny argument");
  }
  const std::uint64_t q = p + g + 64;
  MpFloat one(q);
  mpfr_set_ui(one.raw(), 1, MPFR_RNDN);
  MpFloat r(q);
  if (expm1) {
    MpFloat e = mp_exp(x, q);
    mpfr_sub(r.raw(), e.raw(), one.raw(), MPFR_RNDN);
  } else {
    MpFloat s(q);
    mpfr_add(s.raw(), x.raw(), one.raw(), MPFR_RNDN);
    if (s.is_zero()) return neg_inf(p);
    if (mpfr_sgn(s.raw()) < 0) return mpc_error();
    mpfr_log(r.raw(), s.raw(), MPFR_RNDN);
  }
  MpFloat out(p);
  mpfr_set(out.raw(), r.raw(), MPFR_RNDN);
  return out;
}

PyResultOf<MpFloat> quotient(const MpFloat& num, const MpFloat& den, std::uint64_t p) {
  if (den.is_zero()) return err_zero_division();
  MpFloat r(p);
  mpfr_div(r.raw(), num.raw(), den.raw(), MPFR_RNDN);
  return r;
}

}  // namespace

PyResultOf<MpFloat> mp_elementary_at(std::string_view name, const MpFloat& x, std::uint64_t p) {
  mp_thread_init();
  if (name == "ln" || name == "log") {
    if (x.is_nan()) return MpFloat(p);
    if (x.is_zero()) return neg_inf(p);
    if (x.is_negative()) return mpc_error();
    return apply(mpfr_log, x, p);
  }
  if (name == "exp") return mp_exp(x, p);
  if (name == "sin") return mp_sin(x, p);
  if (name == "cos") return mp_cos(x, p);
  if (name == "tan") return apply(mpfr_tan, x, p);
  if (name == "sec" || name == "csc" || name == "cot") {
    MpFloat s = mp_sin(x, p);
    MpFloat c = mp_cos(x, p);
    MpFloat one(p);
    mpfr_set_ui(one.raw(), 1, MPFR_RNDN);
    if (name == "sec") return quotient(one, c, p);
    if (name == "csc") return quotient(one, s, p);
    return quotient(c, s, p);
  }
  if (name == "sqrt") {
    if (!x.is_nan() && !x.is_zero() && x.is_negative()) return mpc_error();
    return apply(mpfr_sqrt, x, p);
  }
  if (name == "asin" || name == "acos") {
    if (std::fabs(mpf_to_f64(x)) > 1.0) return mpc_error();
    return apply(name == "asin" ? mpfr_asin : mpfr_acos, x, p);
  }
  if (name == "atan") return apply(mpfr_atan, x, p);
  if (name == "sinh") return apply(mpfr_sinh, x, p);
  if (name == "cosh") return apply(mpfr_cosh, x, p);
  if (name == "tanh") return apply(mpfr_tanh, x, p);
  if (name == "fabs") {
    MpFloat r(x.prec());
    mpfr_abs(r.raw(), x.raw(), MPFR_RNDN);
    return r;
  }
  if (name == "expm1") return small_argument(true, x, p);
  return small_argument(false, x, p);
}

std::optional<PyResult> mp_elementary(std::string_view name, const Value& arg) {
  const std::uint64_t p = get_precision();
  if (p < 54) return std::nullopt;
  bool known = false;
  for (std::string_view n : kNames) known = known || n == name;
  if (!known) return std::nullopt;
  std::optional<MpFloat> x = value_to_mpf(arg);
  if (!x) return std::nullopt;
  PyResultOf<MpFloat> r = mp_elementary_at(name, *x, p);
  if (!r.ok()) return PyResult(std::move(r).error());
  return PyResult(mpf_to_value(std::move(r).value()));
}

}  // namespace ov
