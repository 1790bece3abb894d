/*
 * Turns the tokens near a stated value into weighted words, scores those words against a word set,
 * and pairs the rows and columns of a score table. place_numbers chains the three: context_words
 * feeds context_score, whose results fill the table that assign_pairs settles. A second group
 * finds the clause that asks for the result and passes its range to noun_phrase for the head
 * words. The functions keep no state between calls; they share just the two constant word lists.
 */
#include "engine/ask/match.h"

#include <algorithm>
#include <cmath>

#include "engine/ask/phrases.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"

namespace ov::ask {
namespace {

// "what's" and "whats" ask as "what" does.
constexpr std::string_view kQuestionWords[] = {
    "how",      "what",    "find",    "give",     "which",    "state",     "obtain",    "compute",
    "express",  "predict", "estimate", "evaluate", "calculate", "determine", "what's", "whats"};

// asked_words tests only the first token against this list, so an "is" or "given" later in the
// question has no effect there.
constexpr std::string_view kOpeningWords[] = {
    "verify", "check", "show", "prove", "decide", "test",    "confirm", "is",     "are",  "does",
    "do",     "can",   "will", "would", "should", "could",   "if",      "given",  "suppose", "assume",
    "consider", "let", "use",  "using", "with",   "for",     "in",      "a",      "an",   "there",
    "we",     "i",     "you",  "they",  "it",     "here",    "this",    "that",   "these", "those",
    "imagine", "assess", "tell", "say", "on",     "at",      "after",   "when",   "two",  "three"};

template <std::size_t N>
bool in_list(const std::string_view (&list)[N], std::string_view w) {
  return std::find(std::begin(list), std::end(list), w) != std::end(list);
}

bool is_question_word(const WordToken& t) { return t.is_word() && in_list(kQuestionWords, t.lower); }

// The pieces of one Word token, appended with the token's weight.
void take_word(const WordToken& t, float weight, std::vector<ContextWord>& out) {
  const std::string_view w = t.lower;
  std::size_t start = 0;
  // A word without a dash makes one pass, since dash becomes w.size() and start then moves past
  // it. "well-known" is cut into "well" and "known", each with the token's full weight.
  while (start <= w.size()) {
    std::size_t dash = w.find('-', start);
    if (dash == std::string_view::npos) dash = w.size();
    std::string n = normalize_word(without_apostrophes(w.substr(start, dash - start)));
    if (!is_stop_word(n)) out.push_back(ContextWord{std::move(n), weight});
    start = dash + 1;
  }
}

// Whether the token ends a context scan before it is taken.
bool ends_context(const WordToken& t) {
  // Stopping at another value keeps the words on its far side from being credited to this one.
  if (t.is_number() || t.is_group()) return true;
  // An empty text would be found at position 0, hence the test before the search. A symbol outside
  // the list is skipped by context_words without using up a place.
  if (t.is_symbol()) return !t.text.empty() && std::string_view(".?!;,").find(t.text) != std::string_view::npos;
  return t.lower == "and";
}

}  // namespace

std::span<const std::string_view> question_words() { return kQuestionWords; }
std::span<const std::string_view> opening_words() { return kOpeningWords; }

std::vector<ContextWord> context_words(std::span<const WordToken> tokens, std::size_t start,
                                       std::size_t extra) {
  std::vector<ContextWord> out;
  std::size_t taken = 0;
  for (std::size_t i = std::min(start, tokens.size()); i-- > 0 && taken < 6;) {
    const WordToken& t = tokens[i];
    if (ends_context(t)) break;
    if (!t.is_word()) continue;
    // Stop words use up a place too, so weights follow distance in the text: before the 3 in "mass
    // of the 3", "the" and "of" take the two 1.0 places and "mass" gets 0.8.
    ++taken;
    take_word(t, taken <= 2 ? 1.0f : 0.8f, out);
  }
  taken = 0;
  // Skips the value and its unit: for "3 kg ball" extra is 1, so the scan starts at "ball", which
  // gets 1.5.
  for (std::size_t i = start + extra + 1; i < tokens.size() && taken < 3; ++i) {
    const WordToken& t = tokens[i];
    if (ends_context(t)) break;
    if (!t.is_word()) continue;
    ++taken;
    take_word(t, taken == 1 ? 1.5f : 0.5f, out);
  }
  return out;
}

float context_score(std::span<const ContextWord> words, const WordSet& set, const WordWeights& weights) {
  if (words.empty() || set.empty()) return 0.0f;
  float sum = 0.0f;
  WordSet counted;
  for (const ContextWord& cw : words) {
    // The first occurrence sets the weight. context_words lists the words before the value first,
    // so a word on both sides counts with its weight from before.
    if (!set.contains(cw.word) || counted.contains(cw.word)) continue;
    counted.insert(cw.word);
    float w = 1.0f;
    // The floor keeps very common words from vanishing: a weight of 0.2 counts as 0.5, so a
    // context weight of 1.5 adds 0.75.
    if (auto it = weights.find(cw.word); it != weights.end()) w = std::max(it->second, 0.5f);
    const float term = cw.weight * w;
    sum = sum + term;
  }
  return sum;
}

Assignment assign_pairs(const std::vector<std::vector<float>>& scores, float margin) {
  Assignment out;
  const std::size_t rows = scores.size();
  const std::size_t cols = rows == 0 ? 0 : scores[0].size();
  // "Free" means not yet paired, "open" means not refused as a close call. A candidate entry needs
  // both in its row and its column.
  std::vector<char> row_free(rows, 1), row_open(rows, 1), col_free(cols, 1), col_open(cols, 1);
  if (rows != 0 && cols != 0) {
    // Each pass pairs an entry or closes one row or column, so rows + cols passes are enough.
    for (std::size_t pass = 0; pass < rows + cols; ++pass) {
      bool found = false;
      std::size_t br = 0, bc = 0;
      float best = 0.0f;
      for (std::size_t r = 0; r < rows; ++r) {
        if (!row_free[r] || !row_open[r]) continue;
        for (std::size_t c = 0; c < cols && c < scores[r].size(); ++c) {
          if (!col_free[c] || !col_open[c]) continue;
          const float s = scores[r][c];
          // Zero, negative and NaN scores are never chosen; among equal scores the first in row
          // order wins.
          if (s > 0.0f && (!found || s > best)) {
            found = true;
            best = s;
            br = r;
            bc = c;
          }
        }
      }
      if (!found) break;
      // Rivals include taken and closed columns. With a margin above 1, a row that lost its best
      // column therefore cannot fall back to its second choice. At margin 1.5, a best of 3 against
      // 2.5 is refused (3 < 3.75), while 3 against 2 is paired.
      float row_rival = 0.0f;
      for (std::size_t c = 0; c < cols && c < scores[br].size(); ++c) {
        const float s = scores[br][c];
        if (c != bc && !std::isnan(s) && s > row_rival) row_rival = s;
      }
      row_rival = row_rival * margin;
      float col_rival = 0.0f;
      for (std::size_t r = 0; r < rows; ++r) {
        if (bc >= scores[r].size()) continue;
        const float s = scores[r][bc];
        if (r != br && !std::isnan(s) && s > col_rival) col_rival = s;
      }
      col_rival = col_rival * margin;
      if (best < row_rival) {
        row_open[br] = 0;
      } else if (best < col_rival) {
        col_open[bc] = 0;
      } else {
        out.pairs.emplace_back(br, bc);
        row_free[br] = 0;
        col_free[bc] = 0;
      }
    }
  }
  for (std::size_t r = 0; r < rows; ++r)
    if (row_free[r]) out.free_rows.push_back(r);
  for (std::size_t c = 0; c < cols; ++c)
    if (col_free[c]) out.free_columns.push_back(c);
  return out;
}

std::vector<std::string> phrase_words(std::string_view text) {
  std::string lowered = uni::to_lower(text);
  // Done before tokenising, so that "K_S0" is passed on as "k s0".
  for (char& ch : lowered)
    if (ch == '-' || ch == '_') ch = ' ';
  const std::vector<WordToken> tokens = tokenize_words(lowered);
  return word_parts(tokens);
}

std::pair<std::size_t, std::size_t> asked_clause(std::span<const WordToken> tokens) {
  if (tokens.empty()) return {0, 0};
  // Stays 0 when no question word is found, so callers must test tokens[start] to tell the two
  // cases apart.
  std::size_t start = 0;
  for (std::size_t i = tokens.size(); i-- > 0;) {
    if (is_question_word(tokens[i])) {
      start = i;
      break;
    }
  }
  std::size_t end = tokens.size();
  for (std::size_t i = start + 1; i < tokens.size(); ++i) {
    const WordToken& t = tokens[i];
    // A comma does not end the clause, although it ends a context scan.
    if (t.is_symbol() && !t.text.empty() && std::string_view(".?!;").find(t.text) != std::string_view::npos) {
      end = i;
      break;
    }
  }
  return {start, end};
}

std::vector<std::string> asked_words(std::span<const WordToken> tokens) {
  if (tokens.empty()) return {};
  const auto [start, end] = asked_clause(tokens);
  if (is_question_word(tokens[start])) return noun_phrase(tokens, tokens.size(), start + 1, end).head;
  // Without a question word the clause starts at token 0: "speed of the ball" is read from its
  // first word, while a question that starts with "is" or a number gives no words.
  if (!tokens[0].is_word() || in_list(kOpeningWords, tokens[0].lower)) return {};
  return noun_phrase(tokens, tokens.size(), 0, end).head;
}

}  // namespace ov::ask
