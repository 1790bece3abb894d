/*
 * Checks how texts and script values become exact fractions, through fraction_from_text directly
 * and through builtin_fraction, which takes the constructor's argument list. Parsed values are
 * compared as GMP rationals, which match only when both sides are in lowest terms. Text failures
 * are mostly compared as whole PyError values, so a change of kind or of wording shows up here.
 */
#include "engine/script/fraction.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace ov::testing {
namespace {

::testing::AssertionResult Reads(const char* text, const mpq_class& want) {
  auto r = fraction_from_text(text);
  if (r.ok() && *r == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "'" << text << "' gives "
                                       << (r.ok() ? r->get_str() : error_kind_name(r.error()));
}

mpq_class q(const char* s) {
  // GMP keeps a parsed rational as written, and its equality test compares numerators and
  // denominators separately. Without canonicalize, 6/8 would not equal 3/4.
  mpq_class v(s);
  v.canonicalize();
  return v;
}

TEST(FractionTextTest, ValidTexts) {
  EXPECT_TRUE(Reads("3/4", q("3/4")));
  EXPECT_TRUE(Reads(" -3/4 ", q("-3/4")));
  EXPECT_TRUE(Reads("6/8", q("3/4")));
  EXPECT_TRUE(Reads("+007/0014", q("1/2")));
  EXPECT_TRUE(Reads("1.25", q("5/4")));
  EXPECT_TRUE(Reads("-.5", q("-1/2")));
  EXPECT_TRUE(Reads("5.", q("5")));
  EXPECT_TRUE(Reads("1e-3", q("1/1000")));
  EXPECT_TRUE(Reads("2.5E+2", q("250")));
  EXPECT_TRUE(Reads("000", q("0")));
  EXPECT_TRUE(Reads("-0.0e-5", q("0")));
  // A no-break space in front and an ideographic space behind are stripped just like ASCII blanks.
  EXPECT_TRUE(Reads("\u00a0\t12\u3000", q("12")));
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, 100000);
  EXPECT_TRUE(Reads("1e100000", mpq_class(p)));
  EXPECT_TRUE(Reads("1e-100000", mpq_class(1) / mpq_class(p)));
  // One digit after the point lowers the exponent from -99998 to -99999, so the value is 15 /
  // 10^99999, and p / 10 is that denominator.
  EXPECT_TRUE(Reads("1.5e-99998", mpq_class(15) / mpq_class(p / 10)));
}

TEST(FractionTextTest, InvalidTexts) {
  // An exponent too long for 64 bits makes the text an invalid literal, not an exponent beyond the
  // bound. The last entry is a non-ASCII digit, which is refused too.
  for (const char* text : {"3/-4", "3 / 4", "/4", "3/", "1_0/3", "1/2/3", ".", "e5", "1e", "1e+", "1.2.3", "",
                           "  ", "+-1", "1 2", "0x10", "inf", "1e99999999999999999999", "\u0661"}) {
    auto r = fraction_from_text(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), err_value("Invalid literal for Fraction: " + str_repr(text))) << text;
  }
  EXPECT_EQ(fraction_from_text("3/-4").error().message, "Invalid literal for Fraction: '3/-4'");
}

TEST(FractionTextTest, LimitsAndZeroDivision) {
  EXPECT_EQ(fraction_from_text("3/0").error(), err_zero_division());
  EXPECT_EQ(fraction_from_text("0/0").error(), err_zero_division());
  const PyError beyond = err_unsupported("a decimal exponent beyond 100000");
  EXPECT_EQ(fraction_from_text("1e100001").error(), beyond);
  // A zero mantissa does not excuse the exponent: the bound is checked even though the value would
  // be 0.
  EXPECT_EQ(fraction_from_text("0e200000").error(), beyond);
  EXPECT_EQ(fraction_from_text("1e-100001").error(), beyond);
  // This is the lowest 64-bit integer, whose negation does not fit in 64 bits, so the bound has to
  // hold without overflowing on it.
  EXPECT_EQ(fraction_from_text("1e-9223372036854775808").error(), beyond);
  // The bound applies to the exponent as written, not to the reduced value.
  EXPECT_EQ(fraction_from_text("100e-100002").error(), beyond);
  // The digits after the point count into the exponent.
  std::string many = "0." + std::string(100000, '0') + "1";
  // 100000 zeros and the 1 make 100001 digits after the point, one too many. The next check has
  // 99999 zeros and lands exactly on 100000.
  EXPECT_EQ(fraction_from_text(many).error(), beyond);
  EXPECT_TRUE(fraction_from_text("0." + std::string(99999, '0') + "1").ok());
}

TEST(FractionTest, Constructor) {
  auto make = [](std::vector<Value> args) { return builtin_fraction(args); };
  EXPECT_TRUE(IsFraction(make({I(3), I(6)}), 1, 2));
  EXPECT_TRUE(IsFraction(make({I(4), I(2)}), 2, 1));
  EXPECT_TRUE(IsFraction(make({Q(1, 2), Q(1, 3)}), 3, 2));
  // True counts as 1, and the sign of the denominator moves to the numerator: 1 / -3 becomes -1/3.
  EXPECT_TRUE(IsFraction(make({B(true), I(-3)}), -1, 3));
  EXPECT_TRUE(IsErr(make({I(1), I(0)}), PyErrorKind::ZeroDivision));
  EXPECT_TRUE(IsErr(make({F(1.5), I(2)}), PyErrorKind::Type, "unsupported operand for Fraction"));
  EXPECT_TRUE(IsErr(make({I(1), F(2.0)}), PyErrorKind::Type, "unsupported operand for Fraction"));
  EXPECT_TRUE(IsErr(make({L({I(1)})}), PyErrorKind::Type, "argument should be a string or a Rational instance"));
  EXPECT_TRUE(IsFraction(make({S(" 6/8 ")}), 3, 4));
  EXPECT_TRUE(IsErr(make({S("x")}), PyErrorKind::Value, "Invalid literal for Fraction: 'x'"));
  EXPECT_TRUE(IsFraction(make({F(0.75)}), 3, 4));
  PyResult tenth = make({F(0.1)});
  ASSERT_TRUE(tenth.ok());
  // A float converts exactly, not to the nearest short decimal. The double 0.1 is an odd numerator
  // over 2^55, so nothing cancels and the denominator stays 2^55.
  EXPECT_EQ(tenth->as_fraction().get_den(), mpz_class(1) << 55);
  EXPECT_TRUE(IsErr(make({F(NAN)}), PyErrorKind::Value, "cannot convert NaN to integer ratio"));
  EXPECT_TRUE(IsErr(make({F(INFINITY)}), PyErrorKind::Overflow));
  PyResult big = make({Pow2(70)});
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big->as_fraction(), mpq_class(mpz_class(1) << 70));
}

}  // namespace
}  // namespace ov::testing
