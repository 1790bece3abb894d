// The phase k a of a barrier above its top formed from its inputs as given.
#include "brellan/wells/barrier_phase.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "brellan/shared/constants.h"
#include "brellan/shared/typed_inputs.h"
#include "brellan/shared/wide_math.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

namespace {

// The bits a long phase is formed with below its unit: sin(k a) is then
// that of the given inputs to far below the digits shown.
constexpr long kPhaseGuardBits = 128;

// Planck's constant as the SI defines it, exactly: the decimal that the
// model's constant is the nearest double to, and reads back as. A long
// phase divides by h, and the double's own last unit would move it by more
// than a radian.
ov::MpFloat exact_planck(std::uint64_t bits) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, H_PLANCK.value).ptr;
  *end = '\0';
  return ov::mpf_from_decimal(text, bits);
}

// An input of a long phase at `bits` bits as it was given: the number typed
// (its decimal read at those bits: a phase of 1e254 rad needs far more than
// the 160 bits an input is given with), or its double.
ov::MpFloat phase_input(const Term& x, std::string_view symbol, std::uint64_t bits) {
  const Term exact = exact_input(x, symbol, bits);
  ov::MpFloat out(bits);
  if (is_wide(exact))
    mpfr_set(out.raw(), exact.value().mpf().raw(), MPFR_RNDN);
  else
    mpfr_set_d(out.raw(), exact.ok() && exact.value().is_float() ? exact.value().as_float() : 0.0, MPFR_RNDN);
  return out;
}

// The exponent e of a positive x = f 2^e, 1 <= f < 2.
long binary_exponent(const Term& x) { return static_cast<long>(mpfr_get_exp(phase_input(x, {}, 64).raw())) - 1; }

}  // namespace

double exact_phase_sine_squared(const Term& E, const Term& V0, const Term& a, const Term& m) {
  // k a is below 2^(size) (1/hbar is below 2^113).
  const long size = binary_exponent(a) + (binary_exponent(m) + binary_exponent(E) + 3) / 2 + 114;
  const std::uint64_t p = static_cast<std::uint64_t>(std::max(0L, size) + kPhaseGuardBits);
  ov::MpFloat x = phase_input(E, "E", p);
  mpfr_sub(x.raw(), x.raw(), phase_input(V0, "V0", p).raw(), MPFR_RNDN);
  mpfr_mul(x.raw(), x.raw(), phase_input(m, "m", p).raw(), MPFR_RNDN);
  mpfr_mul_2ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  mpfr_sqrt(x.raw(), x.raw(), MPFR_RNDN);
  mpfr_mul(x.raw(), x.raw(), phase_input(a, "a", p).raw(), MPFR_RNDN);
  mpfr_mul_2ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  const ov::MpFloat pi = ov::mp_const_pi(p);
  mpfr_mul(x.raw(), x.raw(), pi.raw(), MPFR_RNDN);
  const ov::MpFloat h = exact_planck(p);
  mpfr_div(x.raw(), x.raw(), h.raw(), MPFR_RNDN);
  mpfr_sin(x.raw(), x.raw(), MPFR_RNDN);
  const double s = mpfr_get_d(x.raw(), MPFR_RNDN);
  return s * s;
}

}  // namespace brellan
