/*
 * Fixes the scores, order and limits of fuzzy_matches, which looks up a query word in a sorted
 * vocabulary, and the results of edit_distance_within. An exact match scores 1.0, a longer word
 * that begins with the query 0.85 while typing and 0.7 otherwise, and a misspelling 0.65 or 0.5.
 */
#include "engine/ask/fuzzy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ov::ask {
namespace {

using Matches = std::vector<WordMatch>;

// Sorts by bytes, the order in which equal scores are expected back.
std::vector<std::string> vocabulary(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

struct Case {
  const char* q;
  bool typing;
  Matches expected;
};

TEST(FuzzyMatches, Steps) {
  const auto vocab = vocabulary({"energy", "energies", "enrgy", "ener", "mo", "momentum", "mode", "x", "xi",
                                 "wavelength", "m", "angle", "angles"});
  // "angl" is one edit from "angle" but scores 0.7, so the prefix rule wins over the edit rule.
  // "x" does not reach "xi" even while typing, though "mo" reaches "mode". "wavelenght" swaps two
  // letters, which costs two edits and gives 0.5.
  const std::vector<Case> cases = {
      {"energy", false, {{"energy", 1.0f}, {"enrgy", 0.65f}}},
      {"ener", true, {{"ener", 1.0f}, {"energies", 0.85f}, {"energy", 0.85f}}},
      {"ener", false, {{"ener", 1.0f}, {"energies", 0.7f}, {"energy", 0.7f}}},
      {"mo", false, {{"mo", 1.0f}}},
      {"mo", true, {{"mo", 1.0f}, {"mode", 0.85f}, {"momentum", 0.85f}}},
      {"x", true, {{"x", 1.0f}}},
      {"m", false, {{"m", 1.0f}}},
      {"wavelenght", false, {{"wavelength", 0.5f}}},
      {"angl", false, {{"angle", 0.7f}, {"angles", 0.7f}}},
      {"angke", false, {{"angle", 0.65f}}},
      {"zzzz", true, {}},
      {"", true, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzzy_matches(vocab, c.q, c.typing), c.expected) << c.q << " " << c.typing;
}

TEST(FuzzyMatches, KeepsTheFirstFortyInByteOrder) {
  std::vector<std::string> words = {"spin"};
  // 37 and 49 share no factor, so the remainders run through 0 to 48 once each in mixed order,
  // giving spin100 to spin148. With "spin" that makes 50 words, ten over the cap.
  for (int i = 0; i < 49; ++i) words.push_back("spin" + std::to_string(100 + (i * 37) % 49));
  words = vocabulary(words);
  const Matches got = fuzzy_matches(words, "spin", false);
  ASSERT_EQ(got.size(), 40u);
  EXPECT_EQ(got[0], WordMatch("spin", 1.0f));
  for (std::size_t i = 1; i < got.size(); ++i) {
    EXPECT_EQ(got[i].second, 0.7f);
    // The last word kept is words[39], spin138.
    EXPECT_EQ(got[i].first, words[i]);
  }
}

TEST(FuzzyMatches, EditTestReadsTheFirstFortyCharacters) {
  const std::string common(40, 'a');
  const std::string a = common + "bcdef", b = common + "vwxyz";
  // The tails differ in five places, but the compared heads are equal, so the pair still scores as
  // a near match.
  EXPECT_EQ(fuzzy_matches(vocabulary({b}), a, false), (Matches{{b, 0.65f}}));
  // Characters, not bytes: "é" is two bytes but one edit.
  EXPECT_EQ(fuzzy_matches(vocabulary({"caf\u00e9s"}), "cafes", false), (Matches{{"caf\u00e9s", 0.65f}}));
  // A finished word of two characters (four bytes) matches only itself.
  EXPECT_EQ(fuzzy_matches(vocabulary({"\u00e9\u00e9\u00e9"}), "\u00e9\u00e9", false), Matches{});
}

TEST(EditDistance, AbandonsBeyondTheLimit) {
  EXPECT_EQ(edit_distance_within(U"kitten", U"sitting", 3), 3u);
  // The true distance is 3; a result of limit + 1 only means "more than the limit".
  EXPECT_EQ(edit_distance_within(U"kitten", U"sitting", 1), 2u);
  EXPECT_EQ(edit_distance_within(U"", U"ab", 2), 2u);
  EXPECT_EQ(edit_distance_within(U"abc", U"abc", 0), 0u);
  // Words longer than the edit head are measured whole.
  const std::u32string long_a(50, U'a');
  // The one difference is at character 50, behind the forty that fuzzy_matches compares.
  EXPECT_EQ(edit_distance_within(long_a, std::u32string(49, U'a') + U"b", 3), 1u);
  EXPECT_EQ(edit_distance_within(long_a, std::u32string(60, U'b'), 5), 6u);
}

}  // namespace
}  // namespace ov::ask
