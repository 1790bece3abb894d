// The double a multiprecision number shows as: its twelve significant
// digits rounded once from the number itself, read as a double, whether the
// nearest double tells them at a glance or the digits are written out.
#include "brellan/shared/shown.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <charconv>
#include <string_view>

#include "brellan/shared/run_state.h"
#include "engine/base/num.h"
#include "engine/mp/mpfloat.h"
#include "tests/xorshift.h"

namespace brellan {
namespace {

// The number's twelve digits written out and read back: what it shows as.
double written_out(const ov::MpFloat& x) {
  char digits[16];
  mpfr_exp_t exponent = 0;
  mpfr_get_str(digits, &exponent, 10, 12, x.raw(), MPFR_RNDN);
  const bool negative = digits[0] == '-';
  const char* d = digits + (negative ? 1 : 0);
  char text[48] = {d[0], '.'};
  for (int i = 1; i < 12; ++i) text[i + 1] = d[i];
  text[13] = 'e';
  char* end = std::to_chars(text + 14, text + sizeof text, static_cast<long long>(exponent) - 1).ptr;
  const double v = ov::parse_decimal(std::string_view(text, static_cast<std::size_t>(end - text))).value_or(0.0);
  return negative ? -v : v;
}

ov::MpFloat at(const char* decimal, std::uint64_t bits = 200) { return ov::mpf_from_decimal(decimal, bits); }

TEST(ShownDouble, IsTheTwelveDigitsOfTheNumberItself) {
  // Halfway between two twelve-digit decimals, and a hair either side, where
  // the nearest double alone would round the wrong way.
  for (const char* decimal :
       {"1.234567890125", "1.2345678901250000000000001", "1.2345678901249999999999999", "-9.999999999995",
        "9.9999999999949999999999", "0.1", "2.5e-300", "7e300", "1e-310", "4.9e-324", "1e-400", "1.5e400",
        "123456789012.5", "-0.000123456789012500000000001"}) {
    const ov::MpFloat x = at(decimal);
    EXPECT_EQ(shown_double(x), written_out(x)) << decimal;
  }
  ov::testing_random::Xorshift64 random{0x2545f4914f6cdd1dull};
  for (int i = 0; i < 20000; ++i) {
    // Twelve random digits and a half, nudged by a few units of 2^-120.
    char decimal[48] = "0.";
    char* end = std::to_chars(decimal + 2, decimal + 20, 100000000000ull + random() % 900000000000ull).ptr;
    *end++ = '5';
    *end++ = 'e';
    end = std::to_chars(end, decimal + sizeof decimal - 1, static_cast<int>(random() % 80) - 40).ptr;
    *end = '\0';
    ov::MpFloat x = at(decimal, 120);
    const long nudge = static_cast<long>(random() % 7) - 3;
    for (long k = 0; k < (nudge < 0 ? -nudge : nudge); ++k)
      nudge < 0 ? mpfr_nextbelow(x.raw()) : mpfr_nextabove(x.raw());
    ASSERT_EQ(shown_double(x), written_out(x)) << decimal << " nudged " << nudge;
    // And a number of twenty random digits, mostly far from a tie.
    end = std::to_chars(decimal + 2, decimal + 40, random()).ptr;
    *end = '\0';
    const ov::MpFloat y = at(decimal, 120);
    ASSERT_EQ(shown_double(y), written_out(y)) << decimal;
  }
}

// A multiprecision number within its bound shows as it does exactly where
// both ends of the bound show the same twelve digits: bounds from a few
// units of the run's bits to a few units of the 13th digit, about numbers
// that lie on a tie, a hair beside one, or anywhere.
TEST(ShownCertain, AMultiprecisionNumberIsCertainWhereBothEndsOfItsBoundShowAlike) {
  ov::testing_random::Xorshift64 random{0x9e3779b97f4a7c15ull};
  for (const std::uint64_t bits : {128u, 256u}) {
    const Route::Run run(true, bits);
    for (int i = 0; i < 4000; ++i) {
      char decimal[48] = "0.";
      char* end = std::to_chars(decimal + 2, decimal + 20, 100000000000ull + random() % 900000000000ull).ptr;
      if (random() % 2) *end++ = '5';
      *end++ = 'e';
      end = std::to_chars(end, decimal + sizeof decimal - 1, static_cast<int>(random() % 600) - 300).ptr;
      *end = '\0';
      ov::MpFloat x = at(decimal, bits);
      for (long k = static_cast<long>(random() % 5); k > 0; --k) mpfr_nextabove(x.raw());
      const double e = std::ldexp(1.0 + static_cast<double>(random() % 1000) / 100, static_cast<int>(random() % 90));
      // Both ends at more bits than the bound reaches.
      ov::MpFloat step(bits + 128), low(bits + 128), high(bits + 128);
      mpfr_mul_d(step.raw(), x.raw(), std::ldexp(e, -static_cast<int>(bits)), MPFR_RNDN);
      mpfr_sub(low.raw(), x.raw(), step.raw(), MPFR_RNDN);
      mpfr_add(high.raw(), x.raw(), step.raw(), MPFR_RNDN);
      ASSERT_EQ(shown_certain(ov::mpf_value(x), e), written_out(low) == written_out(high))
          << decimal << " within " << e << " units of 2^-" << bits;
    }
  }
}

}  // namespace
}  // namespace brellan
