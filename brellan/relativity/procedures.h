// The special-relativity procedure bodies. Each takes its inputs as script
// values in SI units (natural units for the collision procedures), in the
// package's input order, and returns the tidied Dict of outputs or a Value
// error refusing the inputs.
#pragma once

#include <limits>

#include "brellan/shared/body.h"
#include "engine/mp/numbers.h"

namespace brellan {

// x's number as a double (NaN for a value that is no number), read as plain
// code: the choice between two ways of computing one value (a form that
// cancels nothing where the stated one would) reads it so, being no step of
// the formula the procedure states, and charges no work for it.
inline double choice_double(const Term& x) {
  if (!x.ok()) return std::numeric_limits<double>::quiet_NaN();
  const ov::PyResultOf<double> d = ov::value_to_f64(x.value());
  return d.ok() ? d.value() : std::numeric_limits<double>::quiet_NaN();
}

// Lorentz factor, time dilation, length contraction.
ov::PyResult lorentz_factor_body(const Term& v);
ov::PyResult time_dilation_body(const Term& t0, const Term& v);
ov::PyResult length_contraction_body(const Term& L0, const Term& v);

// Rest energy, energy and momentum.
ov::PyResult rest_energy_body(const Term& m);
ov::PyResult relativistic_momentum_energy_body(const Term& m, const Term& v);
ov::PyResult relativistic_energy_from_momentum_body(const Term& m, const Term& p);
ov::PyResult relativistic_speed_from_kinetic_energy_body(const Term& m, const Term& K);

// Velocity addition, Doppler shift, aberration.
ov::PyResult relativistic_velocity_addition_body(const Term& u_prime, const Term& v);
ov::PyResult relativistic_doppler_body(const Term& f, const Term& v, const Term& motion);
ov::PyResult relativistic_aberration_body(const Term& theta, const Term& v);

// Spacetime interval.
ov::PyResult spacetime_interval_body(const Term& dt, const Term& dx);

// Invariant mass and fixed-target collisions (GeV, c = 1).
ov::PyResult invariant_mass_body(const Term& E1, const Term& p1, const Term& E2, const Term& p2);
ov::PyResult fixed_target_cm_energy_body(const Term& m1, const Term& E1, const Term& m2);

}  // namespace brellan
