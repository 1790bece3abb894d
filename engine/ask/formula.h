// Formula readings: the retrieval hits that are relations of the package,
// each read with what the terms reader found into a reading that names the
// asked symbol, places every stated quantity on another symbol, adds the
// values the wording implies and lists the symbols still lacking one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/ask/reading.h"
#include "engine/ask/retrieve.h"
#include "engine/ask/terms.h"

namespace ov::ask {

struct TermReading {
  std::vector<Reading> readings;     // one per relation hit that reads, in hit order
  std::vector<Doubt> doubts;         // the question-wide notes
};

// At most this many hits are read.
inline constexpr std::size_t kFormulaHits = 40;

// The question-wide pass, then each of the first 40 hits read; `package` is
// the one `index` was built from.
TermReading read_terms(const Package& package, const AskIndex& index, std::span<const WordToken> tokens,
                       std::span<const RetrievedCapability> hits);

// The reading of one hit, or none when it is no relation or does not read.
std::optional<Reading> read_formula(const Package& package, const QuestionTerms& terms, const AskIndex& index,
                                    const RetrievedCapability& hit);

}  // namespace ov::ask
