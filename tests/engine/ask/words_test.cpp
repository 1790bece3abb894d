/*
 * Guards the word lists and the functions that turn text into comparable words. The lists are
 * checked for size, duplicates and end entries. The functions are then tested from a single word
 * upwards: normalize_word on its own, content_words and word_parts on texts, and query_words,
 * which yields weighted terms up to a limit.
 */
#include "engine/ask/words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/ask/docq.h"
#include "engine/ask/match.h"
#include "engine/ask/phrases.h"

namespace ov::ask {
namespace {

using Words = std::vector<std::string>;

// Every word list of the reader has its fixed number of distinct, non-empty
// entries.
TEST(WordLists, CountsAndDistinctEntries) {
  // The sizes are fixed numbers, so adding or removing a word means changing its count here as
  // well.
  const struct {
    const char* name;
    std::span<const std::string_view> list;
    std::size_t count;
  } lists[] = {
      {"stop words", stop_words(), 110},          {"collection nouns", collection_nouns(), 26},
      {"leading fillers", leading_fillers(), 29}, {"boundary words", boundary_words(), 55},
      {"complement fillers", complement_fillers(), 10}, {"question words", question_words(), 16},
      {"opening words", opening_words(), 50},
  };
  for (const auto& l : lists) {
    EXPECT_EQ(l.list.size(), l.count) << l.name;
    // A repeated entry collapses in the set and shows up as a smaller size than the list's.
    std::set<std::string_view> distinct(l.list.begin(), l.list.end());
    EXPECT_EQ(distinct.size(), l.list.size()) << l.name;
    EXPECT_EQ(distinct.count(""), 0u) << l.name;
  }
  const auto phrases = courtesy_phrases();
  EXPECT_EQ(phrases.size(), 19u);
  EXPECT_EQ(phrases.front().first, "please");
  EXPECT_EQ(phrases.back().first, "the");
  EXPECT_EQ(stop_words().front(), "a");
  EXPECT_EQ(stop_words().back(), "answer");
  EXPECT_EQ(opening_words().back(), "three");
}

TEST(Words, StopWordsCompareExactly) {
  EXPECT_TRUE(is_stop_word("what's"));
  EXPECT_TRUE(is_stop_word("whats"));
  // The lookup does not fold case, so callers have to pass words already in lower case.
  EXPECT_FALSE(is_stop_word("The"));
  EXPECT_FALSE(is_stop_word(""));
  EXPECT_TRUE(is_collection_noun("measurement"));
  EXPECT_FALSE(is_collection_noun("measurements"));
}

TEST(Words, NormalizeWord) {
  // An "ies" ending becomes "y" in "energies" but not in the short "ties", which loses only its
  // "s". Three-letter words such as "kgs" stay whole, as do endings like "ss", "us" and "is". A
  // Greek letter is spelled out only when it is the entire word.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},           {"energies", "energy"}, {"photons", "photon"}, {"ions", "ion"},
      {"mass", "mass"},   {"radius", "radius"},   {"analysis", "analysis"}, {"times", "times"},
      {"gases", "gase"},  {"bus", "bus"},         {"ties", "tie"},       {"kgs", "kgs"},
      {"\u03BB", "lambda"}, {"\u0394", "delta"},  {"\u00B5", "mu"},      {"\u03BC", "mu"},
      {"\u03C3", "sigma"}, {"\u03C0", "pi"},      {"\u03BBs", "\u03BBs"}, {"\u00E9t\u00E9s", "\u00E9t\u00E9"},
  };
  for (const auto& [w, want] : cases) EXPECT_EQ(normalize_word(w), want) << w;
}

TEST(Words, ContentWords) {
  // A hyphenated word gives itself first and then its parts, each normalized and stripped of stop
  // words: "the-end" yields "the-end" and "end". Numbers and groups yield nothing, and apostrophes
  // vanish.
  const std::vector<std::pair<std::string, Words>> cases = {
      {"What is the kinetic energy of a 3 kg object?", {"kinetic", "energy", "kg", "object"}},
      {"What's", {}},
      {"Energies", {"energy"}},
      {"Times", {"times"}},
      {"gases", {"gase"}},
      {"bus", {"bus"}},
      {"\u03BB", {"lambda"}},
      {"\u0394", {"delta"}},
      {"\u00B5", {"mu"}},
      {"the-end", {"the-end", "end"}},
      {"half-lives", {"half-live", "half", "live"}},
      {"x-ray", {"x-ray", "x", "ray"}},
      {"don't 5 (1, 2)", {"dont"}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(content_words(text), want) << text;
}

TEST(Words, WordParts) {
  const auto tokens = tokenize_words("counter-clockwise, don't 5 x");
  // Here the hyphenated word itself is not listed, only its parts.
  EXPECT_EQ(word_parts(tokens), (Words{"counter", "clockwise", "dont", "x"}));
}

TEST(Words, QueryWords) {
  auto words = [](std::string_view text, std::size_t limit) {
    Words out;
    for (const QueryTerm& t : query_words(tokenize_words(text), limit)) {
      EXPECT_EQ(t.alternatives.size(), 1u);
      EXPECT_EQ(t.alternatives[0].second, 1.0f);
      out.push_back(t.alternatives[0].first);
    }
    return out;
  };
  // Duplicates are dropped after normalizing, so three spellings leave one term.
  EXPECT_EQ(words("energy energies Energy", 60), Words{"energy"});
  EXPECT_EQ(words("mass speed time", 2), (Words{"mass", "speed"}));
  // The hyphenated word stays a single term here, without the parts that content_words adds.
  EXPECT_EQ(words("the half-life of what's", 60), Words{"half-life"});
  EXPECT_EQ(words("mass", 0), Words{});
}

}  // namespace
}  // namespace ov::ask
