// The special-relativity capabilities of the model, one row per body: its
// key, the body and its inputs in the package's order (reading the
// package checks them). A new capability of the topic adds its row here
// and its procedure to the data.
#pragma once

#include <array>

#include "brellan/shared/procedure.h"
#include "brellan/relativity/procedures.h"

namespace brellan {

inline constexpr auto kRelativityBodies = std::to_array<ProcedureEntry>({
    procedure<&lorentz_factor_body>("lorentz_factor", {"v"}),
    procedure<&time_dilation_body>("time_dilation", {"t0", "v"}),
    procedure<&length_contraction_body>("length_contraction", {"L0", "v"}),
    procedure<&rest_energy_body>("rest_energy", {"m"}),
    procedure<&relativistic_momentum_energy_body>("relativistic_momentum_energy", {"m", "v"}),
    procedure<&relativistic_energy_from_momentum_body>("relativistic_energy_from_momentum", {"m", "p"}),
    procedure<&relativistic_speed_from_kinetic_energy_body>("relativistic_speed_from_kinetic_energy", {"m", "K"}),
    procedure<&relativistic_velocity_addition_body>("relativistic_velocity_addition",
                                                    {"u_prime", "v"}),
    procedure<&relativistic_doppler_body>("relativistic_doppler", {"f", "v", "motion"}),
    procedure<&relativistic_aberration_body>("relativistic_aberration", {"theta", "v"}),
    procedure<&spacetime_interval_body>("spacetime_interval", {"dt", "dx"}),
    procedure<&invariant_mass_body>("invariant_mass", {"E1", "p1", "E2", "p2"}),
    procedure<&fixed_target_cm_energy_body>("fixed_target_cm_energy", {"m1", "E1", "m2"}),
});

}  // namespace brellan
