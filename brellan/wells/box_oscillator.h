// The particle in a box with infinitely high walls and the harmonic
// oscillator. Each body takes its inputs as script values in SI units (a
// quantum number as an Int), in the package's input order, and returns the
// Dict of its outputs or a Value error refusing the inputs.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// Level n of a box of width L: its energy, the ground state, the momentum and
// the de Broglie wavelength.
ov::PyResult infinite_well_levels_body(const Term& m, const Term& L, const Term& n);
// The photon of the drop from level n_upper to level n_lower.
ov::PyResult infinite_well_transition_body(const Term& m, const Term& L, const Term& n_upper, const Term& n_lower);

// The probability of level n between x1 and x2, and the uniform one.
ov::PyResult infinite_well_probability_body(const Term& n, const Term& L, const Term& x1, const Term& x2);
// The position and momentum spreads of level n and their product over hbar.
ov::PyResult infinite_well_uncertainty_body(const Term& n, const Term& L);

// Level n of a particle of mass m at angular frequency omega: energies, the
// turning point and the position spread.
ov::PyResult harmonic_oscillator_levels_body(const Term& m, const Term& omega, const Term& n);
// The probabilities outside and inside the classical turning points of level
// n (0 to 60), in 50 digits.
ov::PyResult harmonic_oscillator_forbidden_probability_body(const Term& n);

}  // namespace brellan
