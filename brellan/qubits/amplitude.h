// A complex amplitude as its real and imaginary parts, each a Term of the
// body notation: the runtime's Complex holds two doubles and has no
// multiprecision form, so a state or a gate written in it could not be
// formed again on more digits. Each operation here is the complex one
// written out in the notation's real arithmetic, and carries the parts'
// bounds as that arithmetic does. A part that is exactly zero is the Int 0,
// so that a real gate or a real amplitude adds no rounding of its own.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

struct Amplitude {
  Term re = Term(0);
  Term im = Term(0);
};

// A real number as an amplitude.
inline Amplitude real_amplitude(Term x) { return {std::move(x), Term(0)}; }

inline Amplitude operator+(const Amplitude& a, const Amplitude& b) { return {a.re + b.re, a.im + b.im}; }
inline Amplitude operator-(const Amplitude& a, const Amplitude& b) { return {a.re - b.re, a.im - b.im}; }
inline Amplitude operator-(const Amplitude& a) { return {-a.re, -a.im}; }
// (a.re + i a.im)(b.re + i b.im).
inline Amplitude operator*(const Amplitude& a, const Amplitude& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// a times the real number x.
inline Amplitude scaled(const Amplitude& a, const Term& x) { return {a.re * x, a.im * x}; }
// a times i, and times -i.
inline Amplitude times_i(const Amplitude& a) { return {-a.im, a.re}; }
inline Amplitude times_minus_i(const Amplitude& a) { return {a.im, -a.re}; }
inline Amplitude conjugate(const Amplitude& a) { return {a.re, -a.im}; }
// |a|^2, as the sum of the squares of the parts.
inline Term norm2(const Amplitude& a) { return a.re * a.re + a.im * a.im; }
// |a|, as a hypotenuse: no square can leave the doubles on the way.
inline Term modulus(const Amplitude& a) { return hypot(a.re, a.im); }

}  // namespace brellan
