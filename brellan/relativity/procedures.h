// The special-relativity procedure bodies. Each takes its inputs as script
// values in SI units (natural units for the collision procedures), in the
// package's input order, and returns the tidied Dict of outputs or a Value
// error refusing the inputs.
#pragma once

#include "engine/script/value.h"

namespace brellan {

// Lorentz factor, time dilation, length contraction.
ov::PyResult lorentz_factor_body(ov::Value v);
ov::PyResult time_dilation_body(ov::Value t0, ov::Value v);
ov::PyResult length_contraction_body(ov::Value L0, ov::Value v);

// Rest energy, energy and momentum.
ov::PyResult rest_energy_body(ov::Value m);
ov::PyResult relativistic_momentum_energy_body(ov::Value m, ov::Value v);
ov::PyResult relativistic_energy_from_momentum_body(ov::Value m, ov::Value p);
ov::PyResult relativistic_speed_from_kinetic_energy_body(ov::Value m, ov::Value K);

// Velocity addition, Doppler shift, aberration.
ov::PyResult relativistic_velocity_addition_body(ov::Value u_prime, ov::Value v);
ov::PyResult relativistic_doppler_body(ov::Value f, ov::Value v, ov::Value motion);
ov::PyResult relativistic_aberration_body(ov::Value theta, ov::Value v);

// Spacetime interval.
ov::PyResult spacetime_interval_body(ov::Value dt, ov::Value dx);

// Invariant mass and fixed-target collisions (GeV, c = 1).
ov::PyResult invariant_mass_body(ov::Value E1, ov::Value p1, ov::Value E2, ov::Value p2);
ov::PyResult fixed_target_cm_energy_body(ov::Value m1, ov::Value E1, ov::Value m2);

}  // namespace brellan
