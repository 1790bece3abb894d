// A number input as the request typed it. Its double is what a computation
// on doubles runs on; the typed number is kept beside it so that the number
// can be read again at any precision: the decimal typed ("0.9999999"), over
// the decimal under a slash where there is one, times the unit's factor as
// the numbers that define it (1000/3600 for km/h, pi/180 for degrees), plus
// the unit's offset as its decimal (273.15 for degrees Celsius).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <gmpxx.h>

#include "engine/core/units.h"
#include "engine/mp/mpfloat.h"

namespace ov {

// The bits a typed number is read with where no other precision is asked for.
inline constexpr std::uint64_t kTypedBits = 160;

// An angle of many turns: one of at least 10^9 units (10 digits before its
// point), whose reading drops its whole pairs of turns. (Beyond them, the multiple
// of pi the angle is may pass the 32 bits in which a run keeps it; a
// rotation by whole turns is then exact only as an angle within two turns.)
inline constexpr std::int64_t kManyTurnsDigits = 10;
// Whether a plain decimal has fewer digits before its point than an angle
// of many turns, at a glance: fewer characters and no exponent.
inline bool fewer_digits_than_many_turns(std::string_view decimal) {
  if (decimal.size() >= static_cast<std::size_t>(kManyTurnsDigits)) return false;
  for (const char c : decimal)
    if (c == 'e' || c == 'E') return false;
  return true;
}

// Views of the request's own text: valid while the request's values live,
// which is the whole of a solve (the coerced inputs that hold them live
// there too), so that keeping them costs no copy.
struct TypedNumber {
  std::string_view number;        // a plain decimal as typed: "0.9999999", "-5e-324"
  std::string_view divisor;       // the decimal under a slash ("1e-300/1e10"); empty when there is none
  ExactFactor factor;             // the unit's factor to SI
  const char* offset = nullptr;   // the unit's offset to SI as its decimal; null without one
  std::uint16_t two_turns = 0;    // units of the unit in two turns (Unit::two_turns)

  // A number typed without a unit: number / divisor.
  static TypedNumber plain(std::string_view number, std::string_view divisor = {}) {
    return {number, divisor, ExactFactor{}, nullptr, 0};
  }

  // The number rounded to `bits` bits, and a bound of that rounding:
  // |value - exact| <= error * 2^-bits * |value|, or <= error * 2^-bits
  // where the value is zero. An angle of many turns drops whole multiples of
  // two turns first (a sine or a half-angle cosine reads the same), so that
  // reading it costs no more bits than its fraction of a turn needs.
  struct Read {
    MpFloat value;
    double error = 0;
  };
  Read read(std::uint64_t bits) const;
  MpFloat exact(std::uint64_t bits = kTypedBits) const { return read(bits).value; }
  // The number's exact SI value where its unit's factor is a fraction (no
  // power of pi, no root, no offset) and its digits and powers of ten are a
  // few thousand at most; none for any other.
  std::optional<mpq_class> fraction() const;
  // Whether the typed number is zero (its digits are all zero).
  bool zero() const;
  // Whether reading it drops whole turns: an angle of at least 10^9 units
  // of a unit with turns (at a glance for a number of a unit without).
  bool drops_turns() const {
    return two_turns != 0 && divisor.empty() && !fewer_digits_than_many_turns(number) && drops_many_turns();
  }
  // The number, in its unit, less the whole multiples of two turns that
  // reading it drops (beyond two turns, of its sign); none where reading
  // drops none.
  std::optional<mpq_class> within_two_turns() const;

  friend bool operator==(const TypedNumber&, const TypedNumber&) = default;

 private:
  bool drops_many_turns() const;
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

// Whether a plain decimal is exactly the double nearest it (a whole number
// below 2^53, a half, 0.375 ...), told from its digits alone; false where
// that takes more than a cheap look (then its double is within half a unit
// of its last place of it).
bool decimal_is_double(std::string_view decimal);

// Whether a plain decimal is a whole number ("2", "2.0", "2e3"; not "1e-400").
bool decimal_is_whole(std::string_view decimal);

// Whether x lies outside the normal doubles: zero, subnormal, infinite or NaN.
inline bool outside_normal_doubles(double x) { return !std::isnormal(x); }

// Whether the typed number is beyond the range of the multiprecision numbers
// (an exponent past 2^31 bits either way): no reading of it holds it.
bool beyond_multiprecision(const TypedNumber& typed);

// The double of a typed number's SI value rounded once from the number
// itself, where its double times the unit's factor would round twice or
// leave the doubles on the way ("5e-314 Gm", "1e310 fm").
double rounded_once(const TypedNumber& typed);

}  // namespace ov
