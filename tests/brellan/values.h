// Script values under short names, for the tests that call the model's
// bodies and helpers directly.
#pragma once

#include <cstdint>

#include "engine/value/value.h"

namespace brellan::testing_values {

inline ov::Value F(double x) { return ov::Value::from_float(x); }
inline ov::Value I(std::int64_t i) { return ov::Value::from_int(i); }
inline ov::Value S(const char* s) { return ov::value_from_str(s); }

}  // namespace brellan::testing_values
