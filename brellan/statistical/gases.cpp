// The thermal de Broglie wavelength, the Fermi sphere of an electron gas and
// the Fermi energies built on it, and Bose-Einstein condensation.
#include "brellan/shared/constants.h"
#include "brellan/statistical/gases.h"

namespace brellan {

namespace {

// lambda_th, lambda_th_nm and n_Q of a mass m at T.
Computed<3> thermal(const Term& m, const Term& T) {
  Term lam = thermal_wavelength(m, T);
  // n_Q as a power of the unrounded wavelength, not 1 over a cube.
  return {{{"lambda_th", lam}, {"lambda_th_nm", lam * 1e9}, {"n_Q", pow(lam, -Term(3))}}};
}

// The free-electron outputs from the density n.
Computed<5> free_electrons(const Term& n) {
  auto [k_F, E_F] = fermi_sphere(n);
  return {{{"E_F_eV", E_F / EV},
           {"E_F", E_F},
           {"T_F", E_F / K_B},
           {"k_F", k_F},
           {"v_F", Term(HBAR) * k_F / M_ELECTRON}}};
}

// The metal's outputs from its mass density, molar mass and valence.
Computed<4> metal(const Term& rho, const Term& M, const Term& z) {
  Term n = z * rho * N_A / M;
  auto [k_F, E_F] = fermi_sphere(n);
  return {{{"n", n}, {"E_F_eV", E_F / EV}, {"T_F", E_F / K_B}, {"v_F", Term(HBAR) * k_F / M_ELECTRON}}};
}

// T_c = (2 pi hbar^2/(m k)) (n/zeta(3/2))^(2/3), and the wavelength at T_c
// from n lambda^3 = zeta(3/2) itself.
Computed<2> condensation(const Term& n, const Term& m) {
  Term a = Term(2) * PI * pow(Term(HBAR), 2) / (m * K_B);
  return {{{"T_c", a * thirds_power(n / ZETA_3_2, 2)}, {"lambda_c", thirds_power(Term(ZETA_3_2) / n, 1)}}};
}

}  // namespace

Term thermal_wavelength(const Term& m, const Term& T) { return Term(H_PLANCK) / sqrt(Term(2) * PI * m * K_B * T); }

Term thirds_power(const Term& x, int k) { return pow(x, Term(k) / 3); }

ov::PyResult thermal_de_broglie_wavelength_body(const Term& m, const Term& T) {
  Body body;
  refuse_when(m <= 0 || T <= 0, "the mass and the temperature must be positive");
  return outputs(thermal(m, T).outputs);
}

std::array<Term, 2> fermi_sphere(const Term& n) {
  Term k_F = thirds_power(Term(3) * pow(Term(PI), 2) * n, 1);
  Term E_F = pow(Term(HBAR), 2) * pow(k_F, 2) / (Term(2) * M_ELECTRON);
  return {k_F, E_F};
}

ov::PyResult fermi_energy_free_electrons_body(const Term& n) {
  Body body;
  refuse_when(n <= 0, "the electron density must be positive");
  return outputs(free_electrons(n).outputs);
}

ov::PyResult fermi_energy_metal_body(const Term& rho, const Term& M, const Term& z) {
  Body body;
  refuse_when(rho <= 0 || M <= 0 || z < 1, "density and molar mass must be positive and the valence at least 1");
  return outputs(metal(rho, M, z).outputs);
}

ov::PyResult bec_critical_temperature_body(const Term& n, const Term& m) {
  Body body;
  refuse_when(n <= 0 || m <= 0, "the density and the mass must be positive");
  auto [T_c, lambda_c] = condensation(n, m).outputs;
  return outputs({T_c, lambda_c, {"n_lambda3", ZETA_3_2}});
}

}  // namespace brellan
