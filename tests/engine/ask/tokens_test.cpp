/*
 * Pins how tokenize_words cuts text into words, numbers, groups and symbols. The table of cases
 * goes through shape, which flattens each token to a kind letter and its text so that a whole
 * result compares at once. The later tests read token fields directly, then check the caps on
 * tokens and characters and the handling of ill-formed UTF-8.
 */
#include "engine/ask/tokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ov::ask {
namespace {

// "W:text" "N:text" "G:text" "S:text" per token.
std::vector<std::string> shape(std::string_view text) {
  std::vector<std::string> out;
  // The enum value indexes the letters, so "WNGS" must stay in the declaration order of the token
  // kinds.
  for (const WordToken& t : tokenize_words(text)) out.push_back(std::string(1, "WNGS"[static_cast<int>(t.kind)]) + ":" + t.text);
  return out;
}

using Shape = std::vector<std::string>;

TEST(Tokens, ShapesOfText) {
  // Parentheses form a group only around two or more plain numbers, and its text is respaced: "(
  // 1,2 ,3 )" becomes "(1, 2, 3)", while "(1)" stays three tokens. A minus joins the digits after
  // it at the start, after a space or after "(", but not in "3-5". An exponent with a letter
  // behind it is given up, so "2e3x" is 2 and "e3x".
  const std::vector<std::pair<std::string, Shape>> cases = {
      {"", {}},
      {"   ", {}},
      {"A 3 kg object", {"W:A", "N:3", "W:kg", "W:object"}},
      {"5kg", {"N:5", "W:kg"}},
      {"1,5", {"N:1", "S:,", "N:5"}},
      {"(1, 5)", {"G:(1, 5)"}},
      {"( 1,2 ,3 )", {"G:(1, 2, 3)"}},
      {"(1)", {"S:(", "N:1", "S:)"}},
      {"(1, x)", {"S:(", "N:1", "S:,", "W:x", "S:)"}},
      {"((1,2))", {"S:(", "G:(1, 2)", "S:)"}},
      {"(1,,2)", {"S:(", "N:1", "S:,", "S:,", "N:2", "S:)"}},
      {"(1e, 2)", {"S:(", "N:1", "W:e", "S:,", "N:2", "S:)"}},
      {"[[1,2],[3,4]]", {"G:[[1,2],[3,4]]"}},
      {"[1,2", {"S:[", "N:1", "S:,", "N:2"}},
      {"[a b] c", {"G:[a b]", "W:c"}},
      {"3-5", {"N:3", "S:-", "N:5"}},
      {"-5", {"N:-5"}},
      {"x = -5", {"W:x", "S:=", "N:-5"}},
      {"(-5", {"S:(", "N:-5"}},
      {"x -.5", {"W:x", "N:-.5"}},
      {"x-5", {"W:x", "S:-", "N:5"}},
      {"- 5", {"S:-", "N:5"}},
      {"2.5e3", {"N:2.5e3"}},
      {"3eV", {"N:3", "W:eV"}},
      {"2e3x", {"N:2", "W:e3x"}},
      {"1e-3 m", {"N:1e-3", "W:m"}},
      {".5", {"N:.5"}},
      {"5.", {"N:5", "S:."}},
      {"x\u22643", {"W:x", "S:<", "S:=", "N:3"}},
      {"a\u00D7b", {"W:a", "S:*", "W:b"}},
      {"\u22122", {"N:-2"}},
      {"it\u2019s", {"W:it's"}},
      {"half-life don't", {"W:half-life", "W:don't"}},
      {"a- b a-1", {"W:a", "S:-", "W:b", "W:a", "S:-", "N:1"}},
      {"m\u00B2 h2o x_1", {"W:m\u00B2", "W:h2o", "W:x_1"}},
      {"m\u207B\u00B9", {"W:m", "S:\u207B", "S:\u00B9"}},
      {"_a", {"W:_a"}},
      {"\u201Cq\u201D", {"S:\"", "W:q", "S:\""}},
      {"10\u00A0kg", {"N:10", "W:kg"}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(shape(text), want) << text;
}

TEST(Tokens, FieldsOfTokens) {
  // The last "kg" touches the 5, so it is a sixth token with spaced false; the first token counts
  // as spaced though nothing precedes it.
  const auto t = tokenize_words("A 3 kg object 5kg");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].lower, "a");
  EXPECT_TRUE(t[0].spaced);
  EXPECT_TRUE(std::isnan(t[0].value));
  EXPECT_EQ(t[1].value, 3.0);
  EXPECT_TRUE(t[1].spaced);
  EXPECT_TRUE(t[5].is_word());
  EXPECT_FALSE(t[5].spaced);

  const auto g = tokenize_words("(1,2) [A]");
  ASSERT_EQ(g.size(), 2u);
  EXPECT_TRUE(std::isnan(g[0].value));
  EXPECT_EQ(g[0].lower, "(1, 2)");
  EXPECT_EQ(g[1].lower, "[a]");  // a bracket group is lower-cased

  // Lower-casing depends on position: the last capital sigma of a word becomes the final form, the
  // first one the ordinary form.
  EXPECT_EQ(tokenize_words("\u03A3\u0391\u03A3")[0].lower, "\u03C3\u03B1\u03C2");
  EXPECT_EQ(tokenize_words("\u00C9NERGIE")[0].lower, "\u00E9nergie");
  EXPECT_EQ(tokenize_words("1e400")[0].value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(tokenize_words("-2.5E+2")[0].value, -250.0);
  // U+2212 is read as "-": the value is negative and the text one byte long.
  const auto minus = tokenize_words("\u22124.5");
  EXPECT_EQ(minus[0].text, "-4.5");
  EXPECT_EQ(minus[0].value, -4.5);
}

TEST(Tokens, Limits) {
  std::string words;
  for (int i = 0; i < 500; ++i) words += "a ";
  EXPECT_EQ(tokenize_words(words).size(), 400u);

  // 2500 characters, two bytes each: only the first 2000 characters count.
  std::string text;
  for (int i = 0; i < 2500; ++i) text += "\u00E9";
  const auto t = tokenize_words(text);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text.size(), 4000u);

  // A group cut by the limit is not closed.
  std::string cut(1999, ' ');
  // The bracket is the 2000th character, so "1]" falls beyond the limit and the bracket is left as
  // a symbol.
  cut += "[1]";
  EXPECT_EQ(shape(cut), Shape{"S:["});
}

TEST(Tokens, InvalidUtf8NeverFails) {
  // Each of the two bad bytes becomes a replacement token of its own, which gives a, two
  // replacements and 5.
  const std::string bad = "a\xFF\xC3 5";
  const auto t = tokenize_words(bad);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[1].text, "\uFFFD");
  EXPECT_EQ(t[3].value, 5.0);
}

}  // namespace
}  // namespace ov::ask
