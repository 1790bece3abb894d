// Words that tell capabilities apart: a telling word of the question (an
// abbreviation in capitals, an operator word or sign, a rare word of the
// asked clause) that the capability never uses, and the name words that set
// the capability apart from relatives with the same inputs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/reading.h"

namespace ov::ask {

// A Word token of at least two characters, each an ASCII capital or digit or
// a letter or digit at U+00C0 or above.
bool is_capitals_word(const WordToken& token);

// The content words of a name longer than two characters, without "-" and
// not collection nouns.
std::vector<std::string> name_word_set(std::string_view text);

// Adds at most one doubt for a telling word the capability does not use and
// at most one for a relative the question does not tell it from.
void check_telling_words(const MatchContext& ctx, MatchState& state);

}  // namespace ov::ask
