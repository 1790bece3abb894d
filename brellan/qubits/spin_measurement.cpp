// A spin-1/2 measured along an axis, Larmor precession in a static field and
// Rabi oscillation of a driven two-level system, in double precision.
#include <string>

#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

using gates::chop;
using ov::Value;

constexpr double kPi = 3.141592653589793;

// The refusal of a polar angle outside [0, pi] (NaN included).
void require_polar(const Term& angle, const char* symbol) {
  refuse_unless(0 <= angle && angle <= kPi,
                std::string(symbol) + " (polar angle) must lie between 0 and 180 degrees");
}

// The table entry of a particle; the table is built only once a call gets
// this far.
Term gyromagnetic_ratio(const Term& particle) {
  if (Body::halted()) return Term::stand_in();
  return gates::item(Term(gyromagnetic_ratios()), particle);
}

}  // namespace

ov::PyResult unit_vector_from_angles(const Value& polar, const Value& azimuth) {
  Body body;
  Term p = polar;
  Term a = azimuth;
  Term x = sin(p) * cos(a);
  Term y = sin(p) * sin(a);
  Term z = cos(p);
  return result(gates::tuple_of({x, y, z}));
}

ov::PyResult spin_half_measurement_body(Term theta, Term phi, Term theta_n, Term phi_n) {
  Body body;
  require_polar(theta, "theta");
  require_polar(theta_n, "theta_n");
  if (Body::halted()) return Body::first_error();
  Term r = unit_vector_from_angles(theta.value(), phi.value());
  Term n = unit_vector_from_angles(theta_n.value(), phi_n.value());
  Term dot = sum(pairwise(r, n, [](const Term& a, const Term& b) { return Term(a * b); }));
  Term c = max(-Term(1.0), min(1.0, dot));
  Term P_up = chop((1 + c) / 2);
  Term P_down = chop((1 - c) / 2);
  return outputs({{"P_up", P_up}, {"P_down", P_down}, {"expectation", chop(c)}});
}

const Value& gyromagnetic_ratios() {
  thread_local const Value table = ov::dict_from_pairs({
      {ov::value_from_str("electron"), Value::from_float(176085962784.0)},
      {ov::value_from_str("proton"), Value::from_float(267522187.08)},
  });
  return table;
}

ov::PyResult larmor_precession_body(Term particle, Term B, Term t) {
  Body body;
  refuse_when(B <= 0 || t < 0, "the field must be positive and the time non-negative");
  Term omega_L = gyromagnetic_ratio(particle) * B;
  Term f_L = omega_L / (Term(2) * kPi);
  Term Sx_mean = chop(cos(omega_L * t));
  Term P_plus_x = chop(pow(cos(omega_L * t / 2), 2));
  return outputs({{"omega_L", omega_L}, {"f_L", f_L}, {"Sx_mean", Sx_mean}, {"P_plus_x", P_plus_x}});
}

ov::PyResult rabi_oscillation_body(Term Omega, Term Delta, Term t) {
  Body body;
  refuse_when(Omega <= 0 || t < 0, "the Rabi frequency must be positive and the time non-negative");
  Term W = hypot(Omega, Delta);
  Term P_max = pow(Omega / W, 2);
  Term P = P_max * pow(sin(W * t / 2), 2);
  return outputs({{"P_excited", chop(P)}, {"W", W}, {"P_max", P_max}, {"period", Term(2) * kPi / W}});
}

}  // namespace brellan
