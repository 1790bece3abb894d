// The processor's overflow and underflow flags, which tell the route
// (brellan/route.h) that a run on doubles left their normal range, so that
// its bounds (brellan/shared/bound.h) no longer hold: m c^2 of a huge mass
// overflows, the square of a tiny speed underflows, e^-x past x = 708 loses
// its digits. The body then runs again on multiprecision numbers, whose
// exponent has no such bound.
//
// The flag test relies on the order of the steps: the flags are cleared
// before a run on doubles and read after it by out-of-line calls, around a
// call of the body through a pointer to a function of another file (and the
// build refuses link-time optimisation), so every step of the body, those
// the notation inlines on doubles included, lies between the two and the
// compiler cannot move one across them. The flags the caller had raised
// before are kept.
#pragma once

namespace brellan {

// The overflow and underflow flags as they were, cleared until the scope
// ends, when they are raised again as they were (whatever the scope raised
// is its own). Out of line, and a few nanoseconds: it reads and writes the
// SSE control register, where every double of the program and of the
// libraries its formulas call is computed. (The x87 unit keeps flags of its
// own, but computes only long doubles, which no formula uses; the range
// tests' program checks that no request leaves a flag there.) It also
// checks that the control register's other bits are the defaults every run
// on doubles relies on (no flush of subnormals to zero, rounding to
// nearest), and restores them where a library changed them.
class RangeFlagScope {
 public:
  RangeFlagScope() noexcept;
  ~RangeFlagScope();
  RangeFlagScope(const RangeFlagScope&) = delete;
  RangeFlagScope& operator=(const RangeFlagScope&) = delete;

  // Whether a step since the scope began overflowed or underflowed (a
  // result tiny and inexact); its read of the register is the one the
  // scope's end restores from.
  bool raised() noexcept;

 private:
  unsigned saved_;
  unsigned control_;
  unsigned last_ = 0;  // the register as raised() read it
  bool read_ = false;
};

// Whether a step since the innermost scope began overflowed or underflowed;
// out of line.
bool range_flags_raised() noexcept;

}  // namespace brellan
