// Velocity addition, Doppler shift, aberration; the spacetime interval.
#include <cmath>

#include "brellan/shared/constants.h"
#include "brellan/shared/lorentz.h"
#include "brellan/relativity/procedures.h"

namespace brellan {

namespace {

// (u' + v) / (1 + u' v / c^2) where the denominator cancels (u' and v of
// opposite signs, both near c): 1 + u' v / c^2 is then
// ((c + u')(c + v) + (c - u')(c - v)) / (2 c^2), a sum of two products that
// are not negative, each factor formed from c and a speed without loss.
Term opposed_sum(const Term& u_prime, const Term& v, const Term& num) {
  Term d = (Term(C_LIGHT) + u_prime) * (Term(C_LIGHT) + v) + (Term(C_LIGHT) - u_prime) * (Term(C_LIGHT) - v);
  return num * C_LIGHT * 2 / d * C_LIGHT;
}

// u with its magnitude at most c, where rounding has carried it past: the
// exact u lies within c, so c is no farther from it than u.
Term within_light(const Term& u) {
  if (!(std::fabs(choice_double(u)) > C_LIGHT.value)) return u;
  Term c = holds(u < 0) ? Term(-Term(C_LIGHT)) : Term(C_LIGHT);
  c.set_bound(u.bound());
  return c;
}

// u and beta of an object at u' in a frame moving at v.
Computed<2> added(const Term& u_prime, const Term& v) {
  Term num = u_prime + v;
  Term den = 1 + u_prime * v / (Term(C_LIGHT) * C_LIGHT);
  Term u = within_light(choice_double(den) < 0.5 ? opposed_sum(u_prime, v, num) : Term(num / den));
  return {{{"u", u}, {"beta", u / C_LIGHT}}};
}

// f_obs, ratio and z of a source of frequency f at speed v, approaching or not.
Computed<3> shifted(const Term& f, const Term& v, const Term& motion) {
  Term beta = beta_of(v);
  const bool approaching = holds(motion == "approaching");
  Term ratio = approaching ? Term(sqrt((1 + beta) / (1 - beta))) : Term(sqrt((1 - beta) / (1 + beta)));
  Term z = 1 / ratio - 1;
  // Below a quarter, 1/ratio - 1 is a difference of two numbers near 1; it
  // equals (1/ratio^2 - 1) / (1/ratio + 1), with 1/ratio^2 - 1 = -2 beta /
  // (1 + beta) approaching and 2 beta / (1 - beta) receding.
  if (std::fabs(choice_double(z)) < 0.25)
    z = approaching ? Term(-2 * beta / ((1 + beta) * (1 + 1 / ratio)))
                    : Term(2 * beta / ((1 - beta) * (1 + 1 / ratio)));
  return {{{"f_obs", f * ratio}, {"ratio", ratio}, {"z", z}}};
}

// tan(theta'/2) = sqrt((1 + beta)/(1 - beta)) tan(theta/2), of the same
// four-momentum: the half angles lie within [0, pi/2], where atan2 has no
// cut to cross (at 180 degrees the photon's sideways part, sin theta, is
// as likely negative as positive on a run of any precision).
Term half_angle_aberration(const Term& theta, const Term& beta) {
  Body body;
  Term half = theta / 2;
  return 2 * atan2(sqrt(1 + beta) * sin(half), sqrt(1 - beta) * cos(half));
}

// theta_prime, theta_prime_deg and doppler_factor of light at theta seen from
// a frame moving at v along +x.
Computed<3> aberrated(const Term& theta, const Term& v) {
  Term beta = beta_of(v);
  Term ct = cos(theta);
  Term d = 1 - beta * ct;
  // The photon's energy in the moving frame per unit rest-frame energy.
  Term e = gamma_from_beta(beta) * d;
  // cos theta' = (cos theta - beta) / (1 - beta cos theta): acos keeps its
  // digits away from +-1; towards either end of the angles (theta' near 0
  // or 180 degrees), where it does not, the half angles.
  Term c = (ct - beta) / d;
  Term theta_prime = std::fabs(choice_double(c)) < 0.9 ? Term(acos(c)) : half_angle_aberration(theta, beta);
  return {{{"theta_prime", theta_prime}, {"theta_prime_deg", degrees(theta_prime)}, {"doppler_factor", e}}};
}

}  // namespace

ov::PyResult relativistic_velocity_addition_body(const Term& u_prime, const Term& v) {
  Body body;
  refuse_unless(isfinite(u_prime) && abs(u_prime) <= C_LIGHT, "the object's speed in the moving frame cannot exceed c");
  require_subluminal(v);
  // The stated check forms v / c as well, which this body does not use: its
  // unit of work is charged all the same.
  if (!Body::halted()) charge_operations(1);
  return outputs(added(u_prime, v).outputs);
}

ov::PyResult relativistic_doppler_body(const Term& f, const Term& v, const Term& motion) {
  Body body;
  refuse_when(f <= 0, "the source frequency must be positive");
  refuse_when(v < 0, "give the speed as a magnitude and the direction as approaching or receding");
  require_subluminal(v);
  return outputs(shifted(f, v, motion).outputs);
}

ov::PyResult relativistic_aberration_body(const Term& theta, const Term& v) {
  Body body;
  refuse_unless(0 <= theta && theta <= PI, "the angle must lie between 0 and 180 degrees");
  require_subluminal(v);
  return outputs(aberrated(theta, v).outputs);
}

namespace {

// s2, nature, tau and proper length of events dt and dx apart.
Computed<4> interval(const Term& dt, const Term& dx) {
  Term a = C_LIGHT * abs(dt);
  Term b = abs(dx);
  Term s2 = (a - b) * (a + b);
  // The lightlike test forms a - b and a + b again.
  if (holds(abs(a - b) <= 1e-12 * (a + b)))
    return {{{"s2", 0.0}, {"nature", "lightlike"}, {"tau", 0.0}, {"proper_length", 0.0}}};
  if (holds(0 < s2))
    return {{{"s2", s2}, {"nature", "timelike"}, {"tau", sqrt(s2) / C_LIGHT}, {"proper_length", 0.0}}};
  return {{{"s2", s2}, {"nature", "spacelike"}, {"tau", 0.0}, {"proper_length", sqrt(-s2)}}};
}

}  // namespace

ov::PyResult spacetime_interval_body(const Term& dt, const Term& dx) {
  Body body;
  refuse_when(!(isfinite(dt) && isfinite(dx)) || (dt == 0 && dx == 0), "the two events must be distinct");
  return outputs(interval(dt, dx).outputs);
}

}  // namespace brellan
