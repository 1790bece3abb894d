// Choosing among the candidate readings of a question: their ranking, the
// words that change a question's meaning, the readings that compete with the
// best complete one, the debug lines, and the outcome chosen at the end.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/reading.h"
#include "engine/ask/retrieve.h"
#include "engine/base/json.h"

namespace ov {
struct Package;
struct Procedure;
struct Relation;
}  // namespace ov

namespace ov::ask {

struct AskIndex;

// The 27 words that change a question's meaning in a way the reader does not
// read ("not", "without", "neglecting", ...).
std::span<const std::string_view> meaning_changing_words();

// Stable: score descending, then key by bytes; a NaN score ranks lowest.
void rank_readings(std::vector<Reading>& readings);

// The first meaning-changing word of the tokens' word parts becomes a doubt
// of every reading.
void add_meaning_doubts(std::span<const WordToken> tokens, std::vector<Reading>& readings);

// The readings whose key is the key of one of the relations, in order.
void keep_relation_readings(std::vector<Reading>& readings, std::span<const Relation> relations);

// The normalised head words of the meaning of the output the reading
// targets; none when there is no such output or its meaning names nothing.
std::optional<std::vector<std::string>> target_meaning_words(std::span<const Procedure> procedures,
                                                             const Reading& reading);

// The readings of `after` that compete with the best complete reading `best`:
// scores within 1.2 times, or within 2 times with the same target (or the
// same target meaning).
std::vector<const Reading*> competing_readings(std::span<const Reading> after, const Reading& best,
                                               std::span<const Procedure> procedures);

// The keys of the first min(n, size) retrieval entries.
std::vector<std::string> retrieved_keys(std::span<const RetrievedCapability> entries, const AskIndex& index,
                                        std::size_t n);

// The outcome for the ranked candidates: out of scope, the best incomplete
// reading, the best complete one answered, or an ambiguity. `doubts` are the
// terms reader's question-wide notes.
Json choose_outcome(const Package& package, const AskIndex& index, std::span<const RetrievedCapability> entries,
                    const std::vector<Reading>& candidates, std::span<const std::string> doubts);

// One debug line of a candidate (without the line feed).
std::string debug_line(const Reading& reading);

// The debug lines of at most the first 8 candidates on standard error, when
// OV_ASK_DEBUG is exactly "1".
void print_debug_lines(std::span<const Reading> candidates);

}  // namespace ov::ask
