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

// Reference value: MPFR rounds the exact result once, to the p bits of r, whatever the width of x.
MpFloat mpfr_ref(int (*fn)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), const MpFloat& x, std::uint64_t p) {
  MpFloat r(p);
  fn(r.raw(), x.raw(), MPFR_RNDN);
  return r;
}

// Arguments with full-width mantissas: random doubles widened by random low
// bits, plus the given special values.
std::vector<MpFloat> arguments(std::uint64_t p, double scale, unsigned count, unsigned stream) {
  // A fixed seed makes the run repeatable. The generator's sequence is set by the C++ standard but
  // the distribution's is not, so another standard library may produce other arguments.
  std::mt19937_64 rng(stream);
  std::uniform_real_distribution<double> u(-scale, scale);
  std::vector<MpFloat> xs;
  for (unsigned i = 0; i < count; ++i) {
    MpFloat x = D(u(rng), p);
    MpFloat low(p);
    // The shift keeps 53 random bits, so low is an integer below 2^53.
    mpfr_set_ui(low.raw(), rng() >> 11, MPFR_RNDN);
    // Moves low directly under the double. With exponent E the double's last place is 2^(E-53),
    // and low times 2^(E-106) stays below that, so it fills the next 53 places.
    mpfr_mul_2si(low.raw(), low.raw(), mpfr_get_exp(x.raw()) - 53 - 53, MPFR_RNDN);
    mpfr_add(x.raw(), x.raw(), low.raw(), MPFR_RNDN);
    xs.push_back(std::move(x));
  }
  return xs;
}

// 186 and 187, and 202 and 203, are neighbours so that both sides of a change in word width are
// run. 1024 is the widest precision the kernel accepts.
const std::uint64_t kPrecisions[] = {54, 64, 86, 136, 169, 186, 187, 202, 203, 300, 512, 1024};

TEST(Kernels, ExpMatchesCorrectRounding) {
  for (std::uint64_t p : kPrecisions) {
    std::vector<MpFloat> xs = arguments(p, 40.0, 300, static_cast<unsigned>(p));
    // Chosen for their place in the range: results next to 1 for the tiny arguments, values just
    // inside the limit of 10^6, and the double nearest ln 2, where the result is close to 2.
    for (double d : {1.0, -1.0, 0.5, 1e-30, -1e-30, 700.0, 999999.0, -999999.0, 0.6931471805599453}) {
      xs.push_back(D(d, p));
    }
    for (const MpFloat& x : xs) {
      // The kernel has to accept the argument itself. If it declined, mp_exp would fall back to
      // MPFR and the comparison below would check MPFR against itself.
      ASSERT_TRUE(mp_exp_kernel(x, p)) << text(x) << " at " << p;
      MpFloat got = mp_exp(x, p), want = mpfr_ref(mpfr_exp, x, p);
      ASSERT_TRUE(same(got, want)) << "exp " << text(x) << " at " << p << ": " << text(got) << " vs " << text(want);
      // same() looks at value and sign, not width, so the precision is checked apart.
      EXPECT_EQ(got.prec(), p);
    }
  }
}

TEST(Kernels, ExpSpecialArguments) {
  EXPECT_TRUE(same(mp_exp(D(1.0, 136), 136), mp_const_e(136)));
  // Zero, a magnitude of 10^6 and a precision of 1025 bits are each declined; mp_exp must still
  // answer in such cases, as the checks below show.
  EXPECT_FALSE(mp_exp_kernel(D(0.0), 136));
  EXPECT_FALSE(mp_exp_kernel(D(1e6), 136));
  EXPECT_FALSE(mp_exp_kernel(D(1.0), 1025));
  EXPECT_TRUE(same(mp_exp(D(0.0), 136), D(1.0, 136)));
  // same() compares the sign of zero too, so this must be +0.
  EXPECT_TRUE(same(mp_exp(D(-INFINITY), 100), D(0.0)));
  EXPECT_EQ(mp_exp(D(-INFINITY), 100).prec(), 100u);
  EXPECT_TRUE(same(mp_exp(D(INFINITY), 100), D(INFINITY)));
  // A newly built MpFloat serves as the NaN argument.
  EXPECT_TRUE(mp_exp(MpFloat(64), 100).is_nan());
  // Outside the kernel: MPFR, overflowing at the 32-bit exponent.
  EXPECT_TRUE(same(mp_exp(D(1e6), 136), mpfr_ref(mpfr_exp, D(1e6), 136)));
  // e^(2e9) is about 2^(2.9e9), beyond a signed 32-bit exponent, so the result is infinity even
  // where MPFR's own range is wider.
  EXPECT_TRUE(same(mp_exp(D(2e9), 136), D(INFINITY)));
  EXPECT_TRUE(same(mp_exp(D(2.5), 2000), mpfr_ref(mpfr_exp, D(2.5), 2000)));
}

TEST(Kernels, SinCosMatchCorrectRounding) {
  for (std::uint64_t p : kPrecisions) {
    std::vector<MpFloat> xs = arguments(p, 1000.0, 200, static_cast<unsigned>(p) + 1);
    // The large values approach the limit of 10^15 at which the kernel declines.
    for (double d : {1.0, -0.5, 1e-20, 3.0, 1e6, 1e14, -1e14, 7e13}) xs.push_back(D(d, p));
    // The multiples of pi/2 nearest to k pi/2 at p bits: deep cancellation.
    for (int k : {1, 2, 3, 4, -2, 7, 1000}) {
      // Subtracting k pi/2 from such an argument cancels nearly all its leading bits. An even k
      // leaves a tiny sine, an odd k a tiny cosine.
      MpFloat x = mp_const_pi(p);
      mpfr_mul_si(x.raw(), x.raw(), k, MPFR_RNDN);
      mpfr_div_2ui(x.raw(), x.raw(), 1, MPFR_RNDN);
      xs.push_back(std::move(x));
    }
    for (const MpFloat& x : xs) {
      // Both kernels must answer, or the MPFR fallback would hide an error in them.
      ASSERT_TRUE(mp_sin_cos(x, p, false) && mp_sin_cos(x, p, true)) << text(x) << " at " << p;
      MpFloat s = mp_sin(x, p), c = mp_cos(x, p);
      MpFloat ws = mpfr_ref(mpfr_sin, x, p), wc = mpfr_ref(mpfr_cos, x, p);
      ASSERT_TRUE(same(s, ws)) << "sin " << text(x) << " at " << p << ": " << text(s) << " vs " << text(ws);
      ASSERT_TRUE(same(c, wc)) << "cos " << text(x) << " at " << p << ": " << text(c) << " vs " << text(wc);
    }
  }
}

// A full-width argument: +-((e - 1) 2^scale + offset) at p bits.
MpFloat full_width(std::uint64_t p, int scale, double offset, bool neg) {
  // e - 1 is irrational, so its bits fill whatever width p asks for without needing random
  // numbers. The offset is added after scaling and the sign applied last, so neg flips the offset
  // as well: scale 0, offset 0.5 and neg give about -2.218.
  MpFloat x = mp_const_e(p);
  mpfr_sub_ui(x.raw(), x.raw(), 1, MPFR_RNDN);
  mpfr_mul_2si(x.raw(), x.raw(), scale, MPFR_RNDN);
  mpfr_add_d(x.raw(), x.raw(), offset, MPFR_RNDN);
  if (neg) mpfr_neg(x.raw(), x.raw(), MPFR_RNDN);
  return x;
}

MpFloat from_hex(const char* text, std::uint64_t p) {
  MpFloat r(p);
  // Base 0 lets MPFR take the base from the 0x prefix; the p in the text then introduces a binary
  // exponent.
  mpfr_set_str(r.raw(), text, 0, MPFR_RNDN);
  return r;
}

// Exact kernel outputs at the widths where the series change their words:
// three words, the step to four, Fixed4, four to eight words above 202 bits,
// GMP integers beyond, and the sine and cosine on three and four words.
TEST(Kernels, PinnedOutputsAcrossWordWidths) {
  struct ExpCase {
    std::uint64_t p;
    int scale;
    double offset;
    bool neg;
    const char* exp;
  };
  // The rows sit on either side of the width changes, such as 142 and 143 or 202 and 203. As a
  // plausibility check, scale 5 with neg is about -54.98, and dividing by ln 2 gives -79.3, in
  // line with the pinned 0x1.98...p-80.
  const ExpCase exp_cases[] = {
    {86, 0, 0.0, false, "0x5.932f5e25f5d9ec706c462p+0"},
    {86, -40, 0.0, true, "0xf.ffffffffe481eae9d768cp-4"},
    {142, 0, 0.5, false, "0x9.3107c2d6918fba9ada8029a45837ff39f6cp+0"},
    {143, 0, 0.5, true, "0x1.bda0bf347d373d1f52d779e665313e20a2d8p-4"},
    {166, 0, 0.4, false, "0x8.511c20db7b00833ed55c4bef5d891ec19f9aa1908p+0"},
    {202, 3, 0.0, true, "0x1.1faf61bfcc38cb9213b2477a952b1ab6ecfe2b10ac4e042ae7p-20"},
    {203, 0, 0.0, false, "0x5.932f5e25f5d9ec706c45e87048313258917814186b20ffe836p+0"},
    {263, -97, 0.0, false, "0x1.000000000000000000000000dbf0a8b1457695355fb8ac40acf54b51b5a5aece88p+0"},
    {400, 5, 0.0, true, "0x1.98459b5c5af3008bb85e5add763208cce859d7ea7ad565dffe23d409053ed765e0745f0c8a9593005caee6bb330606fe0f24p-80"},
    {470, 0, 0.0, false, "0x5.932f5e25f5d9ec706c45e87048313258917814186b20ffe836782cb7405c3c3fd9a4a5cc407e233e6bc948f5cd566611066f58cfae3cb7b905adcp+0"},
    {1024, 10, 0.0, false, "0x5.7868cd1207e5063990109fcfd5600fb7e98212ccb0116d8749bc080c880900ba9464026524ac5fd82c1a17fbebedec6ad0a35ddf9883facad1149a83b690bd28253535dc29c1d9b4f3ac3ab908773c87caaffa82369a780385c16ada6ca85f9afcb8edfea2010ec7570af05ced8c9008ee6a5c881aa4f1b7bbbb771dc1f8e75p+2536"},
  };
  for (const ExpCase& c : exp_cases) {
    MpFloat x = full_width(c.p, c.scale, c.offset, c.neg);
    // Calls the kernel and not mp_exp, so MPFR cannot stand in for it.
    std::optional<MpFloat> r = mp_exp_kernel(x, c.p);
    ASSERT_TRUE(r) << c.p;
    EXPECT_TRUE(same(*r, from_hex(c.exp, c.p))) << "exp at " << c.p << ": " << text(*r);
  }
  // A tiny negative x: r = (X - 0) >> 10 is floored to -1 and e^x rounds to
  // 1 (a reduction that truncated instead would give 1 - 2^-p).
  const std::pair<std::uint64_t, const char*> tiny[] = {
      {70, "-0x1.f7e15a3674ee957ce7a3b93a0f60759b658a4fc9bfdc26d9d0689ced54dc185e5c7c7078p-112"},
      {86, "-0x9.b73f74893c8c0ff5efcf7cd69ff6be156374be308778a16a1449a0c860c8a1ac54bdbp-132"},
      {73, "-0x5.625635c700847909a8c37a54604p-116"},
  };
  for (const auto& [p, x] : tiny) {
    // 300 bits hold all the digits of these arguments, so they enter unrounded although the result
    // has p bits. Near 2^-111 in size, they are far too small to move a 70-bit result away from 1.
    std::optional<MpFloat> r = mp_exp_kernel(from_hex(x, 300), p);
    ASSERT_TRUE(r) << p;
    EXPECT_TRUE(same(*r, D(1.0))) << "exp at " << p << ": " << text(*r);
  }
  struct TrigCase {
    std::uint64_t p;
    int scale;
    double offset;
    bool neg;
    const char* sin;
    const char* cos;
  };
  // The first row can be checked by hand: x is about 1.718, just past pi/2, so the sine is near
  // 0.989 and the cosine is slightly negative, near -0.147.
  const TrigCase trig_cases[] = {
    {86, 0, 0.0, false, "0xf.d3885bd0ff48f27a8cbp-4", "-0x2.59e9b5eaf6c4e8d77f70ap-4"},
    {126, 2, 0.0, true, "-0x8.e6a848fdc83916140758fab2b7182d8p-4", "0xd.4baa48dc85322ba5f0fa52aef4ca288p-4"},
    {127, 4, 0.0, false, "0xb.45f0daba9d486b646cdcef18e372b5ap-4", "-0xb.5aa413d56f239ed1d67a3bf104b14aap-4"},
    {186, 0, 1.0, false, "0x6.928f67084c7711807f9131ee3c53678d1ff029c24c9e0ep-4", "-0xe.96764d2aa003915d3f0bc89b548a4d05617e7e8519ba44p-4"},
    {187, 1, 0.0, true, "0x4.a6c1bcb7e7b155bab1dbf603d0b3739951561b66999d8cp-4", "-0xf.4f189a4f43cb84f63a887f1efa39131d69353cdd2cdf26p-4"},
    {300, 6, 0.0, false, "-0x3.a8bfcdd2bbe3ce84246d014e33fd96ce27a63fa862c51310c5f832dc74221b1bc575bf06778p-8", "-0xf.ff94e0c06099e336b7295206afd4ad314a50f793b8241cd51c2abf6712d0abae46ada851ep-4"},
  };
  for (const TrigCase& c : trig_cases) {
    MpFloat x = full_width(c.p, c.scale, c.offset, c.neg);
    // Two separate calls on the same x: the flag selects the cosine, and either may decline by
    // itself.
    std::optional<MpFloat> s = mp_sin_cos(x, c.p, false), co = mp_sin_cos(x, c.p, true);
    ASSERT_TRUE(s && co) << c.p;
    EXPECT_TRUE(same(*s, from_hex(c.sin, c.p))) << "sin at " << c.p << ": " << text(*s);
    EXPECT_TRUE(same(*co, from_hex(c.cos, c.p))) << "cos at " << c.p << ": " << text(*co);
  }
}

TEST(Kernels, SinNearPiKeepsRelativePrecision) {
  for (std::uint64_t p : {136u, 202u, 203u}) {
    // Rounded to p bits, pi is off by at most 2^(1-p), and the sine of that argument is about the
    // size of this error. Roughly p leading bits cancel, yet p correct bits must remain.
    MpFloat pi = mp_const_pi(p);
    std::optional<MpFloat> s = mp_sin_cos(pi, p, false);
    ASSERT_TRUE(s) << p;  // the kernel re-reduces instead of declining
    MpFloat want = mpfr_ref(mpfr_sin, pi, p);
    EXPECT_TRUE(same(*s, want)) << text(*s) << " vs " << text(want);
    // Guards the test itself: the result must be as small as the rounding error of pi, which shows
    // that the cancellation took place.
    EXPECT_LT(mpfr_get_exp(s->raw()), -static_cast<long>(p) + 5);  // a tiny result, all bits good
  }
}

TEST(Kernels, SinCosRange) {
  // Declined: at and beyond 10^15, non-finite, zero, above 1024 bits.
  EXPECT_FALSE(mp_sin_cos(D(1e15), 136, false));
  EXPECT_FALSE(mp_sin_cos(D(INFINITY), 136, true));
  EXPECT_FALSE(mp_sin_cos(D(0.0), 136, false));
  // The requested precision is what gets declined here; the argument is an ordinary 1.0.
  EXPECT_FALSE(mp_sin_cos(D(1.0, 2000), 1025, false));
  EXPECT_TRUE(mp_sin_cos(D(1e14), 136, false));  // wide constants (|k| >= 2^20)
  // Where the kernel declines, mp_sin returns what MPFR gives.
  EXPECT_TRUE(same(mp_sin(D(1e15), 136), mpfr_ref(mpfr_sin, D(1e15), 136)));
  EXPECT_TRUE(mp_sin(D(INFINITY), 136).is_nan());
  // Tiny arguments: nothing survives the reduction, MPFR answers.
  MpFloat tiny = D(1e-300, 136);
  EXPECT_FALSE(mp_sin_cos(tiny, 136, false));
  // For x = 1e-300 the terms x^2/2 and x^3/6 lie far below the last of 136 bits, so the cosine
  // rounds to 1 and the sine to x itself.
  EXPECT_TRUE(same(mp_cos(tiny, 136), D(1.0)));
  EXPECT_TRUE(same(mp_sin(tiny, 136), tiny));
  MpFloat neg_zero(136);
  // The sine of -0 is -0, and same() would notice a lost sign.
  mpfr_set_zero(neg_zero.raw(), -1);
  EXPECT_TRUE(same(mp_sin(neg_zero, 136), neg_zero));
  EXPECT_TRUE(same(mp_cos(neg_zero, 136), D(1.0)));
}

TEST(Kernels, FixedConversions) {
  // The value is scaled by 2^4: 1.5 * 16 = 24.
  EXPECT_EQ(*mpf_to_fixed(D(1.5), 4), 24);
  // -1.75 * 2 is -3.5; flooring would give -4.
  EXPECT_EQ(*mpf_to_fixed(D(-1.75), 1), -3);  // truncated toward zero
  EXPECT_EQ(*mpf_to_fixed(D(0.0), 100), 0);
  // The source has just 2 bits, which must not limit the width of the integer.
  EXPECT_EQ(*mpf_to_fixed(D(3.0, 2), 70), mpz_class(3) << 70);
  EXPECT_FALSE(mpf_to_fixed(MpFloat(64), 10));
  EXPECT_FALSE(mpf_to_fixed(D(-INFINITY), 10));

  // The arguments are the integer, h, k and the precision, for a value of m * 2^(k-h): 3 with h =
  // 1 is 1.5, and -3 with k = 5 is -96.
  EXPECT_TRUE(same(*fixed_to_mpf(mpz_class(3), 1, 0, 64), D(1.5)));
  EXPECT_TRUE(same(*fixed_to_mpf(mpz_class(-3), 0, 5, 64), D(-96)));
  // With 2 bits the neighbours of 7 are 6 and 8; 8 has the even mantissa.
  EXPECT_TRUE(same(*fixed_to_mpf(mpz_class(7), 0, 0, 2), D(8)));  // rounded to 2 bits, ties to even
  EXPECT_TRUE(same(*fixed_to_mpf(mpz_class(0), 7, 3, 64), D(0.0)));
  EXPECT_EQ(fixed_to_mpf(mpz_class(1), 0, 0, 77)->prec(), 77u);
  // The exponent k + 64 * words - h must stay below 268435457 in magnitude.
  EXPECT_TRUE(fixed_to_mpf(mpz_class(1), 0, 268435392, 64));
  // One word gives 268435393 + 64 = 268435457, the first magnitude refused; the line above stops
  // one short of it.
  EXPECT_FALSE(fixed_to_mpf(mpz_class(1), 0, 268435393, 64));
  EXPECT_TRUE(fixed_to_mpf(mpz_class(1), 0, -268435456 - 64, 64));
  EXPECT_FALSE(fixed_to_mpf(mpz_class(1), 0, -268435457 - 64, 64));
}

TEST(Kernels, ReductionByHalfPi) {
  // 1 - pi/2 at 64 fraction bits, against MPFR at a wide precision.
  mpz_class r = *reduce_by_half_pi(D(1.0), false, 1, 64);
  // At 300 bits the reference's own error is negligible against a unit of 2^-64.
  MpFloat want(300);
  mpfr_const_pi(want.raw(), MPFR_RNDN);
  mpfr_div_2ui(want.raw(), want.raw(), 1, MPFR_RNDN);
  mpfr_ui_sub(want.raw(), 1, want.raw(), MPFR_RNDN);
  mpfr_mul_2ui(want.raw(), want.raw(), 64, MPFR_RNDN);
  mpz_class w;
  mpfr_get_z(w.get_mpz_t(), want.raw(), MPFR_RNDD);
  // The difference is negative and the reference is rounded down, while the reduction may round
  // its constant and argument differently, so one unit of slack is allowed.
  EXPECT_LE(abs(r - w), 1);
  // The same reduction with the wide constant must land on the same value.
  mpz_class r_wide = *reduce_by_half_pi(D(1.0), true, 1, 64);
  EXPECT_LE(abs(r_wide - w), 1);
  EXPECT_FALSE(reduce_by_half_pi(MpFloat(64), false, 1, 64));
}

// Counts the entries before filling, after 64 distinct keys, after repeated lookups and after one
// key more.
TEST(Kernels, ConstantCacheHoldsSixtyFour) {
  std::size_t sizes[4] = {};
  bool same_value = false;
  // A new thread starts with an empty cache, as the expected count of 0 shows, whatever other
  // tests did on the main thread.
  std::thread t([&] {
    sizes[0] = fixed_constant_count();
    for (std::uint64_t q = 100; q < 164; ++q) {
      // Each q from 100 to 163 is used once, even ones for HalfPi and odd ones for Ln2, which
      // makes 64 entries.
      fixed_constant(q % 2 ? FixedConst::Ln2 : FixedConst::HalfPi, q);
    }
    sizes[1] = fixed_constant_count();
    // 100 is even, so HalfPi at 100 is already stored and both lookups are hits.
    same_value = *fixed_constant(FixedConst::HalfPi, 100) == *fixed_constant(FixedConst::HalfPi, 100);
    sizes[2] = fixed_constant_count();  // a hit stores nothing
    // The kind is part of the key, so the same q with another constant is a new entry.
    fixed_constant(FixedConst::HalfPiWide, 100);
    sizes[3] = fixed_constant_count();  // the 65th emptied the cache first
  });
  // The results are read after the join, which makes the thread's writes visible here.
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

// Shifts toward minus infinity: -3 by one bit gives -2, where truncation would give -1.
mpz_class floor_shift(const mpz_class& z, unsigned s) {
  mpz_class r;
  mpz_fdiv_q_2exp(r.get_mpz_t(), z.get_mpz_t(), s);
  return r;
}

// Every cached constant is MPFR's constant rounded at its own precision,
// whichever precisions came before it (the cache derives them from one wider
// value).
TEST(Kernels, ConstantsAgreeWithMpfrAtEachPrecision) {
  // Run on a thread of its own so that the cache starts empty and this loop alone decides which
  // precisions come first.
  std::thread t([] {
    std::vector<std::uint64_t> qs;
    // Single steps up to 300, then steps of 7 to keep the run short.
    for (std::uint64_t q = 0; q <= 1100; q += (q < 300 ? 1 : 7)) qs.push_back(q);
    qs.push_back(5000);
    qs.push_back(20000);  // beyond the widths derived from the wider value
    for (std::uint64_t q : qs) {
      for (FixedConst kind : {FixedConst::Ln2, FixedConst::HalfPi, FixedConst::HalfPiWide}) {
        std::uint64_t bits = q + (kind == FixedConst::HalfPiWide ? 96 : 32);
        MpFloat c(bits);
        if (kind == FixedConst::Ln2) mpfr_const_log2(c.raw(), MPFR_RNDN);
        else mpfr_const_pi(c.raw(), MPFR_RNDN);
        // pi has two bits before the point, so rounded to this many significant bits it has two
        // fewer after it, and the scaled integer ends in two zero bits. The cached constants must
        // reproduce that rounding, not a finer one.
        mpz_class want = *mpf_to_fixed(c, bits);
        // Halves pi to get pi/2; given those zero bits, the shift loses nothing.
        if (kind != FixedConst::Ln2) want = floor_shift(want, 1);
        ASSERT_EQ(*fixed_constant(kind, q), want) << static_cast<int>(kind) << " at " << q;
      }
    }
  });
  t.join();
}

TEST(Kernels, Fixed4Arithmetic) {
  // Dereferences without a check, so z must be below 2^256 in magnitude; the random operands have
  // at most 250 bits.
  auto F4 = [](const mpz_class& z) { return *fixed4_from_bigint(z); };
  auto Z = [](const Fixed4& f) { return fixed4_to_bigint(f); };
  std::mt19937_64 rng(7);
  gmp_randclass gr(gmp_randinit_default);
  for (int i = 0; i < 2000; ++i) {
    // Products reach 500 bits and shifts 259, so results land on both sides of the 256-bit limit.
    unsigned ba = 1 + rng() % 250, bb = 1 + rng() % 250;
    mpz_class a = gr.get_z_bits(ba), b = gr.get_z_bits(bb);
    if (rng() & 1) a = -a;
    if (rng() & 1) b = -b;
    unsigned s = static_cast<unsigned>(rng() % 260);
    mpz_class prod = floor_shift(a * b, s);
    std::optional<Fixed4> m = fixed4_mul_shift(F4(a), F4(b), s);
    // The limit applies to the floored result: a negative product that floors to exactly -2^256
    // must be refused as well.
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
    // Division truncates toward zero, unlike the shift in fixed4_mul_shift, which floors.
    mpz_tdiv_q_ui(q.get_mpz_t(), a.get_mpz_t(), d);
    EXPECT_EQ(Z(fixed4_div_small(F4(a), d)), q);
  }
  // Zero is never negative.
  EXPECT_FALSE(fixed4_add(F4(mpz_class(-5)), F4(mpz_class(5))).neg);
  // -5 / 7 truncates to 0, and the sign of the dividend must not survive on it.
  EXPECT_FALSE(fixed4_div_small(F4(mpz_class(-5)), 7).neg);
  EXPECT_FALSE(fixed4_mul_shift(F4(mpz_class(-1)), F4(mpz_class(0)), 3)->neg);
  EXPECT_EQ(Z(*fixed4_mul_shift(F4(mpz_class(-3)), F4(mpz_class(1)), 1)), -2);  // floored
  // The magnitude has 256 bits: 2^256 is one too large, and 2^256 - 1 is the largest that fits,
  // with either sign kept apart.
  EXPECT_FALSE(fixed4_from_bigint(mpz_class(1) << 256));
  EXPECT_TRUE(fixed4_from_bigint(-(mpz_class(1) << 256) + 1));
}

}  // namespace
}  // namespace ov::mptest
