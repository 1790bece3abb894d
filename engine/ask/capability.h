// Capability matching: one question read against one procedure of the
// package into a Reading: the stated values placed on its inputs, the
// required inputs still missing, the output asked for, the doubts and the
// match score. Never fails.
#pragma once

#include <span>

#include "engine/ask/reading.h"

namespace ov {
struct Package;
struct Procedure;
}  // namespace ov

namespace ov::ask {

struct AskIndex;

// Moves the placed values into the reading's inputs in input order, lists
// the required inputs without one in its needs, and doubts an optional input
// whose rare meaning word the question says without giving it a value.
void collect_inputs(const MatchContext& ctx, MatchState& state);

// The reading of the question's tokens (all of them, untrimmed) by the
// procedure. `package` is the one `index` was built from.
Reading match_capability(const Package& package, const AskIndex& index, const Procedure& procedure,
                         std::span<const WordToken> tokens);

// The same with question_word_set of the tokens made once by the caller.
Reading match_capability(const Package& package, const AskIndex& index, const Procedure& procedure,
                         std::span<const WordToken> tokens, const WordSet& said);

}  // namespace ov::ask
