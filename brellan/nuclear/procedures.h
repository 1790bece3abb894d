// The nuclear and particle physics procedure bodies and the per-thread tables
// only they read. Each body takes its inputs as script values in the
// package's input order (times and lengths in SI units, masses and momenta
// as the package states them) and returns the tidied Dict of outputs or a
// Value error refusing the inputs.
#pragma once

#include <array>
#include <string_view>

#include "brellan/shared/body.h"

namespace brellan {

// Decay and reaction kinematics (MeV, atomic mass units).
ov::PyResult two_body_decay_body(const Term& M, const Term& m1, const Term& m2, const Term& unit);
ov::PyResult nuclear_reaction_threshold_body(const Term& m_a, const Term& m_X, const Term& m_Y, const Term& m_b);

// Nuclear size and binding.
ov::PyResult coulomb_barrier_body(const Term& Z1, const Term& A1, const Term& Z2, const Term& A2, const Term& r0);
ov::PyResult semi_empirical_mass_formula_body(const Term& Z, const Term& A);
// The whole liquid-drop computation for Z protons and mass number A.
ov::PyResult semf_core(Term Z, Term A);

// Unstable particles in flight (momentum in GeV/c).
ov::PyResult particle_decay_length_body(const Term& particle, const Term& p);

// Radioactive decay.
ov::PyResult radioactive_decay_law_body(const Term& T_half, const Term& N0, const Term& t);
ov::PyResult radioactive_dating_age_body(const Term& fraction, const Term& T_half);
ov::PyResult nuclide_decay_body(const Term& nuclide, const Term& t);
ov::PyResult decay_chain_parent_daughter_body(const Term& T_half_P, const Term& T_half_D, const Term& N0, const Term& t);

// The liquid-drop coefficients (MeV) and the masses of the hydrogen-1 atom
// and of the neutron (u), as the decimals that define them.
struct LiquidDropCoefficients {
  std::string_view aV, aS, aC, aA, aP;
};
inline constexpr LiquidDropCoefficients kLiquidDrop{"15.75", "17.8", "0.711", "23.7", "11.18"};
inline constexpr std::string_view kMassH1InU = "1.00782503223";
inline constexpr std::string_view kMassNeutronInU = "1.00866491606";

// Per-thread tables, built on the first read on a thread; a read never
// fails. Dict of 15 particles: key -> (display name, mass MeV/c^2, mean lifetime ns).
ov::PyResult particle_table();
// Dict of 30 radionuclides: name -> half-life in seconds.
ov::PyResult nuclide_table();

// The mass (MeV/c^2) and mean lifetime (ns) of the table's particle named
// by the Str `key`, and the half-life (s) of its radionuclide, each as its
// tabled decimal (brellan/shared/body.h: decimal()). A key the table lacks
// is a runtime KeyError, as its Dict's subscript gives.
std::array<Term, 2> tabled_particle(const Term& key);
Term tabled_half_life(const Term& key);

}  // namespace brellan
