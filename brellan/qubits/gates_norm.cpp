#include "brellan/qubits/gates_norm.h"

#include <cmath>

namespace brellan {

namespace {

// A margin on the bound's own arithmetic: its few roundings a gate are each
// a unit of 2^-53 of it.
constexpr double kMargin = 1 + 0x1p-40;

// A part's absolute error, in units of the run.
double absolute_units(const Term& t) { return t.ok() ? bound::absolute({t.value(), t.bound()}) : 0.0; }

// The part keeps the smaller bound: its own, or `units` of absolute error
// written against its magnitude (as a zero's own, where it is zero). A
// part whose magnitude is no normal double keeps its own.
void hold_part(Term& t, double units) {
  if (!t.ok() || t.bound() == 0) return;
  const ov::Value& v = t.value();
  const double m = bound::magnitude(v);
  if (m == 0 ? notation::truth(v) : !std::isnormal(m)) return;
  const double w = m == 0 ? 1.0 : m;
  if (t.bound() * w > units) t.set_bound(units / w * kMargin);
}

}  // namespace

double NormwiseBound::start_units(std::initializer_list<const Amplitude*> start) {
  double squares = 0;
  for (const Amplitude* a : start) {
    const double re = absolute_units(a->re), im = absolute_units(a->im);
    squares += re * re + im * im;
  }
  return std::sqrt(squares) * kMargin;
}

// The norm of what the gate acted on is at most 1 + units u: its exact
// value's, and the error (u the run's unit of rounding, at every size).
void NormwiseBound::grow(double gate_error) {
  if (gate_error == 0) return;
  units_ = (units_ + gate_error * (1 + bound::relative(bound::Radius(units_)))) * kMargin;
}

void NormwiseBound::hold(Amplitude& a) const {
  hold_part(a.re, units_);
  hold_part(a.im, units_);
}

}  // namespace brellan
