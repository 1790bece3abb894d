#include "brellan/shared/rerun.h"

#include <mpfr.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace brellan::rerun {

namespace {

// The overflow and underflow flags of the SSE control register, which every
// double operation of this program raises (MXCSR's OE and UE bits).
constexpr unsigned kSseRange = 0x08u | 0x10u;
// The same two flags, at the same bits, of the x87 status word, which only
// long double arithmetic raises (a library function may use it).
constexpr unsigned kX87Range = kSseRange;

std::uint16_t x87_status() noexcept {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return status;
}

bool finite_number(const ov::Value& x) { return !x.is_float() || std::isfinite(x.as_float()); }

// The double nearest a multiprecision number, rounded once: float() rounds to
// 53 bits first, and again to the subnormal grid, which can land one
// subnormal step off.
double once_rounded(const ov::Value& x) { return mpfr_get_d(x.mpf().raw(), MPFR_RNDN); }

}  // namespace

// glibc's feclearexcept and fetestexcept save and load the whole
// floating-point environment, some hundred nanoseconds a pair; the control
// register alone is read and written in a few. The x87 flags (the same two
// bits of its status word) are cleared through the library only where they
// are up; a caller's are kept as the same flags of the control register.
[[gnu::noinline]] RangeFlagScope::RangeFlagScope() noexcept {
  const unsigned csr = _mm_getcsr();
  saved_ = csr & kSseRange;
  if (saved_) _mm_setcsr(csr & ~kSseRange);
  if (const unsigned x87 = x87_status() & kX87Range) [[unlikely]] {
    saved_ |= x87;
    std::feclearexcept(FE_OVERFLOW | FE_UNDERFLOW);
  }
}

[[gnu::noinline]] RangeFlagScope::~RangeFlagScope() {
  if (x87_status() & kX87Range) [[unlikely]]
    std::feclearexcept(FE_OVERFLOW | FE_UNDERFLOW);
  const unsigned csr = _mm_getcsr();
  if ((csr & kSseRange) != saved_) _mm_setcsr((csr & ~kSseRange) | saved_);
}

[[gnu::noinline]] bool range_flags_raised() noexcept {
  return (_mm_getcsr() & kSseRange) != 0 || (x87_status() & kX87Range) != 0;
}

bool finite(const Term& x) {
  if (!x.ok()) return false;
  if (!x.value().is_list()) return finite_number(x.value());
  for (const ov::Value& item : x.value().list_items())
    if (!finite_number(item)) return false;
  return true;
}

bool wide_value(const Term& x) {
  if (!x.ok()) return false;
  if (x.value().is_mpf()) return true;
  if (!x.value().is_list() && !x.value().is_tuple()) return false;
  for (const ov::Value& item : x.value().seq_items())
    if (item.is_mpf()) return true;
  return false;
}

Term widened(const Term& x) {
  // After the body's first error a formula only passes stand-ins on; its
  // inputs stay as they are.
  if (!x.ok() || Body::halted()) return x;
  if (x.value().is_list()) return list_of(x, [](const Term& item) { return widened(item); });
  if (!x.value().is_float()) return x;
  return mpf(x);
}

Term narrowed(const Term& x) {
  if (!x.ok()) return x;
  if (x.value().is_list()) return list_of(x, [](const Term& item) { return narrowed(item); });
  if (x.value().is_mpf()) return ov::Value::from_float(once_rounded(x.value()));
  return x;
}

bool left_the_doubles(const Body::Trial& trial) {
  if (trial.failed()) {
    const ov::PyError& e = Body::first_error();
    if (e.kind == ov::PyErrorKind::Unsupported) return false;
    if (e.kind == ov::PyErrorKind::Overflow) return true;
  }
  return range_flags_raised();
}

}  // namespace brellan::rerun
