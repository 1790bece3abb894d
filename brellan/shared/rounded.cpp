/*
 * Turns a longer MPFR result into a Term of the run, measuring the distance the rounding actually
 * moved it instead of assuming half a unit.
 */
#include "brellan/shared/rounded.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/mp/numbers.h"

namespace brellan {

std::optional<Term> rounded_to_run(const ov::MpFloat& v, const ov::MpFloat& reach) {
  const std::uint64_t bits = Route::bits();
  ov::MpFloat nearest(bits);
  ov::Value value;
  if (Route::exact()) {
    mpfr_set(nearest.raw(), v.raw(), MPFR_RNDN);
    value = ov::mpf_value(nearest);
  } else {
    const double d = mpfr_get_d(v.raw(), MPFR_RNDN);
    // Infinity, NaN and subnormals stop here; a v so small that it rounds to 0 passes, and its
    // whole size then counts in the bound.
    if (d != 0 && !std::isnormal(d)) return std::nullopt;
    mpfr_set_d(nearest.raw(), d, MPFR_RNDN);
    value = ov::Value::from_float(d);
  }
  // |nearest - v| + reach, over |nearest| (1 for a zero), in units of 2^-bits.
  ov::MpFloat error(64);
  ov::MpFloat apart(v.prec() + bits + 2);
  mpfr_sub(apart.raw(), nearest.raw(), v.raw(), MPFR_RNDN);  // exact: both lie on v's grid near v
  mpfr_abs(apart.raw(), apart.raw(), MPFR_RNDN);
  // From here on every inexact step rounds up, so the bound cannot come out too small.
  mpfr_add(error.raw(), apart.raw(), reach.raw(), MPFR_RNDU);
  if (!mpfr_zero_p(nearest.raw())) {
    mpfr_abs(nearest.raw(), nearest.raw(), MPFR_RNDN);
    mpfr_div(error.raw(), error.raw(), nearest.raw(), MPFR_RNDU);
  }
  // On doubles with reach 0, v = 1 + 2^-54 rounds to 1, and the distance 2^-54 times 2^53 gives a
  // bound of 0.5.
  mpfr_mul_2si(error.raw(), error.raw(), static_cast<long>(bits), MPFR_RNDU);
  return Term(std::move(value), mpfr_get_d(error.raw(), MPFR_RNDU));
}

}  // namespace brellan
