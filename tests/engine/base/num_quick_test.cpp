// The quick number routes against the general ones (std::to_chars and
// std::from_chars) on random inputs: whenever a quick route answers, it
// answers exactly as the general route does, and it answers the common
// cases it was made for.
#include "engine/base/num_quick.h"
#include "engine/base/num.h"
#include "tests/xorshift.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Random {
  ov::testing_random::Xorshift64 xorshift{0x2545f4914f6cdd1dull};
  std::uint64_t next() { return xorshift(); }
  // A finite double of any bit pattern, either sign.
  double any_double() {
    const std::uint64_t bits = next() & 0xffefffffffffffffull;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  }
  // A decimal of 1 to `most` digits at a scale of 1e-60 ... 1e40, read as a
  // double: the values the quick routes were made for.
  double short_decimal(int most) {
    std::string t = std::to_string(1 + next() % 9);
    const int digits = 1 + static_cast<int>(next() % static_cast<std::uint64_t>(most));
    for (int k = 1; k < digits; ++k) t += static_cast<char>('0' + next() % 10);
    t += "e" + std::to_string(static_cast<int>(next() % 100) - 60);
    double x = 0;
    std::from_chars(t.data(), t.data() + t.size(), x);
    return next() % 2 ? -x : x;
  }
};

std::vector<double> sample_doubles() {
  Random r;
  std::vector<double> xs = {1.0, 0.1, 1.0 / 3.0, 1e22, 1e23, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                            0x1p-24, 0x1p-100, 999999999999999.0, 1e15, 9007199254740993.0, 6.62607015e-34};
  for (int i = 0; i < 20000; ++i) {
    xs.push_back(r.any_double());
    xs.push_back(r.short_decimal(15));
    xs.push_back(r.short_decimal(17));
    xs.push_back(std::nextafter(xs.back(), 0.0));
  }
  return xs;
}

// The general route's digits: to_chars's shortest scientific form split into
// digits and exponent.
std::pair<std::string, int> general_shortest(double x) {
  char buf[64];
  const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific).ptr;
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  const std::string_view exp = text.substr(e + 1);
  std::from_chars(exp.data() + (exp[0] == '+' ? 1 : 0), exp.data() + exp.size(), exponent);
  return {digits, exponent};
}

TEST(NumQuick, ShortestDigitsAreTheGeneralRoutes) {
  std::size_t answered = 0, total = 0;
  for (const double x : sample_doubles()) {
    if (x == 0) continue;
    ++total;
    ov::Decimal d;
    if (!ov::num_quick::shortest_digits(x, d)) continue;
    ++answered;
    const auto [digits, exponent] = general_shortest(x);
    ASSERT_EQ(d.digits(), digits) << digits << "e" << exponent;
    ASSERT_EQ(d.exponent, exponent) << digits << "e" << exponent;
  }
  // Most samples are answered: the decades around SI values, not the far
  // ends of the range that a quarter of the samples lie in.
  EXPECT_GT(answered, total / 2);
}

TEST(NumQuick, RoundToDigitsIsTheGeneralRoutes) {
  std::size_t answered = 0, total = 0;
  for (const double x : sample_doubles()) {
    if (x == 0) continue;
    for (const int digits : {1, 3, 6, 12, 15, 16, 17}) {
      ++total;
      const std::optional<double> quick = ov::num_quick::round_to_digits(x, digits);
      if (!quick) continue;
      ++answered;
      char buf[48];
      char* end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1).ptr;
      double general = 0;
      std::from_chars(buf, end, general);
      ASSERT_EQ(std::memcmp(&*quick, &general, sizeof general), 0) << std::string_view(buf, static_cast<std::size_t>(end - buf)) << " to " << digits;
    }
  }
  EXPECT_GT(answered, total / 2);
}

TEST(NumQuick, ReadDecimalIsTheGeneralRoutes) {
  Random r;
  std::size_t answered = 0, total = 0;
  for (int i = 0; i < 100000; ++i) {
    const int count = 1 + static_cast<int>(r.next() % 19);
    std::string text = std::to_string(1 + r.next() % 9);
    for (int k = 1; k < count; ++k) text += static_cast<char>('0' + r.next() % 10);
    const int scale = static_cast<int>(r.next() % 120) - 80;
    std::uint64_t digits = 0;
    std::from_chars(text.data(), text.data() + text.size(), digits);
    text += "e" + std::to_string(scale);
    ++total;
    double quick = 0;
    if (!ov::num_quick::read_decimal(digits, static_cast<std::size_t>(count), scale, quick)) continue;
    ++answered;
    double general = 0;
    std::from_chars(text.data(), text.data() + text.size(), general);
    ASSERT_EQ(std::memcmp(&quick, &general, sizeof general), 0) << text;
  }
  // Up to 15 digits within 1e±22, and up to 19 at scales down to 1e-55.
  EXPECT_GT(answered, total / 2);
}

// Where it answers, the general routes find the digits stable and round to
// the same double; it answers the digits that the quick test of digits_stable
// finds stable, and small SI values.
TEST(NumQuick, RoundToStableDigitsIsRoundingWhereTheDigitsAreStable) {
  Random r;
  std::size_t answered = 0, small = 0, total = 0;
  for (const double x : sample_doubles()) {
    if (x == 0 || !std::isnormal(x)) continue;
    for (const double error : {0.0, 0x1p-53, 0x1p-45, 0x1p-30, 1e-13, 1e-12, 0.3, 1.0 * (r.next() % 64) * 0x1p-52}) {
      ++total;
      const std::optional<double> quick = ov::num_quick::round_to_stable_digits(x, error, 12);
      const std::optional<bool> stable = ov::num_quick::digits_stable(x, error, 12);
      if (!quick) {
        ASSERT_FALSE(stable && *stable) << x << " within " << error;
        continue;
      }
      ++answered;
      if (std::fabs(x) < 1e-11) ++small;
      ASSERT_TRUE(ov::digits_stable(x, error, 12)) << x << " within " << error;
      const double rounded = ov::round_to_digits(x, 12);
      ASSERT_EQ(std::memcmp(&*quick, &rounded, sizeof rounded), 0) << x << " within " << error;
    }
  }
  // Errors of 1e-12 and more leave no twelve digits stable.
  EXPECT_GT(answered, total / 5);
  EXPECT_GT(small, answered / 10);
}

}  // namespace
