/*
 * Checks how figure code turns engine values into text and numbers, and how a sweep sample is
 * written back into the inputs. The tests call free functions on values built in place and share
 * no state, so they can run in any order. Output entries go through short text and number lookup,
 * while input text goes through the quantity reader; in both, a missing optional means that the
 * value has no usable form. Texts are compared exactly, down to the no-break space before a unit,
 * so a change in number formatting shows up here.
 */
#include "engine/figures/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/figures/clone.h"
#include "tests/engine/figures/json_numbers.h"

namespace ov::fig {
namespace {

using testing::num;

// Json integers 1 to n in order; an n below 1 gives an empty list.
std::vector<Json> one_to(int n) {
  std::vector<Json> out;
  for (int i = 1; i <= n; ++i) out.push_back(Json::number(std::int64_t{i}));
  return out;
}

// A list of up to four numbers is written out in full, and a longer one shows its first four and
// an ellipsis. Null, empty text, an empty list, a mixed list and a list of 401 entries get no
// text. The number's own text counts: 1e999 is refused, but 5e-400 is kept even though a double
// would hold it as zero.
TEST(OutputEntryText, Cases) {
  const struct {
    OutputEntry entry;
    // No value means the entry gets no text at all, which differs from an empty string.
    std::optional<std::string> text;
  } cases[] = {
      {{"E", "1", "", num("2.5e-7")}, "E = 2.5e-07"},
      {{"E", "eV", "", num("2.5e-7")}, "E = 2.5e-07\u00A0eV"},
      {{"E", "", "", num("1e999")}, std::nullopt},
      {{"v", "m", "", Json::array(one_to(5))}, "v = [1, 2, 3, 4, ...]\u00A0m"},
      {{"v", "m", "", Json::array(one_to(4))}, "v = [1, 2, 3, 4]\u00A0m"},
      {{"v", "m", "", Json::array(one_to(401))}, std::nullopt},
      {{"v", "m", "", Json::array({num("1"), Json::string("a")})}, std::nullopt},
      {{"v", "m", "", Json::array({})}, std::nullopt},
      {{"Z", "ohm", "", Json::object({{"re", num("1")}, {"im", num("-2")}})}, "Z = 1 - 2i"},
      {{"b", "", "", Json::boolean(true)}, "b = yes"},
      {{"s", "", "", Json::string(std::string(48, 'x'))}, "s = " + std::string(48, 'x')},
      {{"s", "", "", Json::string(std::string(49, 'x'))}, std::nullopt},
      {{"s", "", "", Json::string("")}, std::nullopt},
      {{"n", "", "", Json()}, std::nullopt},
      // Never a landmark the value is not.
      {{"beta", "", "", num("0.9999999")}, "beta = 0.9999999"},
      {{"v", "m/s", "", num("299792457")}, "v = 299792457\u00A0m/s"},
      {{"Q", "MeV", "", num("5e-400")}, "Q = 5e-400\u00A0MeV"},
      {{"p", "", "", Json::array({num("0.99999"), num("2")})}, "p = [0.99999, 2]"},
  };
  // The rows have no names, so the dumped value tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(output_entry_text(c.entry), c.text) << c.entry.value.dump();
}

TEST(JsonShortText, CountsCharactersNotBytes) {
  std::string umlauts;
  // In UTF-8 this makes 48 characters but 96 bytes, so a limit of 48 counted in bytes would refuse
  // it.
  for (int i = 0; i < 48; ++i) umlauts += "\u00e4";
  EXPECT_EQ(json_short_text(Json::string(umlauts)), umlauts);
  EXPECT_EQ(json_short_text(Json::boolean(false)), "no");
  // A bare number is refused here, although output_entry_text does write numbers.
  EXPECT_FALSE(json_short_text(num("3")));
}

// A leading number is read first, and what follows must be able to start a unit: a parenthesis,
// slash or minus there rejects the whole text. An e counts as an exponent when digits follow it,
// so "2e3 m" is 2000 m while "5eV" is 5 with unit eV. The typographic minus U+2212 works like the
// ASCII one.
TEST(ReadQuantity, Cases) {
  using Q = std::optional<std::pair<double, std::string>>;
  const struct {
    const char* text;
    Q expected;
  } cases[] = {
      {"\u22122.5e3 eV", Q{{-2500, "eV"}}},
      {" 3 ", Q{{3, ""}}},
      {".5 m", Q{{0.5, "m"}}},
      {"5eV", Q{{5, "eV"}}},
      {"1e", Q{{1, "e"}}},
      {"2e3 m", Q{{2000, "m"}}},
      {"+5 m", Q{{5, "m"}}},
      {"2 (m)", std::nullopt},
      {"2 /s", std::nullopt},
      {"2 -3", std::nullopt},
      {"eV", std::nullopt},
      {"+", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
      {"1e999 m", std::nullopt},
      {"1.2.3 eV", std::nullopt},
  };
  // Exact comparison of doubles is sound here because the expected numbers, such as 0.5 and -2500,
  // are exactly representable.
  for (const auto& c : cases) EXPECT_EQ(read_quantity(c.text), c.expected) << c.text;
}

// The number read_quantity reads, as it was written.
TEST(QuantityNumberText, AsWritten) {
  // The typographic minus comes back as an ASCII one, and the digits survive although a double
  // would underflow to zero.
  EXPECT_EQ(quantity_number_text(" \u22121e-400 m/s"), "-1e-400");
  EXPECT_EQ(quantity_number_text("0.9999999 c"), "0.9999999");
  EXPECT_EQ(quantity_number_text("5eV"), "5");
  // Overflow is still refused, as in read_quantity, even though the text alone could be returned.
  EXPECT_EQ(quantity_number_text("1e999 m"), std::nullopt);
  EXPECT_EQ(quantity_number_text("2 /s"), std::nullopt);
}

// Null and an empty list have no input text. A float keeps its ".0", which tells 2.0 from the
// integer 2, and a boolean reads "true" here where an output entry would say "yes".
TEST(InputValueText, Cases) {
  EXPECT_EQ(input_value_text(EngineValue::json(Json())), std::nullopt);
  EXPECT_EQ(input_value_text(EngineValue::json(Json::array({}))), std::nullopt);
  EXPECT_EQ(input_value_text(EngineValue::integer(-3)), "-3");
  EXPECT_EQ(input_value_text(EngineValue::floating(2.0)), "2.0");
  EXPECT_EQ(input_value_text(EngineValue::text("2 eV")), "2 eV");
  EXPECT_EQ(input_value_text(EngineValue::json(Json::boolean(true))), "true");
  EXPECT_EQ(input_value_text(EngineValue::json(Json::string("s"))), "s");
}

// Puts the candidate's symbol second, after an unrelated input, and returns the text that replaced
// "old". Reading it with as_text also requires that the sample is stored as text, even for an
// integer candidate. The checks are EXPECT because ASSERT needs a function returning void.
std::string sample_of(const SweepCandidate& candidate, double x) {
  const RequestInputs inputs{{"a", EngineValue::integer(1)}, {candidate.symbol, EngineValue::text("old")}};
  const RequestInputs out = inputs_with_sample(inputs, candidate, x);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].second.as_int(), 1);  // the others copied unchanged
  return out[1].second.as_text();
}

TEST(InputsWithSample, Cases) {
  // entry is a zero-based index into the flattened values, and row_length says where rows break.
  // Index 4 with rows of two is the lone value of the third row, so 9.5 replaces the 5 there.
  SweepCandidate matrix;
  matrix.symbol = "M";
  matrix.entry = 4;
  matrix.row_length = 2;
  matrix.list_values = {1, 2, 3, 4, 5};
  EXPECT_EQ(sample_of(matrix, 9.5), "1.0 2.0; 3.0 4.0; 9.5");

  // With row_length left unset the values are joined by commas instead of being split into rows.
  SweepCandidate vector;
  vector.symbol = "v";
  vector.entry = 1;
  vector.list_values = {1, 2, 3};
  EXPECT_EQ(sample_of(vector, 2.5), "1.0, 2.5, 3.0");

  // Halves round away from zero: 2.5 gives 3, where rounding to even would give 2. NaN becomes 0
  // and 1e300 is clamped to the largest 64-bit integer, since casting either directly would be
  // undefined behaviour.
  SweepCandidate integer;
  integer.symbol = "n";
  integer.integer = true;
  EXPECT_EQ(sample_of(integer, 2.5), "3");
  EXPECT_EQ(sample_of(integer, -2.5), "-3");
  EXPECT_EQ(sample_of(integer, std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(sample_of(integer, 1e300), "9223372036854775807");

  // The sample is followed by the unit as the user wrote it; without a unit there is no trailing
  // space.
  SweepCandidate number;
  number.symbol = "lambda";
  number.written_unit = "nm";
  EXPECT_EQ(sample_of(number, 0.25), "0.25 nm");
  number.written_unit.clear();
  EXPECT_EQ(sample_of(number, 3), "3.0");

  SweepCandidate text;
  text.symbol = "f";
  // The sample replaces the characters from index 2 up to 3, the "4" of CH4, and 6 goes in without
  // a ".0".
  text.text_form = TextForm{"CH4", 2, 3};
  EXPECT_EQ(sample_of(text, 6), "CH6");
}

TEST(InputsWithSample, AddsNothingForAMissingSymbol) {
  SweepCandidate c;
  c.symbol = "zz";
  const RequestInputs inputs{{"a", EngineValue::text("1 m")}};
  const RequestInputs out = inputs_with_sample(inputs, c, 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].second.as_text(), "1 m");
  const RequestInputs t = inputs_with_text(inputs, "a", "CH6");
  EXPECT_EQ(t[0].second.as_text(), "CH6");
  // Like inputs_with_sample, a symbol that is not present leaves the inputs as they were.
  EXPECT_EQ(inputs_with_text(inputs, "b", "x").at(0).second.as_text(), "1 m");
}

// The name "a" occurs twice on purpose: the copy must keep duplicates and order, which a map keyed
// by name would lose.
TEST(CloneEngineInputs, CopiesEveryValue) {
  const RequestInputs inputs{{"a", EngineValue::json(Json::array({num("1")}))},
                             {"b", EngineValue::floating(0.5)},
                             {"a", EngineValue::text("t")}};
  RequestInputs copy = clone_engine_inputs(inputs);
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy[0].first, "a");
  EXPECT_EQ(copy[0].second.as_json(), inputs[0].second.as_json());
  EXPECT_EQ(copy[1].second.as_float(), 0.5);
  // Writing to the copy must not reach the original, so the two cannot share this value.
  copy[2].second = EngineValue::text("changed");
  EXPECT_EQ(inputs[2].second.as_text(), "t");
}

// Positions count from 1. With room for two or more, both ends are kept and the rest spread
// evenly: three out of 10 put the middle at 5.5, which becomes 5. A limit of 0 acts like 1 and
// keeps just the last position.
TEST(SpreadPositions, Cases) {
  using V = std::vector<std::size_t>;
  EXPECT_EQ(spread_positions(5, 7), (V{1, 2, 3, 4, 5}));
  EXPECT_EQ(spread_positions(10, 1), (V{10}));
  EXPECT_EQ(spread_positions(10, 0), (V{10}));
  EXPECT_EQ(spread_positions(10, 4), (V{1, 4, 7, 10}));
  EXPECT_EQ(spread_positions(10, 3), (V{1, 5, 10}));
  EXPECT_EQ(spread_positions(1, 1), (V{1}));
}

TEST(Labels, SelectorsAndPrefixes) {
  // Selectors count entries from 0, labels from 1.
  EXPECT_EQ(selector_label(OutputSelector::entry("E", 0)), "E[1]");
  EXPECT_EQ(selector_label(OutputSelector::entry("E", 2)), "E[3]");
  EXPECT_EQ(selector_label(OutputSelector::whole("E")), "E");
  // The prefix lengths count characters. The full text has 8, too long for a label, so it becomes
  // two dots and its last four characters, six in total like "banana".
  EXPECT_EQ(prefix_labels({1, 6, 8}, "bananas\u00e4"), (std::vector<std::string>{"b", "banana", "..nas\u00e4"}));
}

TEST(OutputNumber, WholeAndEntry) {
  const std::vector<OutputEntry> entries{{"E", "", "", num("2")},
                                         {"L", "", "", Json::array({num("1"), Json::string("x")})},
                                         {"E", "", "", num("3")}};
  EXPECT_EQ(output_number(entries, OutputSelector::whole("E")), 2.0);  // the first occurrence
  EXPECT_EQ(output_number(entries, OutputSelector::entry("L", 0)), 1.0);
  // A text element, an index past the end, a whole list and an unknown name each give no number
  // rather than zero.
  EXPECT_EQ(output_number(entries, OutputSelector::entry("L", 1)), std::nullopt);
  EXPECT_EQ(output_number(entries, OutputSelector::entry("L", 2)), std::nullopt);
  EXPECT_EQ(output_number(entries, OutputSelector::whole("L")), std::nullopt);
  EXPECT_EQ(output_number(entries, OutputSelector::whole("Q")), std::nullopt);
  EXPECT_EQ(json_number_list({}), std::vector<double>{});
  // And its text as the answer wrote it, which a double may not hold.
  const std::vector<OutputEntry> tiny{{"T", "", "", num("5e-400")}, {"L", "", "", Json::array({num("1.50")})}};
  // 5e-400 lies below the smallest subnormal double and reads as zero, so the text lookup is what
  // preserves it.
  EXPECT_EQ(output_number(tiny, OutputSelector::whole("T")), 0.0);
  EXPECT_EQ(output_number_text(tiny, OutputSelector::whole("T")), "5e-400");
  EXPECT_EQ(output_number_text(tiny, OutputSelector::entry("L", 0)), "1.50");
  EXPECT_EQ(output_number_text(tiny, OutputSelector::entry("L", 1)), std::nullopt);
  EXPECT_EQ(output_number_text(entries, OutputSelector::entry("L", 1)), std::nullopt);
  EXPECT_EQ(output_number_text(entries, OutputSelector::whole("E")), "2");
}

// A candidate is dropped when its symbol is declared as a number input and its value equals a node
// name. With nodes 1 and 2, x = 2 goes, while 2.5 and 3 stay.
TEST(KeepSweepCandidate, NodeNamesOfNumberInputs) {
  InputDescriptor number;
  number.symbol = "x";
  number.type = "number";
  InputDescriptor text;
  text.symbol = "t";
  text.type = "text";
  const std::vector<InputDescriptor> descriptors{number, text};
  const std::vector<std::string> nodes{"1", "2"};
  SweepCandidate c;
  c.symbol = "x";
  c.value = 2;
  EXPECT_FALSE(keep_sweep_candidate(nodes, descriptors, c));
  c.value = 2.5;
  EXPECT_TRUE(keep_sweep_candidate(nodes, descriptors, c));
  c.value = 3;
  EXPECT_TRUE(keep_sweep_candidate(nodes, descriptors, c));
  // The value 1 does name a node, so what keeps these two candidates is their symbol: one is a
  // text input, the other is not declared.
  c.value = 1;
  c.symbol = "t";
  EXPECT_TRUE(keep_sweep_candidate(nodes, descriptors, c));
  c.symbol = "undeclared";
  EXPECT_TRUE(keep_sweep_candidate(nodes, descriptors, c));
}

TEST(OrderByScore, StableHighestFirstNanLast) {
  // NaN compares false with everything, so a plain greater-than is not a valid sort order once it
  // is in the list.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<ScoredCandidate> list;
  const double scores[] = {1, nan, 3, 1, nan, 3};
  for (int i = 0; i < 6; ++i) {
    SweepCandidate c;
    // The symbol records the starting index, so the joined symbols spell out the permutation: the
    // 3s at 2 and 5, the 1s at 0 and 3, then the NaNs at 1 and 4.
    c.symbol = std::to_string(i);
    list.emplace_back(c, scores[i]);
  }
  order_by_score(list);
  std::string order;
  for (const auto& [c, s] : list) order += c.symbol;
  EXPECT_EQ(order, "250314");
}

}  // namespace
}  // namespace ov::fig
