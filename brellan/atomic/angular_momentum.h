// Angular-momentum coupling and the Landé factor. The coupling coefficients
// are worked out in exact rational arithmetic (the runtime's big integers and
// Fractions) and become Floats only at the outputs; every refusal of the two
// coupling procedures comes from angular_momentum_coupling.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// The Clebsch-Gordan coefficient <j1 m1; j2 m2 | J M> (Condon-Shortley phase)
// by Racah's formula, as the Tuple (sign, square): the Int 1 or -1 and the
// exact square. A coefficient that vanishes is (1, 0). Each input is first
// snapped to the nearest multiple of one half; refusals name the first input
// that is not whole or half-whole, else the first (j, m) pair out of range,
// else, when the selection rules hold, j1 or j2 above largest_j ("j1 must be
// at most 3000").
Term coupling_coefficient(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J,
                          const Term& M, int largest_j);
// The same as a body of its own: the Tuple, or the refusal.
ov::PyResult angular_momentum_coupling(const Term& j1, const Term& m1, const Term& j2, const Term& m2,
                                       const Term& J, const Term& M, int largest_j);

// The largest j1 and j2 of a 3j symbol: the slowest symbol at j1 = j2 = 10000
// (J near 10000) takes about 0.12 s on one core, and the cost grows as the
// square of j.
inline constexpr int kLargestJ3j = 10000;
// The largest j1 and j2 of a Clebsch-Gordan coefficient: its exact square is
// written out in decimal, at most 4300 digits for each of its two parts, and
// the longest part found with j1, j2 <= 3000 has 3616 digits.
inline constexpr int kLargestJClebschGordan = 3000;

// The coefficient, its square and the square as an exact fraction in text.
ov::PyResult clebsch_gordan_body(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J, const Term& M);
// The 3j symbol (j1 j2 J; m1 m2 M) and its square.
ov::PyResult wigner_3j_symbol_body(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J, const Term& M);
// The Landé factor of the level (L, S, J), exactly and as a Float, and the
// weak-field shift of the sublevel mJ in the field B (tesla).
ov::PyResult lande_g_zeeman_body(const Term& L, const Term& S, const Term& J, const Term& mJ, const Term& B);

}  // namespace brellan
