#include "engine/base/binary_scale.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Limits = std::numeric_limits<double>;

// The same bits, NaNs included.
::testing::AssertionResult same_double(double got, double want) {
  if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " where the library gives " << want;
}

// The normals the bits are read for, the edges where the library takes over,
// and the numbers that are none.
const double kNumbers[] = {1.0,           -1.0,          0.75,          3.0e-300,       -7.5e300,
                           Limits::min(), -Limits::min(), Limits::max(), -Limits::max(), Limits::denorm_min(),
                           4.9e-320,      -2.5e-310,     0.0,           -0.0,           Limits::infinity(),
                           -Limits::infinity(), Limits::quiet_NaN()};

TEST(BinaryScale, SplitsAsFrexp) {
  for (double x : kNumbers) {
    int got_e = 7, want_e = 7;
    const double got = ov::split_binary(x, &got_e);
    const double want = std::frexp(x, &want_e);
    EXPECT_TRUE(same_double(got, want)) << x;
    if (std::isfinite(x)) {
      EXPECT_EQ(got_e, want_e) << x;
    }
  }
}

TEST(BinaryScale, ScalesAsLdexp) {
  // Exponents that keep a normal number normal, and those that carry it past
  // either end of the range (to the subnormals, zero or infinity).
  const int kExponents[] = {0, 1, -1, 52, -52, 1000, -1000, 1023, -1022, 1024, -1074, -1075, 2000, -2200};
  for (double x : kNumbers)
    for (int e : kExponents) EXPECT_TRUE(same_double(ov::scale_binary(x, e), std::ldexp(x, e))) << x << " " << e;
}

}  // namespace
