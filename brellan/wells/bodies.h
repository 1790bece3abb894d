// The quantum-well capabilities of the model, one row per body: its
// key, the body and its inputs in the package's order (reading the
// package checks them). A new capability of the topic adds its row here
// and its procedure to the data.
#pragma once

#include <array>

#include "brellan/shared/procedure.h"
#include "brellan/wells/box_oscillator.h"
#include "brellan/wells/tunnelling.h"

namespace brellan {

inline constexpr auto kWellsBodies = std::to_array<ProcedureEntry>({
    // Quantum wells: particle in a box and harmonic oscillator.
    procedure<&infinite_well_levels_body>("infinite_well_levels", {"m", "L", "n"}),
    procedure<&infinite_well_transition_body>("infinite_well_transition", {"m", "L", "n_upper", "n_lower"}),
    procedure<&infinite_well_probability_body>("infinite_well_probability", {"n", "L", "x1", "x2"}),
    procedure<&infinite_well_uncertainty_body>("infinite_well_uncertainty", {"n", "L"}),
    procedure<&harmonic_oscillator_levels_body>("harmonic_oscillator_levels", {"m", "omega", "n"}),
    procedure<&harmonic_oscillator_forbidden_probability_body>("harmonic_oscillator_forbidden_probability", {"n"}),
    // Quantum wells: finite wells, steps, barriers and field emission.
    procedure<&finite_square_well_body>("finite_square_well", {"V0", "a", "m"}),
    procedure<&step_potential_body>("step_potential", {"E", "V0"}),
    procedure<&barrier_transmission_body>("barrier_transmission", {"E", "V0", "a", "m"}),
    procedure<&wkb_field_emission_body>("wkb_field_emission", {"W", "F"}),
});

}  // namespace brellan
