// The ask index: the question reader's prepared, immutable view of one
// package. Every capability with weighted groups of words from its texts,
// the inverse document frequency of every word, the sorted vocabulary, the
// documented questions as templates, the words of every name, the input
// symbols, and the procedures grouped by the types and kinds of their inputs.
#pragma once

#include <map>
#include <unordered_map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ask/asked.h"
#include "engine/ask/docq.h"
#include "engine/ask/match.h"
#include "engine/ask/reading.h"

namespace ov {
struct Package;
struct InputSpec;
struct Procedure;
}  // namespace ov

namespace ov::ask {

struct WordGroup {
  float weight = 0.0f;
  WordSet words;
};

struct AskCapability {
  std::string key;
  std::string name;
  std::string group;  // topic or family with "_" as spaces; "other" / "formulas" when empty
  std::vector<WordGroup> word_groups;  // the name's group first
  std::vector<std::string> snippet_texts;
  std::vector<WordSet> snippet_words;  // the content words of each snippet text
  std::string method;
  std::string_view kind;  // "procedure" or "formula"
  std::string lower_key;   // key and name lower-cased, for the search
  std::string lower_name;
  OutputTexts output_texts;  // a procedure's, for the asked output; empty for a relation
  ProcedureWords procedure_words;  // a procedure's; empty for a relation
};

// One capability holding a word: its position and the largest weight of
// the groups of it that hold the word.
struct Posting {
  std::size_t capability = 0;
  float weight = 0.0f;
};

struct NameWords {
  std::vector<std::string> words;  // distinct content words of the name, by bytes
  float weight = 0.0f;             // the sum of their idf
};

// (type, kind) pairs sorted by type, then kind.
using Signature = std::vector<std::pair<std::string, std::string>>;

struct AskIndex {
  std::vector<AskCapability> capabilities;  // relations first, then procedures
  std::vector<std::string> vocabulary;      // sorted by bytes
  std::vector<std::u32string> vocabulary_heads;  // the first kEditChars characters of each word
  std::unordered_map<std::string, std::vector<Posting>, WordHash, std::equal_to<>> postings;  // by position
  std::vector<DocQuestion> doc_questions;   // in the order of the forms
  std::vector<NameWords> name_words;        // parallel to capabilities
  WordWeights idf;
  WordSet symbols;  // lower-cased input and relation symbols
  std::map<Signature, std::vector<std::string>> signatures;
};

inline constexpr std::string_view kProcedureKind = "procedure";
inline constexpr std::string_view kFormulaKind = "formula";

// The index of a package; reads only the package. Never fails.
AskIndex build_ask_index(const Package& package);

// The output texts the index holds for a procedure of its package; null
// when it holds none for it.
const OutputTexts* output_texts_of(const AskIndex& index, const Package& package, const Procedure& procedure);

// The procedure words the index holds for a procedure of its package; null
// when it holds none for it.
const ProcedureWords* procedure_words_of(const AskIndex& index, const Package& package, const Procedure& procedure);

// asked_output with the output texts of the index when it holds them.
std::optional<std::string> indexed_asked_output(const AskIndex& index, const Package& package,
                                                const Procedure& procedure, std::span<const WordToken> tokens);

// Fills `postings` from the capabilities' word groups: every word's
// capabilities in order, each with the largest weight of its groups that
// hold the word.
void add_postings(AskIndex& index);

// Appends one group of `weight` holding every content word of `texts` once.
void add_word_group(std::vector<WordGroup>& groups, float weight, std::span<const std::string> texts);

// The (type name, kind) pairs of the inputs (only the required ones when
// `required_only`; an undeclared type reads as "number"), sorted.
Signature input_signature(std::span<const InputSpec> inputs, bool required_only);

// ln(1 + n / df) in single precision, the logarithm taken in double.
float inverse_document_frequency(std::size_t n, std::size_t df);

}  // namespace ov::ask
