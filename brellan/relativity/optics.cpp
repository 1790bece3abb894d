// Velocity addition, Doppler shift, aberration; the spacetime interval.
#include "brellan/constants.h"
#include "brellan/relativity/lorentz.h"
#include "brellan/relativity/procedures.h"

namespace brellan {

ov::PyResult relativistic_velocity_addition_body(Term u_prime, Term v) {
  Body body;
  refuse_unless(isfinite(u_prime) && abs(u_prime) <= C_LIGHT, "the object's speed in the moving frame cannot exceed c");
  require_subluminal(v);  // a check only: its beta is not used
  Term u = (u_prime + v) / (1 + u_prime * v / (Term(C_LIGHT) * C_LIGHT));
  return outputs({{"u", u}, {"beta", u / C_LIGHT}});
}

ov::PyResult relativistic_doppler_body(Term f, Term v, Term motion) {
  Body body;
  refuse_when(f <= 0, "the source frequency must be positive");
  refuse_when(v < 0, "give the speed as a magnitude and the direction as approaching or receding");
  Term beta = require_subluminal(v);
  Term ratio = holds(motion == "approaching") ? Term(sqrt((1 + beta) / (1 - beta)))
                                               : Term(sqrt((1 - beta) / (1 + beta)));
  return outputs({{"f_obs", f * ratio}, {"ratio", ratio}, {"z", 1 / ratio - 1}});
}

ov::PyResult relativistic_aberration_body(Term theta, Term v) {
  Body body;
  refuse_unless(0 <= theta && theta <= 3.141592653589793, "the angle must lie between 0 and 180 degrees");
  Term beta = require_subluminal(v);
  Term ct = cos(theta);
  Term st = sin(theta);
  Term g = gamma_from_beta(beta);
  // The photon's boosted four-momentum per unit rest-frame energy.
  Term kx = g * (ct - beta);
  Term ky = st;
  Term e = g * (1 - beta * ct);
  Term theta_prime = atan2(ky, kx);
  return outputs({{"theta_prime", theta_prime}, {"theta_prime_deg", degrees(theta_prime)}, {"doppler_factor", e}});
}

ov::PyResult spacetime_interval_body(Term dt, Term dx) {
  Body body;
  refuse_when(!(isfinite(dt) && isfinite(dx)) || (dt == 0 && dx == 0), "the two events must be distinct");
  Term a = C_LIGHT * abs(dt);
  Term b = abs(dx);
  Term s2 = (a - b) * (a + b);
  // The lightlike test forms a - b and a + b again.
  if (holds(abs(a - b) <= 1e-12 * (a + b)))
    return outputs({{"s2", 0.0}, {"nature", "lightlike"}, {"tau", 0.0}, {"proper_length", 0.0}});
  if (holds(0 < s2))
    return outputs({{"s2", s2}, {"nature", "timelike"}, {"tau", sqrt(s2) / C_LIGHT}, {"proper_length", 0.0}});
  return outputs({{"s2", s2}, {"nature", "spacelike"}, {"tau", 0.0}, {"proper_length", sqrt(-s2)}});
}

}  // namespace brellan
