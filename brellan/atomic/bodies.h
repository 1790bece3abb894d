// The atomic capabilities of the model (photons and matter waves, the
// hydrogen atom, angular momentum), one row per body: its key, the body and
// its inputs in the package's order (reading the package checks them). A
// new capability of the topic adds its row here and its procedure to the
// data.
#pragma once

#include <array>

#include "brellan/shared/procedure.h"
#include "brellan/atomic/angular_momentum.h"
#include "brellan/atomic/hydrogen.h"
#include "brellan/atomic/photons.h"

namespace brellan {

inline constexpr auto kAtomicBodies = std::to_array<ProcedureEntry>({
    // Photons and matter waves.
    procedure<&photon_energy_body>("photon_energy", {"lam"}),
    procedure<&photoelectric_effect_body>("photoelectric_effect", {"lam", "W"}),
    procedure<&compton_scattering_body>("compton_scattering", {"lam", "theta"}),
    procedure<&coherent_state_photon_statistics_body>("coherent_state_photon_statistics", {"alpha", "n"}),
    procedure<&de_broglie_wavelength_mv_body>("de_broglie_wavelength_mv", {"m", "v"}),
    procedure<&de_broglie_accelerated_body>("de_broglie_accelerated", {"V", "particle"}),
    procedure<&heisenberg_minimum_uncertainty_body>("heisenberg_minimum_uncertainty", {"dx", "m"}),
    // Hydrogen atom.
    procedure<&bohr_energy_level_body>("bohr_energy_level", {"Z", "n"}),
    procedure<&hydrogen_transition_body>("hydrogen_transition", {"Z", "n_upper", "n_lower"}),
    procedure<&hydrogen_transition_reduced_mass_body>("hydrogen_transition_reduced_mass",
                                                      {"Z", "n_upper", "n_lower", "M_u"}),
    procedure<&hydrogen_radial_probability_body>("hydrogen_radial_probability", {"n", "l", "Z", "R"}),
    procedure<&hydrogen_radial_expectations_body>("hydrogen_radial_expectations", {"n", "l", "Z"}),
    procedure<&moseley_k_alpha_body>("moseley_k_alpha", {"Z"}),
    // Angular momentum.
    procedure<&clebsch_gordan_body>("clebsch_gordan", {"j1", "m1", "j2", "m2", "J", "M"}),
    procedure<&wigner_3j_symbol_body>("wigner_3j_symbol", {"j1", "m1", "j2", "m2", "J", "M"}),
    procedure<&lande_g_zeeman_body>("lande_g_zeeman", {"L", "S", "J", "mJ", "B"}),
});

}  // namespace brellan
