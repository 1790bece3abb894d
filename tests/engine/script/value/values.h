// Builders of the values several of the value tests use.
#pragma once

#include <cstdint>

#include "engine/script/value.h"

namespace ov::valuetest {

inline mpz_class pow2(unsigned long k) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 2, k);
  return z;
}

inline Value I(std::int64_t i) { return Value::from_int(i); }
inline Value S(const char* s) { return value_from_str(s); }

}  // namespace ov::valuetest
