/*
 * Reads a question against one procedure by running a fixed series of steps over one shared
 * MatchState. The place steps come first and fill state.values, which has one slot per input in
 * input order. collect_inputs then empties those slots into the reading, so it has to run after
 * the last of them. The target, telling-word and scoring steps work on the same state, and the
 * finished reading is moved out of it.
 */
#include "engine/ask/capability.h"

#include "engine/ask/assignments.h"
#include "engine/ask/index.h"
#include "engine/ask/lists.h"
#include "engine/ask/numbers.h"
#include "engine/ask/quantity.h"
#include "engine/ask/telling.h"
#include "engine/ask/words.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

// The first rare word of the input's meaning that the question says.
void check_optional(const MatchContext& ctx, MatchState& state, const InputSpec& in, const WordSet& said,
                    float threshold) {
  for (const std::string& w : content_words(in.meaning)) {
    if (is_collection_noun(w) || !said.contains(w)) continue;
    const auto it = ctx.index.idf.find(w);
    // A word the index has no weight for, or one below the threshold, is too common to show that
    // the question means this input.
    if (it == ctx.index.idf.end() || it->second < threshold) continue;
    state.reading.doubts.push_back("the question mentions '" + w + "' of the optional input " + in.symbol +
                                   ", which is not read");
    return;
  }
}

}  // namespace

void collect_inputs(const MatchContext& ctx, MatchState& state) {
  WordSet scratch;
  const WordSet& said = said_words(ctx, scratch);
  const float threshold = distinct_word_threshold(ctx.index.capabilities.size());
  const std::vector<InputSpec>& inputs = ctx.procedure.inputs;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (state.values[k]) {
      state.reading.inputs.emplace_back(inputs[k].symbol, std::move(*state.values[k]));
      // A moved-from optional still counts as holding a value, so the slot is cleared explicitly.
      state.values[k].reset();
    } else if (inputs[k].required) {
      state.reading.needs.push_back(inputs[k].symbol);
    } else if (inputs[k].type != InputType::Choice) {
      // An optional choice input left without a value raises no doubt.
      check_optional(ctx, state, inputs[k], said, threshold);
    }
  }
}

Reading match_capability(const Package& package, const AskIndex& index, const Procedure& procedure,
                         std::span<const WordToken> tokens) {
  // The match context keeps a pointer to this set, so it must live until the call returns.
  const WordSet said = question_word_set(tokens);
  return match_capability(package, index, procedure, tokens, said);
}

Reading match_capability(const Package& package, const AskIndex& index, const Procedure& procedure,
                         std::span<const WordToken> tokens, const WordSet& said) {
  const MatchContext ctx{package, index, procedure, tokens, &said};
  MatchState state = start_match(procedure, tokens.size());
  place_assignments(ctx, state);
  place_lists(ctx, state);
  place_numbers(ctx, state);
  place_choices(ctx, state);
  collect_inputs(ctx, state);
  read_target(ctx, state);
  check_telling_words(ctx, state);
  score_asked_words(ctx, state);
  return std::move(state.reading);
}

}  // namespace ov::ask
