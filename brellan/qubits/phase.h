// Phases of the spin and qubit bodies: the rounding a phase carries in
// doubles, and the precision that forms it again from its inputs.
//
// A phase made by a product of doubles (omega t, W t/2) carries a relative
// rounding of a few units of its last place, which its sine or cosine turns
// into an absolute error |x| times as large: at 1e8 rad, some of the digits
// shown. Where that could reach them, the phase is formed again with as many
// bits before the point as its size needs and kGuardBits more after it, and
// its sine reduces it as it is. An angle held as a multiprecision number (one
// typed beyond the doubles) is taken the same way: at the bits its size needs,
// never at a fixed 40 digits, which hold no digit of a phase of 1e364.
#pragma once

#include <cmath>

#include "brellan/shared/body.h"

namespace brellan::phases {

// A bound on the relative rounding of a phase formed in doubles (a hypot
// within one unit of its last place, a product within half of one).
inline constexpr double kRounding = 4e-16;
// The relative error that rounding may bring to a value of the phase: a
// hundredth of a unit of the last digit shown.
inline constexpr double kShare = 1e-14;
// The bits a phase formed again keeps below its unit, so that its sine is
// right far beyond the digits shown.
inline constexpr long kGuardBits = 128;
// The most bits before the point a phase is formed with (about 1e19728 rad);
// a larger one is refused, since its reduction would take seconds.
inline constexpr long kLargestBits = 1L << 16;

// The refusal of a phase past kLargestBits.
inline constexpr const char* kTooLarge =
    "these inputs lead to an angle beyond the range of numbers this program computes with";

// Whether a value f of the phase x as formed in doubles is right to kShare:
// its relative error is at most |x| `rounding` times `slope`, a bound on
// |f'(x)| / |f(x)| times |f(x)| (1 for a sine or cosine, 2 for the square of
// a sine), over |f|. `rounding` bounds the phase's relative rounding:
// kRounding as products of doubles give it, kRounding^2 where the part they
// lost is put back. False where x or f is not a finite Float.
inline bool settled(const Term& x, double slope, const Term& f, double rounding = kRounding) {
  if (!finite_float(x) || !finite_float(f)) return false;
  return slope * rounding * std::fabs(x.value().as_float()) <= kShare * std::fabs(f.value().as_float());
}

// The relative difference between a number typed as text and its double.
inline constexpr double kTypedRounding = 0x1p-53;
// The relative error that difference may bring to a value of a phase: a
// quarter of a unit of the last digit shown, which with the rounding to
// twelve digits stays within one.
inline constexpr double kTypedShare = 2.5e-13;

// Whether a value f of the phase x formed from the doubles of `typed`
// inputs typed as text is right to kTypedShare for the numbers typed ("1
// us" is no double): |x| `typed` kTypedRounding times `slope`, over |f|.
inline bool typed_settled(const Term& x, double slope, const Term& f, int typed) {
  if (typed == 0) return true;
  if (!finite_float(x) || !finite_float(f)) return false;
  const double moved = slope * typed * kTypedRounding * std::fabs(x.value().as_float());
  return moved <= kTypedShare * std::fabs(f.value().as_float());
}

// The bits before the point of x (a Float or a multiprecision number): 0 for
// |x| < 1, zero and anything not a finite number.
long size_bits(const Term& x);

// The working precision that keeps kGuardBits below the unit of a phase the
// size of x, and no fewer than `least` bits.
long bits_for(const Term& x, long least = 0);

// Whether x lies past kLargestBits.
bool too_large(const Term& x);
// Fails the running body with kTooLarge where x lies past kLargestBits.
void refuse_too_large(const Term& x);

// The bits a multiprecision number is held with; 53 for a Float.
long held_bits(const Term& x);

// The working precision `bits` as the Term a PrecisionRegion takes.
Term workprec(long bits);

}  // namespace brellan::phases
