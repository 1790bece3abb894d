// The normwise bound of amplitudes that unitary gates act on one after
// another: a qubit's pair, the four of two qubits, the columns of a product
// of gates. Each state among them has norm 1 for the exact inputs.
//
// A part's own bound (bound.h) is carried through each gate's arithmetic by
// the absolute values of the gate's entries, so it may grow by a factor of
// up to sqrt 2 with every gate (a list of 500 rotations would need 250 bits
// more than its digits do). A unitary gate leaves the norm of the error it
// finds as it is, and adds its own: its arithmetic's rounding and its
// entries' errors. That norm therefore grows by a few units a gate, and it
// bounds the error of every part. After each gate, each part keeps the
// smaller of its own bound and this one, so that a part that stays exact
// (an amplitude no gate has touched) or small (a rotation by a tiny angle)
// keeps what its own bound shows.
#pragma once

#include <initializer_list>

#include "brellan/qubits/amplitude.h"

namespace brellan {

class NormwiseBound {
 public:
  // The bound of the start: the norm of its parts' errors.
  template <class... A>
  explicit NormwiseBound(const A&... start) : units_(Body::halted() ? 0.0 : start_units({&start...})) {}

  // After a gate whose own error is at most `gate_error` units of the run
  // times the norm of what it acted on (gate_action.h): the bound grows by
  // it, and each part of `amplitudes` (all of them) keeps the smaller bound.
  template <class... A>
  void after_gate(double gate_error, A&... amplitudes) {
    if (Body::halted()) return;
    grow(gate_error);
    for (Amplitude* a : {&amplitudes...}) hold(*a);
  }

  // The bound, in units of the run's rounding, of the norm of the error.
  double units() const noexcept { return units_; }

 private:
  static double start_units(std::initializer_list<const Amplitude*> start);
  void grow(double gate_error);
  void hold(Amplitude& a) const;
  double units_;
};

}  // namespace brellan
