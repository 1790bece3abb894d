// Numbers at the ends of the doubles: a step's value below the normal
// doubles (where a result has lost digits to underflow), and a product of
// several factors formed without an intermediate overflow or underflow.
#pragma once

#include <initializer_list>

#include "brellan/body.h"

namespace brellan {

// Whether a step's value is a Float below the normal doubles, zero included
// (a subnormal keeps fewer than 53 bits), looked at without a runtime
// operation.
bool below_normal(const Term& x);

// x1 x2 ... / (y1 y2 ...) of non-zero numbers, put together once from their
// mantissas and exponents kept apart: no step overflows or underflows where
// the result itself is a double, and it is off by a few units of its last
// place at most. It stands for the products and quotients it replaces and
// charges them as operations.
Term scaled_quotient(std::initializer_list<Term> up, std::initializer_list<Term> down);

}  // namespace brellan
