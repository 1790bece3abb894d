// The relative difference of two script values, as the self-check of every
// procedure measures it: 0.0 for values that agree, positive infinity for
// values that cannot be compared, otherwise |a - b| / max(|a|, |b|) with the
// runtime's own operations (NaN and infinities follow from them).
#pragma once

#include "engine/script/value.h"

namespace brellan {

// Always a Float on success; errors of the runtime operations (the work
// limit, an overflowing modulus) are returned.
ov::PyResult value_residual(const ov::Value& a, const ov::Value& b);

}  // namespace brellan
