// The photon and matter-wave procedure bodies. Each takes its inputs as
// script values in SI units (a photon number as an Int, a particle name as a
// Str), in the package's input order, and returns the tidied Dict of outputs
// or a Value error refusing the inputs.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// Photon energy and the photoelectric effect.
ov::PyResult photon_energy_body(const Term& lam);
ov::PyResult photoelectric_effect_body(const Term& lam, const Term& W);

// Compton scattering by a free electron at rest.
ov::PyResult compton_scattering_body(const Term& lam, const Term& theta);

// Photon-number statistics of a coherent state.
ov::PyResult coherent_state_photon_statistics_body(const Term& alpha, const Term& n);

// de Broglie wavelengths of a moving and of an accelerated particle.
ov::PyResult de_broglie_wavelength_mv_body(const Term& m, const Term& v);
ov::PyResult de_broglie_accelerated_body(const Term& V, const Term& particle);

// The smallest momentum and velocity spread of a localised particle.
ov::PyResult heisenberg_minimum_uncertainty_body(const Term& dx, const Term& m);

}  // namespace brellan
