// A spin-1/2 measured along an axis, and Rabi oscillation of a driven
// two-level system.
//
// A value that can come out as a mere rounding of its inputs near zero (a
// cosine of a phase, a small probability) is shown as 0 only where the
// rounding of double inputs could make it (brellan/qubits/gates_ops.h).
#include <string>
#include <utility>

#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

// The refusal of a polar angle outside [0, pi] (NaN included).
void require_polar(const Term& angle, const char* symbol) {
  refuse_unless(0 <= angle && angle <= PI,
                std::string(symbol) + " (polar angle) must lie between 0 and 180 degrees");
}

// The unit vector (sin p cos a, sin p sin a, cos p) of a polar angle and an
// azimuth.
struct Direction {
  Term x, y, z;
};
Direction unit_vector(const Term& polar, const Term& azimuth) {
  Term sp = sin(polar);
  return {sp * cos(azimuth), sp * sin(azimuth), cos(polar)};
}

// A small probability of a measurement by the haversine formula, a sum of
// squares without a difference: |r - n|^2 / 4 = sin^2((theta - theta_n)/2)
// + sin(theta) sin(theta_n) sin^2((phi - phi_n)/2) (P_down), and against the
// antipode of n (P_up), cos^2((theta + theta_n)/2) + sin(theta) sin(theta_n)
// cos^2((phi - phi_n)/2). The azimuthal square is |e^(i phi) -+ e^(i phi_n)|^2
// / 4, from each azimuth's own cosine and sine, so that no rounding of
// phi - phi_n enters. The probability is 0.0 where its root lies within the
// rounding of the polar angles: moving the larger by four units of its last
// place moves the root by at least eps max(theta, theta_n).
Term small_probability(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n, bool up) {
  Body body;
  Term polar_part = up ? Term(cos((theta + theta_n) / 2)) : Term(sin((theta - theta_n) / 2));
  Term cp = cos(phi), cn = cos(phi_n), sp = sin(phi), sn = sin(phi_n);
  Term x = up ? Term(cp + cn) : Term(cp - cn);
  Term y = up ? Term(sp + sn) : Term(sp - sn);
  Term azimuthal = (x * x + y * y) / 4;
  Term P = pow(polar_part, 2) + sin(theta) * sin(theta_n) * azimuthal;
  return result(gates::within_rounding(sqrt(P), max(abs(theta), abs(theta_n)) / 4) ? Term(0.0) : P);
}

// max(|theta|, |phi|, |theta_n|, |phi_n|), the size of the angles' rounding.
Term largest_angle(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n) {
  return max(max(abs(theta), abs(theta_n)), max(abs(phi), abs(phi_n)));
}

// P_up, P_down and the mean spin of the state (theta, phi) along the axis
// (theta_n, phi_n).
Computed<3> measured(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n) {
  Direction r = unit_vector(theta, phi);
  Direction n = unit_vector(theta_n, phi_n);
  Term dot = (r.x * n.x + r.y * n.y) + r.z * n.z;
  Term c = max(-Term(1.0), min(1.0, dot));
  Term P_up = (1 + c) / 2;
  Term P_down = (1 - c) / 2;
  // At 0.01 and below, (1 +- c)/2 would carry the rounding of c in its leading
  // digits: such a probability comes from the haversine formula instead.
  if (prefers(P_up <= 0.01)) {
    P_up = small_probability(theta, phi, theta_n, phi_n, true);
  } else if (prefers(P_down <= 0.01)) {
    P_down = small_probability(theta, phi, theta_n, phi_n, false);
  }
  // The mean spin is shown as 0 within the rounding of the angles: moving
  // the largest by four units of its last place moves c by as much.
  auto reach = [&] { return Term(2 * largest_angle(theta, phi, theta_n, phi_n)); };
  return {{{"P_up", std::move(P_up)},
           {"P_down", std::move(P_down)},
           {"expectation", gates::zero_within_rounding(c, reach)}}};
}

// P_excited = P_max sin^2(W t/2), 0.0 where the sine lies within the
// rounding of the phase x = W t/2.
Term excited(const Term& P_max, const Term& x) {
  Body body;
  Term sine = sin(x);
  return result(gates::within_rounding(sine, x) ? Term(0.0) : Term(P_max * pow(sine, 2)));
}

// P_excited, W = sqrt(Omega^2 + Delta^2) (a hypotenuse: no square leaves
// the doubles on the way), P_max = (Omega/W)^2 and the period of a drive
// Omega detuned by Delta at t.
Computed<4> driven(const Term& Omega, const Term& Delta, const Term& t) {
  Term W = hypot(Omega, Delta);
  Term P_max = pow(Omega / W, 2);
  return {{{"P_excited", excited(P_max, W * t / 2)}, {"W", W}, {"P_max", P_max}, {"period", Term(2) * PI / W}}};
}

}  // namespace

ov::PyResult spin_half_measurement_body(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n) {
  Body body;
  require_polar(theta, "theta");
  require_polar(theta_n, "theta_n");
  return outputs(measured(theta, phi, theta_n, phi_n).outputs);
}

ov::PyResult rabi_oscillation_body(const Term& Omega, const Term& Delta, const Term& t) {
  Body body;
  refuse_when(Omega <= 0 || t < 0, "the Rabi frequency must be positive and the time non-negative");
  return outputs(driven(Omega, Delta, t).outputs);
}

}  // namespace brellan
