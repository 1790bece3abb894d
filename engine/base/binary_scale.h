// frexp and ldexp of doubles, read from and written to the bits where the
// numbers are normal, the library's own calls elsewhere: the same numbers,
// for a fraction of a call where they are reckoned at every step.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace ov {

namespace binary_scale_detail {
constexpr std::uint64_t kExponentBits = 0x7ff0000000000000ull;
inline int biased_exponent(std::uint64_t bits) { return static_cast<int>((bits >> 52) & 0x7ff); }
}  // namespace binary_scale_detail

// x as m * 2^e with 0.5 <= |m| < 1, as std::frexp(x, e) gives it.
inline double split_binary(double x, int* e) {
  using namespace binary_scale_detail;
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = biased_exponent(bits);
  if (biased == 0 || biased == 0x7ff) return std::frexp(x, e);
  *e = biased - 1022;
  return std::bit_cast<double>((bits & ~kExponentBits) | (std::uint64_t{1022} << 52));
}

// m * 2^e, as std::ldexp(m, e) gives it.
inline double scale_binary(double m, int e) {
  using namespace binary_scale_detail;
  const auto bits = std::bit_cast<std::uint64_t>(m);
  const int biased = biased_exponent(bits);
  if (biased == 0 || biased == 0x7ff || e <= -biased || e >= 0x7ff - biased) return std::ldexp(m, e);
  return std::bit_cast<double>((bits & ~kExponentBits) | (static_cast<std::uint64_t>(biased + e) << 52));
}

}  // namespace ov
