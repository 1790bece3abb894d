// The hydrogen-atom procedure bodies: Bohr levels, the photons of transitions
// with and without the reduced-mass correction, radial probabilities and
// expectation values of bound states, and the Moseley K-alpha line. Each body
// takes its inputs as script values (quantum numbers and charges as Ints, a
// radius as a Float in metres, a nuclear mass as a Float in u), in the
// package's input order, and returns the tidied Dict of outputs or a Value
// error refusing the inputs.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// Energy, ionization energy, orbit radius and speed of level n.
ov::PyResult bohr_energy_level_body(const Term& Z, const Term& n);

// The photon of the drop from n_upper to n_lower and the name of its series,
// without and with the reduced-mass correction.
ov::PyResult hydrogen_transition_body(const Term& Z, const Term& n_upper, const Term& n_lower);
ov::PyResult hydrogen_transition_reduced_mass_body(const Term& Z, const Term& n_upper, const Term& n_lower, const Term& M_u);

// This thread's Dict of spectral-series names by lower level (1 "Lyman" to
// 6 "Humphreys"), built on the thread's first use; never modified.
ov::PyResult SERIES_NAMES();

// Probability that the electron of state n, l lies within the radius R and
// beyond it, and R in Bohr radii.
ov::PyResult hydrogen_radial_probability_body(const Term& n, const Term& l, const Term& Z, const Term& R);

// <r>, <r^2> and <1/r> of state n, l in Bohr radii, <r> in metres and the
// radial spread.
ov::PyResult hydrogen_radial_expectations_body(const Term& n, const Term& l, const Term& Z);

// The K-alpha line of element Z, its charge screened by one K electron.
ov::PyResult moseley_k_alpha_body(const Term& Z);

}  // namespace brellan
