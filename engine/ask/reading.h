// One candidate reading of a question by one capability, and the working
// state that the steps of a capability match share while they build it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ask/match.h"
#include "engine/ask/tokens.h"
#include "engine/core/request_value.h"

namespace ov {
struct Package;
struct Procedure;
struct InputSpec;
}  // namespace ov

namespace ov::ask {

struct AskIndex;

struct Reading {
  std::string key;
  // The values read, in the procedure's input order.
  std::vector<std::pair<std::string, EngineValue>> inputs;
  // The required inputs without a value, in input order.
  std::vector<std::string> needs;
  // Why the reading may be wrong, in the order the steps found it.
  std::vector<std::string> doubts;
  // The output the question asks for.
  std::optional<std::string> target;
  // Stated values that no input took.
  std::size_t unread = 0;
  // The ranking score, set by the caller that ranks readings.
  float score = 0.0f;
  // The reading's own score: how well the asked words name the target.
  float match_score = 0.0f;

  // Nothing unread, nothing needed, nothing doubted.
  bool complete() const { return unread == 0 && needs.empty() && doubts.empty(); }
};

// What one match reads: the package the index was built from, its index, the
// procedure and the question's tokens; and, when the caller made it once for
// several matches, question_word_set of the tokens.
struct MatchContext {
  const Package& package;
  const AskIndex& index;
  const Procedure& procedure;
  std::span<const WordToken> tokens;
  const WordSet* said = nullptr;
};

// The state the steps of one match share.
struct MatchState {
  // The value placed on each input, by input position.
  std::vector<std::optional<EngineValue>> values;
  // One flag per token: a step has read it.
  std::vector<char> used;
  // `unread`, `doubts` and `target` are written by the steps.
  Reading reading;
};

// A fresh state for the procedure and a question of `token_count` tokens.
MatchState start_match(const Procedure& procedure, std::size_t token_count);

// The words of a procedure's fixed texts that the matching steps compare
// with a question's words, read once when the ask index is built.
struct ProcedureWords {
  std::vector<WordSet> inputs;   // input_words of each input
  std::vector<WordSet> outputs;  // input_words of each output
  std::vector<WordSet> targets;  // each output's meaning words and its whole symbol
  WordSet named;                 // every word of the name, outputs, inputs and keywords
  WordSet capability;            // the words of the name, topic and keywords ...
  std::vector<WordSet> capability_with_output;  // ... and those of each output
  std::vector<std::string> name_set;  // name_word_set of the name
  // Per output: the "-"-pieces of the head words of its meaning's noun
  // phrase, the last head word left out.
  std::vector<std::vector<std::string>> result_pieces;
};

ProcedureWords procedure_words(const Procedure& procedure);

// The procedure words of a match: the index's, or made here when the index
// does not hold the procedure.
class ProcedureWordsOf {
 public:
  explicit ProcedureWordsOf(const MatchContext& ctx);
  const ProcedureWords& operator*() const { return *words_; }
  const ProcedureWords* operator->() const { return words_; }

 private:
  std::optional<ProcedureWords> own_;
  const ProcedureWords* words_ = nullptr;
};

// The words of an input or output: the content words of its meaning and each
// "_"-piece of its lower-cased symbol through normalize_word.
WordSet input_words(std::string_view meaning, std::string_view symbol);

// normalize_word of each non-empty "_"-piece of the lower-cased symbol.
std::vector<std::string> symbol_words(std::string_view symbol);

// The idf at or above which a word is held by at most 15 of `capabilities`
// capabilities: ln(N / 15 + 1) in single precision.
float distinct_word_threshold(std::size_t capabilities);

// normalize_word of every word of word_parts(tokens).
WordSet question_word_set(std::span<const WordToken> tokens);

// question_word_set of the context's tokens: the one it carries, or one made
// into `scratch`.
const WordSet& said_words(const MatchContext& ctx, WordSet& scratch);

// The input's kind is listed in the package and has a nonzero exponent.
bool is_dimensional(const Package& package, const InputSpec& input);

// The input's type reads numbers: "number" (or none declared) or "integer".
bool is_number_input(const InputSpec& input);
// The input's type reads lists: "vector", "matrix" or "edges".
bool is_list_input(const InputSpec& input);

// The pieces of `text` between its "-" characters, empty ones included.
std::vector<std::string_view> dash_pieces(std::string_view text);

// A word is a stop word or a collection noun: it says nothing about which
// input or output is meant.
bool is_empty_word(std::string_view word);

}  // namespace ov::ask
