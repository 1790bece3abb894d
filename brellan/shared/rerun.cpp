#include "brellan/shared/rerun.h"

#include <mpfr.h>

#include <cfenv>
#include <cmath>

namespace brellan::rerun {

namespace {

constexpr int kRangeFlags = FE_OVERFLOW | FE_UNDERFLOW;

bool finite_number(const ov::Value& x) { return !x.is_float() || std::isfinite(x.as_float()); }

// The double nearest a multiprecision number, rounded once: float() rounds to
// 53 bits first, and again to the subnormal grid, which can land one
// subnormal step off.
double once_rounded(const ov::Value& x) { return mpfr_get_d(x.mpf().raw(), MPFR_RNDN); }

}  // namespace

[[gnu::noinline]] void clear_range_flags() noexcept { std::feclearexcept(kRangeFlags); }

[[gnu::noinline]] bool range_flags_raised() noexcept { return std::fetestexcept(kRangeFlags) != 0; }

bool finite(const Term& x) {
  if (!x.ok()) return false;
  if (!x.value().is_list()) return finite_number(x.value());
  for (const ov::Value& item : x.value().list_items())
    if (!finite_number(item)) return false;
  return true;
}

Term widened(const Term& x) {
  if (!x.ok()) return x;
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
