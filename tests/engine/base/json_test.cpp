/*
 * Exercises the JSON value type from parsing to writing. Texts go through parse_json and back
 * through dump, which keeps number spellings, duplicate keys and member order. Further tests cover
 * number conversion, values built in code, string escaping, and the exact description and position
 * of parse errors. The last ones stress very deep nesting and concurrent reading.
 */
#include "engine/base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using ov::Json;
using ov::parse_json;

// A failed parse is recorded with its position and null is returned, so the calling test goes on
// instead of dereferencing an empty result.
Json must_parse(std::string_view text) {
  ov::JsonParse r = parse_json(text);
  EXPECT_TRUE(r.ok()) << text << ": " << r.error.description << " at " << r.error.line << ":" << r.error.column;
  return r.ok() ? *r.value : Json();
}

TEST(JsonRoundTrip, CompactTextIsKeptByteForByte) {
  // Numbers are held as their text, which is why 1.50, 1e400 and 400 digits come back unchanged
  // although a double could not keep them.
  const std::string texts[] = {
      R"({"b":1.50,"a":[1e400,-0],"b":2})",
      "[1e999]",
      std::string(400, '7'),
      "[-0.0,0E-0,1E+2,1e-999,-12.5000e00012]",
      R"("")",
      R"({"":{},"x":[],"y":[[],{}]})",
      "null",
      "[true,false,null]",
      R"(["a\"b\\c\nd\t\u0001\u001f","é😀€","/"])",
      R"({"k":"v","k":"w","k":null})",
  };
  for (const std::string& t : texts) EXPECT_EQ(must_parse(t).dump(), t) << t;
}

TEST(JsonRoundTrip, WhiteSpaceAndEscapesAreNormalised) {
  // Only escapes that JSON requires are written back: "/" and printable characters come out bare,
  // a surrogate pair becomes one character, and the hex digits of control codes turn lower case.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" \t\r\n[ 1 , { \"a\" : 2 } ]\n ", R"([1,{"a":2}])"},
      {R"("\/\b\f\r")", R"("/\b\f\r")"},
      {R"("\u00e9\u20AC")", "\"é€\""},
      {R"("\ud83d\ude00")", "\"😀\""},
      {R"("\u0000")", R"("\u0000")"},
      {R"("\u001F")", R"("\u001f")"},
      {R"("\u007f")", "\"\x7f\""},
  };
  for (const Case& c : cases) EXPECT_EQ(must_parse(c.in).dump(), c.out) << c.in;
}

TEST(JsonRead, ValuesAndAccessors) {
  const Json j = must_parse(R"({"n":1.50,"s":"h\u00e9","t":true,"z":null,"a":[1,2],"n":-3})");
  ASSERT_TRUE(j.is_object());
  // Both members named "n" are kept, which makes six; find returns the first and find_last the
  // last.
  ASSERT_EQ(j.members().size(), 6u);
  EXPECT_EQ(j.members()[0].first, "n");
  EXPECT_EQ(j.find("n")->as_number_text(), "1.50");
  EXPECT_EQ(j.find_last("n")->as_number_text(), "-3");
  EXPECT_EQ(j.find("s")->as_string(), "hé");
  EXPECT_TRUE(j.find("t")->as_bool());
  EXPECT_TRUE(j.find("z")->is_null());
  EXPECT_EQ(j.find("a")->items().size(), 2u);
  EXPECT_EQ(j.find("missing"), nullptr);
  // Looking up a name in an array gives null rather than throwing, unlike the typed accessors
  // below, which throw on the wrong kind.
  EXPECT_EQ(j.find("a")->find("x"), nullptr);
  EXPECT_THROW(j.find("s")->as_number_text(), std::logic_error);
  EXPECT_THROW(j.items(), std::logic_error);
  EXPECT_THROW(Json().as_bool(), std::logic_error);
}

TEST(JsonNumbers, ToDoubleAndToInt64) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double d;
    // An integer is given only for text in plain integer form that fits 64 bits, so 1e2 and 2.0
    // have none, and neither has 9223372036854775808, one above the maximum.
    std::optional<std::int64_t> i;
  } cases[] = {
      {"0", 0.0, 0},
      {"-0", -0.0, 0},
      {"1.50", 1.5, std::nullopt},
      {"1e400", inf, std::nullopt},
      {"-1e400", -inf, std::nullopt},
      {"1e999", inf, std::nullopt},
      {"1e-999", 0.0, std::nullopt},
      {"-1e-999", -0.0, std::nullopt},
      {"9223372036854775807", 9223372036854775807.0, INT64_MAX},
      {"-9223372036854775808", -9223372036854775808.0, INT64_MIN},
      {"9223372036854775808", 9223372036854775808.0, std::nullopt},
      {"1e2", 100.0, std::nullopt},
      {"2.0", 2.0, std::nullopt},
  };
  for (const Case& c : cases) {
    const Json j = Json::number_text(c.text);
    // The conversion succeeds even out of range: too large reads as infinity and too small as
    // zero, each with its sign.
    ASSERT_TRUE(j.to_double().has_value()) << c.text;
    EXPECT_EQ(*j.to_double(), c.d) << c.text;
    // Negative and positive zero compare equal, so the sign has to be checked separately.
    EXPECT_EQ(std::signbit(*j.to_double()), std::signbit(c.d)) << c.text;
    EXPECT_EQ(j.to_int64(), c.i) << c.text;
  }
  const Json big = must_parse(std::string(400, '9'));
  EXPECT_EQ(big.to_double(), inf);
  EXPECT_EQ(big.to_int64(), std::nullopt);
  EXPECT_EQ(Json::string("1").to_double(), std::nullopt);
  EXPECT_EQ(Json().to_int64(), std::nullopt);
}

// A number made from a double behaves as the number read from its text, and
// keeps the double it was made from.
TEST(JsonNumbers, MadeFromADouble) {
  for (double d : {0.1, -0.0, 5e-324, 1.7976931348623157e308, 1e16, 1.2345678901234567e-5, -3.0}) {
    const Json made = Json::number(d);
    // Reading the written text back gives an equal value without a source double, so equality does
    // not take that double into account.
    const Json read = Json::number_text(std::string(made.as_number_text()));
    EXPECT_EQ(made, read) << d;
    EXPECT_EQ(made.to_double(), read.to_double()) << d;
    EXPECT_EQ(std::signbit(*made.to_double()), std::signbit(d)) << d;
    EXPECT_EQ(made.source_double(), d) << d;
    EXPECT_EQ(read.source_double(), std::nullopt) << d;
  }
  EXPECT_EQ(Json::number(std::int64_t{3}).source_double(), std::nullopt);
  EXPECT_EQ(Json::string("1.5").source_double(), std::nullopt);
  EXPECT_TRUE(Json::number(std::numeric_limits<double>::infinity()).is_null());
}

TEST(JsonBuild, FactoriesAndEquality) {
  EXPECT_EQ(Json::number(std::int64_t{-42}).as_number_text(), "-42");
  // A double is written in its shortest form that reads back the same, with a signed exponent
  // where one is used.
  EXPECT_EQ(Json::number(1e16).as_number_text(), "1e+16");
  EXPECT_EQ(Json::number(0.1).as_number_text(), "0.1");
  EXPECT_TRUE(Json::number(std::numeric_limits<double>::quiet_NaN()).is_null());
  EXPECT_TRUE(Json::number(-std::numeric_limits<double>::infinity()).is_null());
  const Json built = Json::object({{"a", Json::array({Json::number(std::int64_t{1}), Json::string("x")})},
                                   {"b", Json::boolean(false)},
                                   {"c", Json::null()}});
  EXPECT_EQ(built.dump(), R"({"a":[1,"x"],"b":false,"c":null})");
  EXPECT_EQ(built, must_parse(R"( {"a":[1,"x"],"b":false,"c":null} )"));
  EXPECT_FALSE(built == must_parse(R"({"a":[1,"x"],"c":null,"b":false})"));  // order matters
  EXPECT_FALSE(must_parse("1.0") == must_parse("1"));                       // texts differ
  EXPECT_FALSE(must_parse("[1]") == must_parse("[1,2]"));
  EXPECT_FALSE(must_parse("\"1\"") == must_parse("1"));
  EXPECT_EQ(Json(), Json::null());
}

TEST(JsonWrite, StringEscaping) {
  std::string out;
  // The length is passed because the text contains a zero byte, at which a plain literal would
  // end; é counts as two of the 19 bytes.
  ov::append_json_string(out, std::string("q\"b\\ \x01\x1f\x7f/ é\b\f\n\r\t\0z", 19));
  EXPECT_EQ(out, "\"q\\\"b\\\\ \\u0001\\u001f\x7f/ é\\b\\f\\n\\r\\t\\u0000z\"");
  // Ill-formed bytes are written as U+FFFD so the output is always valid.
  out.clear();
  // The literal is split because "b" is a hex digit and would otherwise be taken into the escape
  // before it.
  ov::append_json_string(out, "a\xFF\xC3" "b");
  EXPECT_EQ(out, "\"a\xEF\xBF\xBD\xEF\xBF\xBD" "b\"");
  EXPECT_TRUE(parse_json(out).ok());
}

// Each byte that needs writing with care, at every place in a long plain run:
// the writer skips plain bytes in blocks and must not pass over one.
TEST(JsonWrite, SpecialBytesAnywhereInALongRun) {
  const struct {
    std::string byte;
    std::string written;
  } cases[] = {{"\"", "\\\""},     {"\\", "\\\\"}, {"\x01", "\\u0001"},      {"\x1f", "\\u001f"},
               {"\n", "\\n"},       {"\xFF", "\xEF\xBF\xBD"}, {"\xC3\xA9", "\xC3\xA9"}, {"\x7f", "\x7f"},
               {" ", " "}};
  for (const auto& c : cases)
    for (std::size_t at = 0; at <= 20; ++at) {
      // The two runs add up to 20 bytes, so the byte under test moves through every offset from
      // the very start to the very end.
      const std::string before(at, 'a'), after(20 - at, 'b');
      std::string out;
      ov::append_json_string(out, before + c.byte + after);
      EXPECT_EQ(out, "\"" + before + c.written + after + "\"") << at;
    }
}

TEST(JsonErrors, DescriptionLineAndColumn) {
  // Lines and columns count from 1. Input that ends early is reported one past its last character,
  // under the innermost open value: "[1, 2" inside an object is a list error. Otherwise the column
  // marks the offending character, as in "[01]", where the second digit is at column 3. A bad hex
  // digit is marked itself, but an unknown escape or lone surrogate is marked at its backslash.
  struct Case {
    std::string text;
    const char* description;
    std::size_t line, column;
  } cases[] = {
      {"", "EOF while parsing a value", 1, 1},
      {"   ", "EOF while parsing a value", 1, 4},
      {"{\"a\": [1, 2", "EOF while parsing a list", 1, 12},
      {"{\n  \"a\": 1,\n  \"b\": ", "EOF while parsing an object", 3, 8},
      {"{\"a\"", "EOF while parsing an object", 1, 5},
      {"\"abc", "EOF while parsing a string", 1, 5},
      {"tru", "EOF while parsing a value", 1, 4},
      {"[1,]", "trailing comma", 1, 4},
      {"{\"a\":1,}", "trailing comma", 1, 8},
      {"[1 2]", "expected `,` or `]`", 1, 4},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
      {"{\"a\" 1}", "expected `:`", 1, 6},
      {"{1:2}", "key must be a string", 1, 2},
      {"[nul]", "expected value", 1, 2},
      {"[01]", "invalid number", 1, 3},
      {"[1.]", "invalid number", 1, 4},
      {"[-]", "invalid number", 1, 3},
      {"[1e+]", "invalid number", 1, 5},
      {"[+1]", "expected value", 1, 2},
      {"[.5]", "expected value", 1, 2},
      {"[NaN]", "expected value", 1, 2},
      {"[Infinity]", "expected value", 1, 2},
      {"'a'", "expected value", 1, 1},
      {"1 2", "trailing characters", 1, 3},
      {"{} x", "trailing characters", 1, 4},
      {"[1]\x0b", "trailing characters", 1, 4},  // only JSON's four white-space characters
      {"\xEF\xBB\xBF[]", "expected value", 1, 1},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {"\"\\x\"", "invalid escape", 1, 2},
      {"\"\\u12G4\"", "invalid \\u escape", 1, 6},
      {"\"\\ud800\"", "lone surrogate in \\u escape", 1, 2},
      {"\"\\udc00\"", "lone surrogate in \\u escape", 1, 2},
      {"\"\\ud800\\u0041\"", "lone surrogate in \\u escape", 1, 2},
      {"\"é\xC3\"", "invalid UTF-8", 1, 3},
      {"[\"\xED\xA0\x80\"]", "invalid UTF-8", 1, 3},
      {"[\"\xC0\xAF\"]", "invalid UTF-8", 1, 3},
      {"[\"\xF4\x90\x80\x80\"]", "invalid UTF-8", 1, 3},
      {"[\n\"héé\", \xC3\xA9]", "expected value", 2, 8},  // column counts characters
  };
  for (const Case& c : cases) {
    ov::JsonParse r = parse_json(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error.description, c.description) << c.text;
    EXPECT_EQ(r.error.line, c.line) << c.text;
    EXPECT_EQ(r.error.column, c.column) << c.text;
  }
}

TEST(JsonErrors, EveryTruncationOfADocumentFails) {
  // The outermost value is an object, so no shorter piece can be complete; with a bare number such
  // as 12, the piece "1" would parse.
  const std::string doc = R"({"a":[1,-2.5e3,"x\u00e9y",{"b":null}],"c":true})";
  for (std::size_t n = 0; n < doc.size(); ++n) {
    ov::JsonParse r = parse_json(doc.substr(0, n));
    ASSERT_FALSE(r.ok()) << n;
    EXPECT_EQ(r.error.line, 1u);
    EXPECT_GE(r.error.column, 1u);
    // The document is pure ASCII, so bytes and characters agree, and an error can lie at most one
    // past the n characters given.
    EXPECT_LE(r.error.column, n + 1);
  }
}

TEST(JsonDeep, MillionLevelsParseWriteCompareAndDestroy) {
  // At this depth, a parser, writer, comparison or destructor that called itself per level would
  // exhaust the stack.
  constexpr std::size_t depth = 1'000'000;
  std::string text(depth, '[');
  text.append(depth, ']');
  {
    // The inner block makes both trees die here, so their destruction is part of the test.
    const Json j = must_parse(text);
    EXPECT_EQ(j.dump(), text);
    EXPECT_EQ(j, must_parse(text));
  }
  // Unterminated: the partial tree is released without recursion too.
  const ov::JsonParse bad = parse_json(std::string(depth, '[') + "1" + std::string(depth - 1, ']'));
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error.description, "EOF while parsing a list");

  std::string objects;
  // Objects get a nesting of their own, 100,000 levels, since arrays alone would not exercise the
  // member path.
  for (std::size_t i = 0; i < depth / 10; ++i) objects += "{\"a\":";
  objects += "1";
  objects.append(depth / 10, '}');
  EXPECT_EQ(must_parse(objects).dump(), objects);
}

TEST(JsonShare, ValuesAreReadConcurrently) {
  const Json j = must_parse(R"({"a":[1,2,3],"b":{"c":"d"}})");
  const std::string text = j.dump();
  std::vector<std::thread> threads;
  // Each thread writes only its own int, so no lock is needed; a vector<bool> would pack the flags
  // into shared words and race.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while the threads are running.
    threads.emplace_back([&, t] {
      int good = 0;
      for (int i = 0; i < 2000; ++i) {
        // Copying is part of what is tested: four threads copy and destroy values taken from the
        // same constant source at once.
        Json local = j;
        good += local.dump() == text && local.find("b")->find("c")->as_string() == "d";
      }
      ok[static_cast<std::size_t>(t)] = good;
    });
  }
  // The counts may be read only after all threads have been joined.
  for (auto& th : threads) th.join();
  for (int v : ok) EXPECT_EQ(v, 2000);
}

}  // namespace
