// Fuzzy word matching for the capability search: a query word finds the
// vocabulary words it equals (1.0), the words it begins (0.85 while it is
// being typed, else 0.7) and the words one (0.65) or two (0.5) edits away.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov::ask {

using WordMatch = std::pair<std::string, float>;

inline constexpr std::size_t kMaxWordMatches = 40;
// Only this many characters of both words enter the edit distance.
inline constexpr std::size_t kEditChars = 40;

// The matches of the normalised query word `q` in the sorted `vocabulary`,
// best first, equal scores by word; at most 40. `typing`: `q` is the last
// word of a query that does not end in white space.
std::vector<WordMatch> fuzzy_matches(std::span<const std::string> vocabulary, std::string_view q, bool typing);

// The same with the edit heads of the vocabulary's words at hand (`heads`
// parallel to `vocabulary`, each its word's edit_head).
std::vector<WordMatch> fuzzy_matches(std::span<const std::string> vocabulary, std::span<const std::u32string> heads,
                                     std::string_view q, bool typing);

// The first kEditChars characters of a word: what enters the edit distance.
std::u32string edit_head(std::string_view word);

// The Levenshtein distance of two character strings, or limit + 1 as soon
// as it is sure to exceed `limit`.
std::size_t edit_distance_within(std::u32string_view a, std::u32string_view b, std::size_t limit);

}  // namespace ov::ask
