// The exponential, sine and cosine at working precision, computed in fixed
// point for precisions up to 1024 bits and moderate arguments; MPFR's own
// functions take whatever the kernels decline.
//
// A fixed-point number is a signed integer X standing for X * 2^-h for a
// width h stated with it. Right shifts round toward minus infinity; division
// by a small positive integer truncates the magnitude and keeps the sign.
// Narrow widths run on Fixed4 (four machine words, no allocation per step),
// wider ones on GMP integers; both give the same integers.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/mp/mpfloat.h"

namespace ov {

// x * 2^h truncated toward zero; none for NaN and infinities.
std::optional<mpz_class> mpf_to_fixed(const MpFloat& x, std::uint64_t h);

// X * 2^(k - h) rounded to p bits; X = 0 gives +0. None when the binary
// exponent k + 64 * (words of |X|) - h reaches 268435457 in magnitude.
std::optional<MpFloat> fixed_to_mpf(const mpz_class& X, std::uint64_t h, std::int64_t k, std::uint64_t p);

// Kinds of cached fixed-point constants.
enum class FixedConst : std::uint8_t {
  Ln2 = 0,        // ln 2 with q + 32 fraction bits
  HalfPi = 1,     // pi/2 with q + 32 fraction bits
  HalfPiWide = 2  // pi/2 with q + 96 fraction bits
};

// A constant for precision q from this thread's cache (at most 64 entries;
// a new entry into a full cache empties it first).
std::optional<mpz_class> fixed_constant(FixedConst kind, std::uint64_t q);
// Entries in this thread's constant cache.
std::size_t fixed_constant_count();

// x at width a less k * pi/2: mpf_to_fixed(x, a) - ((C * k) >> s) with C the
// HalfPiWide constant and s = 96 when big is set, else HalfPi and s = 32.
std::optional<mpz_class> reduce_by_half_pi(const MpFloat& x, bool big, std::int64_t k, std::uint64_t a);

// A signed 256-bit number in sign-magnitude form; zero is never negative.
struct Fixed4 {
  std::uint64_t w[4] = {0, 0, 0, 0};  // magnitude, least significant word first
  bool neg = false;

  bool is_zero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  bool operator==(const Fixed4&) const = default;
};

// None when the magnitude needs more than four words.
std::optional<Fixed4> fixed4_from_bigint(const mpz_class& z);
mpz_class fixed4_to_bigint(const Fixed4& a);
// (a * b) >> s, floored; none when the result needs more than four words.
std::optional<Fixed4> fixed4_mul_shift(const Fixed4& a, const Fixed4& b, unsigned s);
// a + b (the widths that use Fixed4 keep sums below 2^255).
Fixed4 fixed4_add(const Fixed4& a, const Fixed4& b);
// The magnitude divided by d (d > 0), truncated; the sign kept.
Fixed4 fixed4_div_small(const Fixed4& a, std::uint64_t d);

// The kernel for e^x at p bits; none when it declines (p > 1024, x not
// finite or zero, |x| >= 10^6, no convergence, a Fixed4 overflow).
std::optional<MpFloat> mp_exp_kernel(const MpFloat& x, std::uint64_t p);
// e^x at p bits, nearest even: the kernel, else MPFR.
MpFloat mp_exp(const MpFloat& x, std::uint64_t p);
// The kernel for sin x (cosine false) or cos x (cosine true) at p bits; none
// when it declines (p > 1024, x not finite or zero, |x| >= 10^15, a lost
// reduction, no convergence).
std::optional<MpFloat> mp_sin_cos(const MpFloat& x, std::uint64_t p, bool cosine);
// sin x and cos x at p bits: the kernel, else MPFR.
MpFloat mp_sin(const MpFloat& x, std::uint64_t p);
MpFloat mp_cos(const MpFloat& x, std::uint64_t p);

}  // namespace ov
