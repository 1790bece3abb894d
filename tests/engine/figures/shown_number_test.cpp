#include "engine/figures/shown_number.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ov::fig {
namespace {

// Digits that would read as a landmark the number is not (0; 1 and -1 of no
// dimension; the speed of light in a unit of speed) grow until they tell it
// apart; every other number is shown as format_number shows its double.
TEST(ShownDecimal, TellsANumberFromTheLandmarkItsDigitsWouldReadAs) {
  const struct {
    const char *decimal, *unit;
    unsigned digits;
    const char* shown;
  } cases[] = {
      // As format_number shows the double.
      {"2.5", "", 6, "2.5"},
      {"0.30000000000000004", "", 6, "0.3"},
      {"1234567.0", "", 6, "1.23457e+06"},
      {"0.00001", "", 6, "1e-05"},
      {"1e999", "", 6, "inf"},
      {"1.0", "", 6, "1"},
      {"-1", "", 6, "-1"},
      {"0.0", "", 6, "0"},
      {"-0.0", "", 6, "-0"},
      {"0.9999994999", "", 6, "0.999999"},
      {"299792458", "m/s", 6, "2.99792e+08"},
      {"1.00000000001", "s", 6, "1"},  // 1 s is no landmark
      {"299792457", "m", 6, "2.99792e+08"},
      {"1.5", "abc", 6, "1.5"},
      {"not a number", "", 6, "not a number"},
      // Told apart.
      {"0.9999999", "", 6, "0.9999999"},
      {"0.9999999", "c", 6, "0.9999999"},
      {"-0.9999999", "", 6, "-0.9999999"},
      {"0.99995", "", 4, "0.99995"},
      {"0.99996", "", 4, "0.99996"},
      {"0.999999991", "", 6, "0.99999999"},
      {"0.999999996664", "", 6, "0.999999997"},
      {"0.99999951", "", 6, "0.9999995"},
      {"1.00000000001", "", 6, "1.00000000001"},
      {"1.0000004", "", 6, "1.0000004"},
      {"1.00000000000000001", "", 6, "1.00000000000000001"},  // its double is 1
      {"0.99999999999999999", "", 6, "0.99999999999999999"},
      {"1e-400", "", 6, "1e-400"},
      {"-2.5e-400", "m/s", 4, "-2.5e-400"},
      {"5e-324", "", 6, "4.94066e-324"},  // a double: shown as one
      {"0.995", "%", 4, "0.995"},         // no landmark in 4 digits
      {"99.99999", "%", 4, "99.99999"},
      {"299792457", "m/s", 6, "299792457"},
      {"-299792368.062", "m/s", 6, "-2.997924e+08"},
      {"299792.457", "km/s", 6, "299792.457"},
      {"299792457.99999999", "m/s", 6, "299792457.99999999"},
      // Absolute zero in a unit with an offset; its negative alone.
      {"-273.149999", "degC", 6, "-273.149999"},
      {"-273.1500001", "degC", 6, "-273.1500001"},
      {"-273.149", "degC", 4, "-273.1"},
      {"273.149999", "degC", 6, "273.15"},
      {"-273.15", "degC", 6, "-273.15"},  // absolute zero itself
      {"-1e-400", "degC", 6, "-1e-400"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shown_decimal(c.decimal, c.digits, c.unit), c.shown) << c.decimal << " " << c.unit << " " << c.digits;
}

// Closer to a landmark than forty digits tell, a number is shown whole.
TEST(ShownDecimal, ANumberCloserThanFortyDigitsIsShownWhole) {
  const std::string nines = "0." + std::string(60, '9');
  EXPECT_EQ(shown_decimal(nines, 6), nines);
  const std::string near_light = "29979245" + std::string(1, '7') + "." + std::string(50, '9');
  EXPECT_EQ(shown_decimal(near_light, 6, "m/s"), near_light);
}

TEST(ShownNumber, ADoubleAsItsShortestDecimal) {
  EXPECT_EQ(shown_number(0.9999999, 4), "0.9999999");
  EXPECT_EQ(shown_number(0.25, 4), "0.25");
  EXPECT_EQ(shown_number(1.0, 4), "1");
  EXPECT_EQ(shown_number(0.0, 4), "0");
  EXPECT_EQ(shown_number(299792457.0, 4, "m/s"), "299792457");
  EXPECT_EQ(shown_number(-std::numeric_limits<double>::infinity(), 4), "-inf");
}

// An entered number is echoed whole where its digits would read as a
// landmark it is not, and shown as any other number elsewhere.
TEST(EchoedDecimal, AsTypedWhereItsDigitsWouldMislead) {
  EXPECT_EQ(echoed_decimal("0.999999991", 6, "c"), "0.999999991");
  EXPECT_EQ(echoed_decimal("1e-400", 4, "m/s"), "1e-400");
  EXPECT_EQ(echoed_decimal("299792457.0", 6, "m/s"), "299792457.0");
  EXPECT_EQ(echoed_decimal("0.60", 6, "c"), "0.6");
  EXPECT_EQ(echoed_decimal("1e3", 6), "1000");
  EXPECT_EQ(echoed_decimal("1.00", 6), "1");
  EXPECT_EQ(echoed_decimal("-273.149999", 6, "degC"), "-273.149999");
  EXPECT_EQ(echoed_decimal("-273.149999", 4, "degC"), "-273.1");
  EXPECT_EQ(echoed_decimal("-0.0", 6, "m/s"), "-0.0");
  EXPECT_EQ(echoed_decimal("-0e5", 4), "-0e5");
  EXPECT_EQ(echoed_decimal("0.0", 6, "m/s"), "0");
}

}  // namespace
}  // namespace ov::fig
