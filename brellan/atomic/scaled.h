// Numbers at the ends of the doubles: a product of several factors formed
// without an intermediate overflow or underflow, and the root of an exact
// number whose double lies below the normal doubles.
#pragma once

#include <initializer_list>

#include "brellan/body.h"

namespace brellan {

// x1 x2 ... / (y1 y2 ...) of non-zero numbers, put together once from their
// mantissas and exponents kept apart: no step overflows or underflows where
// the result itself is a double, and it is off by a few units of its last
// place at most. It stands for the products and quotients it replaces and
// charges them as operations.
Term scaled_quotient(std::initializer_list<Term> up, std::initializer_list<Term> down);

// The root of an exact non-negative number (Int, BigInt or Fraction) as a
// Float, from its value at 64 bits with the multiprecision exponent range:
// the root of a square below the doubles that is itself a double.
Term exact_root(const Term& square);

}  // namespace brellan
