// Numbers at the ends of the doubles: whether a step's value lies below the
// normal doubles, where a result has lost digits to underflow.
#pragma once

#include "brellan/body.h"

namespace brellan {

// Whether a step's value is a Float below the normal doubles, zero included
// (a subnormal keeps fewer than 53 bits), looked at without a runtime
// operation.
bool below_normal(const Term& x);

}  // namespace brellan
