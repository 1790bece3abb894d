// The notation's functions of multiprecision numbers, on MPFR.
#include "brellan/shared/body.h"

#include <mpfr.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/mp/elementary.h"
#include "engine/mp/mpfloat.h"

namespace brellan::notation {

namespace {

using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// f(a, b) at the working precision where both are numbers MPFR reads, the
// runtime's `fallback` otherwise.
ov::PyResult of_two(MpfrBinary f, ov::PyResult (*fallback)(const ov::Value&, const ov::Value&), const ov::Value& a,
                    const ov::Value& b) {
  auto x = ov::value_to_mpf(a);
  auto y = ov::value_to_mpf(b);
  // One operand that does not convert is enough to send both, as they came, to the fallback.
  if (!x || !y) return fallback(a, b);
  ov::MpFloat r(ov::get_precision());
  f(r.raw(), x->raw(), y->raw(), MPFR_RNDN);
  return ov::mpf_value(std::move(r));
}

}  // namespace

ov::PyResult Atan2::of_mpf(const ov::Value& y, const ov::Value& x) { return of_two(mpfr_atan2, ov::math_atan2, y, x); }

ov::PyResult Hypot::of_mpf(const ov::Value& a, const ov::Value& b) { return of_two(mpfr_hypot, ov::math_hypot, a, b); }

namespace {

using F = ov::MathFn;
using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

ov::PyResult domain_error() { return ov::err_value("math domain error"); }

// Rounds once, to nearest, at the given bits. Outside its domain MPFR returns NaN or an infinity
// instead of an error, so the caller tests the domain first.
ov::PyResult by_mpfr(MpfrUnary f, const ov::MpFloat& x, std::uint64_t bits) {
  ov::MpFloat r(bits);
  f(r.raw(), x.raw(), MPFR_RNDN);
  return ov::mpf_value(std::move(r));
}

// The library's elementary functions of a multiprecision number, as math's
// names them; a complex result is math's domain error.
ov::PyResult elementary(std::string_view name, const ov::MpFloat& x, std::uint64_t bits) {
  // The floor here is 54 bits, one above the 53 that mp_math already ensures.
  ov::PyResultOf<ov::MpFloat> r = ov::mp_elementary_at(name, x, std::max<std::uint64_t>(bits, 54));
  if (!r.ok()) {
    // Kind and message must both match; any other error is handed on unchanged.
    if (r.error().kind == ov::PyErrorKind::Unsupported && r.error().message == "mpc") return domain_error();
    return std::move(r).error();
  }
  return ov::mpf_value(std::move(r).value());
}

// floor, ceil or trunc as a whole number.
ov::PyResult whole(F f, const ov::MpFloat& x) {
  // An mpz can hold neither an infinity nor a NaN, so only finite numbers may reach mpfr_get_z.
  if (!mpfr_number_p(x.raw())) return ov::err_value("cannot convert float infinity to integer");
  mpz_class z;
  // The rounding direction alone tells the three apart: -2.5 gives -3 rounded down (floor), -2
  // rounded up (ceil) and -2 rounded toward zero (trunc).
  mpfr_get_z(z.get_mpz_t(), x.raw(), f == F::Floor ? MPFR_RNDD : f == F::Ceil ? MPFR_RNDU : MPFR_RNDZ);
  return ov::bigint_to_value_checked(std::move(z));
}

// x * 180 / pi or x * pi / 180.
ov::PyResult angle(bool to_degrees, const ov::MpFloat& x, std::uint64_t bits) {
  // Sixteen extra bits keep the rounding errors of pi, the product and the quotient well below the
  // last place of the result.
  ov::MpFloat r(bits + 16);
  const ov::MpFloat pi = ov::mp_const_pi(bits + 16);
  if (to_degrees) {
    mpfr_mul_ui(r.raw(), x.raw(), 180, MPFR_RNDN);
    mpfr_div(r.raw(), r.raw(), pi.raw(), MPFR_RNDN);
  } else {
    mpfr_mul(r.raw(), x.raw(), pi.raw(), MPFR_RNDN);
    mpfr_div_ui(r.raw(), r.raw(), 180, MPFR_RNDN);
  }
  ov::MpFloat out(bits);
  // This rounding brings the guarded value down to the precision asked for.
  mpfr_set(out.raw(), r.raw(), MPFR_RNDN);
  return ov::mpf_value(std::move(out));
}

}  // namespace

// The value must already hold a multiprecision number. Each case tests its domain before calling
// MPFR, so that math's error is returned where MPFR would give a NaN or an infinity.
ov::PyResult mp_math(ov::MathFn f, const ov::Value& value) {
  const ov::MpFloat& x = value.mpf();
  const std::uint64_t bits = std::max<std::uint64_t>(ov::get_precision(), 53);
  // mpfr_sgn gives 0 for a zero of either sign, so -0 does not count as negative and the cases
  // with a pole at zero test for it separately.
  const bool negative = mpfr_sgn(x.raw()) < 0;
  switch (f) {
    case F::Log2:
    case F::Log10:
      if (negative || mpfr_zero_p(x.raw())) return domain_error();
      return by_mpfr(f == F::Log2 ? mpfr_log2 : mpfr_log10, x, bits);
    case F::Log:
      if (negative || mpfr_zero_p(x.raw())) return domain_error();
      return by_mpfr(mpfr_log, x, bits);
    case F::Erf: return by_mpfr(mpfr_erf, x, bits);
    case F::Erfc: return by_mpfr(mpfr_erfc, x, bits);
    case F::Gamma:
      // Gamma has poles at 0, -1, -2 and so on; a negative number between them, such as -2.5, goes
      // through.
      if (mpfr_zero_p(x.raw()) || (negative && mpfr_integer_p(x.raw()))) return domain_error();
      return by_mpfr(mpfr_gamma, x, bits);
    case F::Lgamma: {
      if (mpfr_zero_p(x.raw()) || (negative && mpfr_integer_p(x.raw()))) return domain_error();
      ov::MpFloat r(bits);
      int sign = 0;
      // MPFR returns log|gamma(x)| and hands the sign of gamma back apart; the sign is dropped, so
      // x = -0.5, where gamma is about -3.545, gives about 1.266.
      mpfr_lgamma(r.raw(), &sign, x.raw(), MPFR_RNDN);
      return ov::mpf_value(std::move(r));
    }
    case F::Floor:
    case F::Ceil:
    case F::Trunc: return whole(f, x);
    case F::Degrees:
    case F::Radians: return angle(f == F::Degrees, x, bits);
    case F::Asin:
    case F::Acos:
      // The ends -1 and 1 are allowed here, whereas atanh below refuses them because it is
      // infinite there.
      if (mpfr_cmpabs_ui(x.raw(), 1) > 0) return domain_error();
      return by_mpfr(f == F::Asin ? mpfr_asin : mpfr_acos, x, bits);
    case F::Asinh: return by_mpfr(mpfr_asinh, x, bits);
    case F::Acosh:
      if (mpfr_cmp_ui(x.raw(), 1) < 0) return domain_error();
      return by_mpfr(mpfr_acosh, x, bits);
    case F::Atanh:
      if (mpfr_cmpabs_ui(x.raw(), 1) >= 0) return domain_error();
      return by_mpfr(mpfr_atanh, x, bits);
    case F::Sqrt:
      if (negative) return domain_error();
      return elementary("sqrt", x, bits);
    case F::Log1p:
      // The logarithm of 1 + x needs x above -1; -1 itself is the pole.
      if (mpfr_cmp_si(x.raw(), -1) <= 0) return domain_error();
      return elementary("log1p", x, bits);
    default: break;
  }
  // Functions without a case of their own are looked up by name, with no domain test here: a
  // complex result becomes the domain error inside elementary.
  return elementary(ov::math_fn_name(f), x, bits);
}

}  // namespace brellan::notation
