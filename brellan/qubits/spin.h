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
ov::PyResult spin_rotation_wigner_d_body(Term j, Term mp, Term m, Term beta);

// Spin-1/2 measured along an axis: both probabilities and the mean spin.
ov::PyResult spin_half_measurement_body(Term theta, Term phi, Term theta_n, Term phi_n);

// Larmor precession of an electron or proton spin that starts along +x.
ov::PyResult larmor_precession_body(Term particle, Term B, Term t);
// This thread's Dict of gyromagnetic-ratio magnitudes (rad/s/T) by particle.
const ov::Value& gyromagnetic_ratios();

// A driven two-level system under the rotating-wave approximation.
ov::PyResult rabi_oscillation_body(Term Omega, Term Delta, Term t);

// A qubit state from two (unnormalised) complex amplitudes.
ov::PyResult qubit_state_bloch_body(Term a_re, Term a_im, Term b_re, Term b_im);
// Fidelity and trace distance of two Bloch vectors.
ov::PyResult qubit_fidelity_body(Term r, Term s);
// Purity, entropy and eigenvalues of a qubit state from its Bloch vector.
ov::PyResult qubit_entropy_purity_body(Term r);

// The CHSH combination of the singlet's four correlations.
ov::PyResult chsh_bell_test_body(Term a, Term a2, Term b, Term b2);

// Grover's search on n qubits with M marked items after k iterations.
ov::PyResult grover_search_body(Term n_qubits, Term M, Term k);

}  // namespace brellan
