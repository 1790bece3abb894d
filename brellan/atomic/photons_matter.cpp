// Coherent-state photon statistics, de Broglie wavelengths and the
// Heisenberg bound.
#include "brellan/atomic/photons.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include <mpfr.h>

#include "brellan/shared/constants.h"
#include "brellan/shared/lorentz.h"
#include "brellan/shared/scaled.h"
#include "engine/mp/mpfloat.h"
#include "engine/mp/numbers.h"

namespace brellan {

namespace {

// Whether a term of the Poisson logarithm is so large that its rounding in
// doubles, up to 2^13 x 2^-53 = 1e-12 where it is below 2^13, would cost the
// probability digits it shows.
bool large_log_term(const Term& x) {
  return !x.ok() || !x.value().is_float() || !(std::fabs(x.value().as_float()) < 8192.0);
}

// e^L with L = 2n log(alpha) - alpha^2 - log n!, the logarithm formed at 192
// bits (its terms reach 2^73) and only its exponential rounded to a double.
ov::PyResultOf<double> poisson_at_192_bits(const Term& alpha, const Term& n) {
  OV_TRY(const double a, ov::value_to_f64(alpha.value()));
  OV_TRY(const std::int64_t count, ov::value_to_i64(n.value()));
  constexpr std::uint64_t kBits = 192;
  const ov::MpFloat x = ov::MpFloat::from_double(a, kBits);
  ov::MpFloat n_mp = ov::MpFloat::from_i64(count, kBits);
  ov::MpFloat L(kBits), t(kBits);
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
// logarithm is large, the logarithm at 192 bits.
Term poisson_in_logs(const Term& alpha, const Term& n, const Term& mu) {
  Body body;
  Term L = -mu + 2 * n * log(alpha);
  Term log_factorial = lgamma(n + 1);
  if (!Body::halted() && (large_log_term(mu) || large_log_term(L) || large_log_term(log_factorial))) {
    std::optional<double> P = plain_step([&] { return poisson_at_192_bits(alpha, n); });
    if (P) return Term(ov::Value::from_float(*P));
    return Term::stand_in();
  }
  return exp(L - log_factorial);
}

// A wavelength h / p in nm; where h / p lies below the normal doubles (it has
// lost digits), h 1e9 / p with the exponents kept apart.
Term wavelength_nm(const Term& p) {
  Body body;
  Term lam = Term(H_PLANCK) / p;
  if (!normal_float(lam)) return Scaled(H_PLANCK) * 1e9 / p;
  return lam * 1e9;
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
  // m v outside the normal doubles (below them it has lost digits, or all of
  // them): the wavelength from h/m.
  if (!normal_float(p)) {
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
  Term two_m_K = 2 * m * K;
  Term p_nonrel = sqrt(two_m_K);
  Term p = sqrt(K * (K + 2 * m * C_LIGHT * C_LIGHT)) / C_LIGHT;
  if (!normal_float(two_m_K)) {
    // 2 m e V outside the normal doubles: p = sqrt(2 m e) sqrt(V) sqrt(1 + e V/(2 m c^2)), the same momenta.
    p_nonrel = sqrt(2 * m * E_CHARGE) * sqrt(V);
    p = p_nonrel * sqrt(1 + K / (2 * m * C_LIGHT * C_LIGHT));
  } else if (!finite_float(p) && finite_float(K)) {
    // K (K + 2 m c^2) beyond the doubles while its root is not: the root of each factor.
    p = sqrt(K) * sqrt(K + 2 * m * C_LIGHT * C_LIGHT) / C_LIGHT;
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
  // dp below the normal doubles has lost digits that dp c / e and dp / m keep:
  // both from hbar, the factors ordered so that neither underflows first.
  if (!normal_float(dp)) {
    return outputs(
        {{"dp", dp}, {"dp_eV_per_c", Term(HBAR) * C_LIGHT / EV / 2 / dx}, {"dv", Term(HBAR) / (2 * m) / dx}});
  }
  return outputs({{"dp", dp}, {"dp_eV_per_c", dp * C_LIGHT / EV}, {"dv", dp / m}});
}

}  // namespace brellan
