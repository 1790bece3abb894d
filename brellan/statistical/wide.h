// Formulas whose doubles would leave the normal range although their
// results do not: a power of a tiny wavelength, e^-x past x = 708, k T of a
// tiny temperature. A body that meets one runs the formula in a Wide region,
// where mpf(x) and every number made from it is a multiprecision value with
// an exponent far beyond those of doubles, and takes each result back with
// to_float (0.0 below the subnormals, infinity beyond the largest double).
#pragma once

#include <cmath>
#include <initializer_list>

#include "brellan/shared/body.h"
#include "brellan/shared/wide_math.h"

namespace brellan {

// A region of 64-bit working precision; the precision it found is back when
// it ends.
class Wide {
 public:
  Wide() : bits_("workprec", 64) {}

 private:
  PrecisionRegion bits_;
};

// Whether each double is of the normal range: not zero, subnormal, infinite
// or NaN. A check of plain code on the values a formula's Floats take on the
// way, which decides whether the Floats serve.
inline bool all_normal(std::initializer_list<double> xs) {
  for (const double x : xs)
    if (!std::isnormal(x)) return false;
  return true;
}

// A step's value as a Float: a Float as it is, without a runtime call; a
// multiprecision value through float(), 0.0 below the subnormals and
// infinity beyond the largest double.
inline Term as_float(const Term& x) { return x.ok() && x.value().is_float() ? x : Term(to_float(x)); }

// The double of a Float or Int step, for a check of plain code (NaN for
// any other step).
inline double double_of(const Term& x) {
  if (!x.ok()) return std::nan("");
  if (x.value().is_float()) return x.value().as_float();
  if (x.value().is_small_int()) return static_cast<double>(x.value().small_int());
  return std::nan("");
}

}  // namespace brellan
