/*
 * Turns tokens into the word forms by which texts are compared. content_words() keeps repeats and
 * adds the parts of hyphenated words, query_words() gives distinct terms up to a limit, and
 * word_parts() leaves words in their written form for phrase tests. The first two remove
 * apostrophes before anything else, so the stop list and the base forms see the bare word.
 */
#include "engine/ask/words.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "engine/base/unicode.h"

namespace ov::ask {
namespace {

constexpr std::string_view kStopWords[] = {
    "a", "an", "the", "of", "in", "on", "at", "to", "for", "and", "or", "is", "are", "was", "were",
    "be", "been", "by", "with", "from", "as", "that", "this", "these", "those", "it", "its", "what",
    "which", "who", "whom", "find", "compute", "calculate", "determine", "given", "give", "using",
    "use", "how", "does", "do", "if", "when", "where", "there", "then", "than", "into", "per", "has",
    "have", "had", "will", "would", "can", "could", "should", "must", "we", "you", "your", "our", "i",
    "me", "my", "they", "their", "he", "she", "his", "her", "them", "so", "such", "each", "any", "all",
    "some", "about", "after", "before", "over", "under", "between", "through", "during", "out", "up",
    "down", "off", "not", "no", "only", "also", "very", "just", "please", "evaluate", "obtain", "get",
    "whats", "what's", "let", "suppose", "assume", "consider", "value", "result", "answer"};

constexpr std::string_view kCollectionNouns[] = {
    "set", "data", "list", "item", "value", "given", "score", "point", "these", "those", "above",
    "below", "entry", "group", "sample", "number", "series", "result", "figure", "record", "dataset",
    "reading", "following", "collection", "observation", "measurement"};

struct GreekName {
  std::string_view letter;
  std::string_view name;
};

// A letter must be the whole word to match, so "λ" becomes "lambda" but "λ1" stays. The two
// entries for "mu" are the Greek letter and the micro sign, which look alike but have different
// codes.
constexpr GreekName kGreek[] = {
    {"\u03C3", "sigma"}, {"\u03BC", "mu"},    {"\u00B5", "mu"},    {"\u03BB", "lambda"},
    {"\u03B1", "alpha"}, {"\u03B2", "beta"},  {"\u03C1", "rho"},   {"\u03B8", "theta"},
    {"\u03C9", "omega"}, {"\u03B4", "delta"}, {"\u0394", "delta"}, {"\u03C0", "pi"}};

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string final_s(std::string_view w) {
  if (ends_with(w, "s") && !ends_with(w, "ss") && !ends_with(w, "us") && !ends_with(w, "is"))
    return std::string(w.substr(0, w.size() - 1));
  return std::string(w);
}

}  // namespace

std::span<const std::string_view> stop_words() { return kStopWords; }
std::span<const std::string_view> collection_nouns() { return kCollectionNouns; }

bool is_stop_word(std::string_view word) {
  // Searched for every word of every question and package text: a sorted
  // copy of the list, made once.
  static const std::vector<std::string_view> sorted = [] {
    // binary_search needs sorted input; sorting a copy leaves the list that stop_words() hands out
    // in its own order.
    std::vector<std::string_view> v(std::begin(kStopWords), std::end(kStopWords));
    std::sort(v.begin(), v.end());
    return v;
  }();
  return std::binary_search(sorted.begin(), sorted.end(), word);
}

bool is_collection_noun(std::string_view word) {
  for (std::string_view s : kCollectionNouns)
    if (s == word) return true;
  return false;
}

std::string without_apostrophes(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  // Comparing bytes is enough, since no byte of a longer UTF-8 character equals an apostrophe.
  for (char ch : word)
    if (ch != '\'') out += ch;
  return out;
}

std::string normalize_word(std::string_view word) {
  // The Greek letters come before the length test, which would return a single letter unchanged.
  for (const GreekName& g : kGreek)
    if (word == g.letter) return std::string(g.name);
  // Without this line "times" would lose its "s" and meet "time".
  if (word == "times") return std::string(word);
  const std::size_t n = uni::count_chars(word);
  if (n < 4) return std::string(word);
  // Only for more than four characters: "energies" gives "energy", but "ties" goes on to final_s
  // and gives "tie".
  if (n > 4 && ends_with(word, "ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
  return final_s(word);
}

std::vector<std::string> content_words(std::string_view text) {
  std::vector<std::string> out;
  for (const WordToken& t : tokenize_words(text)) {
    if (!t.is_word()) continue;
    const std::string w = without_apostrophes(t.lower);
    std::string n = normalize_word(w);
    // Both forms are tested because each catches words the other lets through: "values" is stopped
    // only as "value", and "does" only before its "s" is cut.
    if (!is_stop_word(w) && !is_stop_word(n)) out.push_back(std::move(n));
    if (w.find('-') == std::string::npos) continue;
    // "out-of-plane" gives itself and then "plane", since its parts "out" and "of" are stop words.
    for_each_hyphen_part(w, [&](std::string_view part) {
      if (!is_stop_word(part)) out.push_back(normalize_word(part));
    });
  }
  return out;
}

std::vector<std::string> word_parts(std::span<const WordToken> tokens) {
  std::vector<std::string> out;
  for (const WordToken& t : tokens) {
    if (!t.is_word()) continue;
    for_each_hyphen_part(t.lower, [&](std::string_view piece) { out.push_back(without_apostrophes(piece)); });
  }
  return out;
}

std::vector<QueryTerm> query_words(std::span<const WordToken> tokens, std::size_t limit) {
  std::vector<QueryTerm> out;
  std::unordered_set<std::string> seen;
  for (const WordToken& t : tokens) {
    if (out.size() >= limit) break;
    if (!t.is_word()) continue;
    std::string n = normalize_word(without_apostrophes(t.lower));
    // Repeats are judged on the base form, so "force" and "forces" give one term and count once
    // towards the limit.
    if (is_stop_word(n) || seen.count(n)) continue;
    // Copies n before the next line moves it away; in the other order the set would record a
    // moved-from string and miss later repeats.
    seen.insert(n);
    out.push_back(QueryTerm{{{std::move(n), 1.0f}}});
  }
  return out;
}

}  // namespace ov::ask
