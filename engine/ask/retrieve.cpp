/*
 * Scores capabilities against query terms and ranks them. Term by term, the postings of the
 * alternative words fill a scratch array with the best value per capability, and that array is
 * added to the running scores. Capabilities scoring above zero are sorted; if some words were
 * asked for exactly, a name bonus is added and the list is sorted again.
 */
#include "engine/ask/retrieve.h"

#include <algorithm>
#include <cmath>

namespace ov::ask {
namespace {

// The value of one term for every capability: its best alternative, by the
// weight of the best group holding it and the word's rarity.
void add_term_values(const AskIndex& index, const QueryTerm& term, std::vector<float>& best,
                     std::vector<float>& scores) {
  // The scratch array is shared between terms, so values left by the previous term would be added
  // a second time without this reset.
  std::fill(best.begin(), best.end(), 0.0f);
  for (const auto& [word, weight] : term.alternatives) {
    const auto found = index.postings.find(word);
    if (found == index.postings.end()) continue;
    const float idf = idf_of(index, word);
    for (const Posting& p : found->second) {
      const float value = (p.weight * weight) * idf;
      // Alternatives compete instead of adding up: values of 2.0 and 1.0 for the same capability
      // add 2.0 to its score, not 3.0.
      if (value > best[p.capability]) best[p.capability] = value;
    }
  }
  for (std::size_t i = 0; i < scores.size(); ++i) scores[i] += best[i];
}

// The alternative words asked for exactly (weight of at least 1.0).
WordSet exact_words(std::span<const QueryTerm> terms) {
  WordSet out;
  for (const QueryTerm& t : terms)
    for (const auto& [word, weight] : t.alternatives)
      if (weight >= 1.0f) out.insert(word);
  return out;
}

float name_bonus(const AskIndex& index, const NameWords& name, const WordSet& exact) {
  // The negated test turns away a NaN weight as well as zero, which would otherwise be the divisor
  // below.
  if (!(name.weight > 0.0f)) return 0.0f;
  float covered = 0.0f;
  for (const std::string& w : name.words)
    if (exact.contains(w)) covered += idf_of(index, w);
  return 4.0f * covered / name.weight;
}

}  // namespace

float idf_of(const AskIndex& index, std::string_view word) {
  const auto it = index.idf.find(word);
  return it == index.idf.end() ? 0.0f : it->second;
}

void sort_retrieved(const AskIndex& index, std::vector<RetrievedCapability>& list) {
  std::sort(list.begin(), list.end(), [&](const RetrievedCapability& a, const RetrievedCapability& b) {
    const bool a_nan = std::isnan(a.score), b_nan = std::isnan(b.score);
    // NaN compares false with every score, which would break the strict weak ordering std::sort
    // requires, so it is settled before the scores are compared.
    if (a_nan != b_nan) return b_nan;
    if (!a_nan && a.score != b.score) return a.score > b.score;
    return index.capabilities[a.index].key < index.capabilities[b.index].key;
  });
}

std::vector<RetrievedCapability> retrieve_capabilities(const AskIndex& index, std::span<const QueryTerm> terms) {
  std::vector<RetrievedCapability> out;
  if (terms.empty()) return out;
  std::vector<float> scores(index.capabilities.size(), 0.0f);
  std::vector<float> best(index.capabilities.size(), 0.0f);
  for (const QueryTerm& t : terms) add_term_values(index, t, best, scores);
  for (std::size_t i = 0; i < scores.size(); ++i)
    if (scores[i] > 0.0f) out.push_back({i, scores[i]});
  sort_retrieved(index, out);
  const WordSet exact = exact_words(terms);
  if (exact.empty()) return out;
  for (RetrievedCapability& r : out) r.score += name_bonus(index, index.name_words[r.index], exact);
  sort_retrieved(index, out);
  return out;
}

}  // namespace ov::ask
