/*
 * Computes atan2 and the conversion from radians to degrees with MPFR at the current precision,
 * leaving operands that do not convert to the ordinary library functions.
 */
#include "brellan/shared/wide_math.h"

#include <mpfr.h>

#include <utility>

#include "engine/mp/mpfloat.h"

namespace brellan::notation {

ov::PyResult WideAtan2::of_mpf(const ov::Value& y, const ov::Value& x) {
  auto a = ov::value_to_mpf(y);
  auto b = ov::value_to_mpf(x);
  if (!a || !b) return ov::math_atan2(y, x);
  ov::MpFloat r(ov::get_precision());
  mpfr_atan2(r.raw(), a->raw(), b->raw(), MPFR_RNDN);
  return ov::mpf_value(std::move(r));
}

ov::PyResult WideDegrees::of_mpf(const ov::Value& x) {
  auto a = ov::value_to_mpf(x);
  if (!a) return Math<ov::MathFn::Degrees>::call(x);
  const std::uint64_t bits = ov::get_precision();
  ov::MpFloat r(bits);
  // Two steps, x times 180 and then over pi, each rounded to nearest in r.
  mpfr_mul_ui(r.raw(), a->raw(), 180, MPFR_RNDN);
  mpfr_div(r.raw(), r.raw(), ov::mp_const_pi(bits).raw(), MPFR_RNDN);
  return ov::mpf_value(std::move(r));
}

}  // namespace brellan::notation
