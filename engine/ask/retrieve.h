// Vocabulary retrieval: which capabilities of the ask index a list of query
// terms speaks of, and how strongly. A term adds its best alternative, by the
// weight of the word group holding it and the word's rarity; names the
// query covers with exact words get a bonus of up to 4.0.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/ask/index.h"
#include "engine/ask/words.h"

namespace ov::ask {

struct RetrievedCapability {
  std::size_t index = 0;  // position in AskIndex::capabilities
  float score = 0.0f;
};

// Every capability with a positive score, best first, equal scores by key.
std::vector<RetrievedCapability> retrieve_capabilities(const AskIndex& index, std::span<const QueryTerm> terms);

// Orders retrieved capabilities by score descending, then key by bytes; a
// NaN score ranks lowest.
void sort_retrieved(const AskIndex& index, std::vector<RetrievedCapability>& list);

// The idf of a word; 0 when the index does not know it.
float idf_of(const AskIndex& index, std::string_view word);

}  // namespace ov::ask
