// Lorentz factor, time dilation, length contraction; rest energy, energy and
// momentum.
#include "brellan/shared/constants.h"
#include "brellan/shared/lorentz.h"
#include "brellan/relativity/procedures.h"

namespace brellan {

namespace {

constexpr const char* kSpeedMagnitude = "give the speed as a magnitude (v >= 0)";
constexpr const char* kMassPositive = "the mass must be positive";

// gamma, beta and gamma - 1 of a speed v; gamma - 1 holds the square of
// beta, which a tiny speed takes below the normal doubles.
Computed<3> lorentz(const Term& v) {
  Term beta = beta_of(v);
  return {{{"gamma", gamma_from_beta(beta)}, {"beta", beta}, {"gamma_minus_1", gamma_minus_one(beta)}}};
}

// t, gamma and t - t0 of a clock of proper time t0 at speed v.
Computed<3> dilated(const Term& t0, const Term& v) {
  Term beta = beta_of(v);
  Term gamma = gamma_from_beta(beta);
  return {{{"t", gamma * t0}, {"gamma", gamma}, {"difference", gamma_minus_one(beta) * t0}}};
}

// L, gamma and L0 - L of a rod of proper length L0 at speed v; L0 (gamma - 1)
// may pass the largest double before the factor s brings it back.
Computed<3> contracted(const Term& L0, const Term& v) {
  Term beta = beta_of(v);
  Term s = inverse_gamma(beta);
  return {{{"L", L0 * s}, {"gamma", 1 / s}, {"shortening", L0 * gamma_minus_one(beta) * s}}};
}

// E, E_MeV and E_kWh of a mass m at rest; m c^2 of a huge mass may pass the
// largest double where E in kWh does not.
Computed<3> at_rest(const Term& m) {
  Term E = m * C_LIGHT * C_LIGHT;
  return {{{"E", E}, {"E_MeV", E / MEV}, {"E_kWh", E / 3600000.0}}};
}

// p, E, K, E0, gamma, E_MeV, K_MeV and pc_MeV of a mass m at speed v.
Computed<8> moving(const Term& m, const Term& v) {
  Term beta = beta_of(v);
  Term gamma = gamma_from_beta(beta);
  Term E0 = m * C_LIGHT * C_LIGHT;
  // The outputs in MeV form their products again rather than reuse E, K and p.
  return {{{"p", gamma * m * v},
                   {"E", gamma * E0},
                   {"K", gamma_minus_one(beta) * E0},
                   {"E0", E0},
                   {"gamma", gamma},
                   {"E_MeV", gamma * E0 / MEV},
                   {"K_MeV", gamma_minus_one(beta) * E0 / MEV},
                   {"pc_MeV", gamma * m * v * C_LIGHT / MEV}}};
}

// E, K, v, beta, gamma, E_MeV and K_MeV of a mass m with momentum p.
Computed<7> energetic(const Term& m, const Term& p) {
  Term mc2 = m * C_LIGHT * C_LIGHT;
  Term pc = p * C_LIGHT;
  Term E = hypot(pc, mc2);
  Term K = pc * pc / (E + mc2);
  // v and beta each divide pc by E.
  return {{{"E", E},
                   {"K", K},
                   {"v", pc / E * C_LIGHT},
                   {"beta", pc / E},
                   {"gamma", E / mc2},
                   {"E_MeV", E / MEV},
                   {"K_MeV", K / MEV}}};
}

// v, beta, gamma, p and pc_MeV of a mass m with kinetic energy K.
Computed<5> kinetic(const Term& m, const Term& K) {
  Term mc2 = m * C_LIGHT * C_LIGHT;
  Term gamma = 1 + K / mc2;
  Term pc2 = K * (K + 2 * mc2);
  Term pc = sqrt(pc2);
  Term beta = pc / (K + mc2);
  return {{{"v", beta * C_LIGHT}, {"beta", beta}, {"gamma", gamma}, {"p", pc / C_LIGHT}, {"pc_MeV", pc / MEV}}};
}

}  // namespace

ov::PyResult lorentz_factor_body(const Term& v) {
  Body body;
  refuse_when(v < 0, kSpeedMagnitude);
  require_subluminal(v);
  return outputs(lorentz(v).outputs);
}

ov::PyResult time_dilation_body(const Term& t0, const Term& v) {
  Body body;
  refuse_when(t0 <= 0, "the proper time must be positive");
  refuse_when(v < 0, kSpeedMagnitude);
  require_subluminal(v);
  return outputs(dilated(t0, v).outputs);
}

ov::PyResult length_contraction_body(const Term& L0, const Term& v) {
  Body body;
  refuse_when(L0 <= 0, "the proper length must be positive");
  refuse_when(v < 0, kSpeedMagnitude);
  require_subluminal(v);
  return outputs(contracted(L0, v).outputs);
}

ov::PyResult rest_energy_body(const Term& m) {
  Body body;
  refuse_unless(0 < m && isfinite(m), kMassPositive);
  return outputs(at_rest(m).outputs);
}

ov::PyResult relativistic_momentum_energy_body(const Term& m, const Term& v) {
  Body body;
  refuse_when(m <= 0, kMassPositive);
  refuse_when(v < 0, kSpeedMagnitude);
  require_subluminal(v);
  return outputs(moving(m, v).outputs);
}

ov::PyResult relativistic_energy_from_momentum_body(const Term& m, const Term& p) {
  Body body;
  refuse_when(m <= 0, kMassPositive);
  refuse_when(p < 0, "give the momentum as a magnitude (p >= 0)");
  return outputs(energetic(m, p).outputs);
}

ov::PyResult relativistic_speed_from_kinetic_energy_body(const Term& m, const Term& K) {
  Body body;
  refuse_when(m <= 0 || K < 0, "the mass must be positive and the kinetic energy non-negative");
  return outputs(kinetic(m, K).outputs);
}

}  // namespace brellan
