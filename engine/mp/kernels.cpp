// Fixed-point exponential, sine and cosine.
//
// exp: x = k ln2 + r, the series of e^(r / 1024) summed with p + 48 fraction
// bits, squared ten times, scaled by 2^k. sin/cos: x = k pi/2 + r with p + 64
// fraction bits (more when the reduction cancels), the sine or cosine series
// of r chosen by the quadrant. Both decline to MPFR outside their range.
#include "engine/mp/kernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/mp/fixed_words.h"

namespace ov {

namespace {

using namespace fixed;

// Largest precision the kernels take, in bits.
constexpr std::uint64_t kKernelMaxPrec = 1024;
// Series steps before a kernel gives up.
constexpr int kMaxSteps = fixed::kMaxSeriesSteps;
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
  std::uint64_t prec = 0;
  FixedConst kind = FixedConst::Ln2;
  mpz_class value;
};

// The cache's entries; emptying it keeps the slots' storage for the next ones.
struct ConstList {
  ConstEntry slots[kMaxConstants];
  std::size_t count = 0;
};

ConstList& constants() {
  thread_local ConstList list;
  return list;
}

// floor(C 2^W) for ln 2 or pi with W fraction bits, W growing on demand. A
// constant rounded to nearest at fewer bits follows from it exactly: C is
// irrational, so the bits below W never make a tie.
struct ConstMaster {
  std::uint64_t width = 0;
  mpz_class value;
};

// Widths up to which the constants come from the masters (beyond: MPFR each
// time); a master grows at least twofold, from 256 bits.
constexpr std::uint64_t kMasterMaxWidth = 1 << 14;
constexpr std::uint64_t kMasterMinWidth = 256;

const ConstMaster& const_master(bool pi, std::uint64_t width) {
  thread_local ConstMaster masters[2];
  ConstMaster& m = masters[pi ? 1 : 0];
  if (m.width < width) {
    std::uint64_t w = std::max({width, 2 * m.width, kMasterMinWidth});
    MpFloat c(w + (pi ? 2 : 0));  // pi < 4 takes two integer bits
    if (pi) mpfr_const_pi(c.raw(), MPFR_RNDZ);
    else mpfr_const_log2(c.raw(), MPFR_RNDZ);
    to_fixed(m.value.get_mpz_t(), c.raw(), w);
    m.width = w;
  }
  return m;
}

// out = the constant rounded to nearest at `bits` significant bits, times
// 2^bits (as MPFR and to_fixed would give it).
void rounded_constant(mpz_ptr out, FixedConst kind, std::uint64_t bits) {
  const bool pi = kind != FixedConst::Ln2;
  const std::uint64_t int_bits = pi ? 2 : 0;
  const std::uint64_t fraction = bits - int_bits;
  if (bits <= int_bits || fraction + 1 > kMasterMaxWidth) {
    MpFloat c(bits);
    if (pi) mpfr_const_pi(c.raw(), MPFR_RNDN);
    else mpfr_const_log2(c.raw(), MPFR_RNDN);
    to_fixed(out, c.raw(), bits);
    return;
  }
  const ConstMaster& m = const_master(pi, fraction + 1);
  // round(T / 2^s) = floor((floor(T / 2^(s - 1)) + 1) / 2), s = W - fraction.
  mpz_fdiv_q_2exp(out, m.value.get_mpz_t(), m.width - fraction - 1);
  mpz_add_ui(out, out, 1);
  mpz_fdiv_q_2exp(out, out, 1);
  mpz_mul_2exp(out, out, int_bits);
}

// The cached constant, valid until the next insertion into the cache.
const mpz_class* constant_ref(FixedConst kind, std::uint64_t q) {
  ConstList& list = constants();
  for (std::size_t i = 0; i < list.count; ++i) {
    const ConstEntry& e = list.slots[i];
    if (e.kind == kind && e.prec == q) return &e.value;
  }
  if (list.count >= kMaxConstants) list.count = 0;
  ConstEntry& e = list.slots[list.count++];
  e.prec = q;
  e.kind = kind;
  rounded_constant(e.value.get_mpz_t(), kind, q + (kind == FixedConst::HalfPiWide ? 96 : 32));
  if (kind != FixedConst::Ln2) mpz_fdiv_q_2exp(e.value.get_mpz_t(), e.value.get_mpz_t(), 1);
  return &e.value;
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

// ---- Reduction by ln 2 on machine words -------------------------------------------
//
// The exponential's argument reduction on two's complement words, where
// right shifts are floors as on GMP integers: the same r, without a GMP call.

constexpr unsigned kReduceWords = 12;

// The 64 bits of the magnitude d[0 .. n) from bit `pos` up (bits outside d are 0).
std::uint64_t bits_at(const mp_limb_t* d, long n, long pos) {
  long wi = pos >= 0 ? pos / 64 : -((-pos + 63) / 64);
  unsigned b = static_cast<unsigned>(pos - wi * 64);
  std::uint64_t lo = (wi >= 0 && wi < n) ? d[wi] : 0;
  std::uint64_t hi = (wi + 1 >= 0 && wi + 1 < n) ? d[wi + 1] : 0;
  return b == 0 ? lo : (lo >> b) | (hi << (64 - b));
}

void twos_negate(std::uint64_t* w, unsigned n) {
  std::uint64_t carry = 1;
  for (unsigned i = 0; i < n; ++i) {
    w[i] = ~w[i] + carry;
    carry = (carry != 0 && w[i] == 0) ? 1 : 0;
  }
}

// w >>= s (0 < s < 64), rounding toward minus infinity.
void twos_floor_shift(std::uint64_t* w, unsigned n, unsigned s) {
  for (unsigned i = 0; i + 1 < n; ++i) w[i] = (w[i] >> s) | (w[i + 1] << (64 - s));
  w[n - 1] = static_cast<std::uint64_t>(static_cast<std::int64_t>(w[n - 1]) >> s);
}

// r = (X - ((L * k) >> 32)) >> 10, X = x * 2^h truncated toward zero; false
// (r untouched) when the numbers need more than kReduceWords words.
bool reduce_by_ln2_words(mpfr_srcptr x, std::uint64_t h, std::int64_t k, mpz_srcptr L, mpz_ptr r) {
  // |X| < 2^(e + h) and |L k| < 2^(bits of L + bits of k); their difference
  // needs one bit more, and a sign bit.
  const std::uint64_t ak = k < 0 ? 0 - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
  const long e = static_cast<long>(mpfr_get_exp(x));
  const long lk = static_cast<long>(mpz_sizeinbase(L, 2)) + 64 - std::countl_zero(ak);
  const long bits = std::max<long>(e + static_cast<long>(h), lk) + 2;
  if (bits > 64 * static_cast<long>(kReduceWords)) return false;
  const unsigned n = static_cast<unsigned>((bits + 63) / 64);
  std::uint64_t X[kReduceWords], P[kReduceWords];
  // X: the mantissa M of x, x = M 2^(e - 64 m), moved to h fraction bits.
  const long m = static_cast<long>((mpfr_get_prec(x) + 63) / 64);
  const long c = e + static_cast<long>(h) - 64 * m;
  for (unsigned j = 0; j < n; ++j) X[j] = bits_at(x->_mpfr_d, m, 64 * static_cast<long>(j) - c);
  if (mpfr_signbit(x)) twos_negate(X, n);
  // P = L k.
  const std::size_t ln = mpz_size(L);
  std::uint64_t carry = 0;
  for (unsigned j = 0; j < n; ++j) {
    u128 t = static_cast<u128>(j < ln ? mpz_getlimbn(L, j) : 0) * ak + carry;
    P[j] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  if (k < 0) twos_negate(P, n);
  twos_floor_shift(P, n, 32);
  std::uint64_t borrow = 0;  // X -= P
  for (unsigned j = 0; j < n; ++j) {
    std::uint64_t a = X[j], b = P[j];
    X[j] = a - b - borrow;
    borrow = (a < b || (a == b && borrow != 0)) ? 1 : 0;
  }
  twos_floor_shift(X, n, 10);
  const bool neg = static_cast<std::int64_t>(X[n - 1]) < 0;
  if (neg) twos_negate(X, n);
  int size = static_cast<int>(n);
  while (size > 0 && X[size - 1] == 0) --size;
  mp_limb_t* d = mpz_limbs_write(r, n);
  for (int j = 0; j < size; ++j) d[j] = X[j];
  mpz_limbs_finish(r, neg ? -size : size);
  return true;
}

// ---- Series ---------------------------------------------------------------------------------

// How a series on machine words ended.
enum class Series {
  Done,       // the sum is complete
  Diverged,   // no convergence within the step limit (on any width)
  Overflow    // a number left the words: more words would go on
};

// Words for a series with h fraction bits whose numbers stay below 2^(h+2).
unsigned words_for(std::uint64_t h) { return static_cast<unsigned>((h + 2 + 63) / 64); }

// out = r << t (t < 64); false when bits leave the top word.
template <unsigned N>
bool shifted_left(const Words<N>& r, unsigned t, Words<N>& out) {
  if ((r.w[N - 1] >> 1) >> (63 - t) != 0) return false;
  out.neg = r.neg;
  for (unsigned i = N - 1; i > 0; --i) out.w[i] = (r.w[i] << t) | ((r.w[i - 1] >> 1) >> (63 - t));
  out.w[0] = r.w[0] << t;
  return true;
}

// out = (a * b) >> 64 T, floored: with b = r << (64 T - h) this is
// (a * r) >> h, whole words taken from the product with no bit shift.
template <unsigned N, unsigned T>
[[gnu::always_inline]] inline bool mul_shift_words(const Words<N>& a, const Words<N>& b, Words<N>& out) {
  static_assert(T <= N, "the product keeps N words");
  std::uint64_t p[3 * N + 1];
  mul_words(a, b, p);
  std::uint64_t high = 0;
#pragma GCC unroll 16
  for (unsigned j = T + N; j < 2 * N; ++j) high |= p[j];
  if (high != 0) return false;
  const bool neg = a.neg != b.neg;
  std::uint64_t w[N];
#pragma GCC unroll 16
  for (unsigned i = 0; i < N; ++i) w[i] = p[T + i];
  std::uint64_t dropped = 0;
  if (neg) {
#pragma GCC unroll 16
    for (unsigned j = 0; j < T; ++j) dropped |= p[j];
  }
  return floored_into(w, neg, dropped, out);
}

// e^(r 2^-h) summed with h fraction bits into sum, then squared ten times.
// Q is h / 64 when it is known here (-1: not); T, when given, is h / 64
// rounded up: the series then multiplies by r << (64 T - h) and takes whole
// words of the products.
template <unsigned N, int Q, int T>
Series exp_series(const Words<N>& r, unsigned h, Words<N>& sum) {
  Words<N> rs;
  if constexpr (T >= 0) {
    if (!shifted_left(r, 64 * T - h, rs)) return exp_series<N, Q, -1>(r, h, sum);
  }
  Words<N> term = one_at<N>(h);
  sum = term;
  bool converged = false;
  for (int i = 1; i <= kMaxSteps; ++i) {
    Words<N> t;
    bool fits;
    if constexpr (T >= 0) fits = mul_shift_words<N, static_cast<unsigned>(T)>(term, rs, t);
    else fits = mul_shift<N, Q>(term, r, h, t);
    if (!fits) return Series::Overflow;
    term = div_by(t, kTables.exp[i]);
    if (term.is_zero()) {
      converged = true;
      break;
    }
    if (!add(sum, term, sum)) return Series::Overflow;
  }
  if (!converged) return Series::Diverged;
  for (int i = 0; i < 10; ++i) {
    if (!sqr_shift<N, Q>(sum, h, sum)) return Series::Overflow;
  }
  return Series::Done;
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

// The series of s.r on N words into s.sum; Overflow leaves s.sum unset.
template <unsigned N>
Series exp_on_words(Scratch& s, unsigned h) {
  Words<N> r, sum;
  if (!words_from(s.r.get_mpz_t(), r)) return Series::Overflow;
  // The widths here have h / 64 = N - 2 or N - 1; other shifts stay general.
  constexpr int n = static_cast<int>(N);
  const bool whole = h % 64 == 0;
  Series out;
  if (h / 64 + 2 == N) out = whole ? exp_series<N, n - 2, -1>(r, h, sum) : exp_series<N, n - 2, n - 1>(r, h, sum);
  else if (h / 64 + 1 == N) out = whole ? exp_series<N, n - 1, -1>(r, h, sum) : exp_series<N, n - 1, n>(r, h, sum);
  else out = exp_series<N, -1, -1>(r, h, sum);
  if (out == Series::Done) words_into(s.sum.get_mpz_t(), sum);
  return out;
}

// Narrow widths (p < 203): Fixed4, where an overflow makes the kernel give
// up; three words first when they suffice.
bool exp_narrow(Scratch& s, unsigned h) {
  if (words_for(h) <= 3) {
    Series three = exp_on_words<3>(s, h);
    if (three != Series::Overflow) return three == Series::Done;
  }
  return exp_on_words<4>(s, h) == Series::Done;
}

// Wider widths: machine words up to 512 bits, GMP integers beyond them and
// after an overflow.
bool exp_wide(Scratch& s, std::uint64_t h) {
  Series out = Series::Overflow;
  switch (std::max<std::size_t>(words_for(h), mpz_size(s.r.get_mpz_t()))) {
    case 4: out = exp_on_words<4>(s, static_cast<unsigned>(h)); break;
    case 5: out = exp_on_words<5>(s, static_cast<unsigned>(h)); break;
    case 6: out = exp_on_words<6>(s, static_cast<unsigned>(h)); break;
    case 7: out = exp_on_words<7>(s, static_cast<unsigned>(h)); break;
    case 8: out = exp_on_words<8>(s, static_cast<unsigned>(h)); break;
    default: break;
  }
  if (out != Series::Overflow) return out == Series::Done;
  return exp_series_big(s, h);
}

std::uint64_t series_divisor(bool cosine, std::uint64_t j) {
  return cosine ? (2 * j - 1) * (2 * j) : (2 * j) * (2 * j + 1);
}

// The sine (cosine false) or cosine series of r 2^-L with L fraction bits.
template <unsigned N>
Series trig_series(const Words<N>& r, unsigned L, bool cosine, Words<N>& sum) {
  Words<N> x2;
  if (!mul_shift(r, r, L, x2)) return Series::Overflow;
  Words<N> term = cosine ? one_at<N>(L) : r;
  sum = term;
  const Divisor* divisors = cosine ? kTables.cos : kTables.sin;
  for (std::uint64_t j = 1; j <= kMaxSteps; ++j) {
    Words<N> t;
    if (!mul_shift(term, x2, L, t)) return Series::Overflow;
    term = negated(div_by(t, divisors[j]));
    if (term.is_zero()) return Series::Done;
    if (!add(sum, term, sum)) return Series::Overflow;
  }
  return Series::Diverged;
}

template <unsigned N>
Series trig_on_words(Scratch& s, unsigned L, bool cosine) {
  Words<N> r, sum;
  if (!words_from(s.r.get_mpz_t(), r)) return Series::Overflow;
  Series out = trig_series(r, L, cosine, sum);
  if (out == Series::Done) words_into(s.sum.get_mpz_t(), sum);
  return out;
}

// Fixed4 (L < 251), three words first when they suffice.
bool trig_narrow(Scratch& s, unsigned L, bool cosine) {
  if (words_for(L) <= 3) {
    Series three = trig_on_words<3>(s, L, cosine);
    if (three != Series::Overflow) return three == Series::Done;
  }
  return trig_on_words<4>(s, L, cosine) == Series::Done;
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
  std::int64_t k = round_saturated(xd / 0.6931471805599453);
  const mpz_class* ln2 = constant_ref(FixedConst::Ln2, h);
  if (ln2 == nullptr) return std::nullopt;
  // r = (X - ((ln2 * k) >> 32)) >> 10 with X = x at width h: x - k ln 2,
  // divided by 1024.
  if (!reduce_by_ln2_words(x.raw(), h, k, ln2->get_mpz_t(), s.r.get_mpz_t())) {
    to_fixed(s.X.get_mpz_t(), x.raw(), h);
    mpz_mul_si(s.t.get_mpz_t(), ln2->get_mpz_t(), static_cast<long>(k));
    mpz_fdiv_q_2exp(s.t.get_mpz_t(), s.t.get_mpz_t(), 32);
    mpz_sub(s.r.get_mpz_t(), s.X.get_mpz_t(), s.t.get_mpz_t());
    mpz_fdiv_q_2exp(s.r.get_mpz_t(), s.r.get_mpz_t(), 10);
  }
  bool summed;
  if (p < 203 && mpz_size(s.r.get_mpz_t()) <= 4) summed = exp_narrow(s, static_cast<unsigned>(h));
  else if (p < 203) summed = exp_series_big(s, h);
  else summed = exp_wide(s, h);
  if (!summed) return std::nullopt;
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

std::size_t fixed_constant_count() { return constants().count; }

std::optional<mpz_class> reduce_by_half_pi(const MpFloat& x, bool big, std::int64_t k, std::uint64_t a) {
  mpz_class out, tmp;
  if (!reduce_into(out.get_mpz_t(), tmp.get_mpz_t(), x.raw(), big, k, a)) return std::nullopt;
  return out;
}

std::optional<Fixed4> fixed4_from_bigint(const mpz_class& z) {
  Words<4> f;
  if (!words_from(z.get_mpz_t(), f)) return std::nullopt;
  return fixed4_of(f);
}

mpz_class fixed4_to_bigint(const Fixed4& a) {
  mpz_class z;
  words_into(z.get_mpz_t(), words_of(a));
  return z;
}

std::optional<Fixed4> fixed4_mul_shift(const Fixed4& a, const Fixed4& b, unsigned s) {
  Words<4> r;
  if (!mul_shift(words_of(a), words_of(b), s, r)) return std::nullopt;
  return fixed4_of(r);
}

Fixed4 fixed4_add(const Fixed4& a, const Fixed4& b) {
  Words<4> r;
  add(words_of(a), words_of(b), r);  // a carry out of the top word is dropped
  return fixed4_of(r);
}

Fixed4 fixed4_div_small(const Fixed4& a, std::uint64_t d) { return fixed4_of(div_by(words_of(a), make_divisor(d))); }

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
  std::int64_t k = round_saturated(xd / (std::numbers::pi / 2));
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
  bool summed;
  if (L < 251 && mpz_size(s.r.get_mpz_t()) <= 4) summed = trig_narrow(s, static_cast<unsigned>(L), cos_series);
  else summed = trig_series_big(s, L, cos_series);
  if (!summed) return std::nullopt;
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
