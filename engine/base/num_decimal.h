// The split every number text starts from: the digits and decimal exponent
// of a finite, non-zero double, |x| = d1.d2d3... * 10^X.
#pragma once

#include <cstddef>
#include <string_view>

namespace ov {

// A double has at most 767 significant decimal digits; beyond that the
// rounding to p digits is exact and "%g" drops the trailing zeros, so every
// larger count gives the same text.
inline constexpr unsigned kMaxUsefulDigits = 800;

// The digits D (no leading zero) and the exponent X, as to_chars writes them
// in scientific form: "d.ddde+XX" gives D = "dddd", X = XX. The buffer has
// room for every useful digit and a few bytes beyond the digits, which the
// repr writer may read.
struct Decimal {
  char buf[kMaxUsefulDigits + 8];
  std::size_t start = 0;  // the digits begin at buf + start
  std::size_t size = 0;
  int exponent = 0;
  std::string_view digits() const { return {buf + start, size}; }
};

}  // namespace ov
