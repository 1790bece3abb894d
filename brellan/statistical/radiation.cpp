// Planck's law, Wien's displacement law and the Stefan-Boltzmann law.
#include "brellan/shared/constants.h"
#include "brellan/statistical/radiation.h"
#include "brellan/statistical/shares.h"

namespace brellan {

namespace {

// B_lambda, B_lambda_per_nm, the occupation and x of Planck's law at the
// wavelength lam.
Computed<4> planck(const Term& lam, const Term& T) {
  Term x = Term(H_PLANCK) * C_LIGHT / (lam * K_B * T);
  // 1/(e^x - 1) without overflow: past x = 700, e^-x / (1 - e^-x) is e^-x
  // within e^-700 (1e-304) of itself. On doubles e^-x underflows from
  // x = 745 on, and the route runs the body on multiprecision numbers.
  // However short the wavelength, 1/lam^5 beyond the doubles may lift e^-x
  // back among them: past 700, B is one exponential of its logarithm, so
  // that e^-x, which leaves every range first (past x = 1.5e9), never meets
  // it as a zero.
  if (prefers(700 < x)) {
    Term occupation = within_share(exp(-x), 1e-304);
    Term B = within_share(exp(log(Term(2) * H_PLANCK * C_LIGHT * C_LIGHT / pow(lam, 5)) - x), 1e-304);
    return {{{"B_lambda", B}, {"B_lambda_per_nm", B / 1e9}, {"occupation", occupation}, {"x", x}}};
  }
  Term occupation = 1 / expm1(x);
  Term B = Term(2) * H_PLANCK * C_LIGHT * C_LIGHT / pow(lam, 5) * occupation;
  return {{{"B_lambda", B}, {"B_lambda_per_nm", B / 1e9}, {"occupation", occupation}, {"x", x}}};
}

// lambda_max, lambda_max_nm, nu_max and b at the temperature T, b = h c/(x k)
// and nu_max = x' k T/h: b/T falls below the normal doubles above about
// 1.3e305 K, where its nm do not, and x' k T below them under 5.7e-286 K.
Computed<4> peak(const Term& T) {
  Term b = Term(H_PLANCK) * C_LIGHT / (Term(WIEN_X_WAVELENGTH) * K_B);
  return {{{"lambda_max", b / T},
           {"lambda_max_nm", b / T * 1e9},
           {"nu_max", Term(WIEN_X_FREQUENCY) * K_B * T / H_PLANCK},
           {"b", b}}};
}

// M and P of a grey body at the temperature T.
Computed<2> exitance(const Term& T, const Term& emissivity, const Term& A) {
  Term M = emissivity * SIGMA_SB * pow(T, 4);
  return {{{"M", M}, {"P", M * A}}};
}

}  // namespace

ov::PyResult planck_spectral_radiance_body(const Term& lam, const Term& T) {
  Body body;
  refuse_when(lam <= 0 || T <= 0, "the wavelength and the temperature must be positive");
  return outputs(planck(lam, T).outputs);
}

ov::PyResult wien_peak_body(const Term& T) {
  Body body;
  refuse_when(T <= 0, "the temperature must be positive");
  return outputs(peak(T).outputs);
}

ov::PyResult stefan_boltzmann_body(const Term& T, const Term& emissivity, const Term& A) {
  Body body;
  refuse_when(T <= 0 || A <= 0 || !(0 < emissivity && emissivity <= 1),
              "T and A must be positive and the emissivity between 0 and 1");
  auto [M, P] = exitance(T, emissivity, A).outputs;
  return outputs({{"sigma", SIGMA_SB}, M, P});
}

}  // namespace brellan
