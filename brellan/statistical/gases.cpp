// The thermal de Broglie wavelength, the Fermi sphere of an electron gas and
// the Fermi energies built on it, and Bose-Einstein condensation.
#include <cmath>

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/statistical/gases.h"
#include "brellan/statistical/wide.h"

namespace brellan {

namespace {

// The free-electron outputs from the density n: a Float or, in a Wide
// region, a multiprecision value.
ov::PyResult free_electrons_at(const Term& n) {
  auto [k_F, E_F] = unpack<2>(fermi_sphere(n));
  return outputs({{"E_F_eV", as_float(E_F / EV)},
                  {"E_F", as_float(E_F)},
                  {"T_F", as_float(E_F / K_B)},
                  {"k_F", as_float(k_F)},
                  {"v_F", as_float(Term(HBAR) * k_F / M_ELECTRON)}});
}

// T_c = (2 pi hbar^2/(m k)) (n/zeta(3/2))^(2/3), m a Float or, in a Wide
// region, a multiprecision value; and as a Float from multiprecision values.
Term critical_temperature(const Term& n, const Term& m) {
  Term a = Term(2) * PI * pow(Term(HBAR), 2) / (m * K_B);
  return a * pow(n / ZETA_3_2, Term(2) / 3);
}
Term wide_critical_temperature(const Term& n, const Term& m) {
  Wide wide;
  return to_float(critical_temperature(n, mpf(m)));
}

// The metal's outputs from its electron density n: a Float or, in a Wide
// region, a multiprecision value.
ov::PyResult metal_at(const Term& n) {
  auto [k_F, E_F] = unpack<2>(fermi_sphere(n));
  return outputs({{"n", as_float(n)},
                  {"E_F_eV", as_float(E_F / EV)},
                  {"T_F", as_float(E_F / K_B)},
                  {"v_F", as_float(Term(HBAR) * k_F / M_ELECTRON)}});
}

// The thermal wavelength as a Float from multiprecision values, where
// 2 pi m k T leaves the normal doubles.
Term wide_thermal_wavelength(const Term& m, const Term& T) {
  Wide wide;
  return to_float(thermal_wavelength(mpf(m), T));
}

}  // namespace

double fermi_sphere_factor(double n) { return 3 * (PI.value * PI.value) * n; }

Term thermal_wavelength(const Term& m, const Term& T) {
  return Term(H_PLANCK) / wide_sqrt(Term(2) * PI * m * K_B * T);
}

bool thermal_product_normal(double m, double T) {
  return all_normal({2 * PI.value * m, 2 * PI.value * m * K_B.value, 2 * PI.value * m * K_B.value * T});
}

ov::PyResult thermal_de_broglie_wavelength_body(Term m, Term T) {
  Body body;
  refuse_when(m <= 0 || T <= 0, "the mass and the temperature must be positive");
  // 2 pi m k T beyond the normal doubles, the wavelength itself within
  // them: from multiprecision values.
  Term lam = thermal_product_normal(double_of(m), double_of(T)) || Body::halted() ? thermal_wavelength(m, T)
                                                                                 : wide_thermal_wavelength(m, T);
  // n_Q as a power of the unrounded wavelength, not 1 over a cube.
  return outputs({{"lambda_th", lam}, {"lambda_th_nm", lam * 1e9}, {"n_Q", pow(lam, -Term(3))}});
}

ov::PyResult fermi_sphere(Term n) {
  Body body;
  Term k_F = pow(Term(3) * pow(Term(PI), 2) * n, Term(1) / 3);
  Term E_F = pow(Term(HBAR), 2) * pow(k_F, 2) / (Term(2) * M_ELECTRON);
  if (Body::halted()) return Body::first_error();
  return ov::tuple_from_vec({k_F.value(), E_F.value()});
}

ov::PyResult fermi_energy_free_electrons_body(Term n) {
  Body body;
  refuse_when(n <= 0, "the electron density must be positive");
  if (all_normal({double_of(n), fermi_sphere_factor(double_of(n))}) || Body::halted()) return free_electrons_at(n);
  // 3 pi^2 n beyond the normal doubles: from multiprecision values.
  Wide wide;
  return free_electrons_at(mpf(n));
}

ov::PyResult fermi_energy_metal_body(Term rho, Term M, Term z) {
  Body body;
  refuse_when(rho <= 0 || M <= 0 || z < 1, "density and molar mass must be positive and the valence at least 1");
  const double z_rho = double_of(z) * double_of(rho);
  const double n = z_rho * N_A.value / double_of(M);
  if (all_normal({z_rho, z_rho * N_A.value, n, fermi_sphere_factor(n)}) || Body::halted())
    return metal_at(z * rho * N_A / M);
  // z rho N_A or the density beyond the normal doubles, while the Fermi
  // wave number, say, is an ordinary number: from multiprecision values.
  Wide wide;
  return metal_at(mpf(z) * rho * N_A / M);
}

ov::PyResult bec_critical_temperature_body(Term n, Term m) {
  Body body;
  refuse_when(n <= 0 || m <= 0, "the density and the mass must be positive");
  // m k or the prefactor beyond the normal doubles: from multiprecision
  // values.
  const double m_k = double_of(m) * K_B.value;
  Term T_c = all_normal({m_k, 2 * PI.value * (HBAR.value * HBAR.value) / m_k}) || Body::halted()
                 ? critical_temperature(n, m)
                 : wide_critical_temperature(n, m);
  // The wavelength at T_c from n lambda^3 = zeta(3/2) itself.
  return outputs({{"T_c", T_c}, {"lambda_c", pow(Term(ZETA_3_2) / n, Term(1) / 3)}, {"n_lambda3", ZETA_3_2}});
}

}  // namespace brellan
