// Values, calls of the function library and checks of their results, shared
// by the calculus and library tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/numlib/library.h"
#include "engine/script/value.h"

namespace ov::numlibtest {

inline Value I(std::int64_t v) { return Value::from_int(v); }
inline Value F(double v) { return Value::from_float(v); }
inline Value L(std::vector<Value> v) { return list_from_vec(std::move(v)); }

inline PyResult call(std::string_view name, std::vector<Value> args) { return mpmath_call(name, args); }

// Sets the working precision for one test; its guard puts it back.
struct Prec {
  explicit Prec(std::uint64_t bits) { set_precision(bits); }
  PrecisionScope guard;
};

inline void expect_error(const PyResult& r, PyErrorKind kind, const std::string& message = "") {
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error().kind, kind);
  EXPECT_EQ(r.error().message, message);
}

// The Float of a result (NaN when it failed or is of another kind).
inline double as_f(const PyResult& r) {
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.ok() && r->is_float());
  return r.ok() && r->is_float() ? r->as_float() : NAN;
}

}  // namespace ov::numlibtest
