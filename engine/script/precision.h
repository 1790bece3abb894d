// The working precision, pi at that precision, and the "mpf" constructor.
//
// The per-thread working precision itself (get_precision, set_precision,
// 53 bits on first use) lives with the multiprecision numbers in
// engine/mp/mpfloat.h; this module adds pi, remembered per thread and per
// precision, and the script's "mpf" constructor over every kind of value.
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

// The "mpf" constructor. At 53 bits or less: the value as a Float through
// the numeric coercion (a Str fails there). Above: a Str is trimmed and read
// at the working precision (Value "cannot create mpf from '...'" when it does
// not read, NaN included); another number is converted and rounded to the
// working precision; any other kind fails with Type "cannot create mpf from
// this value".
PyResultOf<Value> builtin_mpf(const Value& v);

}  // namespace ov
