#include "engine/ask/asked.h"

#include <algorithm>

#include "engine/ask/match.h"
#include "engine/ask/phrases.h"
#include "engine/ask/reading.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/units.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

// The last head word of a text's noun phrase, normalised; empty when the
// head is.
std::string last_head_word(std::string_view text) {
  const std::vector<WordToken> tokens = tokenize_words(text);
  const NounPhrase phrase = noun_phrase(tokens, tokens.size(), 0, tokens.size());
  return phrase.head.empty() ? std::string() : normalize_word(phrase.head.back());
}

// The word the asked words turn on, or none when they give none.
std::optional<std::string> key_word(const std::vector<std::string>& asked) {
  if (asked.size() == 1) return asked.front();
  for (auto it = asked.rbegin(); it != asked.rend(); ++it)
    if (uni::count_chars(*it) > 1) return *it;
  return std::nullopt;
}

// Step 5: each candidate that holds the key word scores the asked words it
// holds, repeats counted: (output position, score).
std::vector<std::pair<std::size_t, std::size_t>> candidate_scores(const std::vector<std::size_t>& candidates,
                                                                  const std::vector<WordSet>& words,
                                                                  const std::vector<std::string>& asked,
                                                                  const std::string& key) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t c : candidates) {
    if (!words[c].contains(key)) continue;
    std::size_t score = 0;
    for (const std::string& w : asked) score += words[c].contains(w) ? 1 : 0;
    out.emplace_back(c, score);
  }
  return out;
}

// The meaning without a trailing "in <unit>": "photon energy in eV" gives
// "photon energy".
std::string_view without_unit_suffix(std::string_view meaning) {
  const std::size_t in = meaning.rfind(" in ");
  if (in == std::string_view::npos) return meaning;
  const std::string_view unit = meaning.substr(in + 4);
  if (unit.empty() || unit.find(' ') != std::string_view::npos || !read_unit(unit).ok()) return meaning;
  return meaning.substr(0, in);
}

// Tied outputs that are one quantity in different units ("photon energy in
// J", "photon energy in eV"): the primary one, else the first; none when
// the tied outputs are different quantities.
std::optional<std::string> unit_variant(const Procedure& proc, const OutputTexts& texts,
                                        const std::vector<std::size_t>& tied) {
  const std::string& stem = texts.stems[tied.front()];
  for (std::size_t i = 0; i < tied.size(); ++i) {
    const std::string& meaning = proc.outputs[tied[i]].meaning;
    if (texts.stems[tied[i]] != stem) return std::nullopt;
    for (std::size_t j = 0; j < i; ++j)
      if (proc.outputs[tied[j]].meaning == meaning) return std::nullopt;
  }
  for (std::size_t c : tied)
    if (proc.outputs[c].symbol == proc.primary) return proc.primary;
  return proc.outputs[tied.front()].symbol;
}

// The symbol of the single highest score; on a tie, the unit variant the
// tied outputs may be, else none.
std::optional<std::string> single_best(const Procedure& proc, const OutputTexts& texts,
                                       const std::vector<std::pair<std::size_t, std::size_t>>& scores) {
  std::size_t best = 0;
  for (const auto& [c, score] : scores) best = std::max(best, score);
  std::vector<std::size_t> tied;
  for (const auto& [c, score] : scores)
    if (score == best) tied.push_back(c);
  if (tied.empty()) return std::nullopt;
  if (tied.size() == 1) return proc.outputs[tied.front()].symbol;
  return unit_variant(proc, texts, tied);
}

// Step 6: the capability's name asks for the key word: its primary output,
// or its only output.
std::optional<std::string> by_name(const Procedure& proc, const OutputTexts& texts, const std::string& key) {
  const std::string& last = texts.name_head;
  if (last.empty() || last != key || proc.outputs.empty()) return std::nullopt;
  if (find_output(proc, proc.primary) != nullptr) return proc.primary;
  if (proc.outputs.size() == 1) return proc.outputs.front().symbol;
  return std::nullopt;
}

// Step 7: the output that shares the most words with the asked clause, when
// it shares some and more than any other.
std::optional<std::string> by_clause(const Procedure& proc, const OutputTexts& texts,
                                     std::span<const WordToken> tokens) {
  const auto [start, end] = asked_clause(tokens);
  WordSet clause;
  for (std::size_t i = start; i < end; ++i) {
    if (!tokens[i].is_word()) continue;
    std::string n = normalize_word(without_apostrophes(tokens[i].lower));
    if (!is_empty_word(n)) clause.insert(std::move(n));
  }
  std::vector<std::pair<std::size_t, std::size_t>> scores;  // (score, output position)
  for (std::size_t o = 0; o < proc.outputs.size(); ++o) {
    const WordSet& words = texts.clause_words[o];
    std::size_t shared = 0;
    for (const std::string& w : clause) shared += words.contains(w) ? 1 : 0;
    scores.emplace_back(shared, o);
  }
  if (scores.empty()) return std::nullopt;
  std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (scores[0].first == 0) return std::nullopt;
  if (scores.size() > 1 && scores[0].first <= scores[1].first) return std::nullopt;
  return proc.outputs[scores[0].second].symbol;
}

}  // namespace

std::vector<std::string> value_words(std::span<const std::string> words) {
  std::vector<std::string> out;
  auto keep = [&out](std::string n) {
    if (!is_empty_word(n)) out.push_back(std::move(n));
  };
  for (const std::string& w : words) {
    keep(normalize_word(w));
    if (w.find('-') == std::string::npos) continue;
    for (std::string_view piece : dash_pieces(w))
      if (!piece.empty()) keep(normalize_word(piece));
  }
  return out;
}

namespace {

// output_named_by over the outputs' read texts.
std::vector<std::size_t> outputs_named_by(const OutputTexts& texts, std::string_view word) {
  std::vector<std::size_t> out;
  for (std::size_t o = 0; o < texts.heads.size(); ++o) {
    const std::vector<std::string>& pieces = texts.pieces[o];
    if (texts.heads[o] == word || std::find(pieces.begin(), pieces.end(), word) != pieces.end()) out.push_back(o);
  }
  return out;
}

}  // namespace

OutputTexts output_texts(const Procedure& procedure) {
  OutputTexts t;
  for (const OutputSpec& out : procedure.outputs) {
    WordSet clause;
    for (std::string& w : content_words(out.meaning)) clause.insert(std::move(w));
    clause.insert(normalize_word(uni::to_lower(out.symbol)));
    std::vector<std::string> pieces = symbol_words(out.symbol);
    WordSet words = clause;  // what the output answers to: these and the symbol's pieces
    words.insert(pieces.begin(), pieces.end());
    t.words.push_back(std::move(words));
    t.clause_words.push_back(std::move(clause));
    t.heads.push_back(last_head_word(out.meaning));
    t.pieces.push_back(std::move(pieces));
    t.stems.emplace_back(without_unit_suffix(out.meaning));
  }
  t.name_head = last_head_word(procedure.name);
  return t;
}

std::vector<std::size_t> output_named_by(std::span<const OutputSpec> outputs, std::string_view word) {
  std::vector<std::size_t> out;
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    bool named = last_head_word(outputs[o].meaning) == word;
    if (!named) {
      const std::vector<std::string> pieces = symbol_words(outputs[o].symbol);
      named = std::find(pieces.begin(), pieces.end(), word) != pieces.end();
    }
    if (named) out.push_back(o);
  }
  return out;
}

std::optional<std::string> asked_output(const Procedure& procedure, std::span<const WordToken> tokens) {
  return asked_output(procedure, output_texts(procedure), tokens);
}

std::optional<std::string> asked_output(const Procedure& procedure, const OutputTexts& texts,
                                        std::span<const WordToken> tokens) {
  const std::vector<std::string> asked_list = asked_words(tokens);
  const std::vector<std::string> asked = value_words(asked_list);
  const std::optional<std::string> key = key_word(asked);
  if (!key) return by_clause(procedure, texts, tokens);
  std::vector<std::size_t> candidates = outputs_named_by(texts, *key);
  if (candidates.empty())
    for (std::size_t o = 0; o < procedure.outputs.size(); ++o) candidates.push_back(o);
  const auto scores = candidate_scores(candidates, texts.words, asked, *key);
  if (!scores.empty()) return single_best(procedure, texts, scores);
  return by_name(procedure, texts, *key);
}

}  // namespace ov::ask
