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

// Whether the self-check's residual of v against a value computed again
// item for item is nothing: 0.0, or NaN for an infinity, which the check's
// maximum leaves out. So it is for texts, truth values, whole numbers of a
// machine word, Floats and complex numbers without a NaN (a NaN gives
// infinity against itself), and lists and tuples of them; other kinds are
// not looked into (false). Charges no work.
bool agrees_with_itself(const ov::Value& v);

}  // namespace brellan
