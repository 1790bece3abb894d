#include "engine/base/num.h"
#include "tests/xorshift.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FloatRepr, Table) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1e16, "1e+16"},
      {1.5e-7, "1.5e-07"},
      {5e-324, "5e-324"},
      {1e15, "1000000000000000.0"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e22, "1e+22"},
      {1e-5, "1e-05"},
      {2.0, "2.0"},
      {-1.5, "-1.5"},
      {100.0, "100.0"},
      {123.456, "123.456"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.2345e100, "1.2345e+100"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov::float_repr(c.x), c.text) << c.text;
}

// Numbers of up to 15 digits are written without to_chars; these sit on the
// edges of that route: the digit count, the scale, powers of two and their
// neighbours, a rounding that carries.
TEST(FloatRepr, ShortDigitsEdges) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {123456789012345.0, "123456789012345.0"},
      {1234567890123456.0, "1234567890123456.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.25e-8, "1.25e-08"},
      {4.5e22, "4.5e+22"},
      {1e23, "1e+23"},
      {0.5, "0.5"},
      {0.125, "0.125"},
      {1024.0, "1024.0"},
      {9.5367431640625e-07, "9.5367431640625e-07"},
      {std::nextafter(1.0, 0.0), "0.9999999999999999"},
      {std::nextafter(1.0, 2.0), "1.0000000000000002"},
      {99999999999999.98, "99999999999999.98"},
      {999999999999999.9, "999999999999999.9"},
      {-2.5e-5, "-2.5e-05"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov::float_repr(c.x), c.text) << c.text;
}

// Numbers that a power of ten up to 1e22 turns into an integer below 1e15
// take a shorter route still; these sit on its edges: the largest power, an
// integer just below and at 1e15, a product that rounds to an integer without
// reading back, decimals whose double lies below the decimal.
TEST(FloatRepr, ScaledIntegerEdges) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1.5e-22, "1.5e-22"},
      {1e-22, "1e-22"},
      {3e-23, "3e-23"},
      {1.2345678901234e-9, "1.2345678901234e-09"},
      {999999999999999.0, "999999999999999.0"},
      {99999999999999.9, "99999999999999.9"},
      {0.6, "0.6"},
      {2.675, "2.675"},
      {-0.07, "-0.07"},
      {0.1 * 3, "0.30000000000000004"},
      {std::nextafter(0.6, 1.0), "0.6000000000000001"},
      {std::nextafter(100.0, 0.0), "99.99999999999999"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov::float_repr(c.x), c.text) << c.text;
}

// Below 1e-8 the digits come from exact wide integer steps; these sit on
// that route: constants of physics, a neighbour that needs 17 digits, a power
// of two (nearer to its lower neighbour) and the one below it.
TEST(FloatRepr, SmallNumbers) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {9.1093837139e-31, "9.1093837139e-31"},
      {6.62607015e-34, "6.62607015e-34"},
      {-1.602176634e-19, "-1.602176634e-19"},
      {std::nextafter(1.602176634e-19, 1.0), "1.6021766340000001e-19"},
      {std::ldexp(1.0, -100), "7.888609052210118e-31"},
      {std::nextafter(std::ldexp(1.0, -100), 0.0), "7.888609052210117e-31"},
      {1.23456789012345e-30, "1.23456789012345e-30"},
      {1e-40, "1e-40"},
      {5e-9, "5e-09"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov::float_repr(c.x), c.text) << c.text;
}

// Numbers that need 16 or 17 digits: the nearest decimal of 16 digits when
// it reads back, ties to even at 16 and at 17 digits, and powers of two,
// whose lower neighbour is nearer (2^-24: the nearest decimal of 16 digits
// lies below and does not read back, the one above does).
TEST(FloatRepr, LongDigits) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {179875474.79999998, "179875474.79999998"},
      {2.718281828459045, "2.718281828459045"},
      {0x1.0000000000002p+49, "562949953421312.2"},
      {0x1.0000000000006p+49, "562949953421312.8"},
      {0x1.0000000000003p+49, "562949953421312.4"},
      {0x1.0000000000001p+50, "1125899906842624.2"},
      {0x1.0000000000003p+50, "1125899906842624.8"},
      {0x1p-24, "5.960464477539063e-08"},
      {0x1p-23, "1.1920928955078125e-07"},
      {0x1p-70, "8.470329472543003e-22"},
      {0x1.0000000000001p-70, "8.470329472543005e-22"},
      {0x1.8p-23, "1.7881393432617188e-07"},
      {0x1.b058b9ca01983p-66, "2.2888237628571426e-20"},
      {0x1.54103dc3a8365p+77, "2.0073802533333334e+23"},
      {-0x1.0000000000001p-30, "-9.313225746154787e-10"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov::float_repr(c.x), c.text) << c.text;
}

TEST(FormatNumber, Table) {
  struct Case {
    double x;
    unsigned p;
    const char* text;
  } cases[] = {
      {1234567, 6, "1.23457e+06"},
      {12345, 4, "1.234e+04"},  // exact tie: to even
      {9.99951, 4, "10"},
      {9.9996, 4, "10"},
      {1234, 0, "1e+03"},
      {-0.0, 6, "-0"},
      {0.0, 6, "0"},
      {123456, 6, "123456"},
      {0.5, 6, "0.5"},
      {100, 6, "100"},
      {1e-5, 6, "1e-05"},
      {0.0001, 6, "0.0001"},
      {2.5e-7, 6, "2.5e-07"},
      {1e100, 6, "1e+100"},
      {2.5e100, 6, "2.5e+100"},
      {0.000123456789, 6, "0.000123457"},
      {1234.5678, 6, "1234.57"},
      {10.0, 6, "10"},
      {3.14159, 4, "3.142"},
      {-3.14159, 3, "-3.14"},
      {0.125, 2, "0.12"},  // exact tie: to even
      {0.375, 2, "0.38"},
      {999999.5, 6, "1e+06"},
      {1.5, 1, "2"},
      {2.5, 1, "2"},
      {0.1, 20, "0.10000000000000000555"},
      {kNaN, 6, "nan"},
      {kInf, 6, "inf"},
      {-kInf, 4, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov::format_number(c.x, c.p), c.text) << c.x << " " << c.p;
}

TEST(FormatNumber, LargeDigitCountsGiveTheExactExpansion) {
  // 0.1 is exactly 0.1000000000000000055511151231257827021181583404541015625.
  const std::string exact = "0.1000000000000000055511151231257827021181583404541015625";
  EXPECT_EQ(ov::format_number(0.1, 100), exact);
  EXPECT_EQ(ov::format_number(0.1, 65536), exact);
  // The smallest subnormal has 751 significant digits.
  const std::string tiny = ov::format_number(5e-324, 65536);
  EXPECT_EQ(tiny.substr(0, 8), "4.940656");
  EXPECT_EQ(tiny.substr(tiny.size() - 8), "625e-324");
  EXPECT_EQ(tiny.size(), 751u + 1 + 5);
  EXPECT_EQ(ov::format_number(1.7976931348623157e308, 65536).size(), 309u);
  EXPECT_EQ(ov::format_number(1e300, 400), ov::format_number(1e300, 65536));
}

TEST(ComplexPartRepr, Table) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {3.0, "3"}, {2.0, "2"}, {-0.0, "-0"}, {0.0, "0"}, {0.5, "0.5"}, {1.5, "1.5"},
      {1e16, "1e+16"}, {1e15, "1000000000000000"}, {kNaN, "nan"}, {kInf, "inf"}, {-kInf, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov::complex_part_repr(c.x), c.text) << c.text;
}

// Compares doubles bit for bit (the sign of zero matters), NaN with NaN.
void expect_same(std::optional<double> got, std::optional<double> want, const std::string& what) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (!want) return;
  if (std::isnan(*want)) {
    EXPECT_TRUE(std::isnan(*got)) << what;
    EXPECT_FALSE(std::signbit(*got)) << what;
    return;
  }
  EXPECT_EQ(*got, *want) << what;
  EXPECT_EQ(std::signbit(*got), std::signbit(*want)) << what;
}

TEST(ParseFloatText, Table) {
  const std::optional<double> none;
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {" 1_000.5 ", 1000.5},
      {"1__0", none},
      {"_1", none},
      {"1_", none},
      {"1_.5", none},
      {"1._5", none},
      {"1e_5", none},
      {"1e1_0", 1e10},
      {".", none},
      {"e5", none},
      {"E5", none},
      {"-INF", -kInf},
      {"+inf", kInf},
      {"Infinity", kInf},
      {"-iNfInItY", -kInf},
      {"infinit", none},
      {"+nan", kNaN},
      {"-NaN", kNaN},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"-2e-324", -0.0},
      {"3e-324", 5e-324},
      {".5", 0.5},
      {"5.", 5.0},
      {"-.5e1", -5.0},
      {"--1", none},
      {"+-1", none},
      {"-+1", none},
      {"1.2.3", none},
      {"1e", none},
      {"1+2", none},
      {"1e+5", 1e5},
      {"", none},
      {"   ", none},
      {"+", none},
      {"-", none},
      {"1 2", none},
      {"0x10", none},
      {"１", none},  // only ASCII digits
      {"\t\n 2.5\u3000", 2.5},
      {"\u00a0-3\u2029", -3.0},
      {"\x1c" "1", none},  // U+001C is not white space
      {"-0", -0.0},
      {"0.1", 0.1},
      {"9007199254740993", 9007199254740992.0},  // correctly rounded: ties to even
      {"1.7976931348623158e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", kInf},
      {"0e99999999999999999999999", 0.0},
      {"1e-99999999999999999999999", 0.0},
      {"0.000000000001e99999999999999999999999", kInf},
  };
  for (const Case& c : cases) expect_same(ov::parse_float_text(c.text), c.value, c.text);
}

TEST(ParseDecimal, Table) {
  const std::optional<double> none;
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"1", 1.0},       {"+1", 1.0},       {"-1.5e3", -1500.0}, {".5", 0.5},   {"5.", 5.0},
      {"5.e1", 50.0},   {"1e400", kInf},   {"-1e400", -kInf},   {"1e-400", 0.0}, {"-1e-400", -0.0},
      {"00012", 12.0},  {"", none},        {".", none},         {"+", none},   {" 1", none},
      {"1 ", none},     {"inf", none},     {"nan", none},       {"1_0", none}, {"1e", none},
      {"1e+", none},    {"e1", none},      {"1.2.3", none},     {"++1", none}, {"0x1p3", none},
      {"1000000000000000000000000000000000000000000000000000000000000000000000000000000001", 1e81},
      // Around the short route (15 digits and an exact power of ten) and past it.
      {"0.60", 0.6},    {"-0", -0.0},      {"0e999", 0.0},      {"123456789012345e-22", 123456789012345e-22},
      {"1234567890123456e-22", 1234567890123456e-22}, {"9e22", 9e22}, {"9e23", 9e23},
      {"0.000000000000000000000001", 1e-24}, {"100.0e-2", 1.0}, {"9007199254740993", 9007199254740992.0},
  };
  for (const Case& c : cases) expect_same(ov::parse_decimal(c.text), c.value, c.text);
}

// Texts of 16 to 19 digits and small numbers are read by exact integer
// steps; they must give what a correctly rounded reader gives. Midpoints
// between doubles (ties, to even) and texts of every digit count and scale.
TEST(ParseDecimal, LongAndSmallTextsAreCorrectlyRounded) {
  std::vector<std::string> texts = {"18014398509481986",     "18014398509481990",   "180143985094819860e-1",
                                    "9007199254740993.0",    "9007199254740995",    "900719925474099300e-2",
                                    "1152921504606846977",   "2.2250738585072014e-308", "4.9406564584124654e-324",
                                    "1.0000000000000000001", "0.1000000000000000055511151231257827"};
  ov::testing_random::Xorshift64 next{0x9e3779b97f4a7c15ull};
  for (int i = 0; i < 20000; ++i) {
    std::string t = std::to_string(1 + next() % 9);
    const int digits = 1 + static_cast<int>(next() % 19);
    for (int k = 1; k < digits; ++k) t += static_cast<char>('0' + next() % 10);
    texts.push_back(t + "e-" + std::to_string(next() % 80));
  }
  for (const std::string& t : texts) {
    double want = 0;
    std::from_chars(t.data(), t.data() + t.size(), want);
    expect_same(ov::parse_decimal(t), want, t);
  }
}

TEST(ParseDecimal, RoundTripsEveryReprText) {
  const double xs[] = {0.1, 1.0 / 3.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 123456789.125,
                       -7.25e-100};
  for (double x : xs) {
    EXPECT_EQ(ov::parse_decimal(ov::float_repr(x)), x);
    EXPECT_EQ(ov::parse_float_text(ov::float_repr(x)), x);
  }
}

// Rounding to significant digits must give exactly what writing the digits
// and reading them back gives: across the whole range (subnormals, the exact
// powers of ten and beyond them), ties and both signs.
TEST(RoundToDigits, MatchesWritingAndReadingBack) {
  std::vector<double> xs = {0.1,     1.0 / 3.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                            1.25,    0.6,       1e22,   1e23,                    123456789012.5,
                            0.5e-22, 1e-23,     9.999999999995e15, 179875474.79999998, 1.602176634e-19,
                            // the bottom of a decade, just below it, and halves one digit down
                            100.0,   1.0,       std::nextafter(100.0, 0.0), 0.15, 2.5e-7, 6.62607015e-34};
  // A spread of values over every decade, with digits in every place.
  ov::testing_random::Xorshift64 next{88172645463325252ull};
  for (int i = 0; i < 5000; ++i) {
    const std::uint64_t state = next();
    double x;
    const std::uint64_t bits = state & 0x7fefffffffffffffull;  // finite
    std::memcpy(&x, &bits, sizeof x);
    xs.push_back(i % 2 ? -x : x);
    const double mantissa = 1.0 + static_cast<double>(state % 9000000000000ull) / 1e12;
    xs.push_back(mantissa * std::pow(10.0, i % 70 - 35));
  }
  // Small numbers (scales 1e-23 ... 1e-55 and below), near half way at 12
  // digits, and powers of ten just off their doubles.
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t state = next();
    const double mantissa = 1.0 + static_cast<double>(state % 9000000000000ull) / 1e12;
    const double x = mantissa * std::pow(10.0, -(i % 60) - 5);
    xs.push_back(x);
    xs.push_back(std::nextafter(x, 1.0));
  }
  for (const double x : {9.99999999999949999e-30, 1.0000000000005e-25, 4.5e-42, 1e-43, 1.23456789012345e-40, 1e-30,
                         0x1p-100, 0x1p-150, 2.0481934008412345e-22})
    xs.push_back(x);
  // Within a hair of half way at 12 digits in the double-arithmetic range,
  // and a little farther (0.45 past the last digit kept).
  for (const double x : {3.291059784755e-2, 3.29105978475455e-2, 0.032910597847545332, 6.626070150555e-9,
                         1.234567890125e20, 9.9999999999950e3, 5.0000000000050e-11}) {
    xs.push_back(x);
    xs.push_back(std::nextafter(x, 0.0));
    xs.push_back(std::nextafter(x, 1e300));
  }
  for (double x : xs) {
    if (x == 0) continue;
    for (unsigned digits : {1u, 6u, 12u, 15u, 16u, 17u}) {
      // Read back by the standard reader: parse_float_text shares steps with
      // round_to_digits.
      const std::string text = ov::format_number(x, digits);
      double expected = 0;
      if (std::from_chars(text.data(), text.data() + text.size(), expected).ec == std::errc::result_out_of_range)
        expected = std::copysign(std::fabs(x) > 1 ? kInf : 0.0, x);  // "2e+308"
      const double got = ov::round_to_digits(x, digits);
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << ov::float_repr(x) << " to " << digits;
    }
  }
}

// Pinned results of the rounding of small numbers, bit for bit: the one-step
// route, its edge near half way, and the exact route below 1e-40.
TEST(RoundToDigits, SmallNumbersPinned) {
  struct Case {
    double x;
    unsigned digits;
    std::uint64_t bits;
  } cases[] = {
      {0x1.ef3907ecabf1p-73, 1, 0x3b6e392010175ee6},  {0x1.ef3907ecabf1p-73, 12, 0x3b6ef3907ecaaa8d},
      {0x1.ef3907ecabf1p-73, 15, 0x3b6ef3907ecabefd}, {0x1.ef3907ecabf1p-73, 16, 0x3b6ef3907ecabf12},
      {0x1.ef3907ecabf1p-73, 17, 0x3b6ef3907ecabf10}, {0x1.5825b568ff3f2p-133, 1, 0x37a16c262777579c},
      {0x1.5825b568ff3f2p-133, 12, 0x37a5825b568fb1dc}, {0x1.95a5efea6b1e3p-97, 12, 0x39e95a5efea6b347},
      {0x1.9169d578d22p-138, 1, 0x375be03d0bf225c7},  {0x1.ef2d0f5da8edcp-84, 12, 0x3abef2d0f5da7dd9},
      {-0x1.ef2d0f5da8edcp-84, 12, 0xbabef2d0f5da7dd9},
  };
  for (const Case& c : cases) {
    const double got = ov::round_to_digits(c.x, c.digits);
    std::uint64_t bits;
    std::memcpy(&bits, &got, sizeof bits);
    EXPECT_EQ(bits, c.bits) << ov::float_repr(c.x) << " to " << c.digits;
  }
}

TEST(GroupDigits, GroupsOfThreeFromTheRight) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},         {999, "999"},         {1000, "1,000"},
      {75, "75"},       {1234567, "1,234,567"}, {100000, "100,000"},
      {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(ov::group_digits(n), text) << n;
}

}  // namespace
