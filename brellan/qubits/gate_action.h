// A one-qubit gate acting on amplitudes: the pair (a0, a1) of the
// amplitudes whose qubit is 0 and 1 and that agree on every other qubit
// (alpha and beta of one qubit; a pair of basis states of two qubits; a
// column of a product of gates). Each gate is its matrix written out: a
// zero of the matrix takes no product, and a one or a sign none either, so
// that a fixed gate adds no rounding beyond that of its 1/sqrt(2).
#pragma once

#include "brellan/qubits/amplitude.h"
#include "brellan/qubits/gates.h"

namespace brellan {

// 1/sqrt(2), the entry of H and the parts of T, rounded once to the run's
// numbers (the double sqrt(0.5)), with a bound of its own rounding alone
// (0.62 units of 2^-53 on doubles): formed once for a run.
Term inverse_root_two();

// (a0, a1) becomes M (a0, a1) for the matrix M of the one-qubit gate g;
// r is inverse_root_two(). Returns the gate's own error: the pair it makes
// lies within that many units of the run, times the norm of the pair it
// found, of the exact matrix times that pair (its arithmetic's rounding and
// its entries' errors; 0 for a gate that rounds nothing).
double act(const Gate& g, const Term& r, Amplitude& a0, Amplitude& a1);

}  // namespace brellan
