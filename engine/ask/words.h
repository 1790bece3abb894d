// Content words: what the question reader compares instead of raw text.
// Apostrophes are removed, stop words carry no meaning, and a word is reduced
// to a base form ("energies" meets "energy", "λ" meets "lambda").
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ask/tokens.h"

namespace ov::ask {

// One query word for retrieval: its alternatives, each a word and a weight.
struct QueryTerm {
  std::vector<std::pair<std::string, float>> alternatives;
};

// The 110 stop words, lower-case, in their fixed order.
std::span<const std::string_view> stop_words();
// The 26 collection nouns: words that name no particular quantity.
std::span<const std::string_view> collection_nouns();

// Byte-for-byte membership in the stop list (pass lower-cased words).
bool is_stop_word(std::string_view word);
// Whole-word membership in the collection nouns.
bool is_collection_noun(std::string_view word);

// The base form of one word: a lone Greek letter becomes its name, plurals
// lose their "s" or "ies" (words of fewer than four characters, "times" and
// words ending in "ss", "us" or "is" stay as they are).
std::string normalize_word(std::string_view word);

// The content words of a text, in order, repeats kept; a hyphenated word
// also gives its parts.
std::vector<std::string> content_words(std::string_view text);

// Calls visit(piece) for each piece of `word` between its hyphens, empty
// pieces dropped ("x-ray" gives "x" and "ray"; a word without a hyphen
// gives itself).
template <class Visit>
void for_each_hyphen_part(std::string_view word, Visit&& visit) {
  std::size_t start = 0;
  while (start <= word.size()) {
    std::size_t dash = word.find('-', start);
    if (dash == std::string_view::npos) dash = word.size();
    if (dash > start) visit(word.substr(start, dash - start));
    start = dash + 1;
  }
}

// The words of the Word tokens for phrase tests: each `lower` split at "-",
// empty pieces dropped, apostrophes removed; not normalised, not filtered.
std::vector<std::string> word_parts(std::span<const WordToken> tokens);

// The distinct content words of the tokens, each a term with the single
// alternative (word, 1.0), at most `limit` of them.
std::vector<QueryTerm> query_words(std::span<const WordToken> tokens, std::size_t limit);

// `word` with every apostrophe removed.
std::string without_apostrophes(std::string_view word);

}  // namespace ov::ask
