#include "brellan/atomic/scaled.h"

#include <cfloat>
#include <cmath>

namespace brellan {

bool below_normal(const Term& x) {
  return x.ok() && x.value().is_float() && std::fabs(x.value().as_float()) < DBL_MIN;
}

}  // namespace brellan
