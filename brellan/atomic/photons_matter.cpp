// Coherent-state photon statistics, de Broglie wavelengths and the
// Heisenberg bound.
#include "brellan/atomic/photons.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include <mpfr.h>

#include "brellan/shared/constants.h"
#include "brellan/shared/lorentz.h"
#include "brellan/shared/rerun.h"
#include "engine/mp/mpfloat.h"
#include "engine/mp/numbers.h"

namespace brellan {

namespace {

// A term of the Poisson logarithm at or above 2^13 is rounded in doubles by
// up to 2^13 x 2^-53 = 1e-12 of the probability, the digits it shows: the
// logarithm is then formed at kPoissonLogBits, far beyond its largest terms
// (2^73), and only its exponential is rounded to a double.
constexpr double kLargeLogTerm = 8192.0;
constexpr std::uint64_t kPoissonLogBits = 192;

// Whether a term of the Poisson logarithm is kLargeLogTerm or more.
bool large_log_term(const Term& x) {
  return !x.ok() || !x.value().is_float() || !(std::fabs(x.value().as_float()) < kLargeLogTerm);
}

// e^L with L = 2n log(alpha) - alpha^2 - log n!, the logarithm formed at
// kPoissonLogBits.
ov::PyResultOf<double> poisson_in_wide_logs(const Term& alpha, const Term& n) {
  OV_TRY(const double a, ov::value_to_f64(alpha.value()));
  OV_TRY(const std::int64_t count, ov::value_to_i64(n.value()));
  const ov::MpFloat x = ov::MpFloat::from_double(a, kPoissonLogBits);
  ov::MpFloat n_mp = ov::MpFloat::from_i64(count, kPoissonLogBits);
  ov::MpFloat L(kPoissonLogBits), t(kPoissonLogBits);
  mpfr_log(L.raw(), x.raw(), MPFR_RNDN);
  mpfr_mul(L.raw(), L.raw(), n_mp.raw(), MPFR_RNDN);
  mpfr_mul_2ui(L.raw(), L.raw(), 1, MPFR_RNDN);
  mpfr_sqr(t.raw(), x.raw(), MPFR_RNDN);
  mpfr_sub(L.raw(), L.raw(), t.raw(), MPFR_RNDN);
  mpfr_add_ui(n_mp.raw(), n_mp.raw(), 1, MPFR_RNDN);
  mpfr_lngamma(t.raw(), n_mp.raw(), MPFR_RNDN);
  mpfr_sub(L.raw(), L.raw(), t.raw(), MPFR_RNDN);
  mpfr_exp(L.raw(), L.raw(), MPFR_RNDN);
  return ov::mpf_to_f64(L);
}

// The Poisson probability mu^n e^-mu / n! with mu = alpha^2, in logarithms
// so that large amplitudes and counts stay finite; where a term of the
// logarithm is large, the logarithm at kPoissonLogBits.
Term poisson_in_logs(const Term& alpha, const Term& n, const Term& mu) {
  Body body;
  Term L = -mu + 2 * n * log(alpha);
  Term log_factorial = lgamma(n + 1);
  if (!Body::halted() && (large_log_term(mu) || large_log_term(L) || large_log_term(log_factorial))) {
    std::optional<double> P = plain_step([&] { return poisson_in_wide_logs(alpha, n); });
    if (P) return Term(ov::Value::from_float(*P));
    return Term::stand_in();
  }
  return exp(L - log_factorial);
}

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
  Term p_nonrel = wide_sqrt(2 * m * K);
  Term p = wide_sqrt(K * (K + 2 * m * C_LIGHT * C_LIGHT)) / C_LIGHT;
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
  require_subluminal(v);
  return outputs(computed<matter_wave>(m, v).outputs);
}

ov::PyResult de_broglie_accelerated_body(Term V, Term particle) {
  Body body;
  refuse_when(V <= 0, "the accelerating voltage must be positive");
  // Every name other than "electron" selects the proton.
  Term m = holds(particle == "electron") ? M_ELECTRON : M_P;
  return outputs(computed<accelerated>(V, m).outputs);
}

ov::PyResult heisenberg_minimum_uncertainty_body(Term dx, Term m) {
  Body body;
  refuse_when(dx <= 0 || m <= 0, "the position uncertainty and the mass must be positive");
  return outputs(computed<spread>(dx, m).outputs);
}

}  // namespace brellan
