/*
 * Helpers that the steps of a capability match share: they set up the state, split texts and
 * symbols into comparable words, and classify inputs. Words of symbols and of the question both
 * pass through normalize_word, so plain set lookups can compare them.
 */
#include "engine/ask/reading.h"

#include <cmath>

#include "engine/ask/compare.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {

// Sizes are fixed here because later steps index values by input position and used by token
// position.
MatchState start_match(const Procedure& procedure, std::size_t token_count) {
  MatchState state;
  state.values.resize(procedure.inputs.size());
  state.used.assign(token_count, 0);
  state.reading.key = procedure.key;
  return state;
}

// The pieces are views into `text`, which must outlive them. "a--b" gives "a", "" and "b"; a text
// without a dash gives itself.
std::vector<std::string_view> dash_pieces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = text.find('-', start);
    if (dash == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, dash - start));
    start = dash + 1;
  }
}

std::vector<std::string> symbol_words(std::string_view symbol) {
  std::vector<std::string> out;
  const std::string lower = uni::to_lower(symbol);
  std::size_t start = 0;
  while (start <= lower.size()) {
    std::size_t bar = lower.find('_', start);
    if (bar == std::string::npos) bar = lower.size();
    // Skips empty pieces, as in "v__max", which yields the pieces "v" and "max".
    if (bar > start) out.push_back(normalize_word(std::string_view(lower).substr(start, bar - start)));
    start = bar + 1;
  }
  return out;
}

WordSet input_words(std::string_view meaning, std::string_view symbol) {
  WordSet out;
  for (std::string& w : content_words(meaning)) out.insert(std::move(w));
  for (std::string& w : symbol_words(symbol)) out.insert(std::move(w));
  return out;
}

// For 30 capabilities: 30 / 15 + 1 = 3, and ln 3 is about 1.10.
float distinct_word_threshold(std::size_t capabilities) {
  const float ratio = static_cast<float>(capabilities) / 15.0f + 1.0f;
  return std::log(ratio);
}

// The result may refer to `scratch`, so the caller must keep that alive as long as the reference.
const WordSet& said_words(const MatchContext& ctx, WordSet& scratch) {
  if (ctx.said != nullptr) return *ctx.said;
  scratch = question_word_set(ctx.tokens);
  return scratch;
}

WordSet question_word_set(std::span<const WordToken> tokens) {
  WordSet out;
  for (const std::string& w : word_parts(tokens)) out.insert(normalize_word(w));
  return out;
}

// A kind the package does not list counts as not dimensional.
bool is_dimensional(const Package& package, const InputSpec& input) {
  const Kind* kind = find_kind(package, input.kind);
  return kind != nullptr && !is_dimensionless(kind->dim);
}

bool is_number_input(const InputSpec& input) {
  return input.type == InputType::Number || input.type == InputType::Integer;
}

bool is_list_input(const InputSpec& input) {
  return input.type == InputType::Vector || input.type == InputType::Matrix || input.type == InputType::Edges;
}

bool is_empty_word(std::string_view word) { return is_stop_word(word) || is_collection_noun(word); }

}  // namespace ov::ask
