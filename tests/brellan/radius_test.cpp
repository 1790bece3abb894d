// The arithmetic of radii: a radius with an exponent of its own is the
// number its mantissa and exponent make, whichever way an operation takes
// it (in place, or by the general steps that scale its mantissa first).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "brellan/shared/radius.h"

namespace brellan::bound {
namespace {

// Each pair written with exponents of their own and as the plain doubles
// they are: every operation gives the same number both ways, and the
// comparisons order them alike.
TEST(Radius, ExponentsOfTheirOwnGiveThePlainNumbers) {
  const struct {
    double a;
    std::int64_t ka;
    double b;
    std::int64_t kb;
  } cases[] = {
      {0.75, 10, 3.0, -4},             // exponents apart
      {0.75, 10, 3.0, 10},             // one exponent
      {5.0, -20, 0.25, 20},            // exponents that cancel in a product
      {3.0, 7, 5.0, -7},               // and in a quotient's difference
      {0x1p-800, 900, 0x1p-200, -100}, // mantissas whose product leaves the moderate doubles
      {0x1p600, -500, 0x1p-600, 500},  // and whose quotient does
      {1.5, 40, 1.5, 40},              // equal numbers
  };
  for (const auto& c : cases) {
    const Radius a = Radius::scaled(c.a, c.ka), b = Radius::scaled(c.b, c.kb);
    const Radius pa(std::ldexp(c.a, static_cast<int>(c.ka))), pb(std::ldexp(c.b, static_cast<int>(c.kb)));
    SCOPED_TRACE(testing::Message() << c.a << " 2^" << c.ka << ", " << c.b << " 2^" << c.kb);
    EXPECT_EQ((a * b).to_double(), (pa * pb).to_double());
    EXPECT_EQ((a / b).to_double(), (pa / pb).to_double());
    EXPECT_EQ((b / a).to_double(), (pb / pa).to_double());
    EXPECT_EQ((a + b).to_double(), (pa + pb).to_double());
    EXPECT_EQ(a < b, pa < pb);
    EXPECT_EQ(b < a, pb < pa);
    EXPECT_EQ(a == b, pa == pb);
  }
}

}  // namespace
}  // namespace brellan::bound
