#include "brellan/qubits/gate_action.h"

#include <utility>

#include "brellan/shared/exact.h"
#include "brellan/qubits/gates_ops.h"

namespace brellan {

namespace {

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

// (cos, sin) of m quarter turns, m an exact fraction: of m less whole turns
// (m mod 4), exactly where that is a whole number of quarter turns (a
// quarter turn's cosine is 0, which pi's rounding would not make it).
Amplitude quarter_turns(const Term& m) {
  Term r = mod(m, 4);
  if (holds(exact::whole(r))) {
    static constexpr int kCos[] = {1, 0, -1, 0};
    const int k = static_cast<int>(machine_int(int_of(r)).value_or(0) & 3);
    return {Term(kCos[k]), Term(kCos[(k + 3) & 3])};
  }
  Term x = mpf(r) * PI / 2;
  return {cos(x), sin(x)};
}

// (cos, sin) of an angle gate's whole angle (P) or half angle (RX, RY, RZ):
// of the multiple of pi its text writes where it writes one.
Amplitude angle_trig(const Gate& g, bool half) {
  if (!gates::is_none(g.turns)) return quarter_turns(half ? g.turns : Term(2 * g.turns));
  Term x = half ? Term(g.angle / 2) : g.angle;
  return {cos(x), sin(x)};
}

// The angle gates: cos and sin of half the angle (RX, RY, RZ), of the
// whole angle (P).
void angle_gate(const Gate& g, Amplitude& a0, Amplitude& a1) {
  if (g.name == GateName::P) {
    a1 = angle_trig(g, false) * a1;
    return;
  }
  const Amplitude trig = angle_trig(g, true);
  const Term& c = trig.re;
  const Term& s = trig.im;
  switch (g.name) {
    case GateName::RX: rotate_x(c, s, a0, a1); return;
    case GateName::RY: rotate_y(c, s, a0, a1); return;
    default:  // RZ: e^(-i angle/2) and e^(i angle/2)
      a0 = Amplitude{c, -s} * a0;
      a1 = Amplitude{c, s} * a1;
      return;
  }
}

}  // namespace

void act(const Gate& g, const Term& r, Amplitude& a0, Amplitude& a1) {
  switch (g.name) {
    case GateName::I: return;
    case GateName::H: hadamard(r, a0, a1); return;
    case GateName::X: std::swap(a0, a1); return;
    case GateName::Y: {  // (0, -i; i, 0)
      Amplitude n0 = times_minus_i(a1);
      a1 = times_i(a0);
      a0 = std::move(n0);
      return;
    }
    case GateName::Z: a1 = -a1; return;
    case GateName::S: a1 = times_i(a1); return;
    case GateName::SDG: a1 = times_minus_i(a1); return;
    // e^(i pi/4) = (1 + i)/sqrt(2), and its conjugate.
    case GateName::T: a1 = scaled(Amplitude{a1.re - a1.im, a1.re + a1.im}, r); return;
    case GateName::TDG: a1 = scaled(Amplitude{a1.re + a1.im, a1.im - a1.re}, r); return;
    default: angle_gate(g, a0, a1); return;
  }
}

}  // namespace brellan
