#include "engine/ask/stated.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/num.h"

namespace ov::ask {
namespace {

// The number that starts at the first Number token of the text, as
// "text=value/last position", or "none".
std::string first_number(std::string_view text) {
  const auto tokens = tokenize_words(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].is_number()) continue;
    const StatedNumber n = stated_number(tokens, i);
    return n.text + "=" + float_repr(n.value) + "/" + std::to_string(n.last);
  }
  return "none";
}

TEST(StatedNumbers, RatiosOfGluedNumbers) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3/2", "3/2=1.5/2"},
      {"-1/2", "-1/2=-0.5/2"},
      {"j = 1/3 kg", "1/3=0.3333333333333333/4"},
      {"3 / 2", "3=3.0/0"},   // spaced: two numbers
      {"3/ 2", "3=3.0/0"},
      {"1/0", "1=1.0/0"},     // no ratio with a zero denominator
      {"E/m", "none"},
      {"4 m/s", "4=4.0/0"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(first_number(text), want) << text;
  EXPECT_EQ(stated_text(stated_number(tokenize_words("3/2"), 0)), "1.5");
  EXPECT_EQ(stated_text(stated_number(tokenize_words("3e2"), 0)), "3e2");
}

// The unit after the first token, as "text", or "none".
std::string unit_of_first(std::string_view text) {
  const auto tokens = tokenize_words(text);
  const auto u = unit_after(tokens, 0);
  return u ? u->text : "none";
}

TEST(StatedNumbers, AWordBeforeAnAssignmentIsNoUnit) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 J = 2", "none"}, {"1 J: 2", "none"}, {"1 J: two", "J"}, {"1 J", "J"},
      {"1 J, J = 2", "J"}, {"1 m/s = 2", "m/s"},  // only a lone word before "=" is a symbol
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(unit_of_first(text), want) << text;
}

// Whether the first Number token of the text is part of a name.
bool name_number(std::string_view text) {
  const auto tokens = tokenize_words(text);
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].is_number()) return is_name_number(tokens, i, stated_number(tokens, i).last);
  return false;
}

TEST(StatedNumbers, NumbersOfNames) {
  for (const char* text : {"carbon-14", "U-238", "spin-1/2", "a 3j symbol", "the 3rd level"})
    EXPECT_TRUE(name_number(text)) << text;
  for (const char* text : {"0.5c", "3 kg", "300-400 nm", "a - 3", "5 eV", "x = -3"})
    EXPECT_FALSE(name_number(text)) << text;
}

// The positions of the tokens of the text that write a number's unit or a ratio.
std::vector<std::size_t> unit_positions(std::string_view text) {
  const auto tokens = tokenize_words(text);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (is_in_number_unit(tokens, i)) out.push_back(i);
  return out;
}

TEST(StatedNumbers, TokensOfUnitsAndRatios) {
  EXPECT_EQ(unit_positions("at 3 m/s now"), (std::vector<std::size_t>{2, 3, 4}));
  EXPECT_EQ(unit_positions("n = 1e28 m^-3"), (std::vector<std::size_t>{3, 4, 5, 6}));
  EXPECT_EQ(unit_positions("j = 1/2"), (std::vector<std::size_t>{3, 4}));
  EXPECT_EQ(unit_positions("What is E/m?"), std::vector<std::size_t>{});
  EXPECT_EQ(unit_positions("m2 = 1 J = 2"), std::vector<std::size_t>{});
}

}  // namespace
}  // namespace ov::ask
