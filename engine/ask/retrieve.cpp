#include "engine/ask/retrieve.h"

#include <algorithm>
#include <cmath>

namespace ov::ask {
namespace {

// The value of one term for one capability: its best alternative.
float term_value(const AskIndex& index, const AskCapability& cap, const QueryTerm& term) {
  float best = 0.0f;
  for (const auto& [word, weight] : term.alternatives) {
    const float idf = idf_of(index, word);
    for (const WordGroup& g : cap.word_groups) {
      if (!g.words.contains(word)) continue;
      const float value = (g.weight * weight) * idf;
      if (value > best) best = value;
    }
  }
  return best;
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
    if (a_nan != b_nan) return b_nan;
    if (!a_nan && a.score != b.score) return a.score > b.score;
    return index.capabilities[a.index].key < index.capabilities[b.index].key;
  });
}

std::vector<RetrievedCapability> retrieve_capabilities(const AskIndex& index, std::span<const QueryTerm> terms) {
  std::vector<RetrievedCapability> out;
  if (terms.empty()) return out;
  for (std::size_t i = 0; i < index.capabilities.size(); ++i) {
    float score = 0.0f;
    for (const QueryTerm& t : terms) score += term_value(index, index.capabilities[i], t);
    if (score > 0.0f) out.push_back({i, score});
  }
  sort_retrieved(index, out);
  const WordSet exact = exact_words(terms);
  if (exact.empty()) return out;
  for (RetrievedCapability& r : out) r.score += name_bonus(index, index.name_words[r.index], exact);
  sort_retrieved(index, out);
  return out;
}

}  // namespace ov::ask
