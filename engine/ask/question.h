// Reading a question: the question reader's entry. A question in words is
// limited and tokenized, compared with the package's documented questions,
// and otherwise read freely against the capabilities its words retrieve;
// the readings are ranked and one outcome is chosen.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/docq.h"
#include "engine/ask/reading.h"
#include "engine/ask/retrieve.h"
#include "engine/ask/terms.h"
#include "engine/base/json.h"

namespace ov {
struct Package;
}

namespace ov::ask {

struct AskIndex;

// A question may hold at most this many characters.
inline constexpr std::size_t kMaxQuestionChars = 2000;
// At most this many documented questions are matched.
inline constexpr std::size_t kMaxDocHits = 17;
// At most this many query words retrieve capabilities.
inline constexpr std::size_t kMaxQueryWords = 60;
// At most this many retrieval entries are matched as procedures.
inline constexpr std::size_t kMaxProcedureReadings = 12;

// One documented question that the question matched, with the values read.
struct DocHit {
  const DocQuestion* question = nullptr;
  SlotValues inputs;
};

// The outcome of a question on the package: a JSON object whose keys keep
// their order. Never fails; safe on several threads at once.
Json read_question(const Package& package, std::string_view question);

// The same over an ask index of the package already at hand (the caller
// keeps it; no lookup in the cache).
Json read_question(const Package& package, const AskIndex& index, std::string_view question);

// The outcome of one or more documented-question hits: the documented
// reading when every hit agrees on one capability and its values, else an
// ambiguity. `tokens` are all tokens of the question; `index` is the
// package's.
Json decide_doc_hits(const Package& package, const AskIndex& index, std::span<const DocHit> hits,
                     std::span<const WordToken> tokens);

// The procedure readings of the best retrieval entries (at most 12, down to
// 0.3 times the best score), each carrying the wording doubts of `doubts`.
std::vector<Reading> procedure_readings(const Package& package, const AskIndex& index,
                                        std::span<const WordToken> tokens,
                                        std::span<const RetrievedCapability> entries,
                                        std::span<const Doubt> doubts);

}  // namespace ov::ask
