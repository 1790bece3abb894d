// Noun phrases: the words a stretch of a question names ("the kinetic energy
// of the ball" gives the head "kinetic energy" and the complement "ball").
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/tokens.h"

namespace ov::ask {

struct NounPhrase {
  std::vector<std::string> head;  // at most 8 words
  std::vector<std::string> of;    // at most 6 words of the complement
};

// The 29 words skipped before the first word of a head.
std::span<const std::string_view> leading_fillers();
// The 55 words that end a head or a complement.
std::span<const std::string_view> boundary_words();
// The 10 words skipped anywhere in a complement.
std::span<const std::string_view> complement_fillers();

// The noun phrase of the tokens from `start` up to min(count, end), not
// including the latter. Never fails; an empty span gives an empty phrase.
NounPhrase noun_phrase(std::span<const WordToken> tokens, std::size_t count, std::size_t start,
                       std::size_t end);

}  // namespace ov::ask
