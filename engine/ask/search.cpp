/*
 * Answers a search query with a JSON list of ranked capabilities. The query is cut and split into
 * words, the words become terms with fuzzy alternatives, and retrieval gives a first score per
 * capability. Bonuses for name coverage and for a direct match with the key or name are then
 * added, which upsets the order, so the hits are sorted again before the limit is applied. The
 * words offered by the terms also choose the snippet shown with a hit.
 */
#include "engine/ask/search.h"

#include <algorithm>
#include <cmath>

#include "engine/ask/cache.h"
#include "engine/ask/fuzzy.h"
#include "engine/ask/retrieve.h"
#include "engine/ask/tokens.h"
#include "engine/base/unicode.h"

namespace ov::ask {
namespace {

// The text is a view into the caller's query, which must outlive this object.
struct SearchQuery {
  std::string_view text;           // the first 200 characters
  bool typing = false;             // non-empty and not ending in white space
  std::vector<std::string> words;  // the first 12 words, lower-case, no apostrophes
};

SearchQuery read_query(std::string_view query) {
  SearchQuery q;
  q.text = query.substr(0, uni::byte_offset(query, kSearchQueryChars));
  char32_t last = U' ';
  // UTF-8 is walked from the front because next_char moves forward; after the loop `last` holds
  // the final character, which decides whether the user is still typing.
  for (std::size_t pos = 0; pos < q.text.size();) last = uni::next_char(q.text, pos);
  q.typing = !q.text.empty() && !uni::is_white_space(last);
  for (const WordToken& t : tokenize_words(q.text)) {
    // Numbers and symbols do not use up the word limit, since only words are counted.
    if (q.words.size() >= kSearchWords) break;
    if (t.is_word()) q.words.push_back(without_apostrophes(t.lower));
  }
  return q;
}

std::vector<QueryTerm> terms_of(const AskIndex& index, const SearchQuery& q) {
  std::vector<QueryTerm> terms;
  for (std::size_t i = 0; i < q.words.size(); ++i) {
    const std::string& w = q.words[i];
    // A word still being typed is kept even if it is a stop word so far, as "the" may be the start
    // of "thermal".
    const bool unfinished = q.typing && i + 1 == q.words.size();
    if (!unfinished && is_stop_word(w)) continue;
    terms.push_back({fuzzy_matches(index.vocabulary, index.vocabulary_heads, normalize_word(w), unfinished)});
    if (w.find('-') == std::string::npos) continue;
    for_each_hyphen_part(w, [&](std::string_view part) {
      // A hyphenated word counts as a whole and again by its parts: "x-ray" gives terms for
      // "x-ray" and "ray", while the one-byte part "x" is dropped. Parts are looked up as finished
      // words.
      if (part.size() >= 2) terms.push_back({fuzzy_matches(index.vocabulary, index.vocabulary_heads, normalize_word(part), false)});
    });
  }
  return terms;
}

// 3.0 times the mean, over the name's words, of the best weight with which
// any term offers the word.
float name_coverage(const NameWords& name, const std::vector<QueryTerm>& terms) {
  if (name.words.empty()) return 0.0f;
  float sum = 0.0f;
  for (const std::string& x : name.words) {
    float best = 0.0f;
    for (const QueryTerm& t : terms)
      for (const auto& [word, weight] : t.alternatives)
        if (word == x && weight > best) best = weight;
    sum += best;
  }
  // With two name words, one offered at 1.0 and the other at 0.5, the bonus is 3.0 * 1.5 / 2 =
  // 2.25. Words no term offers count as 0 and pull the mean down.
  return 3.0f * sum / static_cast<float>(name.words.size());
}

// 10.0 when the trimmed, lower-cased query is the key written with spaces;
// else 3.0 when it has 3 or more characters and the name holds it.
float key_and_name(const AskCapability& cap, std::string_view lowered) {
  if (lowered.empty()) return 0.0f;
  std::string as_key(lowered);
  // Keys are compared with underscores in place of spaces, so "kinetic energy" equals the key
  // "kinetic_energy".
  std::replace(as_key.begin(), as_key.end(), ' ', '_');
  if (cap.lower_key == as_key) return 10.0f;
  if (uni::count_chars(lowered) >= 3 && cap.lower_name.find(lowered) != std::string::npos) return 3.0f;
  return 0.0f;
}

WordSet matched_words(const std::vector<QueryTerm>& terms) {
  WordSet out;
  for (const QueryTerm& t : terms)
    for (const auto& alt : t.alternatives) out.insert(alt.first);
  return out;
}

// Picks the first text, in stored order, that shares a word with the terms, and falls back to the
// method text. The two vectors run in parallel, so the loop stops at the shorter one. The result
// refers into `cap` and must not outlive it.
const std::string& snippet_source(const AskCapability& cap, const WordSet& matched) {
  for (std::size_t i = 0; i < cap.snippet_texts.size() && i < cap.snippet_words.size(); ++i)
    for (const std::string& w : cap.snippet_words[i])
      if (matched.contains(w)) return cap.snippet_texts[i];
  return cap.method;
}

Json hit_json(const AskCapability& cap, float score, const WordSet& matched) {
  return Json::object({{"key", Json::string(cap.key)},
                       {"name", Json::string(cap.name)},
                       {"kind", Json::string(std::string(cap.kind))},
                       {"topic", Json::string(cap.group)},
                       {"score", score_json(score)},
                       {"snippet", Json::string(snippet_text(snippet_source(cap, matched)))}});
}

}  // namespace

std::vector<QueryTerm> search_terms(const AskIndex& index, std::string_view query) {
  return terms_of(index, read_query(query));
}

Json score_json(float score) { return Json::number(std::round(static_cast<double>(score) * 1000.0) / 1000.0); }

std::string snippet_text(std::string_view text) {
  // The limit is in characters, and byte_offset turns it into bytes so that the cut does not split
  // a multi-byte character.
  const std::size_t cut = uni::byte_offset(text, kSnippetChars);
  if (cut >= text.size()) return std::string(text);
  return std::string(text.substr(0, cut)) + "\u2026";
}

std::string search_index(const AskIndex& index, std::string_view query, std::size_t limit) {
  const SearchQuery q = read_query(query);
  const std::vector<QueryTerm> terms = terms_of(index, q);
  std::vector<RetrievedCapability> hits = retrieve_capabilities(index, terms);
  const std::string lowered = uni::to_lower(uni::trim(q.text));
  // The bonuses reorder what retrieval found; they cannot bring in a capability that it left out.
  for (RetrievedCapability& h : hits) {
    h.score += name_coverage(index.name_words[h.index], terms);
    h.score += key_and_name(index.capabilities[h.index], lowered);
  }
  sort_retrieved(index, hits);
  const WordSet matched = matched_words(terms);
  std::vector<Json> out;
  for (std::size_t i = 0; i < hits.size() && i < limit; ++i)
    out.push_back(hit_json(index.capabilities[hits[i].index], hits[i].score, matched));
  return Json::array(std::move(out)).dump();
}

std::string capability_search(const Package& package, std::string_view query, std::size_t limit) {
  return search_index(*ask_index_for(package), query, limit);
}

}  // namespace ov::ask
