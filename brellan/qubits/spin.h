// Spin and qubit states: the bodies of the spin rotation (Wigner's small-d
// matrix), spin measurement along an axis, Larmor precession, Rabi
// oscillation, qubit states on the Bloch sphere, fidelity, purity and
// entropy, the CHSH Bell test and Grover's search.
//
// Each body takes its inputs as Terms in the package's input order (angles
// in radians, fields in tesla, times in seconds, Bloch vectors as Lists,
// Grover's counts as Ints) and returns the Dict of its outputs, or a Value
// error refusing the inputs.
#pragma once

#include "brellan/shared/body.h"
#include "engine/script/value.h"

namespace brellan {

// One element d^j_{m'm}(beta) of Wigner's small-d matrix and its square. The
// quantum numbers are tested as exact halves.
ov::PyResult spin_rotation_wigner_d_body(const Term& j, const Term& mp, const Term& m, const Term& beta);

// Spin-1/2 measured along an axis: both probabilities and the mean spin.
ov::PyResult spin_half_measurement_body(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n);

// Larmor precession of an electron or proton spin that starts along +x.
ov::PyResult larmor_precession_body(const Term& particle, const Term& B, const Term& t);
// This thread's Dict of gyromagnetic-ratio magnitudes (rad/s/T) by particle.
const ov::Value& gyromagnetic_ratios();

// A driven two-level system under the rotating-wave approximation.
ov::PyResult rabi_oscillation_body(const Term& Omega, const Term& Delta, const Term& t);

// A qubit state from two (unnormalised) complex amplitudes.
ov::PyResult qubit_state_bloch_body(const Term& a_re, const Term& a_im, const Term& b_re, const Term& b_im);
// Fidelity and trace distance of two Bloch vectors.
ov::PyResult qubit_fidelity_body(const Term& r, const Term& s);
// Purity, entropy and eigenvalues of a qubit state from its Bloch vector.
ov::PyResult qubit_entropy_purity_body(const Term& r);

// The CHSH combination of the singlet's four correlations.
ov::PyResult chsh_bell_test_body(const Term& a, const Term& a2, const Term& b, const Term& b2);

// Grover's search on n qubits with M marked items after k iterations.
ov::PyResult grover_search_body(const Term& n_qubits, const Term& M, const Term& k);

}  // namespace brellan
