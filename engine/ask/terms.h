// The terms reader: a question read with the package's question vocabulary
// (its "terms") and its labels, for the capabilities that are formulas.
// Wordings this reader does not read become notes; the situation tags the
// wording states, every stated number with its unit and surrounding words,
// and the label that names the asked quantity are collected.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/ask/match.h"
#include "engine/ask/tokens.h"
#include "engine/core/pack.h"
#include "engine/core/units.h"

namespace ov::ask {

struct AskIndex;

// One number stated in the question.
struct StatedQuantity {
  std::string text;                  // the number's text, then " " and the unit's text when one follows
  std::vector<ContextWord> context;  // the words around the number and its unit
  Dimension dimension;               // the unit's; all zero without a unit
};

// What a question-wide note is about, set where the note is made: a wording
// of the question the reader does not read holds for every reading of the
// question; a note on the formula reader's own work (a list of values, an
// unnamed asked quantity) only for the formula readings.
enum class DoubtKind { Wording, Formula };

struct Doubt {
  DoubtKind kind;
  std::string text;
};

// The texts of the doubts, in order.
std::vector<std::string> doubt_texts(std::span<const Doubt> doubts);

struct QuestionTerms {
  std::vector<std::string> words;  // word_parts of all tokens
  WordSet tags;                    // the situation tags the question states
  std::vector<StatedQuantity> stated;
  std::optional<Label> label;      // the label naming the asked quantity
  WordSet asked;                   // the asked words, normalised, stop words removed
  std::vector<std::string> unexplained;  // asked words the label does not cover, by bytes
  std::vector<Doubt> doubts;             // the notes, in the order made
};

// The question-wide pass over all tokens of a question; `package` is the one
// `index` was built from. Never fails.
QuestionTerms read_question_terms(const Package& package, const AskIndex& index, std::span<const WordToken> tokens);

// Whether the phrase's words stand one after another in `words`, compared
// exactly; an empty phrase never occurs.
bool phrase_occurs(std::span<const std::string> phrase, std::span<const std::string> words);

// The package's "terms" member `key` when it is an array (else empty).
std::span<const Json> terms_list(const Package& package, std::string_view key);

// The text of a JSON value, or `fallback` when it is not a string.
std::string text_or(const Json* value, std::string_view fallback);

}  // namespace ov::ask
