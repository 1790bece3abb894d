// The earlier names of the notation's functions: the functions themselves
// (brellan/shared/body.h) take a multiprecision number as it is now. Kept
// while the topic folders move to the plain names.
#pragma once

#include <utility>

#include "brellan/shared/body.h"

namespace brellan {

namespace notation {
// The function of the library named, of one value.
ov::PyResult mpmath_of(const char* name, const ov::Value& x);
}  // namespace notation

#define BRELLAN_WIDE_ALIAS(WIDE, PLAIN)                 \
  template <notation::TermLike A>                       \
  auto WIDE(A&& x) {                                    \
    return PLAIN(std::forward<A>(x));                   \
  }
BRELLAN_WIDE_ALIAS(wide_exp, exp)
BRELLAN_WIDE_ALIAS(wide_expm1, expm1)
BRELLAN_WIDE_ALIAS(wide_log, log)
BRELLAN_WIDE_ALIAS(wide_log1p, log1p)
BRELLAN_WIDE_ALIAS(wide_sqrt, sqrt)
BRELLAN_WIDE_ALIAS(wide_sin, sin)
BRELLAN_WIDE_ALIAS(wide_cos, cos)
BRELLAN_WIDE_ALIAS(wide_degrees, degrees)
#undef BRELLAN_WIDE_ALIAS

template <class A, class B>
  requires notation::Pair<A, B>
auto wide_atan2(A&& y, B&& x) {
  return atan2(std::forward<A>(y), std::forward<B>(x));
}

// Whether x is a multiprecision number.
inline bool is_wide(const Term& x) { return x.ok() && x.value().is_mpf(); }

inline Term wide_log2(const Term& x) { return log2(x); }
inline Term hypot_of(const Term& a, const Term& b) { return hypot(a, b); }

}  // namespace brellan
