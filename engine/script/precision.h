// The working precision and pi at that precision.
//
// The per-thread working precision itself (get_precision, set_precision,
// 53 bits on first use) lives with the multiprecision numbers in
// engine/mp/mpfloat.h; this module adds pi, remembered per thread and per
// precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/script/value.h"

namespace ov {

// The most entries the per-thread pi cache holds; adding one more empties it
// first.
inline constexpr std::size_t kPiCacheEntries = 32;

// pi at the calling thread's working precision p: the Float
// 3.141592653589793 when p <= 53 (nothing cached); otherwise an Mpf of p
// bits, rounded to nearest, from the thread's cache or computed and cached.
Value mp_pi();

// The precisions the calling thread's pi cache holds, oldest first.
std::vector<std::uint64_t> mp_pi_cached_precisions();

}  // namespace ov
