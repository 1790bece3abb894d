// Output tidying: every finite non-zero number of a result becomes a Float
// rounded to 12 significant digits, every zero the Float 0.0; text, truth
// values and non-finite numbers pass unchanged; lists and tuples are tidied
// element by element (a tuple comes back as a list), complex numbers part by
// part.
#pragma once

#include <cmath>

#include "engine/base/num.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"

namespace brellan {

// x set to `rounded`, its twelve-digit rounding, whose "+ 0.0" charges a
// unit of work like any other addition. False when that charge passes the
// limit.
inline bool take_rounded(double& x, double rounded) {
  if (!ov::charge_work()) [[unlikely]]
    return false;
  x = rounded + 0.0;
  return true;
}

// The tidy form of a Float, on its double in place: zero (of either sign)
// becomes +0.0, infinities and NaN stay as they are, any other value is
// rounded to twelve significant digits (take_rounded).
inline bool tidy_double(double& x) {
  if (x == 0) {
    x = 0.0;
    return true;
  }
  if (!std::isfinite(x)) return true;
  return take_rounded(x, ov::round_to_digits(x, 12));
}

// A new Dict with the keys of d in order and each value tidied; a d that is
// not a Dict fails with the runtime's error for its "items" method.
ov::PyResult tidy_outputs(ov::Value d);
ov::PyResult tidy_value(const ov::Value& v);

}  // namespace brellan
