#include "engine/core/typed_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace ov {
namespace {

// A unit's factor as the decimal it was defined by: the shortest decimal that
// reads back as its double ("1.602176634e-19" for the electronvolt, "0.001"
// for the gram), whose own double is off by up to half a unit of its last
// place.
MpFloat factor_at(double factor, std::uint64_t bits) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, factor).ptr;
  return mpf_from_decimal(std::string_view(text, static_cast<std::size_t>(end - text)), bits);
}

}  // namespace

MpFloat TypedNumber::exact(std::uint64_t bits) const {
  // Each step is rounded at `bits` bits, far below the digits an answer shows.
  MpFloat x = mpf_from_decimal(number, bits);
  if (!divisor.empty()) {
    const MpFloat d = mpf_from_decimal(divisor, bits);
    mpfr_div(x.raw(), x.raw(), d.raw(), MPFR_RNDN);
  }
  if (factor != 1.0) mpfr_mul(x.raw(), x.raw(), factor_at(factor, bits).raw(), MPFR_RNDN);
  return x;
}

MpFloat TypedNumber::held() const {
  MpFloat x = exact();
  if (!mpfr_regular_p(x.raw()) || mpfr_get_exp(x.raw()) <= 0) return x;
  const auto whole = static_cast<std::uint64_t>(mpfr_get_exp(x.raw()));
  return exact(kTypedBits + std::min(whole, kTypedWholeBits));
}

bool TypedNumber::zero() const {
  for (const char c : number) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

bool typed_replaces_outside(const TypedNumber& typed, double held) {
  if (typed.zero()) return false;
  if (!std::isfinite(held)) return true;
  // A subnormal typed with its own digits is held exactly.
  const MpFloat x = typed.exact();
  return mpfr_cmp_d(x.raw(), held) != 0;
}

}  // namespace ov
