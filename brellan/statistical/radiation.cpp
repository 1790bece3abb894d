// Planck's law, Wien's displacement law, the Stefan-Boltzmann law and the
// photon gas.
#include <cmath>

#include "brellan/shared/constants.h"
#include "brellan/statistical/radiation.h"
#include "brellan/statistical/wide.h"

namespace brellan {

namespace {

// Whether Planck's law keeps to the normal doubles: lam k T, lam^5,
// 2 h c^2/lam^5 and the occupation, which is normal while x is and lies
// below 708.
bool planck_in_doubles(double lam, double T) {
  const double lam_k_T = lam * K_B.value * T;
  const double x = H_PLANCK.value * C_LIGHT.value / lam_k_T;
  const double lam5 = lam * lam * (lam * lam) * lam;
  return all_normal({lam * K_B.value, lam_k_T, lam5, 2 * H_PLANCK.value * C_LIGHT.value * C_LIGHT.value / lam5, x}) &&
         x < 708.0;
}

// Planck's law at the wavelength lam, a Float or, in a Wide region, a
// multiprecision value.
ov::PyResult planck_at(const Term& lam, const Term& T) {
  Term x = Term(H_PLANCK) * C_LIGHT / (lam * K_B * T);
  // 1/(e^x - 1) without overflow: past x = 700 it equals e^-x in doubles.
  Term occupation = holds(700 < x) ? Term(wide_exp(-x)) : Term(1 / wide_expm1(x));
  Term B = Term(2) * H_PLANCK * C_LIGHT * C_LIGHT / pow(lam, 5) * occupation;
  return outputs({{"B_lambda", as_float(B)},
                  {"B_lambda_per_nm", as_float(B * 1e-09)},
                  {"occupation", as_float(occupation)},
                  {"x", as_float(x)}});
}

// The Stefan-Boltzmann law at the temperature T, a Float or, in a Wide
// region, a multiprecision value.
ov::PyResult exitance_at(const Term& T, const Term& emissivity, const Term& A) {
  Term M = emissivity * SIGMA_SB * pow(T, 4);
  return outputs({{"sigma", SIGMA_SB}, {"M", as_float(M)}, {"P", as_float(M * A)}});
}

// Whether the photon gas keeps to the normal doubles: k T and its fourth
// power, both densities and n k T.
bool photon_gas_in_doubles(double T) {
  constexpr double hbar_c = HBAR.value * C_LIGHT.value;
  const double kT = K_B.value * T;
  const double kT4 = kT * kT * (kT * kT);
  const double u = PI.value * PI.value / 15 * kT4 / (hbar_c * hbar_c * hbar_c);
  const double q = kT / hbar_c;
  const double n = 2 * ZETA_3.value / (PI.value * PI.value) * (q * q * q);
  return all_normal({kT, kT4, PI.value * PI.value / 15 * kT4, u, n, n * K_B.value, n * K_B.value * T});
}

// The photon gas at the temperature T, a Float or, in a Wide region, a
// multiprecision value.
ov::PyResult photon_gas_at(const Term& T) {
  Term u = pow(Term(PI), 2) / 15 * pow(Term(K_B) * T, 4) / pow(Term(HBAR) * C_LIGHT, 3);
  Term n = Term(2) * ZETA_3 / pow(Term(PI), 2) * pow(Term(K_B) * T / (Term(HBAR) * C_LIGHT), 3);
  return outputs({{"u", as_float(u)},
                  {"n", as_float(n)},
                  {"mean_E_eV", as_float(u / n / EV)},
                  {"mean_E_over_kT", as_float(u / (n * K_B * T))},
                  {"pressure", as_float(u / 3)}});
}

}  // namespace

bool exitance_in_doubles(double T, double emissivity) {
  const double T4 = std::pow(T, 4);
  return all_normal({emissivity * SIGMA_SB.value, T4, emissivity * SIGMA_SB.value * T4});
}

ov::PyResult planck_spectral_radiance_body(Term lam, Term T) {
  Body body;
  refuse_when(lam <= 0 || T <= 0, "the wavelength and the temperature must be positive");
  if (planck_in_doubles(double_of(lam), double_of(T)) || Body::halted()) return planck_at(lam, T);
  Wide wide;
  return planck_at(mpf(lam), T);
}

ov::PyResult wien_peak_body(Term T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  Term b = Term(H_PLANCK) * C_LIGHT / (Term(WIEN_X_WAVELENGTH) * K_B);
  // x' k T below the normal doubles loses digits: x' k/h first there.
  const bool tiny = !std::isnormal(WIEN_X_FREQUENCY.value * K_B.value * double_of(T));
  return outputs({{"lambda_max", b / T},
                  {"lambda_max_nm", b / T * 1e9},
                  {"nu_max", tiny ? Term(Term(WIEN_X_FREQUENCY) * K_B / H_PLANCK * T)
                                  : Term(Term(WIEN_X_FREQUENCY) * K_B * T / H_PLANCK)},
                  {"b", b}});
}

ov::PyResult stefan_boltzmann_body(Term T, Term emissivity, Term A) {
  Body body;
  refuse_when(T <= 0 || A <= 0 || !(0 < emissivity && emissivity <= 1),
              "T and A must be positive and the emissivity between 0 and 1");
  if (exitance_in_doubles(double_of(T), double_of(emissivity)) || Body::halted())
    return exitance_at(T, emissivity, A);
  Wide wide;
  return exitance_at(mpf(T), emissivity, A);
}

ov::PyResult photon_gas_body(Term T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  if (photon_gas_in_doubles(double_of(T)) || Body::halted()) return photon_gas_at(T);
  Wide wide;
  return photon_gas_at(mpf(T));
}

}  // namespace brellan
