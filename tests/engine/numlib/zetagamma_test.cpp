// The incomplete gamma integral and the factorial at the working precision,
// pinned to the last bit: whole orders through the series (their division
// by a word), half-whole and fractional orders through the continued
// fraction, ends read at the working precision and at 64 bits more, widths
// on and off whole 64-bit words, and factorials below and above the size
// where the exact integer is rounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/mp/mpfloat.h"
#include "engine/numlib/zetagamma.h"
#include "engine/script/value.h"

namespace ov {
namespace {

// With no precision given, %Ra writes the value exactly in base 16, so two strings match only when
// the numbers agree to the last bit. Trailing zeros are dropped: 24 prints as 0x1.8p+4 at 200 bits
// and would print the same at 64.
std::string hex(const MpFloat& x) {
  char* s = nullptr;
  mpfr_asprintf(&s, "%Ra", x.raw());
  // mpfr allocated the buffer, so the text is copied out first and the buffer then goes back
  // through mpfr_free_str, which matches mpfr's own allocation functions.
  std::string out(s);
  mpfr_free_str(s);
  return out;
}

// The order and the two ends are decimal text, not doubles, because the number of bits they are
// read with is part of the test. 12.6 has no finite binary form, so its value depends on the
// reading width; 39.5 is exact and reads the same at both.
struct GammaCase {
  const char* a;
  const char* x0;
  const char* x1;
  // The precision asked of the result, in bits; the reading width varies separately and does not
  // change it.
  unsigned prec;
  const char* expected;        // the arguments read at the working precision
  const char* expected_wider;  // read with 64 bits more
};

TEST(ZetaGammaPinned, IncompleteGammaToTheLastBit) {
  // The two strings of a row differ only where the reading error of an end reaches the last bits:
  // order 31 up to 12.6 at 136 bits ends in bbf08 or bbec. The rows for order 40 up to 39.5 also
  // check one another: the 192-bit digits run on as fffbda01018b, and at 160 bits the last hex
  // digit must be even, so 01.018b, just above the midpoint of 00 and 02, rounds up and that row
  // ends in fffbda02.
  const GammaCase cases[] = {
      {"3", "0", "12.6", 136,
       "0x1.ffd6e7ae026de1a2106079b1888a0903e8p+0",
       "0x1.ffd6e7ae026de1a2106079b1888a0903e8p+0"},
      {"31", "0", "12.6", 136,
       "0x7.685a9982d660293517da4c98e6c65bbf08p+88",
       "0x7.685a9982d660293517da4c98e6c65bbecp+88"},
      {"61", "0", "12.6", 136,
       "0x9.26de8d7f1c3179609b9fd78e9a9d80282p+196",
       "0x9.26de8d7f1c3179609b9fd78e9a9d80274p+196"},
      {"7", "0", "12.6", 136,
       "0x2.b87f2578c67daeac997ff5f122a8a6b59p+8",
       "0x2.b87f2578c67daeac997ff5f122a8a6b59p+8"},
      {"13", "0", "12.6", 136,
       "0xe.0e6009210f4926747e44e928caad05b26p+24",
       "0xe.0e6009210f4926747e44e928caad05b25p+24"},
      {"2", "0", "0.001", 64,
       "0x8.620d7289bfc8fd5p-24",
       "0x8.620d7289bfc8fd6p-24"},
      {"40", "0", "39.5", 128,
       "0x1.bfa1c330c3c924de256470b95cb3ee72p+152",
       "0x1.bfa1c330c3c924de256470b95cb3ee72p+152"},
      {"40", "0", "39.5", 192,
       "0x1.bfa1c330c3c924de256470b95cb3ee72fffbda01018b0622p+152",
       "0x1.bfa1c330c3c924de256470b95cb3ee72fffbda01018b0622p+152"},
      {"40", "0", "39.5", 256,
       "0x1.bfa1c330c3c924de256470b95cb3ee72fffbda01018b062145aaee9cbbbe9a48p+152",
       "0x1.bfa1c330c3c924de256470b95cb3ee72fffbda01018b062145aaee9cbbbe9a48p+152"},
      {"40", "0", "39.5", 320,
       "0x1.bfa1c330c3c924de256470b95cb3ee72fffbda01018b062145aaee9cbbbe9a479d5debcbb46389fcp+152",
       "0x1.bfa1c330c3c924de256470b95cb3ee72fffbda01018b062145aaee9cbbbe9a479d5debcbb46389fcp+152"},
      {"100", "0", "3.3", 63,
       "0x1.da55a9175697a984p+160",
       "0x1.da55a9175697a8d4p+160"},
      {"100", "0", "3.3", 191,
       "0x1.da55a9175697a8d4c3d9b1d87fe55edef74509c5bad7639p+160",
       "0x1.da55a9175697a8d4c3d9b1d87fe55edef74509c5bad762e4p+160"},
      {"0.5", "0", "121", 169,
       "0x1.c5bf891b4ef6aa79c3b0520d5db9383fe3921546f6p+0",
       "0x1.c5bf891b4ef6aa79c3b0520d5db9383fe3921546f6p+0"},
      {"30.5", "0", "121", 169,
       "0x2.60b5be093902fe87b215e060c63c87db683942e454p+104",
       "0x2.60b5be093902fe87b215e060c63c87db683942e454p+104"},
      {"60.5", "0", "121", 169,
       "0x2.429f733cbcffb32f52b21dc8e9577177773af8603cp+268",
       "0x2.429f733cbcffb32f52b21dc8e9577177773af8603cp+268"},
      {"2.25", "1.5", "7.75", 100,
       "0xb.5df0f202276dea11196781b3p-4",
       "0xb.5df0f202276dea11196781b3p-4"},
      {"5", "6", "inf", 200,
       "0x6.d7631b78ee750c09eac02c702d65180cc4cac679a1320934ep+0",
       "0x6.d7631b78ee750c09eac02c702d65180cc4cac679a1320934ep+0"},
      {"5", "0", "inf", 200,
       "0x1.8p+4",
       "0x1.8p+4"},
      {"1e-5", "0", "0.5", 150,
       "0x1.869edceef085e6a17b64c7b0157021bba52a38p+16",
       "0x1.869edceef085e6a17b64c7b0157021bba52a38p+16"},
      {"1234.5", "1200", "1300", 120,
       "0x1.c66625969ddbbff695fa9f24a087a4p+10892",
       "0x1.c66625969ddbbff695fa9f24a087a4p+10892"},
      {"17", "3", "30", 400,
       "0x1.2f499c63e6adc6d5f7df27f04d384e712fe9ab564f7a4e2bbb992dfa6c937261eb4d86edf7f861d89bf171c4b746bdd87d5ep+44",
       "0x1.2f499c63e6adc6d5f7df27f04d384e712fe9ab564f7a4e2bbb992dfa6c937261eb4d86edf7f861d89bf171c4b746bdd87d5ep+44"},
      {"40", "0", "39.5", 96,
       "0x1.bfa1c330c3c924de256470bap+152",
       "0x1.bfa1c330c3c924de256470bap+152"},
      {"40", "0", "39.5", 160,
       "0x1.bfa1c330c3c924de256470b95cb3ee72fffbda02p+152",
       "0x1.bfa1c330c3c924de256470b95cb3ee72fffbda02p+152"},
      {"31", "0", "12.6", 224,
       "0x7.685a9982d660293517da4c98e6c65bbec1d9597e1c590f2a27139c6p+88",
       "0x7.685a9982d660293517da4c98e6c65bbec1d9597e1c590f2a27139c18p+88"},
      {"61", "0", "12.6", 160,
       "0x9.26de8d7f1c3179609b9fd78e9a9d80273cb34bp+196",
       "0x9.26de8d7f1c3179609b9fd78e9a9d80273cb34a1p+196"},
      {"9", "0", "0.75", 288,
       "0x1.170b6e0104c7e7940fa962d59a35e7e34663f8f0653065dd8944341baa7aa9ac8cff59bp-8",
       "0x1.170b6e0104c7e7940fa962d59a35e7e34663f8f0653065dd8944341baa7aa9ac8cff59bp-8"},
  };
  for (const GammaCase& c : cases) {
    // A 136-bit row reads its arguments at 136 bits and then at 200, while the result stays at
    // 136. Any difference between the two answers therefore comes from reading the decimals.
    for (const unsigned extra : {0u, 64u}) {
      const std::uint64_t bits = c.prec + extra;
      // The result precision is passed on its own, so with 64 extra bits the arguments are wider
      // than the answer they lead to.
      PyResultOf<MpFloat> r = gammainc_mp(mpf_from_decimal(c.a, bits), mpf_from_decimal(c.x0, bits),
                                          mpf_from_decimal(c.x1, bits), c.prec);
      // ASSERT leaves the test at the first failed call, because the lines below read a value that
      // a failed result does not hold.
      ASSERT_TRUE(r.ok()) << c.a << " " << c.x0 << " " << c.x1;
      // The hex text cannot show the width of a number that ends in zero bits, so the precision is
      // checked separately.
      EXPECT_EQ(r.value().prec(), c.prec);
      // hex returns a std::string, so this compares characters and not pointers.
      EXPECT_EQ(hex(r.value()), extra == 0 ? c.expected : c.expected_wider)
          << "a " << c.a << ", " << c.x0 << " .. " << c.x1 << " at " << c.prec << "+" << extra << " bits";
    }
  }
}

// One expected string is enough here: n is a whole number passed exactly, so there is no reading
// width to vary.
struct FactorialCase {
  long n;
  unsigned prec;
  const char* expected;
};

// mpmath_factorial takes no precision argument. It follows the working precision, so each case has
// to set that before the call.
TEST(ZetaGammaPinned, FactorialToTheLastBit) {
  // 20! is 62 bits long but its low 18 bits are zero, so 44 bits hold it and all five widths share
  // one string. 60! is longer: its digits run on as 9f525dcf, and since 64 bits allow only an even
  // last hex digit there, that row rounds up to 9f525e.
  const FactorialCase cases[] = {
      {0, 54, "0x1p+0"},
      {0, 64, "0x1p+0"},
      {0, 136, "0x1p+0"},
      {0, 169, "0x1p+0"},
      {0, 300, "0x1p+0"},
      {1, 54, "0x1p+0"},
      {1, 64, "0x1p+0"},
      {1, 136, "0x1p+0"},
      {1, 169, "0x1p+0"},
      {1, 300, "0x1p+0"},
      {20, 54, "0x2.1c3677c82b4p+60"},
      {20, 64, "0x2.1c3677c82b4p+60"},
      {20, 136, "0x2.1c3677c82b4p+60"},
      {20, 169, "0x2.1c3677c82b4p+60"},
      {20, 300, "0x2.1c3677c82b4p+60"},
      {21, 54, "0x2.c5077d36b8c4p+64"},
      {21, 64, "0x2.c5077d36b8c4p+64"},
      {21, 136, "0x2.c5077d36b8c4p+64"},
      {21, 169, "0x2.c5077d36b8c4p+64"},
      {21, 300, "0x2.c5077d36b8c4p+64"},
      {60, 54, "0x1.18b5727f009f5p+272"},
      {60, 64, "0x1.18b5727f009f525ep+272"},
      {60, 136, "0x1.18b5727f009f525dcfe0d58e8653c742dep+272"},
      {60, 169, "0x1.18b5727f009f525dcfe0d58e8653c742de9d889c2fp+272"},
      {60, 300, "0x1.18b5727f009f525dcfe0d58e8653c742de9d889c2efe3c5516f887p+272"},
      {170, 54, "0xa.55bc3220c31c8p+1016"},
      {170, 64, "0xa.55bc3220c31c791p+1016"},
      {170, 136, "0xa.55bc3220c31c79101dd27c41796361db8p+1016"},
      {170, 169, "0xa.55bc3220c31c79101dd27c41796361db82df9bf178p+1016"},
      {170, 300, "0xa.55bc3220c31c79101dd27c41796361db82df9bf1799813a570336f069bcdaf69b2caa90b1dp+1016"},
      {1000, 54, "0x2.a2a773338969bp+8528"},
      {1000, 64, "0x2.a2a773338969b74p+8528"},
      {1000, 136, "0x2.a2a773338969b740de6e2b291fd8dd6ee8p+8528"},
      {1000, 169, "0x2.a2a773338969b740de6e2b291fd8dd6ee62a2b4152p+8528"},
      {1000, 300, "0x2.a2a773338969b740de6e2b291fd8dd6ee62a2b41525ab61cbe52489b6cf344c23231711b6d8p+8528"},
      {4096, 54, "0x4.21d413cb77902p+43248"},
      {4096, 64, "0x4.21d413cb77901808p+43248"},
      {4096, 136, "0x4.21d413cb7790180a8a6321b1ad1c64933p+43248"},
      {4096, 169, "0x4.21d413cb7790180a8a6321b1ad1c64933123ae6354p+43248"},
      {4096, 300, "0x4.21d413cb7790180a8a6321b1ad1c64933123ae63536771095e2bd9f0c02a3c58167b5724a4p+43248"},
      {4097, 136, "0x4.2216310cb447910c0b0bc7e3c837365978p+43260"},
      {5000, 136, "0x1.7873ad84e7779ca09615e4f7f8731fd602p+54232"},
  };
  // The working precision is shared state that outlives this test, so the value found on entry is
  // kept and put back after the loop.
  const std::uint64_t saved = get_precision();
  for (const FactorialCase& c : cases) {
    set_precision(c.prec);
    PyResult r = mpmath_factorial(Value::from_int(c.n));
    // The && keeps value() from being read on a failed result, and is_mpf() has to hold before
    // mpf() is used below.
    ASSERT_TRUE(r.ok() && r.value().is_mpf()) << c.n;
    EXPECT_EQ(hex(r.value().mpf()), c.expected) << c.n << "! at " << c.prec << " bits";
  }
  set_precision(saved);
}

}  // namespace
}  // namespace ov
