// Typed numbers read at the edges of their reading: a decimal rounded to its
// double once, a temperature in degrees Celsius at absolute zero and just
// above it, an angle of more turns than the doubles hold, and a field whose
// label names a unit given a quotient with a zero divisor.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "engine/core/quantity.h"
#include "engine/core/solve_json.h"
#include "tests/engine/core/solve/fixture.h"

namespace ov {
namespace {

Json typed_answer(std::string_view key, std::string_view inputs) {
  const std::string out = solve_json(fixture::package(), fixture::request(key, inputs));
  auto p = parse_json(out);
  EXPECT_TRUE(p.ok()) << out;
  return p.ok() ? *p.value : Json();
}

std::string typed_outcome(const Json& a) { return a.find("outcome")->as_string(); }
std::string typed_message(const Json& a) { return a.find("message")->as_string(); }

// A decimal is rounded to its double once, from its own digits: one a little
// past halfway between two doubles rounds away from the even one, although
// the first bits it is read with hold it as the midpoint (1 + 2^-53 + 10^-95
// at 160 bits is 1 + 2^-53); at 1 and among the subnormals.
TEST(RoundedOnce, FromTheDecimalItself) {
  mpz_class five_53, five_1076;
  mpz_ui_pow_ui(five_53.get_mpz_t(), 5, 53);
  mpz_ui_pow_ui(five_1076.get_mpz_t(), 5, 1076);
  const mpz_class one_and_half = ((mpz_class(1) << 53) + 1) * five_53;  // 1 + 2^-53 at 10^-53
  mpz_class shift;
  mpz_ui_pow_ui(shift.get_mpz_t(), 10, 42);
  const double least = std::numeric_limits<double>::denorm_min();
  const struct {
    std::string decimal;
    double rounded;
  } cases[] = {
      {one_and_half.get_str() + "e-53", 1.0},  // a tie: to the even double
      {mpz_class(one_and_half * shift + 1).get_str() + "e-95", std::nextafter(1.0, 2.0)},
      {mpz_class(one_and_half * shift - 1).get_str() + "e-95", 1.0},
      {five_1076.get_str() + "e-1075", 2 * least},  // 2.5 of the least subnormal: a tie
      {mpz_class(five_1076 * 10 + 1).get_str() + "e-1076", 3 * least},
      {mpz_class(five_1076 * 10 - 1).get_str() + "e-1076", 2 * least},
      {"0.1", 0.1},
      {"1e-400", 0.0},
      {"-1e400", -std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rounded_once(TypedNumber::plain(c.decimal)), c.rounded) << c.decimal.substr(0, 60);
  EXPECT_EQ(rounded_once(TypedNumber::plain("1", "3")), 1.0 / 3);
}

// A number in a prefixed unit or a unit of whole factor reads, at any
// precision, as its SI decimal rounded once: exactly where that holds it
// (error 0), within a unit of the last place otherwise.
TEST(RoundedOnce, PrefixesAndWholeFactorsAtAnyPrecision) {
  const struct {
    const char* typed;
    const char* unit;
    const char* si;
    bool exact;
  } cases[] = {
      {"1 us", "s", "1e-6", false}, {"3 fm", "m", "3e-15", false}, {"7 Gm", "m", "7e9", true},
      {"2.5 km", "m", "2500", true}, {"2 h", "s", "7200", true},  {"90 min", "s", "5400", true},
      {"0.1 h", "s", "360", false},
  };
  for (const auto& c : cases) {
    const Kind kind{"quantity", c.unit, read_unit(c.unit)->dim, false};
    const EngineValue text = EngineValue::text(c.typed);
    auto read = quantity_input("x", text, kind);
    ASSERT_TRUE(std::holds_alternative<NumberInput>(read)) << c.typed;
    const NumberInput& in = std::get<NumberInput>(read);
    ASSERT_TRUE(in.typed) << c.typed;
    for (const std::uint64_t bits : {53u, 128u, 4096u}) {
      const TypedNumber::Read r = in.typed->read(bits);
      MpFloat want(bits);
      mpfr_strtofr(want.raw(), c.si, nullptr, 10, MPFR_RNDN);
      EXPECT_EQ(mpfr_cmp(r.value.raw(), want.raw()), 0) << c.typed << " at " << bits;
      if (c.exact) EXPECT_EQ(r.error, 0) << c.typed << " at " << bits;
      else EXPECT_LE(r.error, 1 + 0x1p-40) << c.typed << " at " << bits;
    }
  }
}

// A temperature in degrees Celsius is its number plus 273.15 exactly: at
// absolute zero it is 0 K, a value held exactly rather than a number beyond
// the range of the multiprecision numbers; just above it, the few kelvin
// its digits say, which the sum of the doubles loses.
TEST(OffsetUnits, AbsoluteZeroAndJustAboveItAreRead) {
  const Kind temperature{"temperature", "K", read_unit("K")->dim, false};
  const std::string near_zero = "-273.14" + std::string(34, '9') + " degC";  // 1e-36 K
  const struct {
    std::string typed;
    double si;
    double error;
  } cases[] = {
      {"-273.15 degC", 0.0, 0.0},
      {near_zero, 1e-36, 1.0},
      {"-273.1499999999 degC", -273.1499999999 + 273.15, 0x1p48},  // the doubles' sum, within its bound
      {"25 degC", 298.15, 2},
  };
  for (const auto& c : cases) {
    const EngineValue value = EngineValue::text(c.typed);
    auto read = quantity_input("T", value, temperature);
    ASSERT_TRUE(std::holds_alternative<NumberInput>(read)) << c.typed << ": " << std::get<Answer>(read).message;
    const NumberInput& in = std::get<NumberInput>(read);
    EXPECT_EQ(in.si, c.si) << c.typed;
    EXPECT_LE(in.error, c.error) << c.typed;
    ASSERT_TRUE(in.typed);
    EXPECT_TRUE(holds_typed_digits(in)) << c.typed;
    EXPECT_FALSE(beyond_multiprecision(*in.typed)) << c.typed;
  }
  // Read at any precision, exactly 0 and exactly as 1e-36 is.
  const EngineValue zero_text = EngineValue::text("-273.15 degC"), near_text = EngineValue::text(near_zero);
  const NumberInput zero = std::get<NumberInput>(quantity_input("T", zero_text, temperature));
  const NumberInput near = std::get<NumberInput>(quantity_input("T", near_text, temperature));
  for (const std::uint64_t bits : {53u, 160u, 4096u}) {
    const TypedNumber::Read z = zero.typed->read(bits), n = near.typed->read(bits);
    EXPECT_TRUE(z.value.is_zero() && !z.value.is_negative() && z.error == 0) << bits;
    EXPECT_EQ(mpfr_cmp(n.value.raw(), TypedNumber::plain("1e-36").exact(bits).raw()), 0) << bits;
    EXPECT_EQ(n.error, 1) << bits;
  }
  // Through a request: the procedure is handed 0 K, exact, and 1e-36 K.
  ASSERT_EQ(typed_outcome(typed_answer("k", R"({"T":"-273.15 degC","E":1,"V0":1})")), "SOLVED");
  EXPECT_EQ(fixture::last_args.at("T").as_number(), 0.0);
  EXPECT_EQ(fixture::last_args.at("T").error, 0.0);
  const Json near_answer = typed_answer("k", R"({"T":")" + near_zero + R"(","E":1,"V0":1})");
  ASSERT_EQ(typed_outcome(near_answer), "SOLVED");
  EXPECT_EQ(fixture::last_args.at("T").as_number(), 1e-36);
  EXPECT_EQ(near_answer.find("si")->items()[0].dump(), R"(["T",1e-36])");
}

// The SI value an answer lists for an angle is the angle in radians, whole
// turns and all: none where that is beyond the doubles. The procedure still
// reads the angle as typed.
TEST(SolveJson, AnAngleListsItsSiValue) {
  const struct {
    const char* theta;
    const char* si;
  } cases[] = {
      {"1.7976931348623157e+308 rev", R"(["theta",null])"},
      {"1e400 deg", R"(["theta",null])"},
      {"1e20 rev", R"(["theta",6.283185307179587e+20])"},
      {"10000000000000000000 rev", R"(["theta",6.283185307179586e+19])"},
      {"1e309 deg", R"(["theta",1.7453292519943295e+307])"},
      {"90 deg", R"(["theta",1.5707963267948966])"},
  };
  for (const auto& c : cases) {
    const Json a = typed_answer("turns", std::string(R"({"theta":")") + c.theta + R"("})");
    ASSERT_EQ(typed_outcome(a), "SOLVED") << c.theta << ": " << typed_message(a);
    EXPECT_EQ(a.find("si")->items()[0].dump(), c.si) << c.theta;
    EXPECT_EQ(fixture::last_typed.at("theta").text, std::string_view(c.theta).substr(0, std::string_view(c.theta).find(' ')));
  }
}

// A quotient with a zero divisor in a field whose label names a unit is no
// number, as in any other plain field; a unit that the label's does not take
// is echoed clipped, as every message clips what it quotes.
TEST(SolveJson, LabelledFieldsRefuseAsPlainOnes) {
  for (const char* typed : {"3/0", "1/0", "0/0", " 3 / 0 "}) {
    const Json a = typed_answer("turns", std::string(R"({"m1":")") + typed + R"("})");
    EXPECT_EQ(typed_message(a), "m1=" + engine_value_text(EngineValue::text(typed)) + " is not a number.") << typed;
  }
  EXPECT_EQ(typed_message(typed_answer("turns", R"({"m1":"3/0"})")), "m1='3/0' is not a number.");
  EXPECT_EQ(typed_message(typed_answer("turns", R"({"m1":"7 GeV"})")),
            "m1 is a plain number or a number in GeV/c^2: its unit must be like GeV/c^2, not 'GeV'.");
  const std::string long_unit(600000, 'x');
  const std::string message = typed_message(typed_answer("turns", R"({"m1":"7 )" + long_unit + R"("})"));
  const std::string head = "m1 is a plain number or a number in GeV/c^2: its unit must be like GeV/c^2, not '";
  const std::string clipped = head + std::string(kQuotedValueChars, 'x') + "\u2026'.";
  EXPECT_TRUE(message == clipped) << message.size() << " bytes: " << message.substr(0, head.size() + 20) << "...";
}

}  // namespace
}  // namespace ov
