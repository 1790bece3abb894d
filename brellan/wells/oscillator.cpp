// The levels of the one-dimensional quantum harmonic oscillator.
#include "brellan/constants.h"
#include "brellan/wells/box_oscillator.h"

namespace brellan {

ov::PyResult harmonic_oscillator_levels_body(Term m, Term omega, Term n) {
  Body body;
  refuse_when(m <= 0 || omega <= 0, "the mass and the angular frequency must be positive");
  refuse_when(n < 0, "n must be a whole number >= 0");
  Term E = (n + 0.5) * HBAR * omega;
  // The oscillator's length unit sqrt(hbar/(m omega)).
  Term x0 = sqrt(Term(HBAR) / (m * omega));
  return outputs({{"E", E},
                  {"E_eV", E / EV},
                  {"E0_eV", Term(0.5) * HBAR * omega / EV},
                  {"spacing_eV", Term(HBAR) * omega / EV},
                  {"amplitude", x0 * sqrt(2 * n + 1)},
                  {"dx", x0 * sqrt(n + 0.5)}});
}

}  // namespace brellan
