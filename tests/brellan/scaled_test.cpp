// The wells' scaled numbers: the very bits of the plain doubles wherever a
// formula stays among the normal numbers, the right value where a product or
// quotient would leave them, and the script's work and division error.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "brellan/shared/body.h"
#include "brellan/shared/scaled.h"
#include "engine/script/pow.h"
#include "engine/script/worklimit.h"
#include "tests/xorshift.h"

namespace {

using brellan::Body;
using brellan::Scaled;
using brellan::Term;

// A double with a random fraction and a power of ten within `decades` of 1.
double draw(ov::testing_random::Xorshift64& rng, int decades) {
  const double fraction = 1.0 + static_cast<double>(rng() >> 11) * 0x1p-53;
  const int power = static_cast<int>(rng() % static_cast<std::uint64_t>(2 * decades + 1)) - decades;
  return fraction * std::pow(10.0, power);
}

// The script's own power x ** p, the reference the scaled power promises to
// match (infinity where it overflows). Not std::pow with a constant
// exponent, which the compiler may replace by other operations.
double script_pow(double x, double p) {
  const ov::PyResult r = ov::float_pow(x, p);
  return r.ok() ? r->as_float() : std::numeric_limits<double>::infinity();
}

// Over the whole range of the doubles, wherever the plain operations give
// normal numbers.
TEST(WellsScaled, SameBitsAsDoublesAmongTheNormalNumbers) {
  ov::testing_random::Xorshift64 rng{0x9E3779B97F4A7C15ull};
  int compared = 0;
  for (int i = 0; i < 40000; ++i) {
    const double a = draw(rng, 300), b = draw(rng, 300), c = (rng() & 1) ? -draw(rng, 300) : draw(rng, 300);
    const double ab = a * b;
    if (!std::isnormal(ab) || !std::isnormal(ab / c)) continue;
    ++compared;
    ASSERT_EQ((Scaled(a) * b / c).to_double(), ab / c) << a << " " << b << " " << c;
    ASSERT_EQ((Scaled(a) * b + c).to_double(), ab + c) << a << " " << b << " " << c;
    ASSERT_EQ((Scaled(c) - a * b).to_double(), c - ab) << a << " " << b << " " << c;
    ASSERT_EQ(sqrt(Scaled(a) * b).to_double(), std::sqrt(ab)) << a << " " << b;
    ASSERT_EQ(Scaled(a) * b < c, ab < c) << a << " " << b << " " << c;
    for (const double p : {2.0, 1.5}) {
      const double want = script_pow(ab, p);
      if (std::isnormal(want)) {
        ASSERT_EQ(pow(Scaled(a) * b, p).to_double(), want) << ab << " ** " << p;
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

TEST(WellsScaled, RightWhereTheDoublesWouldLeaveTheirRange) {
  // Products and quotients through 1e400 and 1e-400.
  EXPECT_DOUBLE_EQ((Scaled(1e200) * 3e200 / 6e300).to_double(), 5e99);
  EXPECT_DOUBLE_EQ((Scaled(1e-200) * 1e-200 / 1e-300).to_double(), 1e-100);
  EXPECT_EQ(pow(Scaled(1e-300), 2).to_double(), 0.0);
  EXPECT_DOUBLE_EQ((pow(Scaled(1e-300), 2) * 1e300).to_double(), 1e-300);
  EXPECT_DOUBLE_EQ((pow(Scaled(4e250), 1.5) / 8e250 / 1e125).to_double(), 1.0);
  EXPECT_DOUBLE_EQ((pow(Scaled(4e-250), 1.5) / 8e-250 / 1e-125 * 1e-300).to_double(), 1e-300);
  EXPECT_DOUBLE_EQ(sqrt(Scaled(1e-200) * 1e-200).to_double(), 1e-200);
  // A sum keeps its smaller term where the doubles would have lost both.
  EXPECT_DOUBLE_EQ(((Scaled(1e300) * 1e300 + Scaled(1e300) * 1e300) / 1e300).to_double(), 2e300);
  EXPECT_EQ((Scaled(1e300) * 1e300 - Scaled(1e300) * 1e300).to_double(), 0.0);
  // The result itself rounds once: to a subnormal, to 0.0, to infinity.
  EXPECT_EQ((Scaled(0x1p-1000) * 0x1p-70).to_double(), 0x1p-1070);
  EXPECT_EQ((Scaled(1e-300) * 1e-300).to_double(), 0.0);
  EXPECT_EQ((Scaled(1e300) * 1e300).to_double(), std::numeric_limits<double>::infinity());
  // Comparisons see the sign of a value below the doubles.
  EXPECT_TRUE(Scaled(0) < Scaled(1e-300) * 1e-300);
  EXPECT_TRUE(Scaled(1e-300) * -1e-300 < 0);
}

// One unit for each two-operand operation and each comparison, none for a
// power, a root or a sign; a division by zero is the body's error.
TEST(WellsScaled, ChargesAndFailsAsTheScript) {
  std::uint64_t before = ov::WORK_COUNT;
  const Scaled x = sqrt(pow(-(Scaled(2.0) * 3.0 + 1.0 - 4.0) / 5.0, 2));
  const bool less = x < 1;
  EXPECT_EQ(ov::WORK_COUNT - before, 5u);
  EXPECT_TRUE(less);

  const ov::PyResult r = [] {
    Body body;
    const Scaled zero = Scaled(1.0) - 1.0;
    const Term t = Scaled(1.0) / zero * 2.0;
    return brellan::result(t);
  }();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ov::PyErrorKind::ZeroDivision);
}

}  // namespace
