// The powers of ten as doubles, for the number routes that scale by them.
#pragma once

namespace ov::num_quick {

// The doubles nearest to 10^0 ... 10^55.
inline constexpr double kNearestTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                          1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27,
                                          1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41,
                                          1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55};

// The powers of ten a double holds exactly: the first 23 of them.
inline constexpr const double* kExactTens = kNearestTens;

// Whether 10^k is one of the powers of ten a double holds exactly (|k| <= 22).
constexpr bool exact_ten_power(int k) { return k >= -22 && k <= 22; }

// a * 10^k, by one exact power of ten (exact_ten_power(k) holds).
inline double scaled_by_ten(double a, int k) { return k >= 0 ? a * kExactTens[k] : a / kExactTens[-k]; }

}  // namespace ov::num_quick
