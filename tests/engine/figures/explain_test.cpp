#include "engine/figures/explain.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace ov::fig {
namespace {

Json parse(std::string_view text) {
  JsonParse p = parse_json(text);
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? *p.value : Json();
}

std::optional<std::string> fill(std::string_view tmpl, std::string_view result) {
  return fill_explanation(tmpl, parse(result));
}

const char* const kResult = R"({
  "inputs": {"E": {"value": 2, "unit": "eV"}, "n": {"value": 3}, "x": {"value": "ab"},
             "one": {"value": 0.3, "unit": "1"}, "nul": {"value": 2, "unit": null},
             "empty": {"value": 2, "unit": ""}, "odd": {"value": 1, "unit": ["m"]},
             "bad": 5, "novalue": {"unit": "m"}, "flag": {"value": true}, "k": {"value": 1.0}},
  "outputs": {"T": {"value": 1.5, "unit": "K"}, "n": {"unit": "m"}, "list": {"value": [1, null]}}
})";

TEST(FillExplanation, Placeholders) {
  const struct {
    const char* tmpl;
    std::optional<std::string> out;
  } cases[] = {
      {"", ""},
      {"no placeholders } at all", "no placeholders } at all"},
      {"{in:E}", "2 eV"},
      {"{in:one}", "0.3"},
      {"{in:nul}", "2"},
      {"{in:empty}", "2"},
      {"{in:odd}", "1 [\"m\"]"},
      {"{in:x}", "ab"},
      {"{in:flag}", "yes"},
      {"{unit:E}", "eV"},
      {"{unit:one}", std::nullopt},
      {"{unit:x}", std::nullopt},
      {"{out:T} at {in:E}", "1.5 K at 2 eV"},
      {"{val:E}", "2 eV"},           // not among the outputs: taken from the inputs
      {"{val:n}", std::nullopt},     // an output without value wins over a good input
      {"{unit:n}", "m"},
      {"{in:n}", "3"},
      {"{out:E}", std::nullopt},
      {"{in:T}", std::nullopt},
      {"{in:bad}", std::nullopt},
      {"{in:novalue}", std::nullopt},
      {"{out:list}", std::nullopt},
      {"{{in:E}}", "{2 eV}"},
      {"{{x}}", "{{x}}"},
      {"{in:E} then {out:missing}", std::nullopt},  // all or nothing
      {"{in:x", "{in:x"},
      {"{in:} {in:2x} {in:a b} {In:x} {in :x} {rate} {in:E}", "{in:} {in:2x} {in:a b} {In:x} {in :x} {rate} 2 eV"},
      {"{rate: {in:E}", "{rate: 2 eV"},
      {"{in:_a1}", std::nullopt},
      {"\u00e9{in:x}\u00e9", "\u00e9ab\u00e9"},
      // A counted noun: the first words after a value written 1, else the second.
      {"{in:n|photon|photons}", "3 photons"},
      {"{val:k|half-life has|half-lives have} passed", "1 half-life has passed"},
      {"{in:E|photon|photons}", "2 eV photons"},
      {"{out:missing|a|b}", std::nullopt},
      {"{in:n|photon} {in:n||x} {in:n|a|} {in:n|a|b|c} {unit:E|a|b} {in:n}",
       "{in:n|photon} {in:n||x} {in:n|a|} {in:n|a|b|c} {unit:E|a|b} 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill(c.tmpl, kResult), c.out) << c.tmpl;
}

// No value shows as a landmark it is not (0; 1 of no dimension; the speed of
// light in a unit of speed): an input is echoed as typed, an answer's value
// takes the digits that tell it apart; a value near no landmark keeps its 6.
TEST(FillExplanation, NoValueShowsAsALandmarkItIsNot) {
  const char* const result = R"({
    "inputs": {"v": {"value": 0.999999991, "unit": "c"}, "x": {"value": 1e-400, "unit": "m/s"},
               "w": {"value": 299792457.5, "unit": "m/s"}, "t0": {"value": 1.0000000001, "unit": "s"}},
    "outputs": {"beta": {"value": 0.999999991, "unit": ""}, "u": {"value": -299792368.062, "unit": "m/s"},
                "t": {"value": 1.00000000001, "unit": "s"}, "g": {"value": 0, "unit": ""}}})";
  EXPECT_EQ(fill("{in:v}; {in:x}; {in:w}; {in:t0}", result), "0.999999991 c; 1e-400 m/s; 299792457.5 m/s; 1 s");
  EXPECT_EQ(fill("{out:beta}; {out:u}; {out:t}; {out:g}", result), "0.99999999; -2.997924e+08 m/s; 1 s; 0");
  EXPECT_EQ(fill("{val:v}, {val:beta}", result), "0.999999991 c, 0.99999999");
}

// A temperature in degrees Celsius whose 6 digits would read as absolute
// zero is echoed as typed, and a zero typed with its sign as typed; others
// keep their 6 digits.
TEST(FillExplanation, OffsetUnitsAndSignedZerosAsTyped) {
  const char* const result = R"({
    "inputs": {"T": {"value": -273.149999, "unit": "degC"}, "v": {"value": -0.0, "unit": "m/s"},
               "t": {"value": 25.0000001, "unit": "degC"}, "u": {"value": 0.0, "unit": "m/s"}},
    "outputs": {"Tc": {"value": -273.149999, "unit": "degC"}}})";
  EXPECT_EQ(fill("temperature {in:T}, speed {in:v}; {in:t}, {in:u}", result),
            "temperature -273.149999 degC, speed -0.0 m/s; 25 degC, 0 m/s");
  EXPECT_EQ(fill("{out:Tc}", result), "-273.149999 degC");
}

TEST(FillExplanation, MissingOrMalformedMaps) {
  EXPECT_EQ(fill("{out:T}", R"({"inputs": {"T": {"value": 1}}})"), std::nullopt);
  EXPECT_EQ(fill("{out:T}", R"({"outputs": [["T", 1, "K"]]})"), std::nullopt);
  EXPECT_EQ(fill("{val:T}", R"({"outputs": 3, "inputs": {"T": {"value": 1}}})"), "1");
  EXPECT_EQ(fill("{in:T}", "[1]"), std::nullopt);
  EXPECT_EQ(fill("plain", "null"), "plain");
}

TEST(FillExplanation, RestEnergySentence) {
  const auto out = fill("The rest energy of mass {in:m} is {out:E}.",
                        R"({"inputs": {"m": {"value": 9.1093837139e-31, "unit": "kg"}},
                            "outputs": {"E": {"value": 8.18710578797e-14, "unit": "J"}}})");
  EXPECT_EQ(out, "The rest energy of mass 9.10938e-31 kg is 8.18711e-14 J.");
}

TEST(ParsePlaceholder, KindNameAndLength) {
  const auto p = parse_placeholder("unit:E_2} rest");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, PlaceholderKind::Unit);
  EXPECT_EQ(p->name, "E_2");
  EXPECT_EQ(p->consumed, 9u);
  EXPECT_FALSE(parse_placeholder("ins:x}"));
  EXPECT_FALSE(parse_placeholder("x} {in:y}"));
  EXPECT_FALSE(parse_placeholder("in:x y}"));
  EXPECT_FALSE(parse_placeholder(""));
}

TEST(ValueText, Table) {
  const struct {
    const char* json;
    std::optional<std::string> out;
  } cases[] = {
      {"null", std::nullopt},
      {"true", "yes"},
      {"false", "no"},
      {"3.0", "3"},
      {"-0.0", "-0"},
      {"-0", "0"},
      {"100000000000000000000", "100000000000000000000"},
      {"1e3", "1000"},
      {"123456.7", "123457"},
      {"2.5", "2.5"},
      {"1.0", "1"},
      {"0.30000000000000004", "0.3"},
      {"1234567.0", "1.23457e+06"},
      {"0.00001", "1e-05"},
      {"0.0001", "0.0001"},
      {"1e999", "inf"},
      {"0.9999999", "0.9999999"},
      {"-1.0000001", "-1.0000001"},
      {"1e-400", "1e-400"},
      {"[0.9999999, 1e-400]", "[0.9999999, 1e-400]"},
      {R"({"re": 0.9999999, "im": -1e-400})", "0.9999999 - 1e-400i"},
      {"-1E999", "-inf"},
      {"\"\"", ""},
      {"\"text\"", "text"},
      {"[]", "[]"},
      {"{}", "{}"},
      {R"([1, [true, "a"]])", "[1, [yes, a]]"},
      {"[1, null]", std::nullopt},
      {R"({"a": 1, "b": "x"})", "{a: 1, b: x}"},
      {R"({"a": {"b": null}})", std::nullopt},
      {R"({"re": 1, "im": -0.0})", "1 - 0i"},
      {R"({"re": 1.5, "im": -2})", "1.5 - 2i"},
      {R"({"re": 0, "im": 1})", "0 + 1i"},
      {R"({"im": 2, "re": 1})", "1 + 2i"},
      {R"({"re": 1, "im": "2"})", std::nullopt},
      {R"({"re": 1, "im": 2, "x": 0})", "{re: 1, im: 2, x: 0}"},
      {R"({"re": 1, "re": 2})", "{re: 1, re: 2}"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_text(parse(c.json)), c.out) << c.json;
  // In a unit of speed the landmark is the speed of light; 1 is none.
  EXPECT_EQ(value_text(parse("299792368.062"), "m/s"), "2.997924e+08");
  EXPECT_EQ(value_text(parse("[0.99999999]"), "m/s"), "[1]");
  EXPECT_EQ(value_text(parse("299792368.062")), "2.99792e+08");
}

// A list of n numbers 101.125, 102.125, ... as the engine writes it, and its
// display text.
std::pair<std::string, std::string> levels(int n) {
  std::string json = "[";
  std::string shown = "[";
  for (int i = 1; i <= n; ++i) {
    const std::string sep = i > 1 ? ", " : "";
    json += sep + std::to_string(100 + i) + ".1250";
    shown += sep + std::to_string(100 + i) + ".125";
  }
  return {json + "]", shown + "]"};
}

// A value is written whole at any length, in an answer row and in an
// explanation: 26 levels take more than the 200 characters a message quotes
// of a request, and a list past the 1,500 characters a row shows is still
// whole (the row cuts what it shows, never what is copied).
TEST(ValueText, ListsAreWholeAtAnyLength) {
  for (int n : {26, 400}) {
    const auto [json, shown] = levels(n);
    EXPECT_EQ(value_text(parse(json)), shown) << n;
    EXPECT_EQ(fill("Levels {out:E}.", R"({"outputs": {"E": {"value": )" + json + R"(, "unit": "eV"}}})"),
              "Levels " + shown + " eV.")
        << n;
  }
  EXPECT_GT(levels(26).second.size(), 200u);
  EXPECT_GT(levels(400).second.size(), 1500u);
}

}  // namespace
}  // namespace ov::fig
