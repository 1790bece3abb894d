// The one-argument elementary functions at the working precision: above 53
// bits "exp", "sin", "sqrt", "expm1" ... of a number are computed at MP_PREC
// bits and answer an Mpf.
#pragma once

#include <optional>
#include <string_view>

#include "engine/mp/mpfloat.h"
#include "engine/value/value.h"

namespace ov {

// The working-precision path of the library for one argument: none when the
// call is not taken (MP_PREC <= 53, a name outside the set, an argument that
// value_to_mpf refuses), else the result or error of the call.
// Errors: Unsupported "mpc" (a complex result), ZeroDivision (sec, csc, cot
// of an exactly zero divisor), Unsupported "mpmath.expm1 of a tiny argument"
// and "mpmath.log1p of a tiny argument" (more than 4096 guard bits).
std::optional<PyResult> mp_elementary(std::string_view name, const Value& arg);

// The same functions on a number at p bits (p >= 54).
PyResultOf<MpFloat> mp_elementary_at(std::string_view name, const MpFloat& x, std::uint64_t p);

}  // namespace ov
