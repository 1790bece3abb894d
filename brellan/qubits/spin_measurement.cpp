// A spin-1/2 measured along an axis, and Rabi oscillation of a driven
// two-level system, in double precision.
//
// A value that can come out as a mere rounding of its inputs near zero (a
// cosine of a phase, a small probability) is shown as 0 only where that
// rounding could make it. Each body's formulas run on the route of rerun.h:
// a step that leaves the normal doubles (a square of a tiny angle, a phase
// beyond the double range) sends them to multiprecision numbers, which an
// angle typed beyond or below the doubles takes at once. The Rabi phase
// W t/2 is formed again from the inputs, with as many bits as its size and
// the digits shown need (brellan/qubits/phase.h), wherever its rounding in
// doubles could reach those digits.
#include <cmath>
#include <string>
#include <utility>

#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/mp_functions.h"
#include "brellan/qubits/phase.h"
#include "brellan/qubits/spin.h"
#include "brellan/shared/rerun.h"
#include "brellan/shared/typed_inputs.h"

namespace brellan {

namespace {

using ov::Value;

// The refusal of a polar angle outside [0, pi] (NaN included).
void require_polar(const Term& angle, const char* symbol) {
  refuse_unless(0 <= angle && angle <= PI,
                std::string(symbol) + " (polar angle) must lie between 0 and 180 degrees");
}

// Whether a probability is at most `bound` (a Float, or a multiprecision
// number of the formulas' rerun).
bool at_most(const Term& p, double bound) {
  if (is_wide(p)) return holds(abs(p) <= bound);
  return gates::magnitude_at_most(p, bound);
}

// cos((theta + theta_n)/2), with the part of the sum that its double lost
// put back (to first order, which is all it needs): near a half turn the
// cosine is small and that part is among its leading digits. (theta -
// theta_n is exact where it is small.) A sum of multiprecision angles keeps
// that part itself.
Term half_sum_cosine(const Term& theta, const Term& theta_n) {
  Body body;
  Term sum = theta + theta_n;
  Term half = sum / 2;
  if (!finite_float(sum) || !finite_float(theta) || !finite_float(theta_n)) return result(wide_cos(half));
  const double lost = gates::lost_in_sum(theta.value().as_float(), theta_n.value().as_float(), sum.value().as_float());
  if (lost == 0.0) return result(cos(half));
  return result(cos(half) - sin(half) * Term(lost / 2));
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
  Term polar_part = up ? half_sum_cosine(theta, theta_n) : Term(wide_sin((theta - theta_n) / 2));
  Term x = up ? Term(wide_cos(phi) + wide_cos(phi_n)) : Term(wide_cos(phi) - wide_cos(phi_n));
  Term y = up ? Term(wide_sin(phi) + wide_sin(phi_n)) : Term(wide_sin(phi) - wide_sin(phi_n));
  Term azimuthal = (x * x + y * y) / 4;
  Term P = pow(polar_part, 2) + wide_sin(theta) * wide_sin(theta_n) * azimuthal;
  return result(gates::within_rounding(wide_sqrt(P), max(abs(theta), abs(theta_n)) / 4) ? Term(0.0) : P);
}

// max(|theta|, |phi|, |theta_n|, |phi_n|) of the four Float angles, taken
// plainly (it only sizes the rounding of the mean spin).
Term largest_angle(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n) {
  double largest = 0.0;
  for (const Term* a : {&theta, &phi, &theta_n, &phi_n}) {
    if (!finite_float(*a)) return max(max(abs(theta), abs(theta_n)), max(abs(phi), abs(phi_n)));
    largest = std::fmax(largest, std::fabs(a->value().as_float()));
  }
  return Term(largest);
}

// The unit vector of unit_vector_from_angles, of multiprecision angles at
// the working precision (math's sine would take them as doubles).
Term wide_unit_vector(const Term& polar, const Term& azimuth) {
  Body body;
  return gates::tuple_of({wide_sin(polar) * wide_cos(azimuth), wide_sin(polar) * wide_sin(azimuth), wide_cos(polar)});
}

// The unit vector of a polar angle and an azimuth, either kind of number.
Term unit_vector(const Term& polar, const Term& azimuth) {
  if (!polar.ok()) return polar;
  if (!azimuth.ok()) return azimuth;
  if (is_wide(polar)) [[unlikely]]
    return wide_unit_vector(polar, azimuth);
  return unit_vector_from_angles(polar.value(), azimuth.value());
}

// P_up, P_down and the mean spin of the state (theta, phi) along the axis
// (theta_n, phi_n). The products of sines underflow for tiny polar angles.
Computed<3> measured(const Term& theta, const Term& phi, const Term& theta_n, const Term& phi_n) {
  Term r = unit_vector(theta, phi);
  Term n = unit_vector(theta_n, phi_n);
  Term c = max(-Term(1.0), min(1.0, gates::dot3(r, n)));
  Term P_up = (1 + c) / 2;
  Term P_down = (1 - c) / 2;
  // At 0.01 and below, (1 +- c)/2 would carry the rounding of c in its leading
  // digits: such a probability comes from the haversine formula instead.
  if (at_most(P_up, 0.01)) {
    P_up = small_probability(theta, phi, theta_n, phi_n, true);
  } else if (at_most(P_down, 0.01)) {
    P_down = small_probability(theta, phi, theta_n, phi_n, false);
  }
  // The mean spin is shown as 0 within the rounding of the angles.
  auto reach = [&] { return largest_angle(theta, phi, theta_n, phi_n) / 4; };
  return {{{"P_up", std::move(P_up)},
           {"P_down", std::move(P_down)},
           {"expectation", gates::zero_within_rounding(c, reach)}}};
}

// P_excited = (Omega/W)^2 sin^2(W t/2) with W = sqrt(Omega^2 + Delta^2) and
// the phase formed from the inputs at the bits a phase the size of x (the
// phase as first formed) needs: the product of exact doubles loses nothing
// there, and the sine reduces the phase as it is. P is rounded once; it is
// 0.0 where the sine lies within the rounding of the phase. The working
// precision is back at its value on entry once this returns.
Term excited_from_inputs(const Term& Omega, const Term& Delta, const Term& t, const Term& x) {
  Body body;
  phases::refuse_too_large(x);
  const long bits = phases::bits_for(x);
  PrecisionRegion region("workprec", phases::workprec(bits));
  // The inputs as typed: "0.1 s" is a tenth, which a phase of 1e8 rad tells
  // from the double nearest it.
  Term O = mpf(exact_input(Omega, "Omega", bits));
  Term D = mpf(exact_input(Delta, "Delta", bits));
  Term T = mpf(exact_input(t, "t", bits));
  Term W2 = O * O + D * D;
  Term sine = mpfn::of<&mpfn::sin>(wide_sqrt(W2) * T / 2);
  if (gates::within_rounding(sine, x)) return result(Term(0.0));
  return result(rerun::narrowed(O * O / W2 * pow(sine, 2)));
}

// P_max sin^2(W t/2): 0.0 where P_max is 0 (the phase cannot matter), and
// where sin lies within the rounding of the phase. The phase is formed
// again wherever its rounding in doubles could reach the digits shown.
Term excited(const Term& P_max, const Term& W, const Term& Omega, const Term& Delta, const Term& t) {
  Body body;
  if (holds(P_max == 0)) return result(Term(0.0));
  Term x = W * t / 2;
  Term sine = wide_sin(x);
  const int typed = typed_as_text(Omega, "Omega") + typed_as_text(Delta, "Delta") + typed_as_text(t, "t");
  if (!Body::halted() && !(phases::settled(x, 2.0, sine) && phases::typed_settled(x, 2.0, sine, typed)))
    return result(excited_from_inputs(Omega, Delta, t, x));
  return result(gates::within_rounding(sine, x) ? Term(0.0) : Term(P_max * pow(sine, 2)));
}

// P_excited, W, P_max and the period of a drive Omega detuned by Delta at
// t; W leaves the doubles where both are near the largest double.
Computed<4> driven(const Term& Omega, const Term& Delta, const Term& t) {
  Term W = hypot_of(Omega, Delta);
  Term P_max = pow(Omega / W, 2);
  return {{{"P_excited", excited(P_max, W, Omega, Delta, t)},
           {"W", W},
           {"P_max", P_max},
           {"period", Term(2) * PI / W}}};
}

}  // namespace

ov::PyResult unit_vector_from_angles(const Value& polar, const Value& azimuth) {
  Body body;
  Term p = polar;
  Term a = azimuth;
  Term x = sin(p) * cos(a);
  Term y = sin(p) * sin(a);
  Term z = cos(p);
  return as_result(gates::tuple_of({x, y, z}));
}

ov::PyResult spin_half_measurement_body(Term theta, Term phi, Term theta_n, Term phi_n) {
  Body body;
  require_polar(theta, "theta");
  require_polar(theta_n, "theta_n");
  for (const Term* azimuth : {&phi, &phi_n}) phases::refuse_too_large(*azimuth);
  return outputs(computed<measured>(theta, phi, theta_n, phi_n).outputs);
}

ov::PyResult rabi_oscillation_body(Term Omega, Term Delta, Term t) {
  Body body;
  refuse_when(Omega <= 0 || t < 0, "the Rabi frequency must be positive and the time non-negative");
  return outputs(computed<driven>(Omega, Delta, t).outputs);
}

}  // namespace brellan
