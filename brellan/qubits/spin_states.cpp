// Qubit states: a pure state from its two amplitudes on the Bloch sphere,
// and the fidelity, trace distance, purity and entropy of states given by
// their Bloch vectors (mixed when shorter than 1).

#include <span>
#include <utility>

#include "brellan/shared/checks.h"
#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"
#include "brellan/shared/rerun.h"
#include "engine/numlib/library.h"

namespace brellan {

namespace {

using ov::Value;

constexpr double kLn2 = 0.6931471805599453;
const char* const kTooLong = "a Bloch vector has length at most 1";

// An amplitude's real and imaginary parts.
struct Amplitudes {
  Term re, im;
};

// A vector input as a new List of three Floats, or the refusal naming it
// (`symbol` is a text literal).
Term vector3(const Term& v, const char* symbol) {
  return notation::apply([&] { return read_vector3(v.value(), literal_str(symbol)); });
}

// |v| of a three-component List, as hypotenuses: no square can overflow or
// underflow on the way.
Term length_of(const Term& v) {
  Body body;
  return hypot_of(hypot_of(item(v, 0), item(v, 1)), item(v, 2));
}

// |a - b| of two three-component Lists, likewise.
Term distance_of(const Term& a, const Term& b) {
  Body body;
  return hypot_of(hypot_of(item(a, 0) - item(b, 0), item(a, 1) - item(b, 1)), item(a, 2) - item(b, 2));
}

// The length of v as its check found it, and formed again from v's
// components in the formulas' rerun on multiprecision numbers (the check's
// double may be a rounded subnormal).
Term fresh_length(const Term& v, const Term& checked) {
  if (rerun::wide(v)) [[unlikely]]
    return length_of(v);
  return checked;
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
Term azimuth(const Amplitudes& alpha, const Amplitudes& beta) {
  Body body;
  Term phi = 0.0;
  if (!holds((alpha.re == 0 && alpha.im == 0) || (beta.re == 0 && beta.im == 0))) {
    phi = mod(wide_atan2(beta.im, beta.re) - wide_atan2(alpha.im, alpha.re), Term(2) * PI);
    if (holds(phi < 1e-3 || Term(2) * PI - 1e-3 < phi)) {
      Term size_alpha = hypot_of(alpha.re, alpha.im);
      Term size_beta = hypot_of(beta.re, beta.im);
      Amplitudes u{alpha.re / size_alpha, alpha.im / size_alpha};
      Amplitudes v{beta.re / size_beta, beta.im / size_beta};
      phi = mod(wide_atan2(u.re * v.im - u.im * v.re, u.re * v.re + u.im * v.im), Term(2) * PI);
    }
  }
  if (holds(Term(2) * PI - 1e-12 < phi)) phi = 0.0;
  return result(phi);
}

// x = 2 Re(conj(a) b) (real) or y = 2 Im(conj(a) b), each a sum of two
// products; 0.0 where they cancel to within the rounding of the amplitudes.
Term chop_difference(const Term& v, const Amplitudes& a, const Amplitudes& b, bool real_part) {
  Body body;
  if (holds(v == 0)) return result(v);
  // Moving the larger product's factors by four units of their last place
  // moves v by at least eps times the sum of both products' sizes.
  return result(gates::zero_within_rounding(v, [&] {
    Term first = real_part ? Term(a.re * b.re) : Term(a.re * b.im);
    Term second = real_part ? Term(a.im * b.im) : Term(a.im * b.re);
    return Term(abs(first) + abs(second));
  }));
}

// The state of the amplitudes alpha and beta, normalised, on the Bloch
// sphere. Their moduli are hypotenuses; the norm leaves the doubles for
// amplitudes near the largest double, a modulus' square for tiny ones.
Computed<8> on_sphere(const Term& a_re, const Term& a_im, const Term& b_re, const Term& b_im) {
  Term norm = hypot_of(hypot_of(a_re, a_im), hypot_of(b_re, b_im));
  const Amplitudes a{a_re / norm, a_im / norm};
  const Amplitudes b{b_re / norm, b_im / norm};
  Term size_a = hypot_of(a.re, a.im);
  Term size_b = hypot_of(b.re, b.im);
  Term p0 = pow(size_a, 2);
  Term p1 = pow(size_b, 2);
  // conj(a) b.
  Term x = 2 * (a.re * b.re + a.im * b.im);
  Term y = 2 * (a.re * b.im - a.im * b.re);
  return {{{"p0", p0},
           {"p1", p1},
           {"x", chop_difference(x, a, b, true)},
           {"y", chop_difference(y, a, b, false)},
           {"z", gates::zero_within_rounding(p0 - p1, 0.5)},
           {"theta", 2 * wide_atan2(size_b, size_a)},
           {"phi", azimuth({a_re, a_im}, {b_re, b_im})},
           {"norm", norm}}};
}

// The fidelity, its root and the trace distance of two Bloch vectors no
// longer than 1 + 1e-12, of lengths nr and ns as checked; a length or
// distance among the subnormals leaves the doubles.
Computed<3> compared(const Term& r_in, const Term& s_in, const Term& nr_in, const Term& ns_in) {
  Term r = r_in;
  Term s = s_in;
  Term nr = fresh_length(r, nr_in);
  Term ns = fresh_length(s, ns_in);
  within_unit(r, nr);
  within_unit(s, ns);
  Term dot = gates::dot3(r, s);
  Term F = 0.5 * ((1 + dot) + wide_sqrt(max(0.0, (1 - nr * nr) * (1 - ns * ns))));
  // The distance is formed from the components' own differences: it has no
  // rounding that a clean-up would remove.
  Term D = 0.5 * distance_of(r, s);
  // 1 + r.s carries the rounding of the products: an F within it is 0.
  F = gates::zero_within_rounding(F, 1);
  return {{{"F", F}, {"sqrt_F", wide_sqrt(max(F, 0.0))}, {"trace_distance", std::move(D)}}};
}

// One term -p log2(p) of the entropy; 0.0 for p <= 0.
Term entropy_term(const Term& p) {
  Body body;
  if (holds(p <= 0)) return result(Term(0.0));
  return result(-p * wide_log2(p));
}

// The length, purity, entropy and eigenvalues of the state of the Bloch
// vector r of the length checked, no longer than 1 + 1e-12 (taken as 1 when
// longer than 1); a length among the subnormals leaves the doubles.
Computed<5> mixed(const Term& r, const Term& length) {
  Term L = min(fresh_length(r, length), 1.0);
  Term lambda_max = (1 + L) / 2;
  Term lambda_min = (1 - L) / 2;
  // -lambda_max log2(lambda_max) as -lambda_max log1p(-lambda_min)/ln 2: the
  // larger eigenvalue's term keeps its digits when the smaller is tiny, so
  // neither needs a clean-up.
  Term S_max = -lambda_max * wide_log1p(-lambda_min) / kLn2;
  Term S_min = entropy_term(lambda_min);
  return {{{"length", L},
           {"purity", (1 + L * L) / 2},
           {"S_bits", S_max + S_min},
           {"lambda_max", std::move(lambda_max)},
           {"lambda_min", std::move(lambda_min)}}};
}

}  // namespace

ov::PyResult qubit_state_bloch_body(Term a_re, Term a_im, Term b_re, Term b_im) {
  Body body;
  refuse_when(a_re == 0 && a_im == 0 && b_re == 0 && b_im == 0,
              "the state needs at least one non-zero amplitude");
  return outputs(computed<on_sphere>(a_re, a_im, b_re, b_im).outputs);
}

ov::PyResult qubit_fidelity_body(Term r_in, Term s_in) {
  Body body;
  Term r = vector3(r_in, "r");
  Term s = vector3(s_in, "s");
  Term nr = length_of(r);
  Term ns = length_of(s);
  refuse_when(Term(1) + 1e-12 < nr || Term(1) + 1e-12 < ns, kTooLong);
  return outputs(computed<compared>(r, s, nr, ns).outputs);
}

ov::PyResult qubit_entropy_purity_body(Term r_in) {
  Body body;
  Term r = vector3(r_in, "r");
  Term L = length_of(r);
  refuse_when(Term(1) + 1e-12 < L, kTooLong);
  return outputs(computed<mixed>(r, L).outputs);
}

}  // namespace brellan
