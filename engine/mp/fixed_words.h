// Fixed-point numbers on machine words, for the kernels of kernels.cpp: a
// number of N 64-bit magnitude words and a sign, its products, shifts,
// sums and divisions by small integers, and its conversions to and from GMP
// integers and Fixed4. Not for use outside the kernels.
#pragma once

#include <gmp.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/mp/kernels.h"

namespace ov::fixed {

// Series steps before a kernel gives up: the divisor tables hold one entry
// per step.
inline constexpr int kMaxSeriesSteps = 399;

// A fixed-point number of N 64-bit magnitude words and a sign; Fixed4 is the
// four-word case. The series run on the fewest words their width needs
// (three for the exponential at 25 digits) and move to more words, or to GMP
// integers, when a product or a sum leaves them; every width gives the same
// integers.

using u128 = unsigned __int128;

template <unsigned N>
struct Words {
  std::uint64_t w[N] = {};
  bool neg = false;

  bool is_zero() const {
    std::uint64_t any = 0;
#pragma GCC unroll 16
    for (unsigned i = 0; i < N; ++i) any |= w[i];
    return any == 0;
  }
};

inline Words<4> words_of(const Fixed4& f) {
  Words<4> r;
  for (unsigned i = 0; i < 4; ++i) r.w[i] = f.w[i];
  r.neg = f.neg;
  return r;
}

inline Fixed4 fixed4_of(const Words<4>& r) {
  Fixed4 f;
  for (unsigned i = 0; i < 4; ++i) f.w[i] = r.w[i];
  f.neg = r.neg;
  return f;
}

// Division by a one-word divisor through its pre-computed inverse
// (Moller and Granlund, "Improved division by invariant integers"): the
// series divide by the same few hundred small integers over and over.
struct Divisor {
  std::uint64_t norm = 0;  // d shifted left until its top bit is set
  std::uint64_t inv = 0;   // floor((2^128 - 1) / norm) - 2^64
  unsigned shift = 0;
};

constexpr Divisor make_divisor(std::uint64_t d) {
  Divisor r;
  r.shift = static_cast<unsigned>(std::countl_zero(d));
  r.norm = d << r.shift;
  r.inv = static_cast<std::uint64_t>(~u128{0} / r.norm - (u128{1} << 64));
  return r;
}

// (hi:lo) = q * norm + rem with hi < norm.
inline std::uint64_t div_preinv(std::uint64_t hi, std::uint64_t lo, const Divisor& d, std::uint64_t& rem) {
  u128 q = static_cast<u128>(hi) * d.inv + ((static_cast<u128>(hi + 1) << 64) | lo);
  std::uint64_t qh = static_cast<std::uint64_t>(q >> 64), ql = static_cast<std::uint64_t>(q);
  std::uint64_t r = lo - qh * d.norm;
  if (r > ql) {
    --qh;
    r += d.norm;
  }
  if (r >= d.norm) {
    ++qh;
    r -= d.norm;
  }
  rem = r;
  return qh;
}

// q[0 .. K) = a[0 .. K) / d, truncated; the words of a above K are zero.
template <unsigned K>
[[gnu::always_inline]] inline void div_words(const std::uint64_t* a, const Divisor& d, std::uint64_t* q) {
  // The numerator is shifted like the divisor, a word at a time; (x >> 1) >>
  // (63 - s) is x >> (64 - s), and 0 for s = 0.
  const unsigned s = d.shift;
  std::uint64_t rem = (a[K - 1] >> 1) >> (63 - s);
#pragma GCC unroll 16
  for (int i = static_cast<int>(K) - 1; i >= 0; --i) {
    std::uint64_t low = i > 0 ? (a[i - 1] >> 1) >> (63 - s) : 0;
    q[i] = div_preinv(rem, (a[i] << s) | low, d, rem);
  }
}

// The magnitude divided by the divisor, truncated; the sign kept.
template <unsigned N>
[[gnu::always_inline]] inline Words<N> div_by(const Words<N>& a, const Divisor& d) {
  static_assert(N <= 8, "div_by handles up to eight words");
  Words<N> r;
  unsigned used = N;
  while (used > 0 && a.w[used - 1] == 0) --used;
  switch (used) {
    case 0: return r;
    case 1: div_words<1>(a.w, d, r.w); break;
    case 2: if constexpr (N >= 2) div_words<2>(a.w, d, r.w); break;
    case 3: if constexpr (N >= 3) div_words<3>(a.w, d, r.w); break;
    case 4: if constexpr (N >= 4) div_words<4>(a.w, d, r.w); break;
    case 5: if constexpr (N >= 5) div_words<5>(a.w, d, r.w); break;
    case 6: if constexpr (N >= 6) div_words<6>(a.w, d, r.w); break;
    case 7: if constexpr (N >= 7) div_words<7>(a.w, d, r.w); break;
    default: if constexpr (N >= 8) div_words<8>(a.w, d, r.w); break;
  }
  r.neg = a.neg && !r.is_zero();
  return r;
}

inline constexpr std::size_t kDivisors = kMaxSeriesSteps + 1;

struct DivisorTables {
  Divisor exp[kDivisors];  // i
  Divisor sin[kDivisors];  // (2j)(2j + 1)
  Divisor cos[kDivisors];  // (2j - 1)(2j)
};

constexpr DivisorTables make_tables() {
  DivisorTables t;
  for (std::uint64_t j = 1; j < kDivisors; ++j) {
    t.exp[j] = make_divisor(j);
    t.sin[j] = make_divisor((2 * j) * (2 * j + 1));
    t.cos[j] = make_divisor((2 * j - 1) * (2 * j));
  }
  return t;
}

inline constexpr DivisorTables kTables = make_tables();

template <unsigned N>
Words<N> one_at(std::uint64_t h) {  // 2^h, h < 64 N
  Words<N> f;
  f.w[h / 64] = std::uint64_t{1} << (h % 64);
  return f;
}

template <unsigned N>
Words<N> negated(Words<N> a) {
  if (!a.is_zero()) a.neg = !a.neg;
  return a;
}

template <unsigned N>
void words_into(mpz_ptr z, const Words<N>& a) {
  mp_limb_t* d = mpz_limbs_write(z, N);
  int n = static_cast<int>(N);
  for (unsigned i = 0; i < N; ++i) d[i] = a.w[i];
  while (n > 0 && d[n - 1] == 0) --n;
  mpz_limbs_finish(z, a.neg ? -n : n);
}

// False when the magnitude needs more than N words.
template <unsigned N>
bool words_from(mpz_srcptr z, Words<N>& f) {
  static_assert(GMP_NUMB_BITS == 64, "64-bit limbs expected");
  std::size_t n = mpz_size(z);
  if (n > N) return false;
  f = Words<N>{};
  for (std::size_t i = 0; i < n; ++i) f.w[i] = mpz_getlimbn(z, static_cast<mp_size_t>(i));
  f.neg = mpz_sgn(z) < 0;
  return true;
}

// The product words: p[0 .. 2N) = a * b, and zeros above up to p[3N].
template <unsigned N>
[[gnu::always_inline]] inline void mul_words(const Words<N>& a, const Words<N>& b, std::uint64_t (&p)[3 * N + 1]) {
#pragma GCC unroll 16
  for (std::uint64_t& x : p) x = 0;
#pragma GCC unroll 16
  for (unsigned i = 0; i < N; ++i) {
    if (a.w[i] == 0) continue;
    std::uint64_t carry = 0;
#pragma GCC unroll 16
    for (unsigned j = 0; j < N; ++j) {
      u128 t = static_cast<u128>(a.w[i]) * b.w[j] + p[i + j] + carry;
      p[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    p[i + N] = carry;
  }
}

// The same for a * a: each cross product once, doubled, plus the squares.
template <unsigned N>
[[gnu::always_inline]] inline void sqr_words(const Words<N>& a, std::uint64_t (&p)[3 * N + 1]) {
#pragma GCC unroll 16
  for (std::uint64_t& x : p) x = 0;
#pragma GCC unroll 16
  for (unsigned i = 0; i + 1 < N; ++i) {
    if (a.w[i] == 0) continue;
    std::uint64_t carry = 0;
#pragma GCC unroll 16
    for (unsigned j = i + 1; j < N; ++j) {
      u128 t = static_cast<u128>(a.w[i]) * a.w[j] + p[i + j] + carry;
      p[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    p[i + N] = carry;
  }
  std::uint64_t diag[2 * N];
#pragma GCC unroll 16
  for (unsigned i = 0; i < N; ++i) {
    u128 sq = static_cast<u128>(a.w[i]) * a.w[i];
    diag[2 * i] = static_cast<std::uint64_t>(sq);
    diag[2 * i + 1] = static_cast<std::uint64_t>(sq >> 64);
  }
  // p = 2 p + diag, from the bottom word up.
  std::uint64_t carry = 0, shifted_out = 0;
#pragma GCC unroll 16
  for (unsigned k = 0; k < 2 * N; ++k) {
    std::uint64_t twice = (p[k] << 1) | shifted_out;
    shifted_out = p[k] >> 63;
    std::uint64_t sum = twice + diag[k];
    std::uint64_t word = sum + carry;
    carry = static_cast<std::uint64_t>(sum < twice) + static_cast<std::uint64_t>(word < sum);
    p[k] = word;
  }
}

// out = the magnitude words w of a product shifted right, with the product's
// sign and floored: a negative product whose shift dropped set bits is one
// more in magnitude. False when that carry leaves the N words.
template <unsigned N>
[[gnu::always_inline]] inline bool floored_into(std::uint64_t (&w)[N], bool neg, std::uint64_t dropped,
                                                Words<N>& out) {
  if (neg && dropped != 0) {
    unsigned i = 0;
    while (i < N && ++w[i] == 0) ++i;
    if (i == N) return false;
  }
  std::uint64_t any = 0;
#pragma GCC unroll 16
  for (unsigned i = 0; i < N; ++i) {
    out.w[i] = w[i];
    any |= w[i];
  }
  out.neg = neg && any != 0;
  return true;
}

// out = p >> s, floored when neg (p holds a magnitude whose sign is neg);
// false when the result needs more than N words.
template <unsigned N, int Q = -1>
[[gnu::always_inline]] inline bool shift_into(const std::uint64_t (&p)[3 * N + 1], unsigned s, bool neg, Words<N>& out) {
  const unsigned q = Q >= 0 ? static_cast<unsigned>(Q) : s / 64, sh = s % 64;
  if (q >= 2 * N) {  // only shifted-out bits remain
    std::uint64_t any = 0;
#pragma GCC unroll 16
    for (unsigned j = 0; j < 2 * N; ++j) any |= p[j];
    out = Words<N>{};
    if (any != 0 && neg) {  // the floor of a tiny negative number
      out.w[0] = 1;
      out.neg = true;
    }
    return true;
  }
  // Bits at 64 N and above after the shift.
  std::uint64_t high = p[q + N] >> sh;
#pragma GCC unroll 16
  for (unsigned j = q + N + 1; j < 2 * N; ++j) high |= p[j];
  if (high != 0) return false;
  // (x << 1) << (63 - sh) is x << (64 - sh), and 0 for sh = 0.
  std::uint64_t w[N];
#pragma GCC unroll 16
  for (unsigned i = 0; i < N; ++i) w[i] = (p[q + i] >> sh) | ((p[q + i + 1] << 1) << (63 - sh));
  std::uint64_t dropped = 0;
  if (neg) {
    dropped = p[q] & ((std::uint64_t{1} << sh) - 1);
#pragma GCC unroll 16
    for (unsigned j = 0; j < q; ++j) dropped |= p[j];
  }
  return floored_into(w, neg, dropped, out);
}

// out = (a * b) >> s, floored; false when the result needs more than N words.
// Q, when given, is s / 64.
template <unsigned N, int Q = -1>
[[gnu::always_inline]] inline bool mul_shift(const Words<N>& a, const Words<N>& b, unsigned s, Words<N>& out) {
  std::uint64_t p[3 * N + 1];
  mul_words(a, b, p);
  return shift_into<N, Q>(p, s, a.neg != b.neg, out);
}

// out = (a * a) >> s.
template <unsigned N, int Q = -1>
[[gnu::always_inline]] inline bool sqr_shift(const Words<N>& a, unsigned s, Words<N>& out) {
  std::uint64_t p[3 * N + 1];
  sqr_words(a, p);
  return shift_into<N, Q>(p, s, false, out);
}

// out = a + b; false when a carry leaves the top word (out then holds the
// sum without it).
template <unsigned N>
[[gnu::always_inline]] inline bool add(const Words<N>& a, const Words<N>& b, Words<N>& out) {
  Words<N> r;
  if (a.neg == b.neg) {
    std::uint64_t carry = 0;
#pragma GCC unroll 16
    for (unsigned i = 0; i < N; ++i) {
      std::uint64_t sum = a.w[i] + b.w[i];
      std::uint64_t word = sum + carry;
      carry = static_cast<std::uint64_t>(sum < a.w[i]) + static_cast<std::uint64_t>(word < sum);
      r.w[i] = word;
    }
    r.neg = a.neg && !r.is_zero();
    out = r;
    return carry == 0;
  }
  int c = 0;  // compare magnitudes
  for (int i = static_cast<int>(N) - 1; i >= 0 && c == 0; --i) {
    if (a.w[i] != b.w[i]) c = a.w[i] < b.w[i] ? -1 : 1;
  }
  if (c == 0) {
    out = r;
    return true;
  }
  const Words<N>& big = c > 0 ? a : b;
  const Words<N>& small = c > 0 ? b : a;
  std::uint64_t borrow = 0;
#pragma GCC unroll 16
  for (unsigned i = 0; i < N; ++i) {
    std::uint64_t x = big.w[i], y = small.w[i];
    std::uint64_t diff = x - y;
    r.w[i] = diff - borrow;
    borrow = static_cast<std::uint64_t>(x < y) + static_cast<std::uint64_t>(diff < borrow);
  }
  r.neg = big.neg;
  out = r;
  return true;
}

}  // namespace ov::fixed
