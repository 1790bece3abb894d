// The exact steps that the quick number routes share: the powers of ten
// and five, a double's binary parts, and the roundings between doubles and
// decimals done in wide integers. Only the quick routes (num_quick_*.cpp)
// use them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/base/num_tens.h"

namespace ov::num_quick {

using u128 = unsigned __int128;

// The doubles nearest to 10^0 ... 10^-60.
inline constexpr double kNegativeTens[] = {
    1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
    1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22, 1e-23, 1e-24, 1e-25, 1e-26, 1e-27, 1e-28, 1e-29, 1e-30, 1e-31,
    1e-32, 1e-33, 1e-34, 1e-35, 1e-36, 1e-37, 1e-38, 1e-39, 1e-40, 1e-41, 1e-42, 1e-43, 1e-44, 1e-45, 1e-46, 1e-47,
    1e-48, 1e-49, 1e-50, 1e-51, 1e-52, 1e-53, 1e-54, 1e-55, 1e-56, 1e-57, 1e-58, 1e-59, 1e-60};

// The double nearest to 10^k, for -60 <= k <= 55.
inline double nearest_ten(int k) { return k >= 0 ? kNearestTens[k] : kNegativeTens[-k]; }

// 5^0 ... 5^55: the powers of five within 128 bits.
inline constexpr auto kWidePowersOfFive = [] {
  std::array<u128, 56> five{};
  five[0] = 1;
  for (std::size_t i = 1; i < five.size(); ++i) five[i] = five[i - 1] * 5;
  return five;
}();

// |x| rounded to `digits` significant digits: rounded * 10^scale, the
// digits at most 10^digits (when the rounding carries) and the scale an exact
// power of ten (within 1e22). None for zero, subnormals, non-finite x and
// scales beyond 1e22.
struct Rounded {
  std::uint64_t digits = 0;
  int scale = 0;
};

// |x| = m * 2^e with m of 53 bits, for a normal finite x; none otherwise.
struct BinaryParts {
  std::uint64_t m = 0;
  int e = 0;
};

inline std::optional<BinaryParts> normal_parts(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0 || biased == 0x7ff) return std::nullopt;
  return BinaryParts{(bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52), biased - 1075};
}

// |x| rounded to `digits` (1 to 15) significant digits by one exact
// quotient, ties to even: see Rounded.
std::optional<Rounded> round_to_scaled_digits(double x, int digits);

// The double nearest to a Rounded: one exact product or quotient of exact
// doubles, so it is correctly rounded (Clinger's condition).
inline double read_rounded(const Rounded& r) {
  return scaled_by_ten(static_cast<double>(r.digits), r.scale);
}

// An unsigned number below 2^192: high * 2^128 + low.
struct Wide {
  u128 low = 0;
  std::uint64_t high = 0;
};

// |x| = m * 2^e rounded to `digits` (1 to 17) significant digits, ties to
// even, when the scale 10^p = 10^-q lies in 1e-55 ... 1 and |x| * 10^q has
// bits below its point (e + q < 0): the digits with what the rounding dropped
// (|x| * 10^q = n / 2^s exactly, the dropped part n mod 2^s). None otherwise
// (and for subnormal or non-finite x).
struct SmallRounding {
  Rounded rounded;
  std::uint64_t m = 0;
  Wide n;
  int s = 0;
  bool up = false;  // rounded away from zero
};

// |x| rounded to `digits` (1 to 17) significant digits by exact steps, when
// they can: see SmallRounding.
std::optional<SmallRounding> round_small(double x, int digits);

// Whether the decimal r.rounded reads back as x. Its distance from |x|,
// times 10^q * 2^s, is the dropped part of n (or 2^s less it when rounded
// up); x's half spacing, so scaled, is 5^q / 2 (5^q / 4 below a power of two,
// whose lower neighbour is nearer). A decimal right on the half way reads as
// x when m is even. Needs s <= 126; none otherwise.
std::optional<bool> reads_back(const SmallRounding& r);

// --- Small numbers in one step ------------------------------------------------
// |x| * 10^k in double arithmetic, by the double nearest to 10^k, is within
// 2^-52 of the exact product, relatively: two roundings of at most 2^-53.
// Unless the product lies that close to a point where the rounding turns, it
// tells the digits, and the exact steps are needed only to read them back.

// m = |x| * 10^k in double arithmetic, with k in 23..55 chosen so that m lies
// below 10^digits and, unless the exact product lies just below a power of
// ten, at or above 10^(digits-1). None for other k and for subnormal or
// non-finite x.
struct Estimate {
  double m = 0;
  int k = 0;
};

inline std::optional<Estimate> scaled_into_decade(double a, int digits) {
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0 || biased == 0x7ff) return std::nullopt;
  // floor((biased - 1023) * log10(2)): the decade of |x| or the one below.
  int k = digits - 1 - (((biased - 1023) * 78913) >> 18);
  if (k < 23 || k > 55) return std::nullopt;
  double m = a * kNearestTens[k];
  if (m >= kExactTens[digits]) {
    if (--k < 23) return std::nullopt;
    m = a * kNearestTens[k];
  }
  return Estimate{m, k};
}

}  // namespace ov::num_quick
