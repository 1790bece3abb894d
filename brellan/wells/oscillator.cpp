// The levels of the one-dimensional quantum harmonic oscillator.
#include "brellan/shared/constants.h"
#include "brellan/wells/box_oscillator.h"
#include "brellan/shared/scaled.h"

namespace brellan {

// The energies and lengths scaled: m omega leaves the range of a double for
// a heavy particle at a high frequency or a light one at a low frequency, and
// an energy below 2.2e-308 J would lose digits before it is given in eV.
ov::PyResult harmonic_oscillator_levels_body(Term m, Term omega, Term n) {
  Body body;
  refuse_when(m <= 0 || omega <= 0, "the mass and the angular frequency must be positive");
  refuse_when(n < 0, "n must be a whole number >= 0");
  Scaled E = Scaled(n + 0.5) * HBAR * omega;
  // The oscillator's length unit sqrt(hbar/(m omega)).
  Scaled x0 = sqrt(Scaled(HBAR) / (Scaled(m) * omega));
  return outputs({{"E", E},
                  {"E_eV", E / EV},
                  {"E0_eV", Scaled(0.5) * HBAR * omega / EV},
                  {"spacing_eV", Scaled(HBAR) * omega / EV},
                  {"amplitude", x0 * sqrt(2 * n + 1)},
                  {"dx", x0 * sqrt(n + 0.5)}});
}

}  // namespace brellan
