// What an answer shows of a body's output, and whether its bound makes every
// shown digit certain. A number shows its twelve significant digits (the
// double nearest them); a multiprecision number is rounded to them once,
// from all its bits.
#pragma once

#include "brellan/shared/radius.h"
#include "engine/mp/mpfloat.h"
#include "engine/script/value.h"

namespace brellan {

// The digits an answer shows of a number: twelve significant ones.
inline constexpr unsigned kShownDigits = 12;

// The double nearest the twelve-digit rounding of x: infinite beyond the
// doubles, zero below the subnormals.
double shown_double(const ov::MpFloat& x);

// Whether every value within the bound e of v (see bound.h) shows as v
// does: each number of a list, each part of a complex number; a truth value,
// a text or an exact number only with e = 0.
bool shown_certain(const ov::Value& v, bound::Radius e);

}  // namespace brellan
