/*
 * Checks how texts, JSON and plain numbers become the value a declared input takes, and how
 * refusals are worded. A test builds a declaration with decl, wraps a value with text or json and
 * hands both to coerce_input; message folds the three possible results into one string, so
 * accepted, refused and wrongly shaped values are compared alike. Limits are changed on the same
 * declaration between checks, so the order of statements within a test matters. The later tests
 * cover the reading of single numbers, the Python-style value texts and the decimal predicates,
 * one of which is held against high-precision arithmetic.
 */
#include "engine/core/coerce.h"

#include <gtest/gtest.h>

#include <mpfr.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/pack.h"
#include "engine/core/typed_number.h"
#include "engine/base/num.h"
#include "engine/mp/mpfloat.h"
#include "tests/xorshift.h"

namespace ov {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Sets no limits or choices; a test adds them to the result. The type name has to be one
// read_input_type accepts, as its result is unwrapped without a check.
InputSpec decl(std::string symbol, std::string_view type) {
  InputSpec s;
  s.symbol = std::move(symbol);
  s.type = read_input_type(type).value();
  return s;
}

EngineValue text(const char* s) { return EngineValue::text(s); }
// The text has to be valid JSON, because the parse result is dereferenced unchecked.
EngineValue json(const char* s) { return EngineValue::json(*parse_json(s).value); }

// A refusal's own message is read only once success and wrong shape are ruled out; those two get
// fixed texts in parentheses.
std::string message(const InputSpec& s, const EngineValue& v) {
  CoerceResult r = coerce_input(s, v);
  if (r.ok()) return "(ok)";
  if (r.is_wrong_shape()) return "(wrong shape)";
  return r.message();
}

TEST(CoerceInteger, Values) {
  InputSpec n = decl("n", "integer");
  // Grouping marks are dropped wherever they stand, so "1,5" is 15 and not 1.5, and U+2212 counts
  // as a minus. A float is taken at 2^53 = 9007199254740992, while digits in a text are read as an
  // integer, so 9007199254740993 keeps its last digit though no double holds it.
  const std::pair<EngineValue, std::int64_t> ok[] = {
      {text("3.0"), 3}, {text("3e2"), 300}, {text("1,000"), 1000}, {text("1_000"), 1000},
      {text("+1000"), 1000}, {text("\u22127"), -7}, {text("1,5"), 15}, {EngineValue::integer(-4), -4},
      {EngineValue::floating(9007199254740992.0), 9007199254740992}, {text("9007199254740993"), 9007199254740993},
      {EngineValue::json(Json::number_text("12")), 12},
  };
  for (const auto& [v, expected] : ok) {
    CoerceResult r = coerce_input(n, v);
    ASSERT_TRUE(r.ok()) << engine_value_text(v) << " " << message(n, v);
    EXPECT_EQ(r.value().as_integer(), expected);
  }
  // 1e20 and the twenty nines are whole but exceed a 64-bit integer (about 9.22e18), and the float
  // 9007199254740994.0 lies above 2^53, so they are refused in the same words as 2.5. The refused
  // value is quoted as Python would write it: True, None, texts in quotes.
  const std::pair<EngineValue, const char*> bad[] = {
      {text("2.5"), "n: expected a whole number written exactly, got '2.5'"},
      {text("1e20"), "n: expected a whole number written exactly, got '1e20'"},
      {text("99999999999999999999"), "n: expected a whole number written exactly, got '99999999999999999999'"},
      {EngineValue::floating(9007199254740994.0), "n: expected a whole number written exactly, got 9007199254740994.0"},
      {json("true"), "n: expected a whole number, got True"},
      {text("abc"), "n: 'abc' is not a number"},
      {text("inf"), "n: 'inf' is not a finite number"},
      {text(""), "n: '' is not a number"},
      {json("null"), "n: None is not a number"},
  };
  for (const auto& [v, msg] : bad) EXPECT_EQ(message(n, v), msg);
}

TEST(CoerceInteger, Limits) {
  InputSpec n = decl("n", "integer");
  // Both limits are inclusive, so 10 passes below. The message writes the value with six
  // significant digits: 1234567 shows as 1.23457e+06.
  n.min = Bound{1, "1"};
  n.max = Bound{10, "10"};
  EXPECT_EQ(message(n, EngineValue::integer(0)), "n: must be at least 1, got 0");
  EXPECT_EQ(message(n, EngineValue::integer(1234567)), "n: must be at most 10, got 1.23457e+06");
  EXPECT_EQ(message(n, text("10")), "(ok)");
}

TEST(CoerceOther, BooleanChoiceText) {
  InputSpec b = decl("b", "boolean");
  for (const EngineValue& v : {text("Yes"), text(" TRUE "), EngineValue::integer(1), text("1"), json("true")}) {
    CoerceResult r = coerce_input(b, v);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().as_boolean());
  }
  for (const EngineValue& v : {text("no"), EngineValue::integer(0), json("false")}) {
    CoerceResult r = coerce_input(b, v);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.value().as_boolean());
  }
  // The integer 1 is accepted above, but a float is refused even when it equals 1.
  EXPECT_EQ(message(b, EngineValue::floating(1.0)), "b: expected true or false, got 1.0");
  EXPECT_EQ(message(b, text("maybe")), "b: expected true or false, got 'maybe'");

  InputSpec c = decl("c", "choice");
  c.choices = {"H", "He"};
  // Case and outer spaces are ignored in the match, and the result has the spelling of the
  // declared choice, not the one typed.
  for (const char* s : {"he", " HE "}) {
    CoerceResult r = coerce_input(c, text(s));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().as_text(), "He");
  }
  EXPECT_EQ(message(c, text("x")), "c: one of H, He; got 'x'");

  InputSpec t = decl("t", "text");
  t.min_length = 5;
  EXPECT_EQ(message(t, text("abc")), "t: needs at least 5 entries, got 3");
  // The minimum has to go first, or the one-character text below would fail it. Length counts
  // characters, not bytes: U+00E9 takes two bytes in UTF-8 and still fits a maximum of 1.
  t.min_length.reset();
  t.max_length = 1;
  EXPECT_EQ(message(t, text("\u00E9")), "(ok)");
  EXPECT_EQ(message(t, text("ab")), "t: allows at most 1 entries, got 2");
  EXPECT_EQ(message(t, EngineValue::integer(5)), "t: expected text, got 5");
  // The type name "number" can be declared, but coerce_input has no reading for it and says so
  // even for a good number.
  EXPECT_EQ(message(decl("s", "number"), text("1")), "s: unknown input type 'number'");
}

TEST(CoerceOther, Vector) {
  InputSpec v = decl("v", "vector");
  // Spaces, commas and semicolons all separate, also when mixed. A JSON object gives its keys in
  // order and its values are ignored, as when Python iterates over a dict.
  for (const EngineValue& in : {text("[1, 2, 3]"), text("1 2 3"), text("1;2,3"), json(R"([1, "2", 3.0])"),
                                json(R"({"1": 0, "2": 0, "3": 0})")}) {
    CoerceResult r = coerce_input(v, in);
    ASSERT_TRUE(r.ok()) << engine_value_text(in) << " " << message(v, in);
    EXPECT_EQ(r.value().as_vector(), (std::vector<double>{1, 2, 3}));
  }
  EXPECT_EQ(message(v, text("1, x")), "v: 'x' is not a number");
  EXPECT_EQ(message(v, json("[1, true]")), "v: expected a number, got True");
  // A lone number is not taken as a vector of one component.
  EXPECT_EQ(message(v, EngineValue::integer(3)), "(wrong shape)");
  v.max_length = 2;
  EXPECT_EQ(message(v, text("1 2 3")), "v: allows at most 2 entries, got 3");
}

// Plain ASCII rows are read without a text per number; rows with anything
// else take the general reading. Both must give the same numbers and messages.
TEST(CoerceOther, VectorTextForms) {
  InputSpec v = decl("v", "vector");
  // Empty pieces between separators are skipped, so "[1,,2]" has two components, and an empty text
  // is an empty vector rather than an error.
  const std::pair<const char*, std::vector<double>> ok[] = {
      {"+1; -2 .5\t1e3", {1, -2, 0.5, 1000}}, {" [1,,2] ", {1, 2}}, {"\u22121, 2", {-1, 2}},
      {"1_000 2", {1000, 2}}, {"1\u00A02", {1, 2}}, {"", {}},
  };
  for (const auto& [in, expected] : ok) {
    CoerceResult r = coerce_input(v, text(in));
    ASSERT_TRUE(r.ok()) << in << " " << message(v, text(in));
    EXPECT_EQ(r.value().as_vector(), expected) << in;
  }
  // A component beyond the doubles or below the subnormals keeps its
  // decimal beside its double; one that is not a decimal (an infinity) or
  // beyond even the multiprecision numbers is refused.
  const CoerceResult beyond = coerce_input(v, text("1e400, 2, 0.1, 1e-400"));
  ASSERT_TRUE(beyond.ok());
  EXPECT_EQ(beyond.value().as_vector(), (std::vector<double>{kInf, 2, 0.1, 0}));
  // The texts stand at the index of their component. 2 is exactly its double and leaves an empty
  // entry; 0.1 is kept because its double only approximates it; 1e400 and 1e-400 are kept because
  // their doubles are infinity and 0.
  EXPECT_EQ(beyond.value().typed_items, (std::vector<std::string>{"1e400", "", "0.1", "1e-400"}));
  EXPECT_TRUE(coerce_input(v, text("1, 2.5")).value().typed_items.empty()) << "each is its double";
  // The row is split before its numbers are read, so "2 e5" is the two pieces 2 and e5, not 2e5,
  // and a sign or point standing alone is refused as a piece of its own.
  const std::pair<const char*, const char*> refused[] = {
      {"1e9999999999, 2", "v: 1e9999999999 is beyond the range of numbers this program computes with"},
      {"inf, 2", "v: 'inf' is not a finite number"}, {"--1", "v: '--1' is not a number"},
      {"2 e5", "v: 'e5' is not a number"}, {"1 + 2", "v: '+' is not a number"}, {"1 .", "v: '.' is not a number"},
  };
  for (const auto& [in, expected] : refused) EXPECT_EQ(message(v, text(in)), expected) << in;
  v.max_length = 2;
  // The reported count covers the whole row: components past the limit are still counted, and so
  // is one beyond the doubles.
  EXPECT_EQ(message(v, text("1 2 1e400")), "v: allows at most 2 entries, got 3");
  EXPECT_EQ(message(v, text("1 2 3 1e400")), "v: allows at most 2 entries, got 4");
}

TEST(CoerceOther, Matrix) {
  InputSpec m = decl("m", "matrix");
  // A string given as a row is walked character by character, so "12" is the row 1, 2 and not the
  // number 12.
  for (const EngineValue& in : {text("[[1, 2], [3, 4]]"), text("1 2; 3 4"), json("[[1, 2], [3, 4]]"),
                                json(R"(["12", "34"])"), text("[[1,2] ,\t[3,4]]")}) {
    CoerceResult r = coerce_input(m, in);
    ASSERT_TRUE(r.ok()) << engine_value_text(in) << " " << message(m, in);
    EXPECT_EQ(r.value().as_matrix(), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
  }
  EXPECT_EQ(message(m, text("1 2; 3")), "m: expected a rectangular matrix (rows of equal length)");
  EXPECT_EQ(message(m, text("")), "m: expected a rectangular matrix (rows of equal length)");
  EXPECT_EQ(message(m, json("[[]]")), "m: expected a rectangular matrix (rows of equal length)");
  // Rows that are plain numbers make the shape wrong, whereas a matrix with uneven or empty rows
  // gets the message about rectangles.
  EXPECT_EQ(message(m, json("[1, 2]")), "(wrong shape)");
}

TEST(CoerceOther, Edges) {
  InputSpec g = decl("g", "edges");
  // Uses EXPECT because an ASSERT returns without a value and cannot stand in a lambda that
  // returns one; a failed reading gives an empty list instead.
  auto edges = [&](const EngineValue& in) {
    CoerceResult r = coerce_input(g, in);
    EXPECT_TRUE(r.ok()) << engine_value_text(in) << " " << message(g, in);
    return r.ok() ? r.value().as_edges() : std::vector<Edge>{};
  };
  EXPECT_EQ(edges(text("A-B 4; B-C 2.5")), (std::vector<Edge>{{"A", "B", 4.0}, {"B", "C", 2.5}}));
  EXPECT_EQ(edges(text("A B, B C")), (std::vector<Edge>{{"A", "B", {}}, {"B", "C", {}}}));
  EXPECT_EQ(edges(text("A \u2013 B")), (std::vector<Edge>{{"A", "B", {}}}));
  // The hyphen joins two nodes only when a number or nothing follows. C is no number, so "A-B" is
  // one node name and C the other, while in the next check the last piece reads as the weight -2.
  EXPECT_EQ(edges(text("A-B C")), (std::vector<Edge>{{"A-B", "C", {}}}));
  EXPECT_EQ(edges(text("A-B \u22122")), (std::vector<Edge>{{"A", "B", -2.0}}));
  EXPECT_EQ(edges(json(R"([["A", "B", 4]])")), (std::vector<Edge>{{"A", "B", 4.0}}));
  // A two-character string is taken apart like a pair, giving the nodes A and B.
  EXPECT_EQ(edges(json(R"(["AB"])")), (std::vector<Edge>{{"A", "B", {}}}));
  EXPECT_TRUE(edges(text("  ")).empty());
  EXPECT_TRUE(edges(json("[]")).empty());
  // Weights are all or none: the first edge has one and the second does not, so the whole list is
  // refused.
  EXPECT_EQ(message(g, text("A-B 4; B-C")), "g: give a weight for every edge or for none");
  EXPECT_EQ(message(g, text("A~B")), "g: cannot read the edge 'A~B'; write 'A-B 4' or 'A B 4'");
  EXPECT_EQ(message(g, json(R"([["A"]])")), "g: each edge is (u, v) or (u, v, weight); got ['A']");
  EXPECT_EQ(message(g, json(R"([["A", " "]])")), "g: an edge needs two node names; got ['A', ' ']");
  EXPECT_EQ(message(g, json(R"([["A", "B", "x"]])")), "g: 'x' is not a number");
  EXPECT_EQ(message(g, json("[5]")), "(wrong shape)");
  g.min_length = 1;
  EXPECT_EQ(message(g, text("")), "g: needs at least 1 entries, got 0");
}

TEST(ReadNumber, Forms) {
  EXPECT_EQ(*read_number(text("1,000.5"), "x"), 1000.5);
  EXPECT_EQ(*read_number(text(" 1_000.5 "), "x"), 1000.5);
  // A list's numbers are doubles: a finite number beyond them is refused for
  // its size, never as not finite.
  EXPECT_EQ(read_number(EngineValue::json(Json::number_text("1e400")), "x").error(),
            "x: 1e400 is beyond the range of numbers this program computes with");
  EXPECT_EQ(read_number(EngineValue::floating(NAN), "x").error(), "x: nan is not a finite number");
  EXPECT_EQ(read_number(json("{}"), "x").error(), "x: {} is not a number");
}

TEST(ValueTexts, Python) {
  // A text holding an apostrophe switches to double quotes, as Python's repr does, and a number
  // too large for a double is written as nan, not inf.
  EXPECT_EQ(json_value_text(*parse_json(R"({"a": [1, 2.5, null], "b": "it's", "c": 1e400})").value),
            R"({'a': [1, 2.5, None], 'b': "it's", 'c': nan})");
  EXPECT_EQ(engine_value_plain_text(text("x")), "x");
  EXPECT_EQ(engine_value_text(text("x")), "'x'");
  EXPECT_EQ(engine_value_text(EngineValue::floating(2)), "2.0");
  EXPECT_EQ(engine_value_list_text({text("A"), EngineValue::integer(3)}), "['A', 3]");
  EngineValue big = json_to_engine_value(Json::number_text("1e400"));
  ASSERT_EQ(big.kind(), EngineValue::Kind::Float);
  EXPECT_TRUE(std::isnan(big.as_float()));
  EXPECT_EQ(json_to_engine_value(Json::number_text("2.0")).as_float(), 2.0);
  // Without a point or exponent the number is an integer, and so the sign of zero is lost.
  EXPECT_EQ(json_to_engine_value(Json::number_text("-0")).as_int(), 0);
}

}  // namespace
}  // namespace ov

namespace ov {
namespace {

// Whether a decimal is its double, by its exact value at 4096 bits.
bool exactly_double(const std::string& text) {
  // At the 53 bits of a double 0.1 would round to the very value it is compared with; at 4096 bits
  // the difference shows.
  const MpFloat exact = mpf_from_decimal(text, 4096);
  const std::optional<double> d = parse_decimal(text);
  // The finite check comes before the comparison because mpfr_cmp_d also returns 0 for a NaN,
  // which would pass as equal.
  return d && std::isfinite(*d) && mpfr_cmp_d(exact.raw(), *d) == 0;
}

// The digits alone tell, at a glance for the common forms and by the exact
// steps for the rest, where the decimal is its double; where they say it is
// not, it is not.
TEST(DecimalIsDouble, AgreesWithTheExactValue) {
  // Among these 0.375 is 3/8 and 6.25e-2 is 1/16, both exact, while 1e23 is not: it needs 5^23,
  // about 1.19e16, which exceeds 2^53. 9999999999999999 fails as an odd integer above 2^53.
  for (const char* text : {"5", "899377374", "000000000000000", "-42", "+7", "999999999999999", "9999999999999999",
                           "0.6", "0.5", "0.25", "1.50", "2.0", "5.", "12.3", "9.1093837139e-31", "1.5e1", "13e-0",
                           "13e-00", "3e-1", "30e-1", "1.3e5", "0.375", "1e23", "0.1e-0", "6.25e-2", "1e15", "9e15",
                           "9007199254740992", "4.5e14"}) {
    const bool is = decimal_is_double(text);
    const bool exact = exactly_double(text);
    EXPECT_TRUE(!is || exact) << text;
    // Short decimals are told exactly.
    EXPECT_EQ(is, exact) << text;
  }
  testing_random::Xorshift64 random{0x9e3779b97f4a7c15ull};
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int digits = 1 + static_cast<int>(random() % 17);
    // Ranges from -1 to the digit count. The loop meets only 0 to digits - 1, so the two end
    // values leave the number without a point, and 0 puts the point in front.
    const int point = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 2)) - 1;
    for (int k = 0; k < digits; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2) {
      text += 'e';
      text.append(std::to_string(static_cast<int>(random() % 40) - 20));
    }
    // Checked in one direction only: a yes has to be true, but a no may be given for a decimal
    // that is exact.
    ASSERT_TRUE(!decimal_is_double(text) || exactly_double(text)) << text;
  }
}

TEST(DecimalIsWhole, ByItsPlacesAndExponent) {
  // The places are weighed against the exponent: 2.5e1 is 25, 2.55e1 is 25.5 and 12.30e-1 is 1.23.
  // Going through a double would call 4.0000000000000000001 and 1e-400 whole, as they round to 4
  // and 0.
  const std::pair<const char*, bool> cases[] = {
      {"4", true},          {"4.0", true},         {"4.000", true},   {"5.", true},
      {"-4.0", true},       {"4.5", false},        {"0.5", false},    {"4.0000000000000000001", false},
      {"1e-400", false},    {"2e3", true},         {"2.5e1", true},   {"2.55e1", false},
      {"0.0", true},        {"-0.000", true},      {"1E-0", true},    {"12.30e-1", false}};
  for (const auto& [text, whole] : cases) EXPECT_EQ(decimal_is_whole(text), whole) << text;
}

}  // namespace
}  // namespace ov
