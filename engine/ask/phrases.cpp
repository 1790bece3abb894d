/*
 * Cuts a noun phrase out of a run of tokens in one forward pass. One position moves through three
 * stages: it passes fillers to reach the first head word, collects the rest of the head up to a
 * boundary word, and reads a complement if it stopped on an opener. Three word lists steer the
 * stages, and accessors share them with other code.
 */
#include "engine/ask/phrases.h"

#include <algorithm>

#include "engine/ask/words.h"

namespace ov::ask {
namespace {

constexpr std::string_view kLeadingFillers[] = {
    "a", "is", "an", "be", "are", "was", "the", "its", "new", "were", "this", "that", "will", "much",
    "many", "their", "these", "would", "value", "exact", "total", "values", "needed", "required",
    "expected", "resulting", "numerical", "approximate", "corresponding"};

// Some words, such as "is" and "that", are also leading fillers: they are skipped before the head
// starts but end it once it has begun.
constexpr std::string_view kBoundaryWords[] = {
    "given", "with", "when", "if", "where", "using", "that", "which", "whose", "assuming", "for",
    "from", "of", "in", "at", "to", "by", "on", "after", "before", "under", "between", "while", "as",
    "than", "and", "or", "is", "are", "was", "were", "be", "will", "does", "do", "would", "should",
    "can", "could", "must", "has", "have", "had", "about", "around", "over", "across", "among",
    "within", "per", "versus", "vs", "into", "onto", "through"};

constexpr std::string_view kComplementFillers[] = {"a",   "an",   "of",   "the",   "its",
                                                   "for", "this", "each", "these", "their"};

// The words that open a complement.
constexpr std::string_view kComplementOpeners[] = {"of", "in", "for", "about", "around"};

template <std::size_t N>
bool in_list(const std::string_view (&list)[N], std::string_view w) {
  return std::find(std::begin(list), std::end(list), w) != std::end(list);
}

constexpr std::size_t kMaxHead = 8;
constexpr std::size_t kMaxComplement = 6;

}  // namespace

// The spans view constant arrays with static storage, so callers may keep them.
std::span<const std::string_view> leading_fillers() { return kLeadingFillers; }
std::span<const std::string_view> boundary_words() { return kBoundaryWords; }
std::span<const std::string_view> complement_fillers() { return kComplementFillers; }

NounPhrase noun_phrase(std::span<const WordToken> tokens, std::size_t count, std::size_t start,
                       std::size_t end) {
  NounPhrase out;
  // Clamping to the smallest of the three keeps later indexing in range; a start at or past it
  // gives an empty phrase.
  const std::size_t limit = std::min({count, end, tokens.size()});
  std::size_t p = start;
  // Up to the first word of the head.
  for (; p < limit; ++p) {
    const WordToken& t = tokens[p];
    if (t.is_number() || (t.is_symbol() && (t.text == "'" || t.text == "%"))) continue;
    if (!t.is_word()) break;
    std::string w = without_apostrophes(t.lower);
    if (in_list(kLeadingFillers, w)) continue;
    out.head.push_back(std::move(w));
    ++p;
    break;
  }
  // The rest of the head.
  if (!out.head.empty()) {
    for (; p < limit && out.head.size() < kMaxHead; ++p) {
      const WordToken& t = tokens[p];
      if (!t.is_word()) break;
      std::string w = without_apostrophes(t.lower);
      if (in_list(kBoundaryWords, w)) break;
      out.head.push_back(std::move(w));
    }
  }
  // The complement.
  if (p < limit && in_list(kComplementOpeners, tokens[p].lower)) {
    for (std::size_t q = p + 1; q < limit && out.of.size() < kMaxComplement; ++q) {
      const WordToken& t = tokens[q];
      if (!t.is_word()) break;
      std::string w = without_apostrophes(t.lower);
      // Tested before the boundary words because "of" and "for" are in both lists: inside a
      // complement they are skipped rather than ending it.
      if (in_list(kComplementFillers, w)) continue;
      if (in_list(kBoundaryWords, w)) break;
      out.of.push_back(std::move(w));
    }
  }
  return out;
}

}  // namespace ov::ask
