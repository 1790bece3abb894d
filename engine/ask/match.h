// Small matching functions shared by the later stages of the question
// reader: the words around a stated value, how well they fit a set of words,
// a one-to-one pairing of a score table that refuses close calls, the words
// of a vocabulary phrase, and the clause and words of the asked quantity.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/ask/tokens.h"

namespace ov::ask {

struct WordHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using WordSet = std::unordered_set<std::string, WordHash, std::equal_to<>>;
using WordWeights = std::unordered_map<std::string, float, WordHash, std::equal_to<>>;

struct ContextWord {
  std::string word;
  float weight = 0.0f;
  friend bool operator==(const ContextWord&, const ContextWord&) = default;
};

struct Assignment {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (row, column), in the order chosen
  std::vector<std::size_t> free_rows;                      // ascending, blocked rows included
  std::vector<std::size_t> free_columns;                   // ascending, blocked columns included
};

// The 16 words that ask for something ("what", "how", "calculate", "what's", ...).
std::span<const std::string_view> question_words();
// The 50 words that open a question that asks for no quantity by its words.
std::span<const std::string_view> opening_words();

// The words around the tokens start ..= start + extra (a number and the unit
// tokens read after it): up to six Word tokens before it (nearest first,
// weight 1.0 for the two nearest, 0.8 further) and up to three after it
// (1.5 for the first, 0.5 for the others), normalised, stop words dropped.
std::vector<ContextWord> context_words(std::span<const WordToken> tokens, std::size_t start,
                                       std::size_t extra);

// The summed weight of the distinct context words found in `set`, each
// weighted by max(weights[word], 0.5) when the word has a weight.
float context_score(std::span<const ContextWord> words, const WordSet& set, const WordWeights& weights);

// Greedy one-to-one pairing of rows and columns by score; an entry is paired
// only when it beats every other entry of its row and of its column times
// `margin`. The column count is the length of the first row.
Assignment assign_pairs(const std::vector<std::vector<float>>& scores, float margin);

// The words of a vocabulary phrase: lower-cased, "-" and "_" read as spaces.
std::vector<std::string> phrase_words(std::string_view text);

// The token range (start, end exclusive) of the clause that asks for the
// result: from the last question word to the next ".", "?", "!" or ";".
std::pair<std::size_t, std::size_t> asked_clause(std::span<const WordToken> tokens);

// The head words of the asked quantity's noun phrase; empty when the
// question names none.
std::vector<std::string> asked_words(std::span<const WordToken> tokens);

}  // namespace ov::ask
