// The overflow and underflow flags as a scope sees them.
#include "brellan/shared/range_flags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mp/mpfloat.h"

namespace brellan {
namespace {

TEST(RangeFlags, TheScopeKeepsTheCallersFlagsAndDropsItsOwn) {
  volatile double big = 1e200, tiny = 1e-200;
  {
    RangeFlagScope outer;
    EXPECT_FALSE(range_flags_raised());
    volatile double over = big * big;
    (void)over;
    EXPECT_TRUE(range_flags_raised());
    {
      // A nested scope starts clear, sees its own underflow, and gives the
      // caller's overflow back when it ends.
      RangeFlagScope inner;
      EXPECT_FALSE(range_flags_raised());
      volatile double under = tiny * tiny;
      (void)under;
      EXPECT_TRUE(range_flags_raised());
    }
    EXPECT_TRUE(range_flags_raised());
  }
  {
    // An underflow within a nested scope is the nested scope's own: the
    // caller, which saw none, still sees none when it ends.
    RangeFlagScope outer;
    {
      RangeFlagScope inner;
      volatile double under = tiny * tiny;
      (void)under;
      EXPECT_TRUE(range_flags_raised());
    }
    EXPECT_FALSE(range_flags_raised());
  }
}

}  // namespace
}  // namespace brellan
