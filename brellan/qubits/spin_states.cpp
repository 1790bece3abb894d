// Qubit states: a pure state from its two amplitudes on the Bloch sphere,
// and the fidelity, trace distance, purity and entropy of states given by
// their Bloch vectors (mixed when shorter than 1).
#include <span>

#include "brellan/shared/checks.h"
#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"
#include "engine/numlib/library.h"

namespace brellan {

namespace {

using ov::Value;

constexpr double kLn2 = 0.6931471805599453;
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

// A vector input as a new List of three Floats, or the refusal naming it
// (`symbol` is a text literal).
Term vector3(const Term& v, const char* symbol) {
  return notation::apply([&] { return read_vector3(v.value(), literal_str(symbol)); });
}

// |v| of a three-component List, as hypotenuses: no square can overflow or
// underflow on the way.
Term length_of(const Term& v) {
  Body body;
  return hypot(hypot(item(v, 0), item(v, 1)), item(v, 2));
}

// |a - b| of two three-component Lists, likewise.
Term distance_of(const Term& a, const Term& b) {
  Body body;
  return hypot(hypot(item(a, 0) - item(b, 0), item(a, 1) - item(b, 1)), item(a, 2) - item(b, 2));
}

// A Bloch vector longer than 1 by no more than the accepted 1e-12 is taken
// as the unit vector along it, and its length as 1.
void within_unit(Term& v, Term& length) {
  if (!holds(1 < length)) return;
  v = list_of(v, [&](const Term& x) { return Term(x / length); });
  length = 1.0;
}

// The azimuth of beta relative to alpha in [0, 2 pi - 1e-12]; 0 when
// either amplitude is zero. Near 0 (mod 2 pi) the difference of the two
// phases has lost the digits of a small azimuth: there it is the phase of
// conj(u) v of the unit phasors u = alpha/|alpha| and v = beta/|beta|.
Term azimuth(const Term& alpha, const Term& beta) {
  Body body;
  Term phi = 0.0;
  if (!holds(alpha == 0 || beta == 0)) {
    phi = mod(phase(beta) - phase(alpha), Term(2) * PI);
    if (holds(phi < 1e-3 || Term(2) * PI - 1e-3 < phi)) {
      Term u = alpha / abs(alpha);
      Term v = beta / abs(beta);
      phi = mod(phase(gates::call(u, "conjugate", {}) * v), Term(2) * PI);
    }
  }
  if (holds(Term(2) * PI - 1e-12 < phi)) phi = 0.0;
  return result(phi);
}

// x = 2 Re(conj(a) b) (real) or y = 2 Im(conj(a) b), each a sum of two
// products; 0.0 where they cancel to within the rounding of the amplitudes.
Term chop_difference(const Term& v, const Term& a, const Term& b, bool real_part) {
  Body body;
  if (holds(v == 0)) return result(v);
  // Moving the larger product's factors by four units of their last place
  // moves v by at least eps times the sum of both products' sizes.
  return result(gates::zero_within_rounding(v, [&] {
    Term first = real_part ? Term(real(a) * real(b)) : Term(real(a) * imag(b));
    Term second = real_part ? Term(imag(a) * imag(b)) : Term(imag(a) * real(b));
    return Term(abs(first) + abs(second));
  }));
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
  // Moduli as hypotenuses: no square of an amplitude can overflow or
  // underflow on the way, and a norm beyond range is an overflow.
  Term norm = abs(complex(abs(alpha), abs(beta)));
  refuse_when(norm == 0, "the state needs at least one non-zero amplitude");
  Term a = alpha / norm;
  Term b = beta / norm;
  Term p0 = pow(abs(a), 2);
  Term p1 = pow(abs(b), 2);
  Term c = gates::call(a, "conjugate", {}) * b;
  Term x = 2 * real(c);
  Term y = 2 * imag(c);
  Term z = p0 - p1;
  Term theta = 2 * atan2(abs(b), abs(a));
  Term phi = azimuth(alpha, beta);
  return outputs({{"p0", p0},
                  {"p1", p1},
                  {"x", chop_difference(x, a, b, true)},
                  {"y", chop_difference(y, a, b, false)},
                  {"z", gates::zero_within_rounding(z, 0.5)},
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
  within_unit(r, nr);
  within_unit(s, ns);
  Term dot = sum(pairwise(r, s, [](const Term& a, const Term& b) { return Term(a * b); }));
  Term F = 0.5 * ((1 + dot) + sqrt(max(0.0, (1 - nr * nr) * (1 - ns * ns))));
  // The distance is formed from the components' own differences: it has no
  // rounding that a clean-up would remove.
  Term D = 0.5 * distance_of(r, s);
  // 1 + r.s carries the rounding of the products: an F within it is 0.
  F = gates::zero_within_rounding(F, 1);
  return outputs({{"F", F}, {"sqrt_F", sqrt(max(F, 0.0))}, {"trace_distance", D}});
}

ov::PyResult qubit_entropy_purity_body(Term r_in) {
  Body body;
  Term r = vector3(r_in, "r");
  Term L = length_of(r);
  refuse_when(Term(1) + 1e-12 < L, kTooLong);
  L = min(L, 1.0);
  Term lambda_max = (1 + L) / 2;
  Term lambda_min = (1 - L) / 2;
  // -lambda_max log2(lambda_max) as -lambda_max log1p(-lambda_min)/ln 2: the
  // larger eigenvalue's term keeps its digits when the smaller is tiny, so
  // neither needs a clean-up.
  Term S_max = -lambda_max * log1p(-lambda_min) / kLn2;
  Term S_min = entropy_term(lambda_min);
  Term S = S_max + S_min;
  return outputs({{"length", L},
                  {"purity", (1 + L * L) / 2},
                  {"S_bits", S},
                  {"lambda_max", lambda_max},
                  {"lambda_min", lambda_min}});
}

}  // namespace brellan
