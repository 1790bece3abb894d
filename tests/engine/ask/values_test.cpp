/*
 * Checks how values are read out of text and compared. Units are read from the tokens behind a
 * number, and lists from strict JSON or by a looser character reader. The comparison tests then
 * build on both, from plain number equality up to whole input objects, where a list may also stand
 * as a string. Dimensions of units are compared last.
 */
#include "engine/ask/values.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/ask/compare.h"
#include "tests/engine/ask/json_texts.h"

namespace ov::ask {
namespace {

// The unit read after the first token of the text, as "text/count".
std::string unit_after_first(std::string_view text) {
  // The index names the token before the unit, here the number, so reading starts at token 1.
  const auto tokens = tokenize_words(text);
  auto u = read_unit_tokens(tokens, 0);
  return u ? u->text + "/" + std::to_string(u->count) : "none";
}

TEST(UnitTokens, LongestReadablePrefix) {
  // The count is in tokens, not characters: "m/s^2" takes five. A dangling operator is dropped, so
  // "kg*" falls back to "kg", and a space ends the unit, so "m / s" gives only "m". The seven
  // tokens of "kg/m^3/s" are kept from the longest case, where the next step would need nine.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3 kg", "kg/1"},
      {"4 m/s", "m/s/3"},
      {"9.8 m/s^2", "m/s^2/5"},
      {"5 m / s", "m/1"},
      {"1 kg*m/s", "kg*m/s/5"},
      {"1 kg*", "kg/1"},
      {"2 eV.", "eV/1"},
      {"3 of", "none"},
      {"3", "none"},
      {"3 4 kg", "none"},
      {"3 / s", "none"},
      {"3 [kg]", "none"},
      {"1 m^-3", "m^-3/4"},
      {"1e20 m^-3, m", "m^-3/4"},
      {"1 kg/m^3/s/s/s", "kg/m^3/s/7"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(unit_after_first(text), want) << text;

  const auto tokens = tokenize_words("4 m/s");
  auto u = read_unit_tokens(tokens, 0);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->unit.factor, 1.0);
  EXPECT_FALSE(read_unit_tokens(tokens, 3));  // nothing after the last token
}

TEST(UnitTokens, MayBeginWithPercentOrDegree) {
  // Whether such a unit reads is the unit reader's decision; the token
  // reader only lets these two symbols begin one.
  const auto percent = tokenize_words("12.5 %");
  const auto degree = tokenize_words("20 \u00B0C");
  const auto other = tokenize_words("20 *C");
  EXPECT_EQ(read_unit_tokens(percent, 0).has_value(), read_unit("%").ok());
  // Either reading is accepted because a prefix that fails as a whole can still succeed as the
  // degree sign alone.
  EXPECT_EQ(read_unit_tokens(degree, 0).has_value(), read_unit("\u00B0C").ok() || read_unit("\u00B0").ok());
  EXPECT_FALSE(read_unit_tokens(other, 0));
}

std::string list_text(std::string_view text) {
  // Dumping shows which reader answered: number texts such as 1.50 survive the JSON route, while
  // the character reader writes doubles, so ".5" comes out as 0.5.
  auto v = read_list_value(text);
  return v ? v->dump() : "none";
}

TEST(Lists, ReadListValue) {
  // What strict JSON refuses can still be read: a leading point or plus, one trailing comma, a
  // no-break space. Three levels of nesting pass and four do not. An overflowing number is kept as
  // text in "[1e400]", but makes the list fail once ".5" forces the character reader.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(30, 0, 40)", "[30,0,40]"},
      {"  [1.50, 2] ", "[1.50,2]"},
      {"[.5, +2]", "[0.5,2.0]"},
      {"[1, 2,]", "[1.0,2.0]"},
      {"[1,, 2]", "none"},
      {"[1 2]", "none"},
      {"[,1]", "none"},
      {"[]", "[]"},
      {"()", "[]"},
      {"5", "none"},
      {"\"x\"", "none"},
      {"{\"a\": 1}", "none"},
      {"[\"a\"]", "none"},
      {"[[1, 2], [3, 4]]", "[[1,2],[3,4]]"},
      {"[[[1]]]", "[[[1]]]"},
      {"[[[[1]]]]", "none"},
      {"[[[[1]]", "none"},
      {"[1, 2", "none"},
      {"[1, 2] x", "none"},
      {"[1e400]", "[1e400]"},
      {"[1e400, .5]", "none"},
      {"[-0.0, 1e3]", "[-0.0,1e3]"},
      {"[ 1e-3 ,\u00A02 ]", "[0.001,2.0]"},
      {"[1, x]", "none"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(list_text(text), want) << text;

  std::string many = "[";
  // The list gets 2001 items, one above the limit.
  for (int i = 0; i < 2001; ++i) many += i ? ",1" : "1";
  EXPECT_EQ(list_text(many + "]"), "none");
  // The same limit holds in the character reader.
  std::string most = "[.5";
  // The ".5" items are not valid JSON, so the character reader must handle them. One item before
  // the loop and 1999 in it make exactly 2000, which passes; the next one fails.
  for (int i = 1; i < 2000; ++i) most += ",.5";
  EXPECT_NE(list_text(most + "]"), "none");
  EXPECT_EQ(list_text(most + ",.5]"), "none");
}

TEST(Lists, CharacterReaderAdvancesPastTheList) {
  // The outer list covers positions 2 to 9, so a successful read leaves pos at 10, one past its
  // closing bracket.
  const std::u32string chars = U"x [1, [2]] y";
  std::size_t pos = 2;
  auto list = read_list_chars(chars, pos, 0);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->dump(), "[1.0,[2.0]]");
  EXPECT_EQ(pos, 10u);
  // The position is set again before each failing call, so nothing here depends on where a failure
  // leaves it. Position 0 holds "x", which opens no list; the last call fails on its starting
  // depth of 4 alone.
  pos = 0;
  EXPECT_FALSE(read_list_chars(chars, pos, 0));
  pos = 2;
  EXPECT_FALSE(read_list_chars(chars, pos, 4));
}

TEST(Lists, DepthAlongFirstItems) {
  // The parse result is dereferenced unchecked, so the texts given here must be valid JSON.
  auto depth = [](std::string_view text) { return list_depth(*parse_json(text).value); };
  EXPECT_EQ(depth("[[1, 2], [3]]"), 2u);
  EXPECT_EQ(depth("[]"), 1u);
  EXPECT_EQ(depth("[1]"), 1u);
  EXPECT_EQ(depth("[[]]"), 2u);
  // Only the first item is followed: it is a number, so the deeper lists after it add nothing and
  // the depth is 1.
  EXPECT_EQ(depth("[1, [2, [3]]]"), 1u);
  EXPECT_EQ(depth("5"), 0u);
}

using fixture::j;

TEST(Compare, JsonNumbersEqual) {
  // The tolerance lies between a difference of 1e-10, which passes, and one of 1e-5. Against zero
  // only a minute value passes: 1e-310 does, 1e-300 does not. Numbers that overflow to infinity do
  // not even equal themselves.
  EXPECT_TRUE(json_numbers_equal(j("1"), j("1.0000000001")));
  EXPECT_FALSE(json_numbers_equal(j("1"), j("1.00001")));
  EXPECT_TRUE(json_numbers_equal(j("0"), j("1e-310")));
  EXPECT_FALSE(json_numbers_equal(j("0"), j("1e-300")));
  EXPECT_FALSE(json_numbers_equal(j("[1, 2]"), j("[1, 2, 3]")));
  EXPECT_TRUE(json_numbers_equal(j("[[1], 2]"), j("[[1.0], 2e0]")));
  EXPECT_FALSE(json_numbers_equal(j("\"1\""), j("1")));
  EXPECT_FALSE(json_numbers_equal(j("1e400"), j("1e400")));
  EXPECT_FALSE(json_numbers_equal(j("null"), j("null")));
}

TEST(Compare, TokensEqual) {
  // Numbers compare by value and words by exact case; the amount of space between tokens does not
  // count.
  EXPECT_TRUE(tokens_equal(tokenize_words("H S"), tokenize_words("H  S")));
  EXPECT_FALSE(tokens_equal(tokenize_words("H S"), tokenize_words("h s")));
  EXPECT_TRUE(tokens_equal(tokenize_words("x 1.0"), tokenize_words("x 1")));
  EXPECT_FALSE(tokens_equal(tokenize_words("1 kg"), tokenize_words("1 Kg")));
  EXPECT_FALSE(tokens_equal(tokenize_words("1e400"), tokenize_words("1e400")));
  EXPECT_FALSE(tokens_equal(tokenize_words("a"), tokenize_words("a a")));
}

TEST(Compare, ValuesMatch) {
  // With si set, only numeric "si" members of both objects are compared, so even 1 against 1
  // fails. Without it, a string that reads as a list matches that list, with or without brackets.
  // Numbers allow a small relative error: 5e-7 passes, 1e-5 does not. Other objects ignore member
  // order but not number spelling, so 1 and 1.0 differ inside them.
  const struct {
    const char* a;
    const char* b;
    bool si;
    bool want;
  } cases[] = {
      {"100", "100.00005", false, true},
      {"100", "100.001", false, false},
      {"100", "\"100\"", false, false},
      {"\"30, 0, 40\"", "[30, 0, 40]", false, true},
      {"[30, 0, 40]", "\"30, 0, 40\"", false, true},
      {"\"30, 0, 40\"", "\"30,0,40.00000001\"", false, true},
      {"\"(30, 0, 40)\"", "\"[30, 0, 40]\"", false, true},
      {"\"30, 0, 40\"", "[30, 0]", false, false},
      {"\"x y\"", "[1]", false, false},
      {"\"H S\"", "\"H  S\"", false, true},
      {"\"H S\"", "\"h s\"", false, false},
      {"\"2 eV\"", "\"2.0 eV\"", false, true},
      {"[[1, 2]]", "[[1, 2.0000001]]", false, true},
      {"[1, 2]", "[1, \"2\"]", false, false},
      {"{\"si\": 1.602176634e-19}", "{\"si\": 1.6021766e-19}", true, true},
      {"{\"si\": 1}", "{\"x\": 1}", true, false},
      {"{\"si\": 1}", "{\"si\": \"1\"}", true, false},
      {"1", "1", true, false},
      {"true", "true", false, true},
      {"true", "false", false, false},
      {"null", "0", false, false},
      {"null", "null", false, true},
      {"{\"a\": 1, \"b\": [2]}", "{\"b\": [2], \"a\": 1}", false, true},
      {"{\"a\": 1}", "{\"a\": 1.0}", false, false},
      {"{\"a\": 1}", "{\"a\": 1, \"b\": 2}", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(values_match(j(c.a), j(c.b), c.si), c.want) << c.a << " ~ " << c.b;
}

TEST(Compare, EngineValueToJson) {
  EXPECT_EQ(engine_value_to_json(EngineValue::text("2 eV")).dump(), "\"2 eV\"");
  EXPECT_EQ(engine_value_to_json(EngineValue::integer(-5)).dump(), "-5");
  EXPECT_EQ(engine_value_to_json(EngineValue::floating(0.125)).dump(), "0.125");
  EXPECT_EQ(engine_value_to_json(EngineValue::floating(2.0)).dump(), "2.0");
  // JSON has no spelling for infinity or NaN, so both turn into null.
  EXPECT_TRUE(engine_value_to_json(EngineValue::floating(std::numeric_limits<double>::infinity())).is_null());
  EXPECT_TRUE(engine_value_to_json(EngineValue::floating(std::numeric_limits<double>::quiet_NaN())).is_null());
  EXPECT_EQ(engine_value_to_json(EngineValue::json(j("[1, 2]"))).dump(), "[1,2]");
}

TEST(Compare, ChangedInputs) {
  using Symbols = std::vector<std::string>;
  EXPECT_EQ(changed_inputs(j(R"({"E": "1 eV", "V0": "2 eV"})"), j(R"({"E": "2 eV", "V0": "2 eV"})"), false),
            Symbols{"E"});
  // A symbol present on one side only counts as changed, whichever side that is.
  EXPECT_EQ(changed_inputs(j(R"({"E": "1 eV"})"), j(R"({"E": "1 eV", "m": 2})"), false), Symbols{"m"});
  EXPECT_EQ(changed_inputs(j(R"({"E": "1 eV", "m": 2})"), j(R"({"E": "1 eV"})"), false), Symbols{"m"});
  EXPECT_EQ(changed_inputs(j(R"({"E": {"si": 1}, "m": {"si": 2}})"), j(R"({"E": {"si": 1}, "m": {"si": 3}})"), true),
            Symbols{"m"});
  // The string and the array hold the same list, so a mere change of form is not reported.
  EXPECT_EQ(changed_inputs(j(R"({"p": "30, 0, 40"})"), j(R"({"p": [30, 0, 40]})"), false), Symbols{});
}

TEST(Compare, DifferingPositions) {
  const auto a = tokenize_words("E = 1 eV");
  const auto b = tokenize_words("E = 2 eV");
  // The range is half open and the result holds indexes into the tokens: E, =, 1, eV differ at
  // index 2.
  EXPECT_EQ(differing_positions(a, b, 0, a.size()), std::vector<std::size_t>{2});
  EXPECT_EQ(differing_positions(a, b, 3, a.size()), std::vector<std::size_t>{});
  // Spelling counts here, unlike in tokens_equal: 1.0 and 1 are reported as differing.
  EXPECT_EQ(differing_positions(tokenize_words("x 1.0"), tokenize_words("x 1"), 0, 2), std::vector<std::size_t>{1});
}

TEST(Compare, Dimensions) {
  auto kg = read_unit("kg");
  auto g = read_unit("g");
  auto ms = read_unit("m/s");
  auto rad = read_unit("rad");
  // The radian is left out of this check because the test allows for a reader that does not know
  // it; the guard below keeps it from being dereferenced then.
  ASSERT_TRUE(kg.ok() && g.ok() && ms.ok());
  // Gram and kilogram differ in scale alone, which the dimension does not carry.
  EXPECT_TRUE(dimension_equal(kg->dim, g->dim));
  EXPECT_FALSE(dimension_equal(kg->dim, ms->dim));
  EXPECT_TRUE(is_dimensionless(Dimension{}));
  EXPECT_FALSE(is_dimensionless(kg->dim));
  if (rad.ok()) {
    EXPECT_FALSE(is_dimensionless(rad->dim));  // angle is a dimension of its own
  }
}

}  // namespace
}  // namespace ov::ask
