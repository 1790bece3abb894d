// The levels of the one-dimensional quantum harmonic oscillator.
#include "brellan/shared/constants.h"
#include "brellan/wells/box_oscillator.h"

namespace brellan {

namespace {

// The energies and lengths of level n: m omega leaves the doubles for a heavy
// particle at a high frequency or a light one at a low frequency, and an
// energy below 2.2e-308 J would lose digits before it is given in eV.
Computed<6> oscillator_level(const Term& m, const Term& omega, const Term& n) {
  Term E = (n + 0.5) * HBAR * omega;
  // The oscillator's length unit sqrt(hbar/(m omega)).
  Term x0 = sqrt(Term(HBAR) / (m * omega));
  return {{{"E", E},
           {"E_eV", E / EV},
           {"E0_eV", Term(0.5) * HBAR * omega / EV},
           {"spacing_eV", Term(HBAR) * omega / EV},
           {"amplitude", x0 * sqrt(2 * n + 1)},
           {"dx", x0 * sqrt(n + 0.5)}}};
}

}  // namespace

ov::PyResult harmonic_oscillator_levels_body(const Term& m, const Term& omega, const Term& n) {
  Body body;
  refuse_when(m <= 0 || omega <= 0, "the mass and the angular frequency must be positive");
  refuse_when(n < 0, "n must be a whole number >= 0");
  return outputs(oscillator_level(m, omega, n).outputs);
}

}  // namespace brellan
