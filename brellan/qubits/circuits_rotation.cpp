// The one Bloch-sphere rotation that a single-qubit gate list performs: the
// product of the matrices over a square root of its determinant is
// cos(theta/2) I - i sin(theta/2) n.sigma, global phase aside.
#include <array>
#include <utility>
#include <vector>

#include "brellan/qubits/amplitude.h"
#include "brellan/qubits/gate_action.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_norm.h"
#include "brellan/qubits/gates_ops.h"

namespace brellan {

namespace {

using gates::chop;

// The amplitude 1 (an Int).
Amplitude unit_amplitude() { return real_amplitude(Term(1)); }

// The product U of the gates, the first acting first: each gate multiplies
// it from the left, acting on each of its columns.
struct Product {
  Amplitude u00 = unit_amplitude(), u01, u10, u11 = unit_amplitude();
};

// A square root of z: the one with a part that needs no difference of
// nearly equal numbers, sqrt((|z| + x)/2) for x >= 0 and sqrt((|z| - x)/2)
// for x < 0, the other part y/2 over it. The two roots give the same
// rotation (V and -V), so the choice decides nothing.
Amplitude square_root(const Amplitude& z) {
  Term size = modulus(z);
  if (prefers(0 <= z.re)) {
    Term w = sqrt((size + z.re) / 2);
    return {w, z.im / (2 * w)};
  }
  Term w = sqrt((size - z.re) / 2);
  return {z.im / (2 * w), w};
}

// The components (a0, ax, ay, az) of V = a0 I - i a.sigma, V = U / sqrt(det U):
// with w = 1 / sqrt(det U), a0 = Re((U00 + U11) w)/2, ax = -Im((U01 + U10) w)/2,
// ay = Re((U10 - U01) w)/2 and az = Im((U11 - U00) w)/2.
struct Quaternion {
  Term a0, ax, ay, az;
};

Quaternion unit_form(const Product& U) {
  Amplitude root = square_root(U.u00 * U.u11 - U.u01 * U.u10);
  Term size2 = norm2(root);
  const Amplitude w = {root.re / size2, -root.im / size2};
  Amplitude trace = (U.u00 + U.u11) * w;
  Amplitude off = (U.u01 + U.u10) * w;
  Amplitude skew = (U.u10 - U.u01) * w;
  Amplitude split = (U.u11 - U.u00) * w;
  return {trace.re / 2, -off.im / 2, skew.re / 2, split.im / 2};
}

// The axis a / s. With a0 >= 0 (V and -V are the same rotation) the angle
// lies in [0, pi]; within 1e-9 of a half turn, where n and -n are the same
// rotation too, the first clearly non-zero component is made positive
// instead (a0 there may be a rounding of zero).
std::array<Term, 3> axis(const Quaternion& q, const Term& s, const Term& theta) {
  std::array<Term, 3> n = {q.ax / s, q.ay / s, q.az / s};
  bool negate = false;
  if (holds(Term(PI) - theta < 1e-9)) {
    for (const Term& c : n) {
      if (!holds(1e-9 < abs(c))) continue;
      negate = holds(c < 0);
      break;
    }
  } else {
    negate = holds(q.a0 < 0);
  }
  if (negate)
    for (Term& c : n) c = -c;
  return n;
}

}  // namespace

ov::PyResult gate_rotation_axis_body(const Term& gates_text) {
  Body body;
  const GateList gates = read_gates_single(gates_text);
  const Term r = inverse_root_two();
  Product U;
  // Each column of U is a state of norm 1 for the exact inputs.
  NormwiseBound bound(U.u00, U.u01, U.u10, U.u11);
  for (const Gate& g : gates) {
    if (Body::halted()) break;
    const double first = act(g, r, U.u00, U.u10);
    const double second = act(g, r, U.u01, U.u11);
    bound.after_gate(first < second ? second : first, U.u00, U.u01, U.u10, U.u11);
  }
  Quaternion q = unit_form(U);
  Term s = sqrt(q.ax * q.ax + q.ay * q.ay + q.az * q.az);
  if (holds(s < 1e-12)) return outputs({{"angle", 0.0}, {"angle_deg", 0.0}, {"nx", 0.0}, {"ny", 0.0}, {"nz", 1.0}});
  Term theta = 2 * atan2(s, abs(q.a0));
  std::array<Term, 3> n = axis(q, s, theta);
  return outputs({{"angle", theta},
                  {"angle_deg", degrees(theta)},
                  {"nx", chop(n[0])},
                  {"ny", chop(n[1])},
                  {"nz", chop(n[2])}});
}

}  // namespace brellan
