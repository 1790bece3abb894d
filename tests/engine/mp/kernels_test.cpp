// Fixed-point exponential, sine and cosine, and their building blocks.
#include "engine/mp/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "helpers.h"

namespace ov::mptest {
namespace {

MpFloat mpfr_ref(int (*fn)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), const MpFloat& x, std::uint64_t p) {
  MpFloat r(p);
  fn(r.raw(), x.raw(), MPFR_RNDN);
  return r;
}

// Arguments with full-width mantissas: random doubles widened by random low
// bits, plus the given special values.
std::vector<MpFloat> arguments(std::uint64_t p, double scale, unsigned count, unsigned stream) {
  std::mt19937_64 rng(stream);
  std::uniform_real_distribution<double> u(-scale, scale);
  std::vector<MpFloat> xs;
  for (unsigned i = 0; i < count; ++i) {
    MpFloat x = D(u(rng), p);
    MpFloat low(p);
    mpfr_set_ui(low.raw(), rng() >> 11, MPFR_RNDN);
    mpfr_mul_2si(low.raw(), low.raw(), mpfr_get_exp(x.raw()) - 53 - 53, MPFR_RNDN);
    mpfr_add(x.raw(), x.raw(), low.raw(), MPFR_RNDN);
    xs.push_back(std::move(x));
  }
  return xs;
}

const std::uint64_t kPrecisions[] = {54, 64, 86, 136, 169, 186, 187, 202, 203, 300, 512, 1024};

TEST(Kernels, ExpMatchesCorrectRounding) {
  for (std::uint64_t p : kPrecisions) {
    std::vector<MpFloat> xs = arguments(p, 40.0, 300, static_cast<unsigned>(p));
    for (double d : {1.0, -1.0, 0.5, 1e-30, -1e-30, 700.0, 999999.0, -999999.0, 0.6931471805599453}) {
      xs.push_back(D(d, p));
    }
    for (const MpFloat& x : xs) {
      ASSERT_TRUE(mp_exp_kernel(x, p)) << text(x) << " at " << p;
      MpFloat got = mp_exp(x, p), want = mpfr_ref(mpfr_exp, x, p);
      ASSERT_TRUE(same(got, want)) << "exp " << text(x) << " at " << p << ": " << text(got) << " vs " << text(want);
      EXPECT_EQ(got.prec(), p);
    }
  }
}

TEST(Kernels, ExpSpecialArguments) {
  EXPECT_TRUE(same(mp_exp(D(1.0, 136), 136), mp_const_e(136)));
  EXPECT_FALSE(mp_exp_kernel(D(0.0), 136));
  EXPECT_FALSE(mp_exp_kernel(D(1e6), 136));
  EXPECT_FALSE(mp_exp_kernel(D(1.0), 1025));
  EXPECT_TRUE(same(mp_exp(D(0.0), 136), D(1.0, 136)));
  EXPECT_TRUE(same(mp_exp(D(-INFINITY), 100), D(0.0)));
  EXPECT_EQ(mp_exp(D(-INFINITY), 100).prec(), 100u);
  EXPECT_TRUE(same(mp_exp(D(INFINITY), 100), D(INFINITY)));
  EXPECT_TRUE(mp_exp(MpFloat(64), 100).is_nan());
  // Outside the kernel: MPFR, overflowing at the 32-bit exponent.
  EXPECT_TRUE(same(mp_exp(D(1e6), 136), mpfr_ref(mpfr_exp, D(1e6), 136)));
  EXPECT_TRUE(same(mp_exp(D(2e9), 136), D(INFINITY)));
  EXPECT_TRUE(same(mp_exp(D(2.5), 2000), mpfr_ref(mpfr_exp, D(2.5), 2000)));
}

TEST(Kernels, SinCosMatchCorrectRounding) {
  for (std::uint64_t p : kPrecisions) {
    std::vector<MpFloat> xs = arguments(p, 1000.0, 200, static_cast<unsigned>(p) + 1);
    for (double d : {1.0, -0.5, 1e-20, 3.0, 1e6, 1e14, -1e14, 7e13}) xs.push_back(D(d, p));
    // The multiples of pi/2 nearest to k pi/2 at p bits: deep cancellation.
    for (int k : {1, 2, 3, 4, -2, 7, 1000}) {
      MpFloat x = mp_const_pi(p);
      mpfr_mul_si(x.raw(), x.raw(), k, MPFR_RNDN);
      mpfr_div_2ui(x.raw(), x.raw(), 1, MPFR_RNDN);
      xs.push_back(std::move(x));
    }
    for (const MpFloat& x : xs) {
      ASSERT_TRUE(mp_sin_cos(x, p, false) && mp_sin_cos(x, p, true)) << text(x) << " at " << p;
      MpFloat s = mp_sin(x, p), c = mp_cos(x, p);
      MpFloat ws = mpfr_ref(mpfr_sin, x, p), wc = mpfr_ref(mpfr_cos, x, p);
      ASSERT_TRUE(same(s, ws)) << "sin " << text(x) << " at " << p << ": " << text(s) << " vs " << text(ws);
      ASSERT_TRUE(same(c, wc)) << "cos " << text(x) << " at " << p << ": " << text(c) << " vs " << text(wc);
    }
  }
}

TEST(Kernels, SinNearPiKeepsRelativePrecision) {
  for (std::uint64_t p : {136u, 202u, 203u}) {
    MpFloat pi = mp_const_pi(p);
    std::optional<MpFloat> s = mp_sin_cos(pi, p, false);
    ASSERT_TRUE(s) << p;  // the kernel re-reduces instead of declining
    MpFloat want = mpfr_ref(mpfr_sin, pi, p);
    EXPECT_TRUE(same(*s, want)) << text(*s) << " vs " << text(want);
    EXPECT_LT(mpfr_get_exp(s->raw()), -static_cast<long>(p) + 5);  // a tiny result, all bits good
  }
}

TEST(Kernels, SinCosRange) {
  // Declined: at and beyond 10^15, non-finite, zero, above 1024 bits.
  EXPECT_FALSE(mp_sin_cos(D(1e15), 136, false));
  EXPECT_FALSE(mp_sin_cos(D(INFINITY), 136, true));
  EXPECT_FALSE(mp_sin_cos(D(0.0), 136, false));
  EXPECT_FALSE(mp_sin_cos(D(1.0, 2000), 1025, false));
  EXPECT_TRUE(mp_sin_cos(D(1e14), 136, false));  // wide constants (|k| >= 2^20)
  EXPECT_TRUE(same(mp_sin(D(1e15), 136), mpfr_ref(mpfr_sin, D(1e15), 136)));
  EXPECT_TRUE(mp_sin(D(INFINITY), 136).is_nan());
  // Tiny arguments: nothing survives the reduction, MPFR answers.
  MpFloat tiny = D(1e-300, 136);
  EXPECT_FALSE(mp_sin_cos(tiny, 136, false));
  EXPECT_TRUE(same(mp_cos(tiny, 136), D(1.0)));
  EXPECT_TRUE(same(mp_sin(tiny, 136), tiny));
  MpFloat neg_zero(136);
  mpfr_set_zero(neg_zero.raw(), -1);
  EXPECT_TRUE(same(mp_sin(neg_zero, 136), neg_zero));
  EXPECT_TRUE(same(mp_cos(neg_zero, 136), D(1.0)));
}

TEST(Kernels, FixedConversions) {
  EXPECT_EQ(*mpf_to_fixed(D(1.5), 4), 24);
  EXPECT_EQ(*mpf_to_fixed(D(-1.75), 1), -3);  // truncated toward zero
  EXPECT_EQ(*mpf_to_fixed(D(0.0), 100), 0);
  EXPECT_EQ(*mpf_to_fixed(D(3.0, 2), 70), mpz_class(3) << 70);
  EXPECT_FALSE(mpf_to_fixed(MpFloat(64), 10));
  EXPECT_FALSE(mpf_to_fixed(D(-INFINITY), 10));

  EXPECT_TRUE(same(*fixed_to_mpf(mpz_class(3), 1, 0, 64), D(1.5)));
  EXPECT_TRUE(same(*fixed_to_mpf(mpz_class(-3), 0, 5, 64), D(-96)));
  EXPECT_TRUE(same(*fixed_to_mpf(mpz_class(7), 0, 0, 2), D(8)));  // rounded to 2 bits, ties to even
  EXPECT_TRUE(same(*fixed_to_mpf(mpz_class(0), 7, 3, 64), D(0.0)));
  EXPECT_EQ(fixed_to_mpf(mpz_class(1), 0, 0, 77)->prec(), 77u);
  // The exponent k + 64 * words - h must stay below 268435457 in magnitude.
  EXPECT_TRUE(fixed_to_mpf(mpz_class(1), 0, 268435392, 64));
  EXPECT_FALSE(fixed_to_mpf(mpz_class(1), 0, 268435393, 64));
  EXPECT_TRUE(fixed_to_mpf(mpz_class(1), 0, -268435456 - 64, 64));
  EXPECT_FALSE(fixed_to_mpf(mpz_class(1), 0, -268435457 - 64, 64));
}

TEST(Kernels, ReductionByHalfPi) {
  // 1 - pi/2 at 64 fraction bits, against MPFR at a wide precision.
  mpz_class r = *reduce_by_half_pi(D(1.0), false, 1, 64);
  MpFloat want(300);
  mpfr_const_pi(want.raw(), MPFR_RNDN);
  mpfr_div_2ui(want.raw(), want.raw(), 1, MPFR_RNDN);
  mpfr_ui_sub(want.raw(), 1, want.raw(), MPFR_RNDN);
  mpfr_mul_2ui(want.raw(), want.raw(), 64, MPFR_RNDN);
  mpz_class w;
  mpfr_get_z(w.get_mpz_t(), want.raw(), MPFR_RNDD);
  EXPECT_LE(abs(r - w), 1);
  mpz_class r_wide = *reduce_by_half_pi(D(1.0), true, 1, 64);
  EXPECT_LE(abs(r_wide - w), 1);
  EXPECT_FALSE(reduce_by_half_pi(MpFloat(64), false, 1, 64));
}

TEST(Kernels, ConstantCacheHoldsSixtyFour) {
  std::size_t sizes[4] = {};
  bool same_value = false;
  std::thread t([&] {
    sizes[0] = fixed_constant_count();
    for (std::uint64_t q = 100; q < 164; ++q) {
      fixed_constant(q % 2 ? FixedConst::Ln2 : FixedConst::HalfPi, q);
    }
    sizes[1] = fixed_constant_count();
    same_value = *fixed_constant(FixedConst::HalfPi, 100) == *fixed_constant(FixedConst::HalfPi, 100);
    sizes[2] = fixed_constant_count();  // a hit stores nothing
    fixed_constant(FixedConst::HalfPiWide, 100);
    sizes[3] = fixed_constant_count();  // the 65th emptied the cache first
  });
  t.join();
  EXPECT_EQ(sizes[0], 0u);
  EXPECT_EQ(sizes[1], 64u);
  EXPECT_EQ(sizes[2], 64u);
  EXPECT_EQ(sizes[3], 1u);
  EXPECT_TRUE(same_value);
  // pi/2 with q + 32 and q + 96 fraction bits, ln 2 with q + 32.
  EXPECT_EQ(*fixed_constant(FixedConst::HalfPi, 0), mpz_class("6746518852"));     // floor(pi 2^31)
  EXPECT_EQ(*fixed_constant(FixedConst::Ln2, 0), mpz_class("2977044472"));        // ln 2 rounded to 32 bits
  EXPECT_EQ(fixed_constant(FixedConst::HalfPiWide, 0)->get_str(2).size(), 97u);  // pi/2 < 2: 97 bits
}

mpz_class floor_shift(const mpz_class& z, unsigned s) {
  mpz_class r;
  mpz_fdiv_q_2exp(r.get_mpz_t(), z.get_mpz_t(), s);
  return r;
}

TEST(Kernels, Fixed4Arithmetic) {
  auto F4 = [](const mpz_class& z) { return *fixed4_from_bigint(z); };
  auto Z = [](const Fixed4& f) { return fixed4_to_bigint(f); };
  std::mt19937_64 rng(7);
  gmp_randclass gr(gmp_randinit_default);
  for (int i = 0; i < 2000; ++i) {
    unsigned ba = 1 + rng() % 250, bb = 1 + rng() % 250;
    mpz_class a = gr.get_z_bits(ba), b = gr.get_z_bits(bb);
    if (rng() & 1) a = -a;
    if (rng() & 1) b = -b;
    unsigned s = static_cast<unsigned>(rng() % 260);
    mpz_class prod = floor_shift(a * b, s);
    std::optional<Fixed4> m = fixed4_mul_shift(F4(a), F4(b), s);
    if (abs(prod) >= (mpz_class(1) << 256)) {
      EXPECT_FALSE(m);
    } else {
      ASSERT_TRUE(m);
      EXPECT_EQ(Z(*m), prod) << a << " * " << b << " >> " << s;
    }
    if (abs(a + b) < (mpz_class(1) << 256)) {
      EXPECT_EQ(Z(fixed4_add(F4(a), F4(b))), a + b);
    }
    std::uint64_t d = 1 + rng() % 640000;
    mpz_class q;
    mpz_tdiv_q_ui(q.get_mpz_t(), a.get_mpz_t(), d);
    EXPECT_EQ(Z(fixed4_div_small(F4(a), d)), q);
  }
  // Zero is never negative.
  EXPECT_FALSE(fixed4_add(F4(mpz_class(-5)), F4(mpz_class(5))).neg);
  EXPECT_FALSE(fixed4_div_small(F4(mpz_class(-5)), 7).neg);
  EXPECT_FALSE(fixed4_mul_shift(F4(mpz_class(-1)), F4(mpz_class(0)), 3)->neg);
  EXPECT_EQ(Z(*fixed4_mul_shift(F4(mpz_class(-3)), F4(mpz_class(1)), 1)), -2);  // floored
  EXPECT_FALSE(fixed4_from_bigint(mpz_class(1) << 256));
  EXPECT_TRUE(fixed4_from_bigint(-(mpz_class(1) << 256) + 1));
}

}  // namespace
}  // namespace ov::mptest
