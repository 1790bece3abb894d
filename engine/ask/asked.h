// The output a question asks for: the words of the asked phrase compared
// with the words of each output's meaning and symbol, with the capability's
// name and primary output as the fallback.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/match.h"
#include "engine/ask/tokens.h"

namespace ov {
struct Procedure;
struct OutputSpec;
}  // namespace ov

namespace ov::ask {

// What asked_output reads of a procedure's fixed texts, read once per
// procedure; each list is parallel to the procedure's outputs.
struct OutputTexts {
  std::vector<WordSet> words;          // meaning's content words, symbol pieces, whole symbol
  std::vector<WordSet> clause_words;   // meaning's content words and whole symbol
  std::vector<std::string> heads;      // last head word of each meaning
  std::vector<std::vector<std::string>> pieces;  // "_"-pieces of each symbol
  std::vector<std::string> stems;      // each meaning without a trailing "in <unit>"
  std::string name_head;               // last head word of the procedure's name
};

OutputTexts output_texts(const Procedure& procedure);

// The symbol of the output the question asks for, or none when it cannot
// tell.
std::optional<std::string> asked_output(const Procedure& procedure, std::span<const WordToken> tokens);

// The same with the procedure's output texts at hand (`texts` made by
// output_texts of `procedure`).
std::optional<std::string> asked_output(const Procedure& procedure, const OutputTexts& texts,
                                        std::span<const WordToken> tokens);

// Each word through normalize_word, followed by its normalised "-"-pieces
// when it has any; stop words and collection nouns dropped.
std::vector<std::string> value_words(std::span<const std::string> words);

// The positions of the outputs that `word` names: by the last head word of
// the output's meaning, else by a "_"-piece of its symbol.
std::vector<std::size_t> output_named_by(std::span<const OutputSpec> outputs, std::string_view word);

}  // namespace ov::ask
