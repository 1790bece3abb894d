// The photon gas: the energy density, number density, mean photon energy
// and pressure of blackbody radiation.
#include <mpfr.h>

#include <cmath>

#include "brellan/shared/constants.h"
#include "brellan/statistical/radiation.h"

namespace brellan {

namespace {

// A quantity of the photon gas whose power of T has left every range (past
// 2^2^31, where the multiprecision numbers hold none): as e^L, L its
// logarithm, stopped at L = 1000. e^1000 lies far beyond the largest double
// (e^709.8), as the quantity does: the answer shows null for either, and the
// route holds it as a number, where more bits would never make an overflow
// one.
Term beyond_every_range(const Term& L) { return exp(min(L, 1000.0)); }

// Whether a formula's value is a number (a finite double, or a
// multiprecision number that did not overflow): plain code for a choice.
bool a_number(const Term& x) {
  if (!x.ok()) return true;  // the body's error is its result
  const ov::Value& v = x.value();
  return v.is_float() ? std::isfinite(v.as_float()) : !v.is_mpf() || mpfr_number_p(v.mpf().raw());
}

// The photon gas at the temperature T. The mean photon energy u/n is kT
// times pi^4 / (30 zeta(3)), whatever T: formed so, it stays a number where
// u and n themselves lie below (or beyond) every range.
Computed<5> photon_gas(const Term& T) {
  Term kT = Term(K_B) * T;
  Term hc = Term(HBAR) * C_LIGHT;
  Term pi2 = pow(Term(PI), 2);
  Term u = pi2 / 15 * pow(kT, 4) / pow(hc, 3);
  if (!a_number(u)) u = beyond_every_range(log(pi2 / 15) + 4 * log(kT) - 3 * log(hc));
  Term n = Term(2) * ZETA_3 / pi2 * pow(kT / hc, 3);
  if (!a_number(n)) n = beyond_every_range(log(Term(2) * ZETA_3 / pi2) + 3 * log(kT / hc));
  Term per_kT = pi2 * pi2 / (30 * Term(ZETA_3));
  return {{{"u", u}, {"n", n}, {"mean_E_eV", per_kT * kT / EV}, {"mean_E_over_kT", per_kT}, {"pressure", u / 3}}};
}

}  // namespace

ov::PyResult photon_gas_body(const Term& T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  return outputs(photon_gas(T).outputs);
}

}  // namespace brellan
