#include "brellan/qubits/gate_action.h"

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "brellan/qubits/gates_ops.h"
#include "brellan/shared/rounded.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

// Made on 64 bits more than the run's and rounded to them once; the last
// one made on this thread is kept for the runs of its precision.
Term inverse_root_two() {
  if (Body::halted()) return Term::stand_in();
  thread_local std::uint64_t kept_bits = 0;
  thread_local std::optional<Term> kept;
  if (kept_bits != Route::bits() || !kept) {
    ov::MpFloat root(Route::bits() + 64), reach(64);
    mpfr_set_ui_2exp(root.raw(), 1, -1, MPFR_RNDN);
    mpfr_sqrt(root.raw(), root.raw(), MPFR_RNDN);  // inexact: a unit of its last place at most
    mpfr_set_ui_2exp(reach.raw(), 1, mpfr_get_exp(root.raw()) - static_cast<mpfr_exp_t>(root.prec()), MPFR_RNDU);
    kept = rounded_to_run(root, reach);
    if (!kept) return sqrt(Term(0.5));
    kept_bits = Route::bits();
  }
  return *kept;
}

namespace {

// The own error of a gate's arithmetic on a pair, in units of the run
// times the pair's norm. Each new part is at most two products and a sum
// (or a sum and a product) of the pair's parts: within 2 (1 + u) units of
// the sum of those products' absolute values. Written on the pair's four
// parts, each row and each column of the gate holds entries whose absolute
// values sum to at most `entry_sum`, which therefore bounds the norm of the
// gate of those absolute values: the rounding is at most 2 (1 + u)
// entry_sum units of the pair's norm. The entries' own errors make an error
// of at most `entry_error` units in the gate's norm.
double own_error(double entry_sum, double entry_error) {
  return (2 * entry_sum + entry_error) * (1 + 0x1p-40);
}

// An entry's absolute value, and its absolute error in units of the run.
double size(const Term& t) { return t.ok() ? bound::magnitude(t.value()) : 0.0; }
double error(const Term& t) { return t.ok() ? bound::absolute({t.value(), t.bound()}) : 0.0; }

// sqrt 2, rounded up.
constexpr double kRootTwo = 1.4142135623730951;

// (a0, a1) becomes (c a0 + u a1, v a0 + c a1) for the rotations about x and
// y: u = -i s and v = -i s (RX), u = -s and v = s (RY).
void rotate_x(const Term& c, const Term& s, Amplitude& a0, Amplitude& a1) {
  Amplitude n0 = scaled(a0, c) + times_minus_i(scaled(a1, s));
  Amplitude n1 = times_minus_i(scaled(a0, s)) + scaled(a1, c);
  a0 = std::move(n0);
  a1 = std::move(n1);
}

void rotate_y(const Term& c, const Term& s, Amplitude& a0, Amplitude& a1) {
  Amplitude n0 = scaled(a0, c) - scaled(a1, s);
  Amplitude n1 = scaled(a0, s) + scaled(a1, c);
  a0 = std::move(n0);
  a1 = std::move(n1);
}

void hadamard(const Term& r, Amplitude& a0, Amplitude& a1) {
  Amplitude n0 = scaled(a0 + a1, r);
  Amplitude n1 = scaled(a0 - a1, r);
  a0 = std::move(n0);
  a1 = std::move(n1);
}

// The own error of an angle gate of entries made of c and s. Each row
// and column holds one of |c| and one of |s|; where they are exact whole
// numbers (a whole number of quarter turns) nothing rounds. Their errors dc
// and ds make an error of dc I - i ds X (RX), dc I - i ds Y (RY) or a
// diagonal one (RZ, P), each of norm sqrt(dc^2 + ds^2).
double angle_error(const Term& c, const Term& s) {
  const bool whole = c.ok() && s.ok() && c.value().is_int() && s.value().is_int() && c.bound() == 0 && s.bound() == 0;
  if (whole) return 0;
  return own_error(size(c) + size(s), std::hypot(error(c), error(s)));
}

// The angle gates: cos and sin of half the angle (RX, RY, RZ), of the
// whole angle (P).
double angle_gate(const Gate& g, Amplitude& a0, Amplitude& a1) {
  const Amplitude& trig = g.angle->trig(g.name != GateName::P);
  const Term& c = trig.re;
  const Term& s = trig.im;
  switch (g.name) {
    case GateName::P: a1 = trig * a1; break;
    case GateName::RX: rotate_x(c, s, a0, a1); break;
    case GateName::RY: rotate_y(c, s, a0, a1); break;
    default:  // RZ: e^(-i angle/2) and e^(i angle/2)
      a0 = Amplitude{c, -s} * a0;
      a1 = Amplitude{c, s} * a1;
      break;
  }
  return angle_error(c, s);
}

// The own error of H, T and Tdg, whose rows and columns hold r twice (the
// error of each matrix is sqrt 2 dr in norm).
double rounded_by_r(const Term& r) { return own_error(2 * size(r), kRootTwo * error(r)); }

}  // namespace

double act(const Gate& g, const Term& r, Amplitude& a0, Amplitude& a1) {
  switch (g.name) {
    case GateName::I: return 0;
    case GateName::H: hadamard(r, a0, a1); return rounded_by_r(r);
    case GateName::X: std::swap(a0, a1); return 0;
    case GateName::Y: {  // (0, -i; i, 0)
      Amplitude n0 = times_minus_i(a1);
      a1 = times_i(a0);
      a0 = std::move(n0);
      return 0;
    }
    case GateName::Z: a1 = -a1; return 0;
    case GateName::S: a1 = times_i(a1); return 0;
    case GateName::SDG: a1 = times_minus_i(a1); return 0;
    // e^(i pi/4) = (1 + i)/sqrt(2), and its conjugate.
    case GateName::T: a1 = scaled(Amplitude{a1.re - a1.im, a1.re + a1.im}, r); return rounded_by_r(r);
    case GateName::TDG: a1 = scaled(Amplitude{a1.re + a1.im, a1.im - a1.re}, r); return rounded_by_r(r);
    default: return angle_gate(g, a0, a1);
  }
}

}  // namespace brellan
