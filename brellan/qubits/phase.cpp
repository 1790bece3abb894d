#include "brellan/qubits/phase.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>

namespace brellan::phases {

long size_bits(const Term& x) {
  long size = 0;
  if (finite_float(x) && x.value().as_float() != 0.0) {
    size = std::ilogb(x.value().as_float()) + 1;
  } else if (x.ok() && x.value().is_mpf() && mpfr_regular_p(x.value().mpf().raw())) {
    size = mpfr_get_exp(x.value().mpf().raw());
  }
  return std::max(size, 0L);
}

long bits_for(const Term& x, long least) {
  return std::max(std::min(size_bits(x), kLargestBits) + kGuardBits, least);
}

bool too_large(const Term& x) { return size_bits(x) > kLargestBits; }

void refuse_too_large(const Term& x) {
  if (!Body::halted() && too_large(x)) Body::fail(ov::err_value(kTooLarge));
}

long held_bits(const Term& x) {
  if (x.ok() && x.value().is_mpf()) return static_cast<long>(mpfr_get_prec(x.value().mpf().raw()));
  return 53;
}

Term workprec(long bits) { return Term(ov::Value::from_int(bits)); }

}  // namespace brellan::phases
