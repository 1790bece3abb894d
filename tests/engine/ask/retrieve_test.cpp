/*
 * Checks the ranking of capabilities for query terms, down to exact float scores. Most tests write
 * the word groups and idf weights out by hand, pass them through hand_index and compare the ranked
 * list that keyed makes readable. The name bonus is tested on an index from build_ask_index as
 * well, where the expected scores are computed from that index's own idf values.
 */
#include "engine/ask/retrieve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ask/index.h"
#include "engine/core/pack.h"
#include "tests/engine/ask/package_fixture.h"

namespace ov::ask {
namespace {

using Alternatives = std::vector<std::pair<std::string, float>>;

QueryTerm term(Alternatives alternatives) { return QueryTerm{std::move(alternatives)}; }

// A capability whose groups are given as (weight, words).
AskCapability capability(std::string key, std::vector<std::pair<float, std::vector<std::string>>> groups) {
  AskCapability c;
  c.key = std::move(key);
  for (auto& [weight, words] : groups) c.word_groups.push_back({weight, WordSet(words.begin(), words.end())});
  return c;
}

AskIndex hand_index(std::vector<AskCapability> caps, WordWeights idf) {
  AskIndex index;
  index.capabilities = std::move(caps);
  // Keeps one name entry per capability, at the same position. The entries stay empty, so no name
  // bonus is added unless a test fills one in afterwards.
  index.name_words.resize(index.capabilities.size());
  index.idf = std::move(idf);
  // Comes after the capabilities are moved in, because the postings are made from the index as it
  // stands here.
  add_postings(index);
  return index;
}

// Results carry positions into index.capabilities, so they are turned into keys here. The order is
// kept, which lets the tests check the ranking too.
std::vector<std::pair<std::string, float>> keyed(const AskIndex& index, const std::vector<RetrievedCapability>& list) {
  std::vector<std::pair<std::string, float>> out;
  for (const RetrievedCapability& r : list) out.emplace_back(index.capabilities[r.index].key, r.score);
  return out;
}

TEST(Retrieval, TermsFoundNowhereRetrieveNothing) {
  const AskIndex index = hand_index({capability("a", {{4.0f, {"spin"}}})}, {{"spin", 2.0f}});
  EXPECT_TRUE(retrieve_capabilities(index, std::vector{term({{"wave", 1.0f}})}).empty());
  EXPECT_TRUE(retrieve_capabilities(index, std::vector<QueryTerm>{}).empty());
  EXPECT_TRUE(retrieve_capabilities(AskIndex{}, std::vector{term({{"spin", 1.0f}})}).empty());
}

// The word "spin" is in both groups, but only the better one counts: 4.0 * 0.85 * 2.0 = 6.8, with
// nothing added for the 0.7 group. Equal scores are ordered by key, so "a" comes first although
// "b" has the lower position.
TEST(Retrieval, BestGroupOncePerTermAndRepeatedTermsAddUp) {
  const AskIndex index = hand_index({capability("b", {{4.0f, {"spin"}}, {0.7f, {"spin", "flip"}}}),
                                     capability("a", {{4.0f, {"spin"}}, {0.7f, {"spin", "flip"}}})},
                                    {{"spin", 2.0f}, {"flip", 3.0f}});
  // The factors are grouped as written because the scores are compared for exact float equality,
  // and another grouping could round differently.
  const float one = (4.0f * 0.85f) * 2.0f;
  EXPECT_EQ(keyed(index, retrieve_capabilities(index, std::vector{term({{"spin", 0.85f}})})),
            (std::vector<std::pair<std::string, float>>{{"a", one}, {"b", one}}));
  EXPECT_EQ(keyed(index, retrieve_capabilities(index, std::vector{term({{"spin", 0.85f}}), term({{"spin", 0.85f}})})),
            (std::vector<std::pair<std::string, float>>{{"a", one + one}, {"b", one + one}}));
  // The best alternative of a term counts, not their sum.
  const float best = (0.7f * 0.9f) * 3.0f;
  // "flip" gives 0.7 * 0.9 * 3.0 = 1.89 and "spin" 4.0 * 0.1 * 2.0 = 0.8, so the score is 1.89 and
  // not 2.69.
  EXPECT_EQ(retrieve_capabilities(index, std::vector{term({{"flip", 0.9f}, {"spin", 0.1f}})})[0].score, best);
}

TEST(Retrieval, NameBonusCountsExactWordsOnly) {
  Package p;
  p.procedures = {fixture::procedure("kinetic_energy", "Kinetic energy"), fixture::procedure("rest_energy", "Rest energy"),
                  fixture::procedure("spin", "Spin")};
  const AskIndex index = build_ask_index(p);
  const float energy = index.idf.at("energy"), kinetic = index.idf.at("kinetic");
  ASSERT_EQ(index.name_words[0].weight, energy + kinetic);
  auto score_of = [&](std::vector<QueryTerm> terms, std::string_view key) {
    for (const auto& [k, s] : keyed(index, retrieve_capabilities(index, terms)))
      if (k == key) return s;
    // Scores here are positive, so -1 can stand for a key that was not retrieved.
    return -1.0f;
  };
  // Name group 4.0 holds both words; key group 3.5 too.
  const float both = (4.0f * 1.0f) * kinetic + (4.0f * 1.0f) * energy;
  EXPECT_EQ(score_of({term({{"kinetic", 1.0f}}), term({{"energy", 1.0f}})}, "kinetic_energy"), both + 4.0f);
  // The bonus is 4.0 times the matched share of the name's idf weight. One of two words earns a
  // part of it, both earn the full 4.0, and a word reached at weight 0.85 earns none.
  EXPECT_EQ(score_of({term({{"energy", 1.0f}})}, "kinetic_energy"), 4.0f * energy + 4.0f * energy / (energy + kinetic));
  EXPECT_EQ(score_of({term({{"energy", 0.85f}})}, "kinetic_energy"), (4.0f * 0.85f) * energy);
  EXPECT_EQ(score_of({term({{"energy", 1.0f}})}, "spin"), -1.0f);
}

TEST(Retrieval, BonusCanReorder) {
  // "b" leads on group weight, "a" overtakes it with the full name bonus.
  AskIndex index = hand_index({capability("b", {{4.0f, {"x"}}, {3.5f, {"y"}}}), capability("a", {{4.0f, {"y"}}})},
                              {{"x", 1.0f}, {"y", 1.0f}});
  // Position 1 is "a". Its whole name is matched, so it gets 4.0 + 4.0 = 8.0, while "b" has no
  // name words and stays at 4.0 + 3.5 = 7.5.
  index.name_words[1] = {{"y"}, 1.0f};
  const auto got = keyed(index, retrieve_capabilities(index, std::vector{term({{"x", 1.0f}}), term({{"y", 1.0f}})}));
  EXPECT_EQ(got, (std::vector<std::pair<std::string, float>>{{"a", 8.0f}, {"b", 7.5f}}));
}

}  // namespace
}  // namespace ov::ask
