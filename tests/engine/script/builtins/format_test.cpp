/*
 * Pins the exact text, or the exact error, that format_value gives for a value and a format spec.
 * The tables go through run, which flattens each result to a string with formatted and compares it
 * with the expected string, so successes and failures share one column. Checks that need more than
 * a table, such as digit limits and huge precisions, call format_value directly. The last test
 * looks beneath that, at what parse_format_spec reads from a spec and at the small text helpers
 * for grouping, repeating and big integers.
 */
#include "engine/script/format.h"

#include <cmath>

#include "engine/script/re.h"
#include "tests/engine/script/builtins/helpers.h"

namespace ov::testing {
namespace {

// An error row differs from a text row just by the spelling of want, since both are compared as
// plain strings.
struct Case {
  Value value;
  std::string fmt;
  std::string want;  // the text, or the error's debug text
};

// A str result is returned bare, without the type name and quotes that show would add. Another
// kind of result gets a prefix, so that it cannot pass for the expected text.
std::string formatted(const PyResult& r) {
  if (!r.ok()) return error_kind_name(r.error());
  return r->is_str() ? r->as_str() : "not a str: " + show(r);
}

// EXPECT rather than ASSERT lets the remaining rows run after a failure. The message names the
// value and the spec because the reported source line is the same for the whole table.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(formatted(format_value(c.value, c.fmt)), c.want) << value_repr(c.value) << " with '" << c.fmt << "'";
}

// Width counts the sign, the prefix and the separators: 1234 with "010," is "1,234", five
// characters, then five zeros in front that are not grouped themselves. A width above 1048576 is
// an error of its own, unlike the unreadable spec "abc", which yields the number as a float. For
// "c", surrogates such as 0xD800 are refused with the same message as numbers past the Unicode
// range.
TEST(Format, Integers) {
  run({
      {B(true), "", "True"},
      {B(true), "d", "1"},
      {B(false), ">3", "  0"},
      {I(-17), "", "-17"},
      {I(255), "#x", "0xff"},
      {I(255), "#06x", "0x00ff"},
      {I(255), "#X", "0XFF"},
      {I(255), "#b", "0b11111111"},
      {I(8), "#o", "0o10"},
      {I(-42), "05d", "-0042"},
      {I(1234567), ",", "1,234,567"},
      {I(1234567), "_", "1_234_567"},
      {I(255), "_b", "1111_1111"},
      {I(0x123456), "_x", "12_3456"},
      {I(1234), "010,", "000001,234"},
      {I(42), "+d", "+42"},
      {I(42), " d", " 42"},
      {I(42), "*^7", "**42***"},
      {I(-42), "<6", "-42   "},
      {I(42), "é>4", "éé42"},
      {I(65), "c", "A"},
      {I(65), "3c", "A  "},
      {I(233), "+c", "é"},
      {I(-1), "c", "Value(\"%c arg not in range(0x110000)\")"},
      {I(0xD800), "c", "Value(\"%c arg not in range(0x110000)\")"},
      {I(0x110000), "c", "Value(\"%c arg not in range(0x110000)\")"},
      {I(5), ".2", "Value(\"Precision not allowed in integer format specifier\")"},
      {I(5), ".2f", "5.00"},
      {I(5), ",x", "Value(\"Cannot specify ',' with 'x'.\")"},
      {I(5), "abc", "5.0"},
      {I(5), "1048577", "Unsupported(\"a width beyond 1048576\")"},
      {I(5), "1048576", std::string(1048575, ' ') + "5"},
      {I(123456789), "e", "1.234568e+08"},
      {I(5), "%", "500.000000%"},
  });
}

TEST(Format, BigIntegers) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 10, 25);
  Value big = bigint_to_value(z);
  run({
      {big, "", "10000000000000000000000000"},
      {big, "d", "10000000000000000000000000"},
      {big, ",", "10,000,000,000,000,000,000,000,000"},
      {big, ",d", "10,000,000,000,000,000,000,000,000"},
      {big, "x", "84595161401484a000000"},
      {big, ".3g", "1e+25"},
      {Big("-100000000000000000000"), "+,", "-100,000,000,000,000,000,000"},
  });
  // 2**2000 is far above the largest double, about 1.8e308, so the exponent form overflows, while
  // 10**25 in the table above still fits.
  mpz_class huge;
  mpz_ui_pow_ui(huge.get_mpz_t(), 2, 2000);
  EXPECT_EQ(formatted(format_value(bigint_to_value(huge), "e")), "Overflow");
  // 10**4299 has 4300 digits, the longest decimal text allowed; ten times that has 4301 and is
  // refused.
  mpz_class d4300;
  mpz_ui_pow_ui(d4300.get_mpz_t(), 10, 4299);
  EXPECT_TRUE(format_value(bigint_to_value(d4300), ">5").ok());
  mpz_class d4301 = d4300 * 10;
  // The comparison is exact, so the long run of spaces after "use" matters. It is expected when
  // the spec is not empty; the empty spec below expects a single space there.
  const std::string limit142 =
      "Value(\"Exceeds the limit (4300 digits) for integer string conversion; use                          "
      "sys.set_int_max_str_digits() to increase the limit\")";
  EXPECT_EQ(formatted(format_value(bigint_to_value(d4301), ">5")), limit142);
  EXPECT_EQ(formatted(format_value(bigint_to_value(-d4301), "+")), limit142);
  EXPECT_EQ(formatted(format_value(bigint_to_value(d4301), "")),
            "Value(\"Exceeds the limit (4300 digits) for integer string conversion; use "
            "sys.set_int_max_str_digits() to increase the limit\")");
  // The limit concerns decimal digits, so the same number passes in hexadecimal.
  EXPECT_TRUE(format_value(bigint_to_value(d4301), "x").ok());
}

// 0.125 and 0.375 are exact in binary, so two decimals is a true tie and goes to the even digit:
// 0.12 and 0.38. Zero padding goes between the sign and the digits, as in -000003.14. Negative
// zero keeps its sign, and infinities and nan ignore the precision.
TEST(Format, Floats) {
  run({
      {F(2.5), "", "2.5"},
      {F(1.5), ".3e", "1.500e+00"},
      {F(1.5), ".3E", "1.500e+00"},
      {F(1e300), ".0e", "1e+300"},
      {F(1.23e-5), ".2e", "1.23e-05"},
      {F(12345.678), ",.2f", "12,345.68"},
      {F(-12345.678), "+,.1f", "-12,345.7"},
      {F(0.25), "%", "25.000000%"},
      {F(0.125), ".2f", "0.12"},
      {F(0.375), ".2f", "0.38"},
      {F(2.5), "+", "+2.5"},
      {F(1.0 / 3), "", "0.3333333333333333"},
      {F(1.0 / 3), "g", "0.333333"},
      {F(1234567.0), ",g", "1.23457e+06"},
      {F(1234567.0), ",", "1,234,567"},
      {F(1.0 / 3), ".12g", "0.333333333333"},
      {F(-1.5), ">8", "    -1.5"},
      {F(-3.14159), "010.2f", "-000003.14"},
      {F(3.0), "^9.1f", "   3.0   "},
      {F(3.0), " .1f", " 3.0"},
      {F(3.0), "+8.1f", "    +3.0"},
      {F(1234.5), "012,.1f", "000001,234.5"},
      {F(INFINITY), ".2f", "inf"},
      {F(-INFINITY), "e", "-inf"},
      {F(NAN), "e", "nan"},
      {F(NAN), "%", "nan%"},
      {F(-0.0), ".1f", "-0.0"},
      {F(-0.0), "", "-0.0"},
      {F(2.0), "x", "2.0"},
      {F(2.0), "ab", "2.0"},
      {F(2.0), ".3", "2"},
      {F(2.0), "1048577", "Unsupported(\"a width beyond 1048576\")"},
      {F(2.0), "=", "2.0"},
      {F(1.5), ".+2f", "1.50"},
  });
}

TEST(Format, PrecisionBounds) {
  // The largest precisions are formatted; one more is refused.
  PyResult fixed = format_value(F(0.1), ".65535f");
  ASSERT_TRUE(fixed.ok());
  // "0." plus 65535 decimals makes 65537 characters.
  EXPECT_EQ(fixed->as_str().size(), 65537u);
  // The extremes of the double range, near its largest value and at its smallest subnormal, must
  // also work at the largest precision.
  EXPECT_TRUE(format_value(F(1e308), ".65535f").ok());
  EXPECT_TRUE(format_value(F(5e-324), ".65535e").ok());
  // The general forms, "g" and no type, take one more digit than "f", "e" and "%": 65536 passes
  // and 65537 does not.
  EXPECT_TRUE(format_value(F(0.1), ".65536g").ok());
  EXPECT_TRUE(format_value(F(0.1), ".65536").ok());
  run({
      {F(0.1), ".65536f", "Value(\"format precision 65536 is too large\")"},
      {F(0.1), ".65536F", "Value(\"format precision 65536 is too large\")"},
      {F(0.1), ".65536e", "Value(\"format precision 65536 is too large\")"},
      {F(0.1), ".65536%", "Value(\"format precision 65536 is too large\")"},
      {F(0.1), ".65537g", "Value(\"format precision 65537 is too large\")"},
      {F(0.1), ".65537", "Value(\"format precision 65537 is too large\")"},
      {F(0.1), ">9.99999999999f", "Value(\"format precision 99999999999 is too large\")"},
      {I(1), ".18446744073709551615f", "Value(\"format precision 18446744073709551615 is too large\")"},
      {C(1, 2), ".70000f", "Value(\"format precision 70000 is too large\")"},
      {Q(1, 3), ".70000f", "Value(\"format precision 70000 is too large\")"},
      // Beyond 64 bits the precision part is not a precision at all.
      {F(0.5), ".18446744073709551616f", "0.500000"},
  });
}

// Fractions are rounded from their exact value, not through a double: 2/3 to 100 decimals is 99
// sixes and a 7. Ties go to the even digit, so 5/2 gives 2 and 7/2 gives 4, and -1/1000 keeps its
// sign even when the digits round to zero.
TEST(Format, ComplexAndFractions) {
  run({
      {C(1, 2), ".1f", "1.0+2.0j"},
      {C(1, -2), ".1f", "1.0-2.0j"},
      {C(0, 1), "", "1j"},
      {C(1, 2), "5", "  1.0+  2.0j"},
      {Q(1, 3), ".2f", "0.33"},
      {Q(-1, 1000), ".2f", "-0.00"},
      {Q(5, 2), ".0f", "2"},
      {Q(7, 2), ".0f", "4"},
      {Q(-5, 2), ".1f", "-2.5"},
      {Q(1, 3), ".+3f", "0.333"},
      {Q(1, 3), ".20f", "0.33333333333333333333"},
      {Q(2, 3), ".100f", "0." + std::string(99, '6') + "7"},
      {Q(1, 3), ".2e", "3.33e-01"},
      {Q(1, 3), ".f", "0.333333"},
      {Q(1, 3), ".-2f", "0.333333"},
      {Q(1, 3), "", "1/3"},
      {Q(4, 2), "", "2"},
      {Q(1, 3), ">6.2f", "  0.33"},
  });
}

// The empty spec gives the plain text of these kinds; a spec that is refused is quoted back in the
// error.
TEST(Format, OtherKinds) {
  run({
      {S("abc"), "", "abc"},
      {S("abc"), ">5", "Unsupported(\"format spec >5 for this value\")"},
      {L({I(1)}), "", "[1]"},
      {L({I(1)}), "s", "Unsupported(\"format spec s for this value\")"},
      {N(), "", "None"},
      {Sym("x"), "", "x"},
      {mpf_value(MpFloat::from_double(0.5, 80)), "", "mpf('0.5')"},
      {mpf_value(MpFloat::from_double(0.5, 80)), ".2f", "Unsupported(\"format spec .2f for this value\")"},
  });
}

TEST(FormatSpec, Reader) {
  // Sets the fields in the order the grammar has them: fill, alignment, sign, "#", zero, width,
  // grouping, precision and type.
  auto s = parse_format_spec("*<+#012,.3f");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fill, U'*');
  EXPECT_EQ(s->align, U'<');
  EXPECT_EQ(s->sign, U'+');
  EXPECT_TRUE(s->alternate);
  EXPECT_TRUE(s->zero);
  EXPECT_EQ(s->width, 12u);
  EXPECT_EQ(s->grouping, U',');
  EXPECT_TRUE(s->has_precision);
  EXPECT_EQ(s->precision, 3u);
  EXPECT_EQ(s->type, U"f");
  // With no fill or alignment given, the zero before the width supplies both, and just the 8 is
  // left as the width.
  auto z = parse_format_spec("z08");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->fill, U'0');
  EXPECT_EQ(z->align, U'=');
  EXPECT_EQ(z->width, 8u);
  EXPECT_TRUE(parse_format_spec("é"));
  EXPECT_EQ(parse_format_spec("é")->type, U"é");
  // Refused in turn are a width one above the limit, a width too big for 64 bits, a point without
  // digits (twice), and two specs with more than one character left for the type.
  for (const char* bad : {"1048577", "99999999999999999999", ".f", ".", "ab", "5.2ff"})
    EXPECT_FALSE(parse_format_spec(bad)) << bad;
  // Commas go into the digits before the point; the sign, the decimals and the exponent pass
  // through untouched.
  EXPECT_EQ(group_thousands("-1234567.891e+05"), "-1,234,567.891e+05");
  EXPECT_EQ(group_thousands("123"), "123");
  // The count is in characters, not bytes: "é" takes two bytes in UTF-8, so the result has six.
  EXPECT_EQ(repeat_char(U'é', 3), "ééé");
  EXPECT_EQ(bigint_decimal_text(mpz_class(-12)), "-12");
}

}  // namespace
}  // namespace ov::testing
