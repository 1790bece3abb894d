// A number of a run read as plain code, for a choice between two ways of
// computing one value or for a search's own reckoning: never a step of a
// formula, never a decision of the physics.
#pragma once

#include <limits>

#include "brellan/shared/body.h"
#include "engine/mp/numbers.h"

namespace brellan {

// x's number as a double (its nearest; NaN for a value that is no number).
inline double choice_double(const Term& x) {
  if (!x.ok()) return std::numeric_limits<double>::quiet_NaN();
  const ov::Value& v = x.value();
  if (v.is_float()) return v.as_float();
  const ov::PyResultOf<double> d = ov::value_to_f64(v);
  return d.ok() ? d.value() : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace brellan
