#include "engine/ask/quantity.h"

#include <algorithm>

#include "engine/ask/asked.h"
#include "engine/ask/match.h"
#include "engine/ask/phrases.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

const OutputSpec* target_output(const MatchContext& ctx, const MatchState& state) {
  if (!state.reading.target) return nullptr;
  return find_output(ctx.procedure, *state.reading.target);
}

void insert_words(WordSet& set, std::string_view text) {
  for (std::string& w : content_words(text)) set.insert(std::move(w));
}

void insert_value_word(std::string_view word, WordSet& set) {
  std::string n = normalize_word(word);
  if (!is_empty_word(n)) set.insert(std::move(n));
}

std::size_t shared_count(const WordSet& a, const WordSet& b) {
  std::size_t n = 0;
  for (const std::string& w : a) n += b.contains(w) ? 1 : 0;
  return n;
}

// The head and complement of the asked phrase; both empty when the question
// asks for no quantity by its words.
NounPhrase asked_phrase(std::span<const WordToken> tokens) {
  if (asked_words(tokens).empty()) return {};
  const auto [start, end] = asked_clause(tokens);
  const std::span<const std::string_view> qw = question_words();
  const bool skip = start < tokens.size() && tokens[start].is_word() &&
                    std::find(qw.begin(), qw.end(), tokens[start].lower) != qw.end();
  return noun_phrase(tokens, tokens.size(), start + (skip ? 1 : 0), end);
}

// The words of the capability that an asked word may be.
WordSet capability_words(const Procedure& proc, const OutputSpec* target) {
  WordSet c;
  insert_words(c, proc.name);
  insert_words(c, proc.topic);
  for (const std::string& k : proc.keywords) insert_words(c, k);
  if (target != nullptr) {
    insert_words(c, target->meaning);
    for (std::string& w : symbol_words(target->symbol)) c.insert(std::move(w));
    c.insert(normalize_word(uni::to_lower(target->symbol)));
  }
  return c;
}

// Every word of the capability's name, outputs, inputs and keywords: what a
// complement of the asked quantity may name.
WordSet named_words(const Procedure& proc) {
  WordSet r;
  insert_words(r, proc.name);
  for (const OutputSpec& out : proc.outputs) {
    insert_words(r, out.meaning);
    r.insert(normalize_word(uni::to_lower(out.symbol)));
  }
  for (const InputSpec& in : proc.inputs) insert_words(r, in.meaning);
  for (const std::string& k : proc.keywords) insert_words(r, k);
  return r;
}

// k, the asked words the target shares, as the score; and a doubt when an
// input shares more.
void score_target(const MatchContext& ctx, MatchState& state, const WordSet& asked) {
  if (!state.reading.target) return;
  WordSet b;
  if (const OutputSpec* out = target_output(ctx, state)) {
    insert_words(b, out->meaning);
    b.insert(normalize_word(uni::to_lower(out->symbol)));
  }
  const std::size_t k = shared_count(asked, b);
  float score = static_cast<float>(k);
  if (*state.reading.target == ctx.procedure.primary) score = score + 1.5f;
  state.reading.match_score = score;
  for (const InputSpec& in : ctx.procedure.inputs) {
    if (k < shared_count(asked, input_words(in.meaning, in.symbol))) {
      state.reading.doubts.push_back("the asked quantity is the input " + in.symbol);
      return;
    }
  }
}

// The first head word that is a bare symbol or no word of the capability.
void check_head(const std::vector<std::string>& head, const WordSet& c, MatchState& state) {
  for (const std::string& w : head) {
    const std::string n = normalize_word(w);
    if (is_empty_word(n)) continue;
    if (uni::count_chars(n) < 3) {
      state.reading.doubts.push_back("the asked quantity is written as the symbol '" + n + "'");
      return;
    }
    if (c.contains(n)) continue;
    for (std::string_view piece : dash_pieces(w)) {
      const std::string p = normalize_word(piece);
      if (uni::count_chars(p) > 2 && !is_empty_word(p) && !c.contains(p)) {
        state.reading.doubts.push_back("the asked '" + n + "' is not a word of this capability");
        return;
      }
    }
  }
}

// The first complement word the capability does not name.
void check_complement(const std::vector<std::string>& of, const Procedure& proc, MatchState& state) {
  if (of.empty()) return;
  const WordSet r = named_words(proc);
  for (const std::string& w : of) {
    for (std::string_view piece : dash_pieces(w)) {
      if (is_empty_word(piece) || r.contains(piece)) continue;
      state.reading.doubts.push_back("the question asks about a result of '" + std::string(piece) +
                                     "', which this capability does not name");
      return;
    }
  }
}

}  // namespace

std::optional<std::string> first_unsaid_word(std::span<const std::string> words, const WordSet& set) {
  for (const std::string& w : words)
    if (uni::count_chars(w) > 2 && !is_empty_word(w) && !set.contains(w)) return w;
  return std::nullopt;
}

void read_target(const MatchContext& ctx, MatchState& state) {
  state.reading.target = asked_output(ctx.procedure, ctx.tokens);
  if (!state.reading.target) {
    state.reading.doubts.push_back("the question does not name a result this capability gives");
    return;
  }
  const OutputSpec* out = target_output(ctx, state);
  if (out == nullptr) return;
  const std::vector<WordToken> tokens = tokenize_words(out->meaning);
  std::vector<std::string> head = noun_phrase(tokens, tokens.size(), 0, tokens.size()).head;
  if (!head.empty()) head.pop_back();
  std::vector<std::string> pieces;
  for (const std::string& w : head)
    for (std::string_view piece : dash_pieces(w)) pieces.emplace_back(piece);
  if (auto p = first_unsaid_word(pieces, question_word_set(ctx.tokens)))
    state.reading.doubts.push_back("the result is the '" + *p + "' one, which the question does not say");
}

void score_asked_words(const MatchContext& ctx, MatchState& state) {
  const NounPhrase phrase = asked_phrase(ctx.tokens);
  if (phrase.head.empty()) state.reading.doubts.push_back("the question does not say which quantity it asks for");
  WordSet asked;
  for (const std::string& w : phrase.head) insert_value_word(w, asked);
  for (const std::string& w : phrase.of) insert_value_word(w, asked);
  score_target(ctx, state, asked);
  check_head(phrase.head, capability_words(ctx.procedure, target_output(ctx, state)), state);
  check_complement(phrase.of, ctx.procedure, state);
}

}  // namespace ov::ask
