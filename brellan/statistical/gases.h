// Quantum gases, Fermi energies and the heat capacity of solids. Each body
// takes its inputs as script values in SI units (the valence as an Int), in
// the package's input order, and returns the tidied Dict of outputs or a
// Value error refusing the inputs.
#pragma once

#include <array>

#include "brellan/shared/body.h"

namespace brellan {

// The thermal wavelength h/sqrt(2 pi m k T) and the quantum concentration.
ov::PyResult thermal_de_broglie_wavelength_body(const Term& m, const Term& T);

// h/sqrt(2 pi m k T).
Term thermal_wavelength(const Term& m, const Term& T);

// x^(k/3), the exponent k/3 at the run's precision (the double k/3 on
// doubles, whose rounding the power's bound carries: |ln x| times it).
Term thirds_power(const Term& x, int k);

// The chemical potential of an ideal spin-1/2 Fermi gas, from the density
// equation solved for mu/kT by a safeguarded Newton iteration.
ov::PyResult fermi_gas_chemical_potential_body(const Term& n, const Term& T, const Term& m);

// F and D: the complete Fermi-Dirac integral F_1/2(eta) and its derivative
// in eta, by the trapezoidal rule in x = sqrt(t), each with the error of
// the rule and of the tail it leaves out.
std::array<Term, 2> fermi_half_integral(const Term& eta);

// k_F and E_F of a spin-1/2 electron gas of density n, in 1/m and J, with
// the electron mass. The sign of n is the caller's to test.
std::array<Term, 2> fermi_sphere(const Term& n);

// The free-electron Fermi energy from an electron density, and from a
// metal's mass density, molar mass and valence.
ov::PyResult fermi_energy_free_electrons_body(const Term& n);
ov::PyResult fermi_energy_metal_body(const Term& rho, const Term& M, const Term& z);

// The condensation temperature of an ideal Bose gas.
ov::PyResult bec_critical_temperature_body(const Term& n, const Term& m);

// One quantum oscillator of Einstein temperature theta_E at temperature T.
ov::PyResult einstein_oscillator_body(const Term& theta_E, const Term& T);

// The Debye heat capacity, its Debye integral from the multiprecision
// library at the run's precision.
ov::PyResult debye_heat_capacity_body(const Term& T, const Term& theta_D);

}  // namespace brellan
