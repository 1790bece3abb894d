// The asked quantity and the match score: which output the question asks
// for, whether it says the words that single that output out, and how well
// its asked words name it.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/ask/reading.h"

namespace ov::ask {

// The first word, as it stands, of more than two characters that is no stop
// word, no collection noun and not in `set`.
std::optional<std::string> first_unsaid_word(std::span<const std::string> words, const WordSet& set);

// Sets the reading's target to the asked output and doubts a target whose
// telling words the question leaves out.
void read_target(const MatchContext& ctx, MatchState& state);

// Scores the asked words against the target (the reading's match_score) and
// doubts asked words that name an input, a bare symbol or words the
// capability does not use.
void score_asked_words(const MatchContext& ctx, MatchState& state);

}  // namespace ov::ask
