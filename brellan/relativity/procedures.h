// The special-relativity procedure bodies. Each takes its inputs as script
// values in SI units (natural units for the collision procedures), in the
// package's input order, and returns the tidied Dict of outputs or a Value
// error refusing the inputs.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// Lorentz factor, time dilation, length contraction.
ov::PyResult lorentz_factor_body(Term v);
ov::PyResult time_dilation_body(Term t0, Term v);
ov::PyResult length_contraction_body(Term L0, Term v);

// Rest energy, energy and momentum.
ov::PyResult rest_energy_body(Term m);
ov::PyResult relativistic_momentum_energy_body(Term m, Term v);
ov::PyResult relativistic_energy_from_momentum_body(Term m, Term p);
ov::PyResult relativistic_speed_from_kinetic_energy_body(Term m, Term K);

// Velocity addition, Doppler shift, aberration.
ov::PyResult relativistic_velocity_addition_body(Term u_prime, Term v);
ov::PyResult relativistic_doppler_body(Term f, Term v, Term motion);
ov::PyResult relativistic_aberration_body(Term theta, Term v);

// Spacetime interval.
ov::PyResult spacetime_interval_body(Term dt, Term dx);

// Invariant mass and fixed-target collisions (GeV, c = 1).
ov::PyResult invariant_mass_body(Term E1, Term p1, Term E2, Term p2);
ov::PyResult fixed_target_cm_energy_body(Term m1, Term E1, Term m2);

}  // namespace brellan
