// Coherent-state photon statistics, de Broglie wavelengths and the
// Heisenberg bound.
#include "brellan/atomic/photons.h"

#include "brellan/atomic/poisson.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/lorentz.h"

namespace brellan {

namespace {

// p, the wavelengths h / p and h / (gamma p) and 1 / lambda of a mass m at
// speed v.
Computed<6> matter_wave(const Term& m, const Term& v) {
  Term beta = beta_of(v);
  Term p = m * v;
  Term gamma = gamma_from_beta(beta);
  Term lam = Term(H_PLANCK) / p;
  return {{{"p", p},
           {"lam", lam},
           {"lambda_nm", lam * 1e9},
           {"lambda_rel_nm", Term(H_PLANCK) / (p * gamma) * 1e9},
           {"inv_lambda", p / H_PLANCK},
           {"beta", beta}}};
}

// The wavelengths of a particle of mass m accelerated through V, without
// and with relativity; the kinetic energy e V in electronvolts is the
// voltage itself.
Computed<6> accelerated(const Term& V, const Term& m) {
  Term K = E_CHARGE * V;
  Term p_nonrel = sqrt(2 * m * K);
  Term p = sqrt(K * (K + 2 * m * C_LIGHT * C_LIGHT)) / C_LIGHT;
  Term lam_nonrel = Term(H_PLANCK) / p_nonrel;
  Term lam = Term(H_PLANCK) / p;
  return {{{"lambda_nonrel", lam_nonrel},
           {"lambda_nonrel_nm", lam_nonrel * 1e9},
           {"lambda_rel", lam},
           {"lambda_rel_nm", lam * 1e9},
           {"p", p},
           {"K_eV", V}}};
}

// The smallest momentum spread of a particle localised within dx, and its
// velocity spread.
Computed<3> spread(const Term& dx, const Term& m) {
  Term dp = Term(HBAR) / (2 * dx);
  return {{{"dp", dp}, {"dp_eV_per_c", dp * C_LIGHT / EV}, {"dv", dp / m}}};
}

}  // namespace

ov::PyResult coherent_state_photon_statistics_body(const Term& alpha, const Term& n) {
  Body body;
  refuse_when(alpha < 0, "give |alpha| (a non-negative number)");
  refuse_when(n < 0, "n must be a whole number >= 0");
  Term mu = alpha * alpha;
  Term P_0 = exp(-mu);
  Term P = holds(alpha == 0) ? Term(holds(n == 0) ? 1.0 : 0.0) : poisson_probability(mu, n, P_0);
  // A coherent state's variance equals its mean.
  return outputs({{"P_n", P}, {"mean_n", mu}, {"variance", mu}, {"P_0", P_0}});
}

ov::PyResult de_broglie_wavelength_mv_body(const Term& m, const Term& v) {
  Body body;
  refuse_unless(0 < m && isfinite(m), "the mass must be positive");
  refuse_unless(0 < v, "the speed must be positive");
  require_subluminal(v);
  return outputs(matter_wave(m, v).outputs);
}

ov::PyResult de_broglie_accelerated_body(const Term& V, const Term& particle) {
  Body body;
  refuse_when(V <= 0, "the accelerating voltage must be positive");
  // Every name other than "electron" selects the proton.
  Term m = holds(particle == "electron") ? M_ELECTRON : M_P;
  return outputs(accelerated(V, m).outputs);
}

ov::PyResult heisenberg_minimum_uncertainty_body(const Term& dx, const Term& m) {
  Body body;
  refuse_when(dx <= 0 || m <= 0, "the position uncertainty and the mass must be positive");
  return outputs(spread(dx, m).outputs);
}

}  // namespace brellan
