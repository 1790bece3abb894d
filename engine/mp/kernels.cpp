// Fixed-point exponential, sine and cosine.
//
// exp: x = k ln2 + r, the series of e^(r / 1024) summed with p + 48 fraction
// bits, squared ten times, scaled by 2^k. sin/cos: x = k pi/2 + r with p + 64
// fraction bits (more when the reduction cancels), the sine or cosine series
// of r chosen by the quadrant. Both decline to MPFR outside their range.
#include "engine/mp/kernels.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ov {

namespace {

// Largest precision the kernels take, in bits.
constexpr std::uint64_t kKernelMaxPrec = 1024;
// Series steps before a kernel gives up.
constexpr int kMaxSteps = 399;
// fixed_to_mpf refuses results whose exponent reaches this magnitude.
constexpr std::int64_t kFixedExpLimit = 268435457;
constexpr std::size_t kMaxConstants = 64;

// ---- Scratch integers (reused, so the kernels allocate nothing per call
// once warm) ----------------------------------------------------------------------------

struct Scratch {
  mpz_class X, t, r, x2, term, sum;
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

std::size_t bit_len(mpz_srcptr z) { return mpz_sgn(z) == 0 ? 0 : mpz_sizeinbase(z, 2); }

// Half away from zero, saturated to int64 (NaN gives 0).
std::int64_t round_saturated(double v) {
  double r = std::round(v);
  if (std::isnan(r)) return 0;
  if (r >= 9223372036854775808.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(r);
}

// out = x * 2^h truncated toward zero; false for NaN and infinities.
bool to_fixed(mpz_ptr out, mpfr_srcptr x, std::uint64_t h) {
  if (mpfr_nan_p(x) || mpfr_inf_p(x)) return false;
  if (mpfr_zero_p(x)) {
    mpz_set_ui(out, 0);
    return true;
  }
  // x = out * 2^e exactly, out holding the whole mantissa.
  mpfr_exp_t e = mpfr_get_z_2exp(out, x);
  long c = static_cast<long>(e) + static_cast<long>(h);
  if (c >= 0) mpz_mul_2exp(out, out, static_cast<mp_bitcnt_t>(c));
  else mpz_tdiv_q_2exp(out, out, static_cast<mp_bitcnt_t>(-c));
  return true;
}

// X * 2^(k - h) rounded to p bits.
std::optional<MpFloat> fixed_to_mpf_z(mpz_srcptr X, std::uint64_t h, std::int64_t k, std::uint64_t p) {
  MpFloat r(p);
  if (mpz_sgn(X) == 0) {
    mpfr_set_zero(r.raw(), 1);
    return r;
  }
  std::int64_t words = static_cast<std::int64_t>(mpz_size(X));
  std::int64_t hh = static_cast<std::int64_t>(h);
  // k stays far inside the int64 range for every caller; guard the sum anyway.
  if (k > kFixedExpLimit + hh || k < -kFixedExpLimit - 64 * words) return std::nullopt;
  std::int64_t e = k + 64 * words - hh;
  if (e >= kFixedExpLimit || e <= -kFixedExpLimit) return std::nullopt;
  mpfr_set_z_2exp(r.raw(), X, static_cast<mpfr_exp_t>(k - hh), MPFR_RNDN);
  return r;
}

// ---- Constants cache -----------------------------------------------------------------

struct ConstEntry {
  std::uint64_t prec;
  FixedConst kind;
  mpz_class value;
};

std::vector<ConstEntry>& constants() {
  thread_local std::vector<ConstEntry> list;
  return list;
}

// The cached constant, valid until the next insertion into the cache.
const mpz_class* constant_ref(FixedConst kind, std::uint64_t q) {
  std::vector<ConstEntry>& list = constants();
  for (const ConstEntry& e : list) {
    if (e.kind == kind && e.prec == q) return &e.value;
  }
  std::uint64_t bits = q + (kind == FixedConst::HalfPiWide ? 96 : 32);
  MpFloat c(bits);
  if (kind == FixedConst::Ln2) mpfr_const_log2(c.raw(), MPFR_RNDN);
  else mpfr_const_pi(c.raw(), MPFR_RNDN);
  mpz_class v;
  if (!to_fixed(v.get_mpz_t(), c.raw(), bits)) return nullptr;
  if (kind != FixedConst::Ln2) mpz_fdiv_q_2exp(v.get_mpz_t(), v.get_mpz_t(), 1);
  if (list.size() >= kMaxConstants) list.clear();
  if (list.capacity() < kMaxConstants) list.reserve(kMaxConstants);
  list.push_back(ConstEntry{q, kind, std::move(v)});
  return &list.back().value;
}

// out = x at width a less k * pi/2.
bool reduce_into(mpz_ptr out, mpz_ptr tmp, mpfr_srcptr x, bool big, std::int64_t k, std::uint64_t a) {
  const mpz_class* c = constant_ref(big ? FixedConst::HalfPiWide : FixedConst::HalfPi, a);
  if (c == nullptr || !to_fixed(out, x, a)) return false;
  mpz_mul_si(tmp, c->get_mpz_t(), static_cast<long>(k));
  mpz_fdiv_q_2exp(tmp, tmp, big ? 96 : 32);
  mpz_sub(out, out, tmp);
  return true;
}

// ---- Fixed4 helpers ---------------------------------------------------------------------

using u128 = unsigned __int128;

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

// The magnitude divided by the divisor, truncated; the sign kept.
[[gnu::always_inline]] inline Fixed4 div_by(const Fixed4& a, const Divisor& d) {
  Fixed4 r;
  int top = 3;
  while (top >= 0 && a.w[top] == 0) --top;
  if (top < 0) return r;
  // The numerator shifted like the divisor: n[0..top+1].
  std::uint64_t n[5] = {0, 0, 0, 0, 0};
  unsigned s = d.shift;
  for (int i = 0; i <= top; ++i) {
    n[i] |= a.w[i] << s;
    if (s != 0) n[i + 1] = a.w[i] >> (64 - s);
  }
  std::uint64_t rem = n[top + 1];
  for (int i = top; i >= 0; --i) r.w[i] = div_preinv(rem, n[i], d, rem);
  r.neg = a.neg && !r.is_zero();
  return r;
}

constexpr std::size_t kDivisors = kMaxSteps + 1;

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

constexpr DivisorTables kTables = make_tables();

Fixed4 fixed4_one_at(std::uint64_t h) {  // 2^h, h < 256
  Fixed4 f;
  f.w[h / 64] = std::uint64_t{1} << (h % 64);
  return f;
}

Fixed4 fixed4_neg(Fixed4 a) {
  if (!a.is_zero()) a.neg = !a.neg;
  return a;
}

void fixed4_into(mpz_ptr z, const Fixed4& a) {
  mp_limb_t* d = mpz_limbs_write(z, 4);
  int n = 4;
  for (int i = 0; i < 4; ++i) d[i] = a.w[i];
  while (n > 0 && d[n - 1] == 0) --n;
  mpz_limbs_finish(z, a.neg ? -n : n);
}

std::optional<Fixed4> fixed4_from(mpz_srcptr z) {
  static_assert(GMP_NUMB_BITS == 64, "64-bit limbs expected");
  std::size_t n = mpz_size(z);
  if (n > 4) return std::nullopt;
  Fixed4 f;
  for (std::size_t i = 0; i < n; ++i) f.w[i] = mpz_getlimbn(z, static_cast<mp_size_t>(i));
  f.neg = mpz_sgn(z) < 0;
  return f;
}

// out = (a * b) >> s, floored; false when the result needs more than four
// words. Inlined into the series loops.
[[gnu::always_inline]] inline bool mul_shift_into(const Fixed4& a, const Fixed4& b, unsigned s, Fixed4& out) {
  // The product, zero-padded so that every word read below exists.
  std::uint64_t p[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (unsigned i = 0; i < 4; ++i) {
    if (a.w[i] == 0) continue;
    std::uint64_t carry = 0;
    for (unsigned j = 0; j < 4; ++j) {
      u128 t = static_cast<u128>(a.w[i]) * b.w[j] + p[i + j] + carry;
      p[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    p[i + 4] = carry;
  }
  const bool neg = a.neg != b.neg;
  const unsigned q = s / 64, sh = s % 64;
  if (q >= 8) {  // only shifted-out bits remain
    std::uint64_t any = 0;
    for (unsigned j = 0; j < 8; ++j) any |= p[j];
    out = Fixed4{};
    if (any != 0 && neg) {  // the floor of a tiny negative number
      out.w[0] = 1;
      out.neg = true;
    }
    return true;
  }
  // Bits at 256 and above after the shift.
  std::uint64_t high = p[q + 4] >> sh;
  for (unsigned j = q + 5; j < 8; ++j) high |= p[j];
  if (high != 0) return false;
  // (x << 1) << (63 - sh) is x << (64 - sh), and 0 for sh = 0.
  std::uint64_t w0 = (p[q] >> sh) | ((p[q + 1] << 1) << (63 - sh));
  std::uint64_t w1 = (p[q + 1] >> sh) | ((p[q + 2] << 1) << (63 - sh));
  std::uint64_t w2 = (p[q + 2] >> sh) | ((p[q + 3] << 1) << (63 - sh));
  std::uint64_t w3 = (p[q + 3] >> sh) | ((p[q + 4] << 1) << (63 - sh));
  if (neg) {
    std::uint64_t dropped = p[q] & ((std::uint64_t{1} << sh) - 1);
    for (unsigned j = 0; j < q; ++j) dropped |= p[j];
    if (dropped != 0) {  // floor of a negative product: one more in magnitude
      if (++w0 == 0 && ++w1 == 0 && ++w2 == 0 && ++w3 == 0) return false;
    }
  }
  out.w[0] = w0;
  out.w[1] = w1;
  out.w[2] = w2;
  out.w[3] = w3;
  out.neg = neg && (w0 | w1 | w2 | w3) != 0;
  return true;
}

// a + b; the widths that use Fixed4 keep sums below 2^255.
[[gnu::always_inline]] inline Fixed4 add(const Fixed4& a, const Fixed4& b) {
  Fixed4 r;
  if (a.neg == b.neg) {
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
      u128 t = static_cast<u128>(a.w[i]) + b.w[i] + carry;
      r.w[i] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    r.neg = a.neg && !r.is_zero();
    return r;
  }
  int c = 0;  // compare magnitudes
  for (int i = 3; i >= 0 && c == 0; --i) {
    if (a.w[i] != b.w[i]) c = a.w[i] < b.w[i] ? -1 : 1;
  }
  if (c == 0) return r;
  const Fixed4& big = c > 0 ? a : b;
  const Fixed4& small = c > 0 ? b : a;
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint64_t x = big.w[i], y = small.w[i];
    std::uint64_t d = x - y - borrow;
    borrow = (x < y || (x == y && borrow)) ? 1 : 0;
    r.w[i] = d;
  }
  r.neg = big.neg;
  return r;
}

// ---- Series ---------------------------------------------------------------------------------

// e^(r 2^-h) summed with h fraction bits into sum, then squared ten times.
// False when the series does not converge or a product leaves four words.
bool exp_series_fixed4(const Fixed4& r, unsigned h, Fixed4& sum) {
  Fixed4 term = fixed4_one_at(h);
  sum = term;
  bool converged = false;
  for (int i = 1; i <= kMaxSteps; ++i) {
    Fixed4 t;
    if (!mul_shift_into(term, r, h, t)) return false;
    term = div_by(t, kTables.exp[i]);
    if (term.is_zero()) {
      converged = true;
      break;
    }
    sum = add(sum, term);
  }
  if (!converged) return false;
  for (int i = 0; i < 10; ++i) {
    Fixed4 sq;
    if (!mul_shift_into(sum, sum, h, sq)) return false;
    sum = sq;
  }
  return true;
}

bool exp_series_big(Scratch& s, std::uint64_t h) {
  mpz_set_ui(s.term.get_mpz_t(), 1);
  mpz_mul_2exp(s.term.get_mpz_t(), s.term.get_mpz_t(), h);
  s.sum = s.term;
  bool converged = false;
  for (int i = 1; i <= kMaxSteps; ++i) {
    mpz_mul(s.term.get_mpz_t(), s.term.get_mpz_t(), s.r.get_mpz_t());
    mpz_fdiv_q_2exp(s.term.get_mpz_t(), s.term.get_mpz_t(), h);
    mpz_tdiv_q_ui(s.term.get_mpz_t(), s.term.get_mpz_t(), static_cast<unsigned long>(i));
    if (mpz_sgn(s.term.get_mpz_t()) == 0) {
      converged = true;
      break;
    }
    mpz_add(s.sum.get_mpz_t(), s.sum.get_mpz_t(), s.term.get_mpz_t());
  }
  if (!converged) return false;
  for (int i = 0; i < 10; ++i) {
    mpz_mul(s.sum.get_mpz_t(), s.sum.get_mpz_t(), s.sum.get_mpz_t());
    mpz_fdiv_q_2exp(s.sum.get_mpz_t(), s.sum.get_mpz_t(), h);
  }
  return true;
}

std::uint64_t series_divisor(bool cosine, std::uint64_t j) {
  return cosine ? (2 * j - 1) * (2 * j) : (2 * j) * (2 * j + 1);
}

// The sine (cosine false) or cosine series of r 2^-L with L fraction bits.
bool trig_series_fixed4(const Fixed4& r, unsigned L, bool cosine, Fixed4& sum) {
  Fixed4 x2;
  if (!mul_shift_into(r, r, L, x2)) return false;
  Fixed4 term = cosine ? fixed4_one_at(L) : r;
  sum = term;
  for (std::uint64_t j = 1; j <= kMaxSteps; ++j) {
    Fixed4 t;
    if (!mul_shift_into(term, x2, L, t)) return false;
    term = fixed4_neg(div_by(t, cosine ? kTables.cos[j] : kTables.sin[j]));
    if (term.is_zero()) return true;
    sum = add(sum, term);
  }
  return false;
}

bool trig_series_big(Scratch& s, std::uint64_t L, bool cosine) {
  mpz_mul(s.x2.get_mpz_t(), s.r.get_mpz_t(), s.r.get_mpz_t());
  mpz_fdiv_q_2exp(s.x2.get_mpz_t(), s.x2.get_mpz_t(), L);
  if (cosine) {
    mpz_set_ui(s.term.get_mpz_t(), 1);
    mpz_mul_2exp(s.term.get_mpz_t(), s.term.get_mpz_t(), L);
  } else {
    s.term = s.r;
  }
  s.sum = s.term;
  for (std::uint64_t j = 1; j <= kMaxSteps; ++j) {
    mpz_mul(s.term.get_mpz_t(), s.term.get_mpz_t(), s.x2.get_mpz_t());
    mpz_fdiv_q_2exp(s.term.get_mpz_t(), s.term.get_mpz_t(), L);
    mpz_tdiv_q_ui(s.term.get_mpz_t(), s.term.get_mpz_t(), static_cast<unsigned long>(series_divisor(cosine, j)));
    mpz_neg(s.term.get_mpz_t(), s.term.get_mpz_t());
    if (mpz_sgn(s.term.get_mpz_t()) == 0) return true;
    mpz_add(s.sum.get_mpz_t(), s.sum.get_mpz_t(), s.term.get_mpz_t());
  }
  return false;
}

}  // namespace

std::optional<MpFloat> mp_exp_kernel(const MpFloat& x, std::uint64_t p) {
  if (p > kKernelMaxPrec || !mpfr_number_p(x.raw()) || mpfr_zero_p(x.raw())) return std::nullopt;
  double xd = mpf_to_f64(x);
  if (!(std::fabs(xd) < 1e6)) return std::nullopt;
  std::uint64_t h = p + 48;
  Scratch& s = scratch();
  to_fixed(s.X.get_mpz_t(), x.raw(), h);
  std::int64_t k = round_saturated(xd / 0.6931471805599453);
  const mpz_class* ln2 = constant_ref(FixedConst::Ln2, h);
  if (ln2 == nullptr) return std::nullopt;
  // r = (X - ((ln2 * k) >> 32)) >> 10: x - k ln 2, divided by 1024.
  mpz_mul_si(s.t.get_mpz_t(), ln2->get_mpz_t(), static_cast<long>(k));
  mpz_fdiv_q_2exp(s.t.get_mpz_t(), s.t.get_mpz_t(), 32);
  mpz_sub(s.r.get_mpz_t(), s.X.get_mpz_t(), s.t.get_mpz_t());
  mpz_fdiv_q_2exp(s.r.get_mpz_t(), s.r.get_mpz_t(), 10);
  std::optional<Fixed4> r4;
  if (p < 203) r4 = fixed4_from(s.r.get_mpz_t());
  if (r4) {
    Fixed4 sum;
    if (!exp_series_fixed4(*r4, static_cast<unsigned>(h), sum)) return std::nullopt;
    fixed4_into(s.sum.get_mpz_t(), sum);
  } else if (!exp_series_big(s, h)) {
    return std::nullopt;
  }
  return fixed_to_mpf_z(s.sum.get_mpz_t(), h, k, p);
}

// ---- Public operations ----------------------------------------------------------------------

std::optional<mpz_class> mpf_to_fixed(const MpFloat& x, std::uint64_t h) {
  mpz_class z;
  if (!to_fixed(z.get_mpz_t(), x.raw(), h)) return std::nullopt;
  return z;
}

std::optional<MpFloat> fixed_to_mpf(const mpz_class& X, std::uint64_t h, std::int64_t k, std::uint64_t p) {
  return fixed_to_mpf_z(X.get_mpz_t(), h, k, p);
}

std::optional<mpz_class> fixed_constant(FixedConst kind, std::uint64_t q) {
  const mpz_class* c = constant_ref(kind, q);
  if (c == nullptr) return std::nullopt;
  return *c;
}

std::size_t fixed_constant_count() { return constants().size(); }

std::optional<mpz_class> reduce_by_half_pi(const MpFloat& x, bool big, std::int64_t k, std::uint64_t a) {
  mpz_class out, tmp;
  if (!reduce_into(out.get_mpz_t(), tmp.get_mpz_t(), x.raw(), big, k, a)) return std::nullopt;
  return out;
}

std::optional<Fixed4> fixed4_from_bigint(const mpz_class& z) { return fixed4_from(z.get_mpz_t()); }

mpz_class fixed4_to_bigint(const Fixed4& a) {
  mpz_class z;
  fixed4_into(z.get_mpz_t(), a);
  return z;
}

std::optional<Fixed4> fixed4_mul_shift(const Fixed4& a, const Fixed4& b, unsigned s) {
  Fixed4 r;
  if (!mul_shift_into(a, b, s, r)) return std::nullopt;
  return r;
}

Fixed4 fixed4_add(const Fixed4& a, const Fixed4& b) { return add(a, b); }

Fixed4 fixed4_div_small(const Fixed4& a, std::uint64_t d) { return div_by(a, make_divisor(d)); }

MpFloat mp_exp(const MpFloat& x, std::uint64_t p) {
  if (auto r = mp_exp_kernel(x, p)) return std::move(*r);
  MpFloat r(p);
  mpfr_exp(r.raw(), x.raw(), MPFR_RNDN);
  return r;
}

std::optional<MpFloat> mp_sin_cos(const MpFloat& x, std::uint64_t p, bool cosine) {
  if (p > kKernelMaxPrec || !mpfr_number_p(x.raw()) || mpfr_zero_p(x.raw())) return std::nullopt;
  double xd = mpf_to_f64(x);
  if (!(std::fabs(xd) < 1e15)) return std::nullopt;
  std::int64_t k = round_saturated(xd / 1.5707963267948966);
  bool big = k >= (std::int64_t{1} << 20) || k <= -(std::int64_t{1} << 20);
  Scratch& s = scratch();
  std::uint64_t w = p + 64;
  if (!reduce_into(s.r.get_mpz_t(), s.t.get_mpz_t(), x.raw(), big, k, w)) return std::nullopt;
  std::uint64_t b = bit_len(s.r.get_mpz_t());
  std::uint64_t L = w;
  if (b + 24 < w) {
    // The reduction cancelled leading bits: reduce again, wide enough for p
    // significant bits and guard bits.
    std::uint64_t extra = p - b + 72;  // b < p + 40, so this is positive
    if (extra > 2048) return std::nullopt;
    L = (p + extra + 127) / 64 * 64;
    if (!reduce_into(s.r.get_mpz_t(), s.t.get_mpz_t(), x.raw(), big, k, L)) return std::nullopt;
    if (bit_len(s.r.get_mpz_t()) + 24 < w) return std::nullopt;
  }
  int quadrant = static_cast<int>(((k % 4) + 4) % 4);
  quadrant = (quadrant + (cosine ? 1 : 0)) % 4;
  bool cos_series = (quadrant & 1) != 0;
  std::optional<Fixed4> r4;
  if (L < 251) r4 = fixed4_from(s.r.get_mpz_t());
  if (r4) {
    Fixed4 sum;
    if (!trig_series_fixed4(*r4, static_cast<unsigned>(L), cos_series, sum)) return std::nullopt;
    fixed4_into(s.sum.get_mpz_t(), sum);
  } else if (!trig_series_big(s, L, cos_series)) {
    return std::nullopt;
  }
  if (quadrant >= 2) mpz_neg(s.sum.get_mpz_t(), s.sum.get_mpz_t());
  return fixed_to_mpf_z(s.sum.get_mpz_t(), L, 0, p);
}

MpFloat mp_sin(const MpFloat& x, std::uint64_t p) {
  if (auto r = mp_sin_cos(x, p, false)) return std::move(*r);
  MpFloat r(p);
  mpfr_sin(r.raw(), x.raw(), MPFR_RNDN);
  return r;
}

MpFloat mp_cos(const MpFloat& x, std::uint64_t p) {
  if (auto r = mp_sin_cos(x, p, true)) return std::move(*r);
  MpFloat r(p);
  mpfr_cos(r.raw(), x.raw(), MPFR_RNDN);
  return r;
}

}  // namespace ov
