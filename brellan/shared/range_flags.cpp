#include "brellan/shared/range_flags.h"

#include <xmmintrin.h>

#include <cfenv>
#include <cstdint>

namespace brellan {

namespace {

// The overflow and underflow flags of the SSE control register, which every
// double operation of this program raises (MXCSR's OE and UE bits).
constexpr unsigned kSseRange = 0x08u | 0x10u;
// The same two flags, at the same bits, of the x87 status word, which only
// long double arithmetic raises (a library function may use it).
constexpr unsigned kX87Range = kSseRange;
// The control bits a run on doubles relies on: flush to zero (bit 15),
// denormals are zero (bit 6) and the rounding mode (bits 13 and 14), all
// clear by default: subnormals kept, rounding to nearest.
constexpr unsigned kControl = 0x8000u | 0x0040u | 0x6000u;
// A bit above the register's sixteen that notes a raised x87 flag beside
// the register's value kept by raised().
constexpr unsigned kX87Flag = 0x10000u;

std::uint16_t x87_status() noexcept {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return status;
}

}  // namespace

// glibc's feclearexcept and fetestexcept save and load the whole
// floating-point environment, some hundred nanoseconds a pair; the control
// register alone is read and written in a few. The x87 flags (the same two
// bits of its status word) are cleared through the library only where they
// are up; a caller's are kept as the same flags of the control register.
[[gnu::noinline]] RangeFlagScope::RangeFlagScope() noexcept {
  const unsigned csr = _mm_getcsr();
  saved_ = csr & kSseRange;
  control_ = csr & kControl;
  if (saved_ || control_) _mm_setcsr(csr & ~(kSseRange | kControl));
  if (const unsigned x87 = x87_status() & kX87Range) [[unlikely]] {
    saved_ |= x87;
    std::feclearexcept(FE_OVERFLOW | FE_UNDERFLOW);
  }
}

[[gnu::noinline]] RangeFlagScope::~RangeFlagScope() {
  // After raised(), its read stands for the register: nothing ran since.
  const unsigned csr = read_ ? last_ : _mm_getcsr();
  if ((read_ ? (last_ & kX87Flag) : (x87_status() & kX87Range)) != 0) [[unlikely]]
    std::feclearexcept(FE_OVERFLOW | FE_UNDERFLOW);
  const unsigned plain = csr & ~kX87Flag;
  const unsigned restored = (plain & ~(kSseRange | kControl)) | saved_ | control_;
  if (restored != plain) _mm_setcsr(restored);
}

[[gnu::noinline]] bool RangeFlagScope::raised() noexcept {
  const unsigned csr = _mm_getcsr();
  const bool x87 = (x87_status() & kX87Range) != 0;
  last_ = csr | (x87 ? kX87Flag : 0);
  read_ = true;
  return (csr & (kSseRange | kControl)) != 0 || x87;
}

[[gnu::noinline]] bool range_flags_raised() noexcept {
  // A library that set the control bits inside the scope left doubles that
  // the bounds do not describe: the run does not stand either.
  const unsigned csr = _mm_getcsr();
  return (csr & (kSseRange | kControl)) != 0 || (x87_status() & kX87Range) != 0;
}

}  // namespace brellan
