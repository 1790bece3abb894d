// The one Bloch-sphere rotation that a single-qubit gate list performs: the
// product of the matrices over a square root of its determinant is
// cos(theta/2) I - i sin(theta/2) n.sigma, global phase aside.
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_ops.h"

namespace brellan {

namespace {

using gates::chop;
using gates::complex_number;
using gates::list_from;
using gates::matrix;

// M U, the new gate multiplying from the left.
Term times(const Term& M, const Term& U) {
  Term u00 = item(M, 0, 0) * item(U, 0, 0) + item(M, 0, 1) * item(U, 1, 0);
  Term u01 = item(M, 0, 0) * item(U, 0, 1) + item(M, 0, 1) * item(U, 1, 1);
  Term u10 = item(M, 1, 0) * item(U, 0, 0) + item(M, 1, 1) * item(U, 1, 0);
  Term u11 = item(M, 1, 0) * item(U, 0, 1) + item(M, 1, 1) * item(U, 1, 1);
  return matrix(u00, u01, u10, u11);
}

// The components (a0, ax, ay, az) of V = a0 I - i a.sigma, V = U / sqrt(det U).
struct Quaternion {
  Term a0, ax, ay, az;
};

Quaternion unit_form(const Term& U) {
  Term det = item(U, 0, 0) * item(U, 1, 1) - item(U, 0, 1) * item(U, 1, 0);
  Term r = csqrt(det);
  Term V00 = item(U, 0, 0) / r, V01 = item(U, 0, 1) / r;
  Term V10 = item(U, 1, 0) / r, V11 = item(U, 1, 1) / r;
  const Term j = complex_number(0.0, 1.0);
  Term a0 = real((V00 + V11) / 2);
  Term ax = real(j * (V01 + V10) / 2);
  Term ay = real((V10 - V01) / 2);
  Term az = real((V11 - V00) / complex_number(0.0, 2.0));
  return {a0, ax, ay, az};
}

// Within 1e-9 of a half turn n and -n are the same rotation: the first
// clearly non-zero component is made positive.
Term settle_half_turn(const Term& n, const Term& theta) {
  if (!holds(Term(PI) - theta < 1e-9)) return n;
  for (int k = 0; k < 3; ++k) {
    Term c = item(n, k);
    if (!holds(1e-9 < abs(c))) continue;
    if (!holds(c < 0)) return n;
    return list_from({-item(n, 0), -item(n, 1), -item(n, 2)});
  }
  return n;
}

}  // namespace

ov::PyResult gate_rotation_axis_body(Term gates_text) {
  Body body;
  Term steps = parse_gates_single(gates_text.value());
  if (Body::halted()) return Body::first_error();
  Term U = matrix(1, 0, 0, 1);
  for (const ov::Value& step : steps.value().list_items()) {
    U = times(item(Term(step), 2), U);
    if (Body::halted()) return Body::first_error();
  }
  auto [a0, ax, ay, az] = unit_form(U);
  if (holds(a0 < 0)) {
    a0 = -a0;
    ax = -ax;
    ay = -ay;
    az = -az;
  }
  Term s = sqrt(ax * ax + ay * ay + az * az);
  if (holds(s < 1e-12)) return outputs({{"angle", 0.0}, {"angle_deg", 0.0}, {"nx", 0.0}, {"ny", 0.0}, {"nz", 1.0}});
  Term theta = 2 * atan2(s, a0);
  Term n = settle_half_turn(list_from({ax / s, ay / s, az / s}), theta);
  return outputs({{"angle", theta},
                  {"angle_deg", degrees(theta)},
                  {"nx", chop(item(n, 0))},
                  {"ny", chop(item(n, 1))},
                  {"nz", chop(item(n, 2))}});
}

}  // namespace brellan
