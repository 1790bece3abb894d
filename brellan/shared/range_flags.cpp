#include "brellan/shared/range_flags.h"

#include <xmmintrin.h>

namespace brellan {

namespace {

// The overflow and underflow flags of the SSE control register, which every
// double operation of this program raises (MXCSR's OE and UE bits).
constexpr unsigned kSseRange = 0x08u | 0x10u;
// The control bits a run on doubles relies on: flush to zero (bit 15),
// denormals are zero (bit 6) and the rounding mode (bits 13 and 14), all
// clear by default: subnormals kept, rounding to nearest.
constexpr unsigned kControl = 0x8000u | 0x0040u | 0x6000u;

}  // namespace

// The control register alone is read and written in a few nanoseconds
// (glibc's feclearexcept and fetestexcept save and load the whole
// floating-point environment, some hundred nanoseconds a pair).
[[gnu::noinline]] RangeFlagScope::RangeFlagScope() noexcept {
  const unsigned csr = _mm_getcsr();
  saved_ = csr & kSseRange;
  control_ = csr & kControl;
  if (saved_ || control_) _mm_setcsr(csr & ~(kSseRange | kControl));
}

[[gnu::noinline]] RangeFlagScope::~RangeFlagScope() {
  // After raised(), its read stands for the register: nothing ran since.
  const unsigned csr = read_ ? last_ : _mm_getcsr();
  const unsigned restored = (csr & ~(kSseRange | kControl)) | saved_ | control_;
  if (restored != csr) _mm_setcsr(restored);
}

[[gnu::noinline]] bool RangeFlagScope::raised() noexcept {
  last_ = _mm_getcsr();
  read_ = true;
  return (last_ & (kSseRange | kControl)) != 0;
}

[[gnu::noinline]] bool range_flags_raised() noexcept {
  // A library that set the control bits inside the scope left doubles that
  // the bounds do not describe: the run does not stand either.
  const unsigned csr = _mm_getcsr();
  return (csr & (kSseRange | kControl)) != 0;
}

}  // namespace brellan
