// Working precision, conversions and the "mpf" constructor.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "engine/script/precision.h"
#include "helpers.h"

namespace ov::mptest {
namespace {

constexpr auto kValue = PyErrorKind::Value;
constexpr auto kUnsupported = PyErrorKind::Unsupported;

TEST(Precision, Keywords) {
  struct Case {
    const char* keyword;
    Value value;
    // The precision in force before the call. The extra keywords add to it, while workdps and
    // workprec replace it.
    std::uint64_t start;
    std::uint64_t bits;
  };
  // For workdps, n digits give (n + 1) * log2(10) rounded to an integer, and at least 1: 16 gives
  // 56.47, so 56, and 17 gives 59.79, so 60. The count is cut to an integer first, so 15.9 acts as
  // 15. For extradps, n * log2(10) is cut and 1 added: 10 gives 33 + 1, and 53 + 34 is 87. A
  // negative extraprec adds nothing, and the unknown keyword acts like extraprec. The upper limit
  // of 1000000 is itself allowed.
  const Case cases[] = {
      {"workdps", I(15), 53, 53},      {"workdps", I(16), 53, 56},     {"workdps", I(17), 53, 60},
      {"workdps", I(18), 53, 63},      {"workdps", I(19), 53, 66},     {"workdps", I(25), 53, 86},
      {"workdps", I(30), 53, 103},     {"workdps", I(40), 53, 136},    {"workdps", I(50), 53, 169},
      {"workdps", I(100), 53, 336},    {"workdps", I(0), 53, 3},       {"workdps", I(-1), 53, 1},
      {"workdps", I(-5), 53, 1},       {"workdps", F(15.9), 53, 53},   {"workdps", F(NAN), 53, 1},
      {"workprec", I(0), 53, 1},       {"workprec", F(80.9), 53, 80},  {"workprec", F(-3), 53, 1},
      {"workprec", B(true), 200, 1},   {"extradps", I(10), 53, 87},    {"extraprec", I(20), 53, 73},
      {"extraprec", I(-20), 53, 53},   {"extradps", I(-1), 2, 1},       {"anything", I(7), 100, 107},
      {"workprec", Q(200, 1), 53, 200}, {"workprec", I(1000000), 53, 1000000},
  };
  for (const Case& c : cases) {
    // A new guard for each row, because enter_precision leaves its change in place and the next
    // row needs its own start.
    AtPrecision at(c.start);
    PyResultOf<std::uint64_t> prev = enter_precision(c.keyword, c.value);
    ASSERT_TRUE(prev.ok()) << c.keyword << " " << value_repr(c.value);
    // The returned value is the precision that was replaced.
    EXPECT_EQ(*prev, c.start);
    EXPECT_EQ(get_precision(), c.bits) << c.keyword << " " << value_repr(c.value) << " at " << c.start;
  }
}

TEST(Precision, RefusalsLeaveThePrecisionAlone) {
  const std::string above = "mpmath precision above 1000000 bits";
  struct Case {
    const char* keyword;
    Value value;
    std::uint64_t start;
    PyError error;
  };
  // The limit applies to the resulting bits, not to the argument: 301030 digits give about 1000003
  // bits, and one more bit on top of 1000000 is also refused. Infinity is refused as too large,
  // not as a wrong type.
  const Case cases[] = {
      {"workdps", S("40"), 136, {kType, "a number is required"}},
      {"workprec", L({}), 136, {kType, "a number is required"}},
      {"workprec", I(1000001), 53, {kUnsupported, above}},
      {"workprec", F(INFINITY), 53, {kUnsupported, above}},
      {"workdps", I(301030), 53, {kUnsupported, above}},
      {"extraprec", I(1), 1000000, {kUnsupported, above}},
      // 1 + 1 - 3 wraps below zero.
      {"extradps", I(-1), 1, {kUnsupported, above}},
  };
  for (const Case& c : cases) {
    AtPrecision at(c.start);
    PyResultOf<std::uint64_t> r = enter_precision(c.keyword, c.value);
    ASSERT_FALSE(r.ok()) << c.keyword << " " << value_repr(c.value);
    EXPECT_EQ(r.error(), c.error);
    // A failed call must not have stored anything, since a caller that gets the error has no
    // previous precision to put back.
    EXPECT_EQ(get_precision(), c.start);
  }
}

TEST(Precision, SetStoresAnyCountAndGuardRestores) {
  std::uint64_t before = get_precision();
  {
    PrecisionScope guard;
    // Unlike enter_precision, set_precision applies no limits: 0 is not raised to 1 and the
    // largest count is not refused.
    set_precision(0);
    EXPECT_EQ(get_precision(), 0u);
    set_precision(UINT64_MAX);
    EXPECT_EQ(get_precision(), UINT64_MAX);
  }
  EXPECT_EQ(get_precision(), before);
  // The function raises the precision to 136 and then leaves through an error return. The guard's
  // destructor runs on that path too, so the caller sees its own precision again.
  auto raise_and_fail = []() -> PyResultOf<int> {
    PrecisionScope guard;
    OV_TRY(std::uint64_t previous, enter_precision("workdps", I(40)));
    (void)previous;
    return err_value("stopped");
  };
  EXPECT_FALSE(raise_and_fail().ok());
  EXPECT_EQ(get_precision(), before);
}

TEST(Precision, PerThread) {
  AtPrecision at(300);
  std::uint64_t seen = 0;
  mpfr_exp_t emax = 0, emin = 0;
  // The new thread starts at the default of 53, not at its creator's 300, and the 77 it sets stays
  // its own.
  std::thread t([&] {
    seen = get_precision();
    set_precision(77);
    MpFloat x(64);  // first MPFR use on the thread
    // Read after the first MpFloat exists on the thread, because MPFR keeps its exponent range per
    // thread and the wide range has to be in force here as well.
    emax = mpfr_get_emax();
    emin = mpfr_get_emin();
  });
  // The join must come before the checks: the thread writes seen, emax and emin without a lock.
  t.join();
  EXPECT_EQ(seen, 53u);
  EXPECT_EQ(get_precision(), 300u);
  EXPECT_EQ(emax, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(emin, std::numeric_limits<std::int32_t>::min());
}

TEST(Conversion, ToDouble) {
  MpFloat neg_zero(64);
  mpfr_set_zero(neg_zero.raw(), -1);
  // Just above half the smallest subnormal: rounded to 53 bits it is the
  // tie 2^-1075, which the subnormal grid rounds to even (zero).
  MpFloat half_tiny = one_plus(1, 60);
  mpfr_mul_2si(half_tiny.raw(), half_tiny.raw(), -1075, MPFR_RNDN);
  MpFloat big = D(1.0, 128);
  mpfr_mul_2si(big.raw(), big.raw(), 1024, MPFR_RNDN);
  // The value is still below 2^1024, so the infinity comes from the rounding alone, unlike big,
  // which is already out of range.
  MpFloat nearly_big = one_plus(1, 60);  // (2 - 2^-59) * 2^1023 rounds up to 2^1024
  mpfr_ui_sub(nearly_big.raw(), 3, nearly_big.raw(), MPFR_RNDN);
  mpfr_mul_2si(nearly_big.raw(), nearly_big.raw(), 1023, MPFR_RNDN);
  // 2^-1074 is the smallest subnormal double and has to survive exactly.
  MpFloat tiny = D(1.0);
  mpfr_mul_2si(tiny.raw(), tiny.raw(), -1074, MPFR_RNDN);
  struct Case {
    MpFloat x;
    double want;
  };
  // Near 1 the doubles are 2^-52 apart. 1 + 2^-53 lies halfway and goes to the even 1, while 1 + 3
  // * 2^-54 is past halfway and goes up. The sticky case is 1 + 2^-53 + 2^-64: its last bit is the
  // 65th, in the second word, and it alone turns the tie into a step up. An MpFloat that was given
  // no value is NaN.
  const Case cases[] = {
      {one_plus(1, 53), 1.0},                          // tie to even
      {one_plus(3, 54), 1.0 + std::ldexp(1.0, -52)},   // above the tie
      {one_plus(1, 53, 54), 1.0},                      // tie within one word
      {one_plus((1ul << 11) + 1, 64, 192), 1.0 + std::ldexp(1.0, -52)},  // sticky bit in a lower word
      {neg_zero, 0.0},
      {D(-2.5), -2.5},
      {MpFloat(64), NAN},
      {D(-INFINITY), -INFINITY},
      {tiny, std::ldexp(1.0, -1074)},
      {half_tiny, 0.0},
      {big, INFINITY},
      {nearly_big, INFINITY},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same_double(mpf_to_f64(c.x), c.want)) << text(c.x) << " -> " << mpf_to_f64(c.x);
  }
}

TEST(Conversion, Round) {
  // To 53 bits, keeping the storage precision.
  MpFloat up = one_plus((1ul << 27) + 1, 80);  // 1 + 2^-53 + 2^-80
  MpFloat r = mpf_round(up, 53);
  // Only the value is shortened to 53 bits; the number keeps its 128 bits of storage.
  EXPECT_EQ(r.prec(), 128u);
  // The 2^-80 puts the value above the tie, so it goes up to 1 + 2^-52.
  EXPECT_TRUE(same(r, one_plus(1, 52)));
  EXPECT_TRUE(same(mpf_round(one_plus(1, 53), 53), D(1.0)));          // tie to even, down
  // 1 + 3 * 2^-53 lies halfway between 1 + 2^-52 and 1 + 2 * 2^-52, and the second has the even
  // last bit.
  EXPECT_TRUE(same(mpf_round(one_plus(3, 53), 53), one_plus(2, 52)));  // tie to even, up
  // A carry out of the top bit moves the exponent.
  MpFloat all_ones = one_plus(1, 60);
  mpfr_ui_sub(all_ones.raw(), 2, all_ones.raw(), MPFR_RNDN);  // 1 - 2^-60
  // All 60 bits are ones, so rounding to 10 carries through the whole mantissa and leaves 1.0.
  EXPECT_TRUE(same(mpf_round(all_ones, 10), D(1.0)));
  // At the largest exponent the carry gives an infinity of the sign.
  MpFloat top = all_ones;
  mpfr_neg(top.raw(), top.raw(), MPFR_RNDN);
  // MPFR mantissas lie in [1/2, 1), so this number has exactly the largest exponent and is still
  // finite. The carry in the rounding below needs an exponent one higher.
  mpfr_mul_2si(top.raw(), top.raw(), std::numeric_limits<std::int32_t>::max(), MPFR_RNDN);
  ASSERT_FALSE(top.is_inf());
  EXPECT_TRUE(same(mpf_round(top, 10), D(-INFINITY)));
  // Unchanged: bits of 0, bits at least the storage, NaN.
  EXPECT_TRUE(same(mpf_round(up, 0), up));
  EXPECT_TRUE(same(mpf_round(up, 128), up));
  EXPECT_TRUE(mpf_round(MpFloat(64), 3).is_nan());
}

// mpf_round against MPFR's own rounding, with the rounding point at word
// boundaries and inside words, on mantissas with long runs of ones and
// zeros (carries across words, ties, sticky bits far below).
TEST(Conversion, RoundMatchesMpfrAcrossWords) {
  // A fixed seed makes a failing number come up again on the next run.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 4000; ++i) {
    // From 65 to 464 bits, so each number takes at least two 64-bit words.
    std::uint64_t prec = 65 + rng() % 400;
    MpFloat x(prec);
    mpfr_set_ui(x.raw(), 1, MPFR_RNDN);
    // 1 + runs of ones at random places: 2^-a - 2^-b for a < b.
    for (int runs = 0; runs < 3; ++runs) {
      // The run is up to 130 bits long, enough to cover a whole word and reach into its
      // neighbours.
      long a = 1 + static_cast<long>(rng() % prec), b = a + 1 + static_cast<long>(rng() % 130);
      MpFloat t(prec);
      mpfr_set_ui_2exp(t.raw(), 1, -a, MPFR_RNDN);
      mpfr_add(x.raw(), x.raw(), t.raw(), MPFR_RNDZ);
      mpfr_set_ui_2exp(t.raw(), 1, -b, MPFR_RNDN);
      // Rounding toward zero matters when 2^-b lies below the last bit: the subtraction then
      // leaves ones down to the end of the mantissa, where rounding to nearest could undo it.
      mpfr_sub(x.raw(), x.raw(), t.raw(), MPFR_RNDZ);
    }
    if (rng() & 1) mpfr_neg(x.raw(), x.raw(), MPFR_RNDN);
    // Half the cases round at a word boundary. For prec = 200 the choices are 64, 128 and 192. As
    // prec is at least 65, (prec - 1) / 64 is at least 1 and the remainder is defined. The other
    // half take any count from 1 to prec - 1.
    std::uint64_t bits = rng() % 2 ? 64 * (1 + rng() % ((prec - 1) / 64)) : 1 + rng() % (prec - 1);
    MpFloat want = x;
    mpfr_prec_round(want.raw(), static_cast<mpfr_prec_t>(bits), MPFR_RNDN);
    // Widening back is exact, since bits is below prec. It gives the expected number the storage
    // precision that mpf_round keeps.
    mpfr_prec_round(want.raw(), static_cast<mpfr_prec_t>(prec), MPFR_RNDN);
    MpFloat got = mpf_round(x, bits);
    ASSERT_TRUE(same(got, want)) << text(x) << " to " << bits << " bits: " << text(got) << " vs " << text(want);
    EXPECT_EQ(got.prec(), prec);
  }
}

// The one-word view of a double holds what MPFR's own conversion gives, the
// sign of zero, subnormals and the ends of the range included.
TEST(Conversion, DoubleViewIsExact) {
  // Besides ordinary values the list has the smallest and the largest subnormal, the smallest
  // normal number and the largest finite double.
  std::vector<double> xs = {0.0, -0.0, 1.0, -1.5, 0.1, 4.9406564584124654e-324, -2.2250738585072009e-308,
                            2.2250738585072014e-308, 1.7976931348623157e308, INFINITY, -INFINITY, NAN};
  std::mt19937_64 rng(5);
  // Random bit patterns spread over all exponents, where random values from a range would seldom
  // hit subnormals or NaN.
  for (int i = 0; i < 20000; ++i) xs.push_back(std::bit_cast<double>(rng()));
  for (double x : xs) {
    // The caller supplies the word for the mantissa, so it has to live as long as the view is
    // used. The view is not set up by mpfr_init and is not cleared.
    mp_limb_t limb[1];
    mpfr_t view;
    mpf_view_double(view, limb, x);
    MpFloat want = D(x, 64);
    MpFloat got(64);
    // A double has 53 significant bits at most, so the copy into 64 bits loses nothing.
    mpfr_set(got.raw(), view, MPFR_RNDN);
    ASSERT_TRUE(same(got, want)) << x;
  }
}

TEST(Conversion, Overflow) {
  // The exponent range is the signed 32-bit one on every thread.
  MpFloat x = D(1.0, 64);
  // 1.0 is 0.5 * 2^1 in MPFR and has exponent 1, so this shift lands on the largest exponent. A
  // shift by one more overflows.
  mpfr_mul_2si(x.raw(), x.raw(), std::numeric_limits<std::int32_t>::max() - 1, MPFR_RNDN);
  EXPECT_FALSE(x.is_inf());
  mpfr_mul_2si(x.raw(), x.raw(), 1, MPFR_RNDN);
  EXPECT_TRUE(x.is_inf());
}

TEST(Conversion, FromDecimal) {
  MpFloat tenth(136);
  mpfr_set_str(tenth.raw(), "0.1", 10, MPFR_RNDN);
  EXPECT_TRUE(same(mpf_from_decimal("0.1", 136), tenth));
  EXPECT_TRUE(same(mpf_from_decimal("+1E-1", 136), tenth));
  EXPECT_TRUE(same(mpf_from_decimal(".1", 136), tenth));
  EXPECT_TRUE(same(mpf_from_decimal("-2.50e+2", 64), D(-250)));
  EXPECT_TRUE(same(mpf_from_decimal("7.", 64), D(7)));
  EXPECT_TRUE(same(mpf_from_decimal("-inf", 64), D(-INFINITY)));
  EXPECT_TRUE(same(mpf_from_decimal("INF", 64), D(INFINITY)));
  // An exponent out of range is still a well-formed number and gives infinity, not the NaN of a
  // refusal.
  EXPECT_TRUE(same(mpf_from_decimal("1e999999999999", 64), D(INFINITY)));
  EXPECT_EQ(mpf_from_decimal("0.1", 136).prec(), 136u);
  // NaN is the sign of refusal, so the text "nan" cannot be told from a malformed one. Surrounding
  // spaces are refused here too.
  for (const char* bad : {"", "abc", "nan", "NaN", "1.2.3", "1e", "e5", ".", "-", " 1", "1 ", "0x10", "1_0",
                          "infinity", "@inf@", "1e+"}) {
    EXPECT_TRUE(mpf_from_decimal(bad, 100).is_nan()) << '"' << bad << '"';
  }
}

TEST(Conversion, ValueToMpf) {
  AtPrecision at(53);
  // Conversions work at 64 bits at least.
  std::optional<MpFloat> third = value_to_mpf(Q(1, 3));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->prec(), 64u);
  MpFloat want(64);
  mpfr_set_ui(want.raw(), 1, MPFR_RNDN);
  mpfr_div_ui(want.raw(), want.raw(), 3, MPFR_RNDN);
  EXPECT_TRUE(same(*third, want));
  EXPECT_TRUE(same(*value_to_mpf(I(-7)), D(-7)));
  // INT64_MAX needs 63 bits. Passing through a double would round it to 2^63.
  EXPECT_TRUE(same(*value_to_mpf(I(INT64_MAX)), MpFloat::from_i64(INT64_MAX, 64)));
  EXPECT_TRUE(same(*value_to_mpf(B(true)), D(1)));
  EXPECT_TRUE(same(*value_to_mpf(F(0.1)), D(0.1)));
  // 2^70 + 1 rounds to 64 bits.
  EXPECT_TRUE(same(*value_to_mpf(bigint_to_value((mpz_class(1) << 70) + 1)), D(std::ldexp(1.0, 70))));
  MpFloat wide = mpf_from_decimal("0.1", 300);
  // An Mpf keeps its own 300 bits and is not cut to the working precision.
  std::optional<MpFloat> kept = value_to_mpf(mpf_value(wide));
  EXPECT_EQ(kept->prec(), 300u);
  EXPECT_TRUE(same(*kept, wide));
  // Text is not converted here, even when it spells a number. A Complex is refused even with a
  // zero imaginary part.
  EXPECT_FALSE(value_to_mpf(S("1")));
  EXPECT_FALSE(value_to_mpf(Value::none()));
  EXPECT_FALSE(value_to_mpf(Value::from_complex(1, 0)));
  {
    AtPrecision wider(200);
    // Above 64 bits the working precision decides the width.
    EXPECT_EQ(value_to_mpf(I(3))->prec(), 200u);
  }
}

TEST(Conversion, ToValue) {
  MpFloat third = mpf_from_decimal("0.333333333333333333333333333333", 200);
  {
    AtPrecision at(53);
    EXPECT_TRUE(IsFloat(mpf_to_value(third), mpf_to_f64(third)));
  }
  {
    // 54 is the first precision above that of a double, and the number already stays an Mpf.
    AtPrecision at(54);
    EXPECT_TRUE(IsMpf(mpf_to_value(third), third));
  }
  {
    AtPrecision at(136);
    PyResult v = mpf_to_value(third);
    EXPECT_TRUE(IsMpf(v, third));
    // Printed at double precision.
    EXPECT_EQ(value_repr(*v), "mpf('0.3333333333333333')");
  }
}

TEST(Constructor, ExtendedPrecision) {
  AtPrecision at(136);
  // The constructor removes the surrounding blanks itself, as mpf_from_decimal refuses them.
  PyResult tenth = builtin_mpf(S(" 0.1 "));
  EXPECT_TRUE(IsMpf(tenth, mpf_from_decimal("0.1", 136)));
  EXPECT_EQ(value_repr(*tenth), "mpf('0.1')");
  EXPECT_TRUE(IsMpf(builtin_mpf(S("\t-inf\n")), D(-INFINITY)));
  EXPECT_TRUE(IsMpf(builtin_mpf(I(2)), D(2)));
  EXPECT_TRUE(IsMpf(builtin_mpf(Q(1, 3)), *value_to_mpf(Q(1, 3))));
  // A wider Mpf is rounded to the working precision.
  EXPECT_TRUE(IsMpf(builtin_mpf(mpf_value(mpf_from_decimal("0.1", 400))), mpf_from_decimal("0.1", 136)));
  EXPECT_TRUE(IsErr(builtin_mpf(S("abc")), kValue, "cannot create mpf from 'abc'"));
  EXPECT_TRUE(IsErr(builtin_mpf(S("nan")), kValue, "cannot create mpf from 'nan'"));
  // The message quotes the text as it was given, blank included, not the trimmed one.
  EXPECT_TRUE(IsErr(builtin_mpf(S(" ")), kValue, "cannot create mpf from ' '"));
  // Text with an apostrophe is quoted in double quotes, as Python's repr does.
  EXPECT_TRUE(IsErr(builtin_mpf(S("it's")), kValue, "cannot create mpf from \"it's\""));
  // Bad text is a ValueError, while a value of an unsuitable kind is a TypeError.
  EXPECT_TRUE(IsErr(builtin_mpf(L({I(1)})), kType, "cannot create mpf from this value"));
  EXPECT_TRUE(IsErr(builtin_mpf(Value::from_complex(1, 1)), kType, "cannot create mpf from this value"));
}

TEST(Constructor, DoublePrecision) {
  AtPrecision at(53);
  EXPECT_TRUE(IsFloat(builtin_mpf(I(2)), 2.0));
  EXPECT_TRUE(IsFloat(builtin_mpf(M(0.1, 300)), 0.1));
  // At 53 bits even well-formed text is refused, and as a TypeError; the same kind of text is
  // parsed at 136 bits.
  EXPECT_TRUE(IsErr(builtin_mpf(S("1.5")), kType, "a number is required"));
}

TEST(Constants, PiAndE) {
  for (std::uint64_t bits : {2u, 53u, 100u, 136u, 1000u}) {
    MpFloat pi = mp_const_pi(bits), e = mp_const_e(bits);
    EXPECT_EQ(pi.prec(), bits);
    EXPECT_EQ(e.prec(), bits);
    MpFloat want(bits);
    mpfr_const_pi(want.raw(), MPFR_RNDN);
    EXPECT_TRUE(same(pi, want)) << bits;
    // e from its series with exact rationals: both ends of the bracket
    // [S_N, S_N + 2/(N+1)!] round to the same number.
    mpq_class sum = 0, term = 1, upper;
    // Each pass adds 1/(n-1)! and then turns term into 1/n!. After the last pass sum ends with
    // 1/398! and term is 1/399!.
    for (unsigned n = 1; n < 400; ++n) {
      sum += term;
      term /= n;
    }
    // The rest of the series is less than twice its first term, so e lies between sum and upper.
    // The gap, about 10^-866, is far below the last of 1000 bits.
    upper = sum + 2 * term;
    MpFloat hi(bits);
    mpfr_set_q(want.raw(), sum.get_mpq_t(), MPFR_RNDN);
    mpfr_set_q(hi.raw(), upper.get_mpq_t(), MPFR_RNDN);
    // Rounding keeps order, so when both ends round to the same number, e between them does too.
    // Without this check want would not be proven to be e rounded correctly.
    ASSERT_TRUE(same(want, hi));
    EXPECT_TRUE(same(e, want)) << bits;
  }
}

TEST(Constants, PiAtTheWorkingPrecision) {
  {
    AtPrecision at(53);
    EXPECT_TRUE(IsFloat(mp_pi(), 3.141592653589793));
  }
  AtPrecision at(100);
  Value first = mp_pi();
  ASSERT_TRUE(first.is_mpf());
  EXPECT_EQ(first.mpf().prec(), 100u);
  EXPECT_TRUE(same(first.mpf(), mp_const_pi(100)));
  Value second = mp_pi();
  EXPECT_TRUE(value_eq(first, second));
  // Equal values could come from two computations; a shared payload shows that the second call
  // reused the first result.
  EXPECT_TRUE(first.same_payload(second));  // from the cache
}

}  // namespace
}  // namespace ov::mptest
