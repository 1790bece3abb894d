#include "engine/ask/quantity.h"

#include <algorithm>

#include "engine/ask/asked.h"
#include "engine/ask/index.h"
#include "engine/ask/match.h"
#include "engine/ask/phrases.h"
#include "engine/ask/telling.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

const OutputSpec* target_output(const MatchContext& ctx, const MatchState& state) {
  if (!state.reading.target) return nullptr;
  return find_output(ctx.procedure, *state.reading.target);
}

// The position of one of the procedure's outputs.
std::size_t output_position(const MatchContext& ctx, const OutputSpec& out) {
  return static_cast<std::size_t>(&out - ctx.procedure.outputs.data());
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

// The "-"-pieces of the head words of the output's meaning, the last head
// word left out: the words that tell this result from others.
std::vector<std::string> result_pieces(const OutputSpec& out) {
  const std::vector<WordToken> tokens = tokenize_words(out.meaning);
  std::vector<std::string> head = noun_phrase(tokens, tokens.size(), 0, tokens.size()).head;
  if (!head.empty()) head.pop_back();
  std::vector<std::string> pieces;
  for (const std::string& w : head)
    for (std::string_view piece : dash_pieces(w)) pieces.emplace_back(piece);
  return pieces;
}

// k, the asked words the target shares, as the score; and a doubt when an
// input shares more.
void score_target(const MatchContext& ctx, MatchState& state, const WordSet& asked) {
  if (!state.reading.target) return;
  const ProcedureWordsOf words(ctx);
  const OutputSpec* out = target_output(ctx, state);
  const std::size_t k = out == nullptr ? 0 : shared_count(asked, words->targets[output_position(ctx, *out)]);
  float score = static_cast<float>(k);
  if (*state.reading.target == ctx.procedure.primary) score = score + 1.5f;
  state.reading.match_score = score;
  for (std::size_t i = 0; i < ctx.procedure.inputs.size(); ++i) {
    if (k < shared_count(asked, words->inputs[i])) {
      state.reading.doubts.push_back("the asked quantity is the input " + ctx.procedure.inputs[i].symbol);
      return;
    }
  }
}

// The first head word that is a bare symbol or no word of the capability.
void check_head(const std::vector<std::string>& head, const WordSet& c, MatchState& state) {
  for (const std::string& w : head) {
    const std::string n = normalize_word(w);
    if (is_empty_word(n) || c.contains(n)) continue;  // "de" of "de Broglie" is a word, not a symbol
    if (uni::count_chars(n) < 3) {
      state.reading.doubts.push_back("the asked quantity is written as the symbol '" + n + "'");
      return;
    }
    for (std::string_view piece : dash_pieces(w)) {
      const std::string p = normalize_word(piece);
      if (uni::count_chars(p) > 2 && !is_empty_word(p) && !c.contains(p)) {
        state.reading.doubts.push_back("the asked '" + n + "' is not a word of this capability");
        return;
      }
    }
  }
}

// The piece is the symbol of one of the procedure's inputs ("n" of "the
// n = 3 level").
bool is_input_symbol(const Procedure& proc, std::string_view piece) {
  return std::any_of(proc.inputs.begin(), proc.inputs.end(),
                     [piece](const InputSpec& in) { return uni::to_lower(in.symbol) == piece; });
}

// The first complement word the capability does not name. Pieces are
// compared in their base form; input symbols and words that no capability
// of the package uses ("sodium") name nothing the capability could give.
void check_complement(const MatchContext& ctx, const std::vector<std::string>& of, const WordSet& r,
                      MatchState& state) {
  if (of.empty()) return;
  for (const std::string& w : of) {
    for (std::string_view piece : dash_pieces(w)) {
      if (is_empty_word(piece)) continue;
      const std::string n = normalize_word(piece);
      if (is_empty_word(n) || r.contains(n) || !ctx.index.idf.contains(n) || is_input_symbol(ctx.procedure, piece))
        continue;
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

ProcedureWords procedure_words(const Procedure& procedure) {
  // Each fixed text is read once; the sets are unions of these words.
  ProcedureWords w;
  const std::vector<std::string> name = content_words(procedure.name);
  w.capability.insert(name.begin(), name.end());
  for (std::string& t : content_words(procedure.topic)) w.capability.insert(std::move(t));
  for (const std::string& k : procedure.keywords)
    for (std::string& t : content_words(k)) w.capability.insert(std::move(t));
  w.named.insert(name.begin(), name.end());
  for (const std::string& k : procedure.keywords)
    for (std::string& t : content_words(k)) w.named.insert(std::move(t));
  for (const InputSpec& in : procedure.inputs) {
    WordSet words;
    for (std::string& t : content_words(in.meaning)) words.insert(std::move(t));
    w.named.insert(words.begin(), words.end());
    for (std::string& t : symbol_words(in.symbol)) words.insert(std::move(t));
    w.inputs.push_back(std::move(words));
  }
  for (const OutputSpec& out : procedure.outputs) {
    const std::vector<std::string> meaning = content_words(out.meaning);
    const std::vector<std::string> pieces = symbol_words(out.symbol);
    const std::string whole = normalize_word(uni::to_lower(out.symbol));
    WordSet target(meaning.begin(), meaning.end());
    target.insert(whole);
    w.named.insert(target.begin(), target.end());
    WordSet words(meaning.begin(), meaning.end());
    words.insert(pieces.begin(), pieces.end());
    WordSet with_output = w.capability;
    with_output.insert(target.begin(), target.end());
    with_output.insert(pieces.begin(), pieces.end());
    w.outputs.push_back(std::move(words));
    w.targets.push_back(std::move(target));
    w.capability_with_output.push_back(std::move(with_output));
    w.result_pieces.push_back(result_pieces(out));
  }
  w.name_set = name_word_set(procedure.name);
  return w;
}

void read_target(const MatchContext& ctx, MatchState& state) {
  state.reading.target = indexed_asked_output(ctx.index, ctx.package, ctx.procedure, ctx.tokens);
  if (!state.reading.target) {
    state.reading.doubts.push_back("the question does not name a result this capability gives");
    return;
  }
  const OutputSpec* out = target_output(ctx, state);
  if (out == nullptr) return;
  const ProcedureWordsOf words(ctx);
  WordSet scratch;
  if (auto p = first_unsaid_word(words->result_pieces[output_position(ctx, *out)], said_words(ctx, scratch)))
    state.reading.doubts.push_back("the result is the '" + *p + "' one, which the question does not say");
}

void score_asked_words(const MatchContext& ctx, MatchState& state) {
  const NounPhrase phrase = asked_phrase(ctx.tokens);
  if (phrase.head.empty()) state.reading.doubts.push_back("the question does not say which quantity it asks for");
  WordSet asked;
  for (const std::string& w : phrase.head) insert_value_word(w, asked);
  for (const std::string& w : phrase.of) insert_value_word(w, asked);
  score_target(ctx, state, asked);
  const ProcedureWordsOf words(ctx);
  const OutputSpec* target = target_output(ctx, state);
  check_head(phrase.head,
             target == nullptr ? words->capability : words->capability_with_output[output_position(ctx, *target)],
             state);
  check_complement(ctx, phrase.of, words->named, state);
}

}  // namespace ov::ask
