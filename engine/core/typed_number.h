// A number input as the request typed it. Its double is what every formula
// runs on; the typed number is kept beside it for the inputs whose double
// cannot hold the digits an answer shows: "5e-324 kg" is held as 4.94e-324,
// "1e-400" as 0 and "1e400" as infinity, and a speed typed as "0.9999999 c"
// loses in its double digits that 1 - v/c needs.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/mp/mpfloat.h"

namespace ov {

// The bits a typed number is read with: far more than the 40 digits a
// formula's multiprecision run keeps, so that reading it rounds nothing an
// answer could show.
inline constexpr std::uint64_t kTypedBits = 160;
// The most bits above its unit's place that a typed number is held with:
// about 1e19728.
inline constexpr std::uint64_t kTypedWholeBits = std::uint64_t{1} << 16;

// Views of the request's own text: valid while the request's values live,
// which is the whole of a solve (the coerced inputs that hold them live
// there too), so that keeping them costs no copy.
struct TypedNumber {
  std::string_view number;   // a plain decimal as typed: "0.9999999", "-5e-324"
  std::string_view divisor;  // the decimal under a slash ("1e-300/1e10"); empty when there is none
  double factor = 1.0;       // the unit's factor to SI

  // number / divisor * factor at `bits` bits; infinite only where it passes
  // even the multiprecision numbers' range.
  MpFloat exact(std::uint64_t bits = kTypedBits) const;
  // The number as a body receives it: exact() with kTypedBits bits below
  // its unit's place as well where it is large, up to kTypedWholeBits more,
  // so that a number typed beyond the doubles keeps its whole part (an angle
  // of 1e364 rad its turns).
  MpFloat held() const;
  // Whether the typed number is zero (its digits are all zero).
  bool zero() const;

  friend bool operator==(const TypedNumber&, const TypedNumber&) = default;
};

// The length of the plain decimal at the start of t (sign, digits, an
// optional fraction and exponent); 0 when t does not start with one.
inline std::size_t decimal_length(std::string_view t) {
  const auto digit_at = [&](std::size_t p) { return p < t.size() && t[p] >= '0' && t[p] <= '9'; };
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (!(digit_at(i) || (i < t.size() && t[i] == '.' && digit_at(i + 1)))) return 0;
  while (digit_at(i)) ++i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (digit_at(i)) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (digit_at(j)) {
      while (digit_at(j)) ++j;
      i = j;
    }
  }
  return i;
}

// Whether x lies outside the normal doubles: zero, subnormal, infinite or NaN.
inline bool outside_normal_doubles(double x) { return !std::isnormal(x); }

// Whether the typed number must take the place of its double `held` (which
// is outside the normal doubles): the typed number is neither zero nor the
// double itself.
bool typed_replaces_outside(const TypedNumber& typed, double held);

// Whether the typed number must take the place of its double `held`: the
// double is zero, subnormal or infinite while the typed number is neither
// zero nor the double itself.
inline bool typed_replaces(const TypedNumber& typed, double held) {
  return outside_normal_doubles(held) && typed_replaces_outside(typed, held);
}

}  // namespace ov
