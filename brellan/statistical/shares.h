// A value standing for another within a share of itself: e^-x for 1/(e^x -
// 1) past x = 700, the first term of a tail for the whole.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// v with the share added to its relative error. A zero (an exponential
// below every range) stands for a number no larger than its own bound, and
// that within the share of it: its bound alone holds it, where with_error
// would add the share as an absolute error.
inline Term within_share(Term v, double share) {
  if (share == 0) return v;
  if (v.ok() && v.value().is_mpf() && mpfr_zero_p(v.value().mpf().raw())) {
    v.set_bound(v.bound() * (1 + 0x1p-50));
    return v;
  }
  return with_error(std::move(v), share);
}

}  // namespace brellan
