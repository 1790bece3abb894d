// The sine and cosine of a phase of any size. They are the notation's sine
// and cosine, except on multiprecision numbers where the phase's own error
// reaches a radian: no digit of its sine stands there, and reducing a phase
// that large would cost as many bits as it has before its point (a time
// typed as 1e1000000 s gives millions) for nothing. A stand-in whose bound
// says nothing takes their place, and the route tries more bits, or refuses
// the inputs as needing more digits than it computes with (a phase beyond
// about 2^4000 rad).
#pragma once

#include "brellan/shared/body.h"

namespace brellan::phases {

Term sin(const Term& x);
Term cos(const Term& x);

}  // namespace brellan::phases
