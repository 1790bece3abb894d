// Qubit states: a pure state from its two amplitudes on the Bloch sphere,
// and the fidelity, trace distance, purity and entropy of states given by
// their Bloch vectors (mixed when shorter than 1).

#include <utility>
#include <vector>

#include "brellan/shared/checks.h"
#include "brellan/qubits/amplitude.h"
#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

const char* const kTooLong = "a Bloch vector has length at most 1";
// The longest length accepted: the double 1 + 1e-12 (as the sum of the two
// in doubles rounds to), the same number on every run.
constexpr double kLongest = 1.000000000001;

// A vector input as a new List of three numbers, or the refusal naming it
// (`symbol` is a text literal); its components keep the input's bound.
Term vector3(const Term& v, const char* symbol) {
  if (Body::halted() || !v.ok()) return Term::stand_in();
  return Term(read_vector3(v.value(), literal_str(symbol)), v.bound());
}

// The three components of a vector, each within the vector's bound.
struct Components {
  Term x, y, z;
};
Components components(const Term& v) {
  if (Body::halted() || !v.ok()) return {Term::stand_in(), Term::stand_in(), Term::stand_in()};
  const std::vector<ov::Value>& xs = v.value().list_items();
  return {Term(xs[0], v.bound()), Term(xs[1], v.bound()), Term(xs[2], v.bound())};
}

// |v| of a vector, as hypotenuses: no square can overflow or underflow on
// the way.
Term length_of(const Components& v) { return hypot(hypot(v.x, v.y), v.z); }

// A Bloch vector longer than 1 by no more than the accepted 1e-12 is taken
// as the unit vector along it, and its length as 1. A length that is 1
// within its bound may be a little longer or shorter than 1: the vector is
// then divided by max(length, 1), the vector as it is or the unit vector
// along it as the length was rounded, with the length's bound. The two are
// alike to the length's rounding, but a distance between two nearly equal
// vectors (the trace distance) tells them apart far beyond it. (Either way
// gives the same numbers, max(length, 1) being the length or 1: a run that
// keeps no bounds takes the side the length lies on.)
void within_unit(Components& v, Term& length) {
  const Term beyond = 1 < length;
  if (!beyond.ok()) return;
  const bool sure = decided(beyond);
  if (sure && !notation::truth(beyond.value())) return;
  const Term scale = sure ? length : max(length, 1.0);
  v = {v.x / scale, v.y / scale, v.z / scale};
  length = min(length, 1.0);
}

// An angle t of [-2 pi, 2 pi] moved by a whole turn into [0, 2 pi), on the
// run's own numbers (the runtime's t % (2 pi) computes on doubles, whose
// rounding no run of more bits could make smaller); an exact zero is +0.0,
// as t % (2 pi) gives it. Where t is not known beside zero or a whole
// turn, `decided` tells whether the side it lies on must be certain
// (holds) or may be either (prefers: a caller that takes both sides alike).
Term within_turn(const Term& t, bool decided) {
  const auto side = [decided](const Term& condition) { return decided ? holds(condition) : prefers(condition); };
  const Term turn = Term(2) * PI;
  if (side(t < 0)) return t + turn;
  if (side(turn <= t)) return t - turn;
  if (side(t == 0)) return Term(0.0);
  return t;
}

// The azimuth of beta relative to alpha in [0, 2 pi - 1e-12]; 0 when
// either amplitude is zero. Near 0 (mod 2 pi) the difference of the two
// phases has lost the digits of a small azimuth: there it is the phase of
// conj(alpha) beta, whose parts are sums of products of the amplitudes as
// typed (exact on more bits: amplitudes of one phase give an exact 0), and
// which side of zero that phase lies on decides the azimuth (just below
// zero it is a whole turn, shown as 0). (Amplitudes whose products leave
// the doubles are taken on more bits.)
Term azimuth(const Amplitude& alpha, const Amplitude& beta) {
  Body body;
  Term phi = 0.0;
  if (!holds((alpha.re == 0 && alpha.im == 0) || (beta.re == 0 && beta.im == 0))) {
    phi = within_turn(atan2(beta.im, beta.re) - atan2(alpha.im, alpha.re), false);
    if (prefers(phi < 1e-3 || Term(2) * PI - 1e-3 < phi)) {
      phi = within_turn(atan2(alpha.re * beta.im - alpha.im * beta.re, alpha.re * beta.re + alpha.im * beta.im), true);
    }
  }
  if (holds(Term(2) * PI - 1e-12 < phi)) phi = 0.0;
  return result(phi);
}

// A part of 2 conj(a) b, a sum of two products `first` and `second`; 0.0
// where they cancel to within the rounding of the amplitudes: moving the
// larger product's factors by four units of their last place moves v by at
// least eps times the sum of both products' sizes.
Term chop_difference(const Term& first, const Term& second, bool sum) {
  Body body;
  Term v = 2 * (sum ? Term(first + second) : Term(first - second));
  return result(gates::zero_within_rounding(v, [&] { return Term(abs(first) + abs(second)); }));
}

// The state of the amplitudes alpha and beta, normalised, on the Bloch
// sphere. Their moduli are hypotenuses.
Computed<8> on_sphere(const Amplitude& alpha, const Amplitude& beta) {
  Term norm = hypot(modulus(alpha), modulus(beta));
  const Amplitude a{alpha.re / norm, alpha.im / norm};
  const Amplitude b{beta.re / norm, beta.im / norm};
  Term size_a = modulus(a);
  Term size_b = modulus(b);
  Term p0 = pow(size_a, 2);
  Term p1 = pow(size_b, 2);
  // x + i y = 2 conj(a) b.
  return {{{"p0", p0},
           {"p1", p1},
           {"x", chop_difference(a.re * b.re, a.im * b.im, true)},
           {"y", chop_difference(a.re * b.im, a.im * b.re, false)},
           {"z", gates::zero_within_rounding(p0 - p1, 0.5)},
           {"theta", 2 * atan2(size_b, size_a)},
           {"phi", azimuth(alpha, beta)},
           {"norm", norm}}};
}

// The fidelity, its root and the trace distance of two Bloch vectors no
// longer than 1 + 1e-12, of lengths nr and ns as checked.
Computed<3> compared(Components r, Components s, Term nr, Term ns) {
  within_unit(r, nr);
  within_unit(s, ns);
  Term dot = (r.x * s.x + r.y * s.y) + r.z * s.z;
  Term F = 0.5 * ((1 + dot) + sqrt(max(0.0, (1 - nr * nr) * (1 - ns * ns))));
  // The distance is formed from the components' own differences: it has no
  // rounding that a clean-up would remove.
  Term D = 0.5 * length_of({r.x - s.x, r.y - s.y, r.z - s.z});
  // 1 + r.s carries the rounding of the products: an F within it is 0. Its
  // root is taken of F as formed, and chopped.
  Term root = gates::chop(sqrt(max(F, 0.0)));
  F = gates::zero_within_rounding(F, 1);
  return {{{"F", F}, {"sqrt_F", std::move(root)}, {"trace_distance", std::move(D)}}};
}

// One term -p log2(p) of the entropy; 0.0 for p <= 0.
Term entropy_term(const Term& p) {
  Body body;
  if (holds(p <= 0)) return result(Term(0.0));
  return result(-p * log2(p));
}

// The length, purity, entropy and eigenvalues of the state of the Bloch
// vector of the length checked, no longer than 1 + 1e-12 (taken as 1 when
// longer than 1).
Computed<5> mixed(const Term& length) {
  Term L = min(length, 1.0);
  Term lambda_max = (1 + L) / 2;
  Term lambda_min = (1 - L) / 2;
  // -lambda_max log2(lambda_max) as -lambda_max log1p(-lambda_min)/ln 2: the
  // larger eigenvalue's term keeps its digits when the smaller is tiny.
  Term S_max = -lambda_max * log1p(-lambda_min) / log(Term(2));
  Term S_min = entropy_term(lambda_min);
  return {{{"length", L},
           {"purity", (1 + L * L) / 2},
           {"S_bits", S_max + S_min},
           {"lambda_max", std::move(lambda_max)},
           {"lambda_min", std::move(lambda_min)}}};
}

}  // namespace

ov::PyResult qubit_state_bloch_body(const Term& a_re, const Term& a_im, const Term& b_re, const Term& b_im) {
  Body body;
  refuse_when(a_re == 0 && a_im == 0 && b_re == 0 && b_im == 0,
              "the state needs at least one non-zero amplitude");
  return outputs(on_sphere({a_re, a_im}, {b_re, b_im}).outputs);
}

ov::PyResult qubit_fidelity_body(const Term& r_in, const Term& s_in) {
  Body body;
  Term r = vector3(r_in, "r");
  Term s = vector3(s_in, "s");
  Components rc = components(r);
  Components sc = components(s);
  Term nr = length_of(rc);
  Term ns = length_of(sc);
  refuse_when(Term(kLongest) < nr || Term(kLongest) < ns, kTooLong);
  return outputs(compared(std::move(rc), std::move(sc), std::move(nr), std::move(ns)).outputs);
}

ov::PyResult qubit_entropy_purity_body(const Term& r_in) {
  Body body;
  Term r = vector3(r_in, "r");
  Term L = length_of(components(r));
  refuse_when(Term(kLongest) < L, kTooLong);
  return outputs(mixed(L).outputs);
}

}  // namespace brellan
