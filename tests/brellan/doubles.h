// The doubles the tests work out expected values with: pi, the physical
// constants, and the infinity and NaN given to bodies as inputs.
#pragma once

#include <limits>
#include <numbers>

namespace brellan::testing_doubles {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kC = 299792458.0;
inline constexpr double kH = 6.62607015e-34;
inline constexpr double kHbar = 1.0545718176461565e-34;
inline constexpr double kEV = 1.602176634e-19;
inline constexpr double kMe = 9.1093837139e-31;
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace brellan::testing_doubles
