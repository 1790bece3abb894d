// The non-finite floats and the one-line text of a result, shared by the math and cmath tests.
#pragma once

#include <limits>
#include <string>

#include "engine/script/value.h"

namespace ov::mathtest {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline std::string show(const PyResult& r) { return r.ok() ? value_repr(r.value()) : error_kind_name(r.error()); }

}  // namespace ov::mathtest
