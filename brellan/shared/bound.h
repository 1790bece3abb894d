// The error bound every value of the body notation carries: a first-order
// running error analysis (each operation adds its operands' errors, scaled
// by how the operation conditions them, and its own rounding).
//
// A value v with bound e lies within e * u * weight(v) of the value the same
// formula has for the exact inputs and the constants' defining values, where
// u is the run's unit of rounding (2^-53 on doubles, 2^-bits on
// multiprecision numbers: brellan/shared/route.h) and weight(v) is |v|, or 1
// where v is zero (a zero's bound is absolute). A bound of 0 is an exact
// value; an infinite one says nothing. A truth value's bound is 0 where the
// decision is certain and infinite where it is not. The bound of a list is
// the largest of its items' (each against its own weight); of a complex
// number, against its modulus.
#pragma once

#include "engine/script/math.h"
#include "engine/script/value.h"

namespace brellan::bound {

inline constexpr double kUnknown = __builtin_huge_val();

// An operand: its value and its bound.
struct Arg {
  const ov::Value& v;
  double e;
};

// The bound of a value that no operation of the notation made: 0 for a kind
// that holds numbers exactly (an integer, a fraction, a text, a truth
// value), unknown for a number that may have been rounded.
double untracked(const ov::Value& v);

// The rounding of a result of its kind: 0 for an exact kind, 1 for a double
// or a multiprecision number of the run's precision; a double's in units of
// a run on more bits is far more.
double rounding(const ov::Value& r);

// |v| as a double (infinite or zero where it leaves them), and its weight.
double magnitude(const ov::Value& v);
double weight(const ov::Value& v);

// The bounds of the arithmetic: r is the operation's result.
double sum(Arg a, Arg b, const ov::Value& r);
double difference(Arg a, Arg b, const ov::Value& r);
double product(Arg a, Arg b, const ov::Value& r);
double quotient(Arg a, Arg b, const ov::Value& r);
double power(Arg a, Arg b, const ov::Value& r);
double modulo(Arg a, Arg b, const ov::Value& r);
// min(a, b) or max(a, b).
double extreme(Arg a, Arg b, const ov::Value& r);

// A function of the math module (or its multiprecision form) at x.
double function(ov::MathFn f, Arg x, const ov::Value& r);
double atan2(Arg y, Arg x, const ov::Value& r);
double hypot(Arg a, Arg b, const ov::Value& r);
// e^z, the square root and the phase of a complex number.
double complex_exp(Arg z, const ov::Value& r);
double complex_sqrt(Arg z, const ov::Value& r);
double complex_phase(Arg z, const ov::Value& r);
// The real or imaginary part of a complex number.
double part(Arg z, const ov::Value& r);
// float(x), mpf(x): x again, rounded to the result's kind.
double conversion(Arg x, const ov::Value& r);
// sum(items) of a list whose bound is e.
double list_sum(const ov::Value& items, double e, const ov::Value& r);
// An operation without a rule of its own: exact where its operands and its
// result are, unknown otherwise.
double unknown(Arg a, const ov::Value& r);
double unknown(Arg a, Arg b, const ov::Value& r);
// floor, ceil, trunc, int(): exact, unless a whole number lies within x's
// bound, where the result may be one off.
double whole_part(Arg x, const ov::Value& r);

// Whether a comparison of a and b is decided: |a - b| is beyond both
// bounds, or both are exact.
bool separated(Arg a, Arg b);
// Whether the truth of a number (non-zero) is decided.
bool truth_decided(Arg a);
// The bound of a comparison's truth value.
inline double decision(Arg a, Arg b) { return separated(a, b) ? 0.0 : kUnknown; }

}  // namespace brellan::bound
