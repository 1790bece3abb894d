/*
 * Checks mp_pi and the working precision it reads: up to 53 bits it yields a plain float, above
 * that an mpf from a cache. Both the precision and the cache belong to a thread, so tests restore
 * the precision or run in a thread of their own.
 */
#include "engine/script/precision.h"

#include <thread>

#include "tests/engine/script/builtins/helpers.h"

namespace ov::testing {
namespace {

// Restores the thread's working precision.
struct PrecisionGuard {
  // Read at construction, so the guard must be declared before the first set_precision.
  std::uint64_t saved = get_precision();
  ~PrecisionGuard() { set_precision(saved); }
};

TEST(Pi, DoublePrecisionIsAFloatAndNotCached) {
  PrecisionGuard guard;
  set_precision(53);
  // Earlier tests on this thread may have filled the cache, so sizes are compared, not fixed.
  std::size_t before = mp_pi_cached_precisions().size();
  EXPECT_EQ(show(mp_pi()), "float 3.141592653589793");
  set_precision(20);
  EXPECT_EQ(show(mp_pi()), "float 3.141592653589793");
  EXPECT_EQ(mp_pi_cached_precisions().size(), before);
}

TEST(Pi, HigherPrecisionIsAnMpfFromTheCache) {
  PrecisionGuard guard;
  set_precision(100);
  Value a = mp_pi();
  ASSERT_TRUE(a.is_mpf());
  EXPECT_EQ(a.mpf().prec(), 100u);
  MpFloat want(100);
  mpfr_const_pi(want.raw(), MPFR_RNDN);
  EXPECT_EQ(mpfr_cmp(a.mpf().raw(), want.raw()), 0);
  Value b = mp_pi();
  EXPECT_TRUE(value_eq(a, b));
  EXPECT_TRUE(a.same_payload(b));  // the cached value
  set_precision(54);
  Value c = mp_pi();
  EXPECT_EQ(c.mpf().prec(), 54u);
  EXPECT_FALSE(value_eq(a, c));
}

TEST(Pi, ThirtyThreePrecisionsLeaveOnlyTheLast) {
  // A new thread starts with an empty cache.
  std::thread([] {
    // Precisions 60 to 91 fill the cache; 92 is the thirty-third, which empties it before being
    // stored.
    for (std::uint64_t i = 0; i < 32; ++i) {
      set_precision(60 + i);
      mp_pi();
    }
    EXPECT_EQ(mp_pi_cached_precisions().size(), kPiCacheEntries);
    set_precision(60);
    mp_pi();  // a hit adds nothing
    EXPECT_EQ(mp_pi_cached_precisions().size(), kPiCacheEntries);
    set_precision(92);
    Value last = mp_pi();
    EXPECT_EQ(mp_pi_cached_precisions(), std::vector<std::uint64_t>{92});
    EXPECT_EQ(last.mpf().prec(), 92u);
  }).join();
}

TEST(Pi, PrecisionIsPerThread) {
  PrecisionGuard guard;
  set_precision(200);
  std::uint64_t seen = 0;
  std::thread([&] {
    seen = get_precision();
    set_precision(300);
  }).join();
  // A new thread starts at 53 bits, not at its creator's 200.
  EXPECT_EQ(seen, 53u);
  EXPECT_EQ(get_precision(), 200u);
}

}  // namespace
}  // namespace ov::testing
