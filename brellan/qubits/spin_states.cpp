// Qubit states: a pure state from its two amplitudes on the Bloch sphere,
// and the fidelity, trace distance, purity and entropy of states given by
// their Bloch vectors (mixed when shorter than 1).
#include <span>

#include "brellan/checks.h"
#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"
#include "engine/numlib/library.h"

namespace brellan {

namespace {

using gates::chop;
using gates::real;
using ov::Value;

constexpr double kPi = 3.141592653589793;
const char* const kTooLong = "a Bloch vector has length at most 1";

ov::PyResult complex_of(const Value& re, const Value& im) {
  const Value parts[2] = {re, im};
  return ov::builtin_complex(parts);
}

// complex(re, im).
template <class A, class B>
  requires notation::Pair<A, B>
auto complex(A&& re, B&& im) {
  return notation::binary<notation::Call<&complex_of>>(std::forward<A>(re), std::forward<B>(im));
}
// x.imag.
Term imag(const Term& x) {
  return notation::apply([&] { return ov::attr_imag(x.value()); });
}

// A vector input as a new List of three Floats, or the refusal naming it
// (`symbol` is a text literal).
Term vector3(const Term& v, const char* symbol) {
  return notation::apply([&] { return read_vector3(v.value(), literal_str(symbol)); });
}

// sqrt(sum(x * x for x in v)).
Term length_of(const Term& v) {
  Body body;
  return sqrt(sum(list_of(v, [](const Term& x) { return Term(x * x); })));
}

// The azimuth of beta relative to alpha in [0, 2 pi - 1e-12]; 0 at a pole.
Term azimuth(const Term& alpha, const Term& beta) {
  Body body;
  Term phi = 0.0;
  if (!holds(abs(alpha) < 1e-12 || abs(beta) < 1e-12)) phi = mod(phase(beta) - phase(alpha), Term(2) * kPi);
  if (holds(Term(2) * kPi - 1e-12 < phi)) phi = 0.0;
  return result(phi);
}

// One term -p log2(p) of the entropy; 0.0 for p <= 0.
Term entropy_term(const Term& p) {
  Body body;
  if (holds(p <= 0)) return result(Term(0.0));
  return result(-p * log2(p));
}

}  // namespace

ov::PyResult qubit_state_bloch_body(Term a_re, Term a_im, Term b_re, Term b_im) {
  Body body;
  Term alpha = complex(a_re, a_im);
  Term beta = complex(b_re, b_im);
  Term norm = sqrt(pow(abs(alpha), 2) + pow(abs(beta), 2));
  refuse_when(!isfinite(norm) || norm == 0, "the state needs at least one non-zero amplitude");
  alpha = alpha / norm;
  beta = beta / norm;
  Term p0 = pow(abs(alpha), 2);
  Term p1 = pow(abs(beta), 2);
  Term c = gates::call(alpha, "conjugate", {}) * beta;
  Term x = 2 * real(c);
  Term y = 2 * imag(c);
  Term z = p0 - p1;
  Term theta = 2 * atan2(abs(beta), abs(alpha));
  Term phi = azimuth(alpha, beta);
  return outputs({{"p0", chop(p0)},
                  {"p1", chop(p1)},
                  {"x", chop(x)},
                  {"y", chop(y)},
                  {"z", chop(z)},
                  {"theta", theta},
                  {"phi", phi},
                  {"norm", norm}});
}

ov::PyResult qubit_fidelity_body(Term r_in, Term s_in) {
  Body body;
  Term r = vector3(r_in, "r");
  Term s = vector3(s_in, "s");
  Term nr = length_of(r);
  Term ns = length_of(s);
  refuse_when(Term(1) + 1e-12 < nr || Term(1) + 1e-12 < ns, kTooLong);
  Term dot = sum(pairwise(r, s, [](const Term& a, const Term& b) { return Term(a * b); }));
  Term F = 0.5 * ((1 + dot) + sqrt(max(0.0, (1 - nr * nr) * (1 - ns * ns))));
  Term D = 0.5 * sqrt(sum(pairwise(r, s, [](const Term& a, const Term& b) { return Term(pow(a - b, 2)); })));
  return outputs({{"F", chop(F)}, {"sqrt_F", chop(sqrt(max(F, 0.0)))}, {"trace_distance", chop(D)}});
}

ov::PyResult qubit_entropy_purity_body(Term r_in) {
  Body body;
  Term r = vector3(r_in, "r");
  Term L = length_of(r);
  refuse_when(Term(1) + 1e-12 < L, kTooLong);
  L = min(L, 1.0);
  Term lambda_max = (1 + L) / 2;
  Term lambda_min = (1 - L) / 2;
  Term S_max = entropy_term(lambda_max);
  Term S_min = entropy_term(lambda_min);
  Term S = S_max + S_min;
  return outputs({{"length", L},
                  {"purity", (1 + L * L) / 2},
                  {"S_bits", chop(S)},
                  {"lambda_max", lambda_max},
                  {"lambda_min", chop(lambda_min)}});
}

}  // namespace brellan
