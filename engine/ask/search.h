// The capability search behind the search box: the query's words read
// forgivingly (stop words dropped, base forms, fuzzy alternatives, the last
// word unfinished while the user types), the capabilities of the package's
// ask index retrieved and ranked, and the best hits written as JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/index.h"
#include "engine/ask/words.h"
#include "engine/base/json.h"

namespace ov {
struct Package;
}

namespace ov::ask {

inline constexpr std::size_t kSearchQueryChars = 200;
inline constexpr std::size_t kSearchWords = 12;
inline constexpr std::size_t kSnippetChars = 160;

// The terms of a query, one per kept word plus one per part of a
// hyphenated word, with their fuzzy alternatives in `vocabulary`.
std::vector<QueryTerm> search_terms(const AskIndex& index, std::string_view query);

// The JSON array text of at most `limit` hits for the query, best first:
// each {"key", "name", "kind", "topic", "score", "snippet"}. Reads the
// package's shared ask index (built on first use). Never fails.
std::string capability_search(const Package& package, std::string_view query, std::size_t limit);

// The same search over a given index.
std::string search_index(const AskIndex& index, std::string_view query, std::size_t limit);

// A score rounded to three decimals as a JSON number; null when not finite.
Json score_json(float score);

// The first 160 characters of a text, followed by "…" when it was longer.
std::string snippet_text(std::string_view text);

}  // namespace ov::ask
