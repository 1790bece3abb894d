// exp, expm1, log, log1p, sqrt, sin, cos, atan2 and degrees that keep a
// multiprecision argument's range: math's function of a Float, the function
// at the working precision of a multiprecision value, so that one formula
// serves doubles and multiprecision numbers alike.
#pragma once

#include <span>
#include <utility>

#include "brellan/shared/body.h"
#include "engine/numlib/library.h"

namespace brellan {

namespace notation {
// mpmath's function `name` of x, out of the way of the common Float.
[[gnu::cold, gnu::noinline]] inline ov::PyResult mpmath_of(const char* name, const ov::Value& x) {
  return ov::mpmath_call(name, std::span(&x, 1));
}
// math.<F>(x) of a Float, mpmath's function of that name (at the working
// precision) of a multiprecision value.
template <ov::MathFn F, const char* Name>
struct MathOrMpmath {
  static ov::PyResult call(const ov::Value& x) {
    if (x.is_mpf()) [[unlikely]]
      return mpmath_of(Name, x);
    return Math<F>::call(x);
  }
};
inline constexpr char kExp[] = "exp";
inline constexpr char kExpm1[] = "expm1";
inline constexpr char kLog[] = "log";
inline constexpr char kLog1p[] = "log1p";
inline constexpr char kSqrt[] = "sqrt";
inline constexpr char kSin[] = "sin";
inline constexpr char kCos[] = "cos";
}  // namespace notation

#define BRELLAN_WIDE_MATH(NAME, FN, TEXT)                                                  \
  template <notation::TermLike A>                                                          \
  auto NAME(A&& x) {                                                                       \
    return notation::unary<notation::MathOrMpmath<ov::MathFn::FN, TEXT>>(std::forward<A>(x)); \
  }
BRELLAN_WIDE_MATH(wide_exp, Exp, notation::kExp)
BRELLAN_WIDE_MATH(wide_expm1, Expm1, notation::kExpm1)
BRELLAN_WIDE_MATH(wide_log, Log, notation::kLog)
BRELLAN_WIDE_MATH(wide_log1p, Log1p, notation::kLog1p)
BRELLAN_WIDE_MATH(wide_sqrt, Sqrt, notation::kSqrt)
BRELLAN_WIDE_MATH(wide_sin, Sin, notation::kSin)
BRELLAN_WIDE_MATH(wide_cos, Cos, notation::kCos)
#undef BRELLAN_WIDE_MATH

namespace notation {
// math.atan2(y, x) of Floats; of a multiprecision operand, atan2 at the
// working precision.
struct WideAtan2 {
  [[gnu::cold, gnu::noinline]] static ov::PyResult of_mpf(const ov::Value& y, const ov::Value& x);
  static ov::PyResult call(const ov::Value& y, const ov::Value& x) {
    if (y.is_mpf() || x.is_mpf()) [[unlikely]]
      return of_mpf(y, x);
    return ov::math_atan2(y, x);
  }
};
// math.degrees(x) of a Float; of a multiprecision number, x 180 / pi at the
// working precision.
struct WideDegrees {
  [[gnu::cold, gnu::noinline]] static ov::PyResult of_mpf(const ov::Value& x);
  static ov::PyResult call(const ov::Value& x) {
    if (x.is_mpf()) [[unlikely]]
      return of_mpf(x);
    return Math<ov::MathFn::Degrees>::call(x);
  }
};
}  // namespace notation

template <class A, class B>
  requires notation::Pair<A, B>
auto wide_atan2(A&& y, B&& x) {
  return notation::binary<notation::WideAtan2>(std::forward<A>(y), std::forward<B>(x));
}
template <notation::TermLike A>
auto wide_degrees(A&& x) {
  return notation::unary<notation::WideDegrees>(std::forward<A>(x));
}

// Whether x is a multiprecision number.
inline bool is_wide(const Term& x) { return x.ok() && x.value().is_mpf(); }

// log2(x): math's of a Float; of a multiprecision x its logarithm over ln 2,
// each at the working precision, where math's would read x as its double (0
// below the subnormals).
inline Term wide_log2(const Term& x) {
  if (is_wide(x)) [[unlikely]]
    return wide_log(x) / wide_log(mpf(Term(2)));
  return log2(x);
}

// sqrt(a^2 + b^2): math.hypot of Floats, wide_sqrt(a * a + b * b) of
// multiprecision numbers.
inline Term hypot_of(const Term& a, const Term& b) {
  if (is_wide(a) || is_wide(b)) return wide_sqrt(a * a + b * b);
  return hypot(a, b);
}

}  // namespace brellan
