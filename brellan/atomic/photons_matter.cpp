// Coherent-state photon statistics, de Broglie wavelengths and the
// Heisenberg bound.
#include "brellan/atomic/photons.h"
#include "brellan/constants.h"
#include "brellan/relativity/lorentz.h"

namespace brellan {

namespace {

// The Poisson probability mu^n e^-mu / n! with mu = alpha^2, in logarithms
// so that large amplitudes and counts stay finite.
Term poisson_in_logs(const Term& alpha, const Term& n, const Term& mu) {
  Body body;
  Term L = -mu + 2 * n * log(alpha);
  Term L_n = L - lgamma(n + 1);
  return exp(L_n);
}

// A wavelength h / p in nm.
Term wavelength_nm(const Term& p) {
  Body body;
  return Term(H_PLANCK) / p * 1e9;
}

}  // namespace

ov::PyResult coherent_state_photon_statistics_body(Term alpha, Term n) {
  Body body;
  refuse_when(alpha < 0, "give |alpha| (a non-negative number)");
  refuse_when(n < 0, "n must be a whole number >= 0");
  Term mu = alpha * alpha;
  Term P = holds(alpha == 0) ? Term(holds(n == 0) ? 1.0 : 0.0) : poisson_in_logs(alpha, n, mu);
  // A coherent state's variance equals its mean.
  return outputs({{"P_n", P}, {"mean_n", mu}, {"variance", mu}, {"P_0", exp(-mu)}});
}

ov::PyResult de_broglie_wavelength_mv_body(Term m, Term v) {
  Body body;
  refuse_unless(0 < m && isfinite(m), "the mass must be positive");
  refuse_unless(0 < v, "the speed must be positive");
  Term beta = require_subluminal(v);
  Term p = m * v;
  Term gamma = gamma_from_beta(beta);
  Term p_rel = p * gamma;
  // m v below the range of doubles while h/(m v) is not: the wavelength from h/m.
  if (holds(p == 0)) {
    Term lam = Term(H_PLANCK) / m / v;
    return outputs({{"p", p},
                    {"lam", lam},
                    {"lambda_nm", lam * 1e9},
                    {"lambda_rel_nm", lam / gamma * 1e9},
                    {"inv_lambda", m / H_PLANCK * v},
                    {"beta", beta}});
  }
  return outputs({{"p", p},
                  {"lam", Term(H_PLANCK) / p},
                  {"lambda_nm", wavelength_nm(p)},
                  {"lambda_rel_nm", wavelength_nm(p_rel)},
                  {"inv_lambda", p / H_PLANCK},
                  {"beta", beta}});
}

ov::PyResult de_broglie_accelerated_body(Term V, Term particle) {
  Body body;
  refuse_when(V <= 0, "the accelerating voltage must be positive");
  // Every name other than "electron" selects the proton.
  Term m = holds(particle == "electron") ? M_ELECTRON : M_P;
  Term K = E_CHARGE * V;
  Term p_nonrel = sqrt(2 * m * K);
  Term p = sqrt(K * (K + 2 * m * C_LIGHT * C_LIGHT)) / C_LIGHT;
  // 2 m e V below the range of doubles: p = sqrt(2 m e) sqrt(V) sqrt(1 + e V/(2 m c^2)), the same momenta.
  if (holds(p_nonrel == 0)) {
    p_nonrel = sqrt(2 * m * E_CHARGE) * sqrt(V);
    p = p_nonrel * sqrt(1 + K / (2 * m * C_LIGHT * C_LIGHT));
  }
  // The kinetic energy e V in electronvolts is the voltage itself.
  return outputs({{"lambda_nonrel", Term(H_PLANCK) / p_nonrel},
                  {"lambda_nonrel_nm", wavelength_nm(p_nonrel)},
                  {"lambda_rel", Term(H_PLANCK) / p},
                  {"lambda_rel_nm", wavelength_nm(p)},
                  {"p", p},
                  {"K_eV", V}});
}

ov::PyResult heisenberg_minimum_uncertainty_body(Term dx, Term m) {
  Body body;
  refuse_when(dx <= 0 || m <= 0, "the position uncertainty and the mass must be positive");
  Term dp = Term(HBAR) / (2 * dx);
  return outputs({{"dp", dp}, {"dp_eV_per_c", dp * C_LIGHT / EV}, {"dv", dp / m}});
}

}  // namespace brellan
