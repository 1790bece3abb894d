// Text inputs that figures recognise by their letters: genotypes (one pair of
// letters per gene, the same letter in either case: "AaBb") and letter texts
// (letters and spaces, for the prefix figures), with the texts that vary one
// gene of a genotype.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/figures/context.h"

namespace ov::fig {

// The most genes a genotype holds.
inline constexpr std::size_t kMaxGenes = 8;

// One request input recognised as a genotype.
struct GenotypeInput {
  std::string symbol;
  std::string text;  // the value text, trimmed of white space
  std::vector<std::pair<char, char>> genes;  // each gene's two letters as typed
};

// The request's text inputs that hold a genotype, in request order.
std::vector<GenotypeInput> genotype_inputs(const FigureContext& context);
// The first letter of each gene, lower-cased: "AaBb" -> "ab".
std::string gene_letters(const std::vector<std::pair<char, char>>& genes);
// The three genotypes of one gene typed a, b: "AA", the mixed one ("Aa" for
// AA, Aa and aa; "aA" for aA), "aa".
std::array<std::string, 3> genotype_variants(char a, char b);
// The genotype written out with gene i replaced by `text`.
std::string replace_gene(const std::vector<std::pair<char, char>>& genes, std::size_t i, std::string_view text);

// A request input whose text is made of letters and spaces.
struct LetterText {
  std::string symbol;
  std::string text;
};

// At most `limit` letter texts (3 to 400 characters), in request order.
std::vector<LetterText> letter_text_inputs(const FigureContext& context, std::size_t limit);

}  // namespace ov::fig
