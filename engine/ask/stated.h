// Numbers as a question states them: a number written as a ratio of two
// numbers ("3/2"), the unit written after it, and the numbers that belong to
// a name ("carbon-14", "U-238") or a word ("3j") rather than stating a value.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "engine/ask/tokens.h"
#include "engine/ask/values.h"

namespace ov::ask {

struct StatedNumber {
  double value = 0.0;
  std::string text;      // as written: "4", "3/2"
  std::size_t last = 0;  // the position of its last token
  bool ratio = false;    // written as "a/b"
};

// The number whose first token is the Number token at `at`: two Number tokens
// glued to a "/" between them ("3/2", no white space) are one value a/b when
// b is not 0; otherwise the token alone.
StatedNumber stated_number(std::span<const WordToken> tokens, std::size_t at);

// The number's text for a value with a unit: a ratio as its decimal value
// ("1.5" for "3/2"), any other number as written.
std::string stated_text(const StatedNumber& number);

// The "/" at `at` stands between the two numbers of a ratio ("1/2").
bool is_ratio_slash(std::span<const WordToken> tokens, std::size_t at);

// The unit written after the number whose last token is at `last`
// (read_unit_tokens); none when the word there is the symbol of the next
// assignment: followed by "=", or by ":" and a number ("m2 = 1 J = 2").
std::optional<UnitReading> unit_after(std::span<const WordToken> tokens, std::size_t last);

// The number from `at` to `last` is part of a name or a word, not a stated
// value: glued by "-" to the word before it ("carbon-14", "U-238",
// "spin-1/2"), or glued to a following word that is not a unit ("3j").
bool is_name_number(std::span<const WordToken> tokens, std::size_t at, std::size_t last);

// The token at `at` is read as part of the unit written after a number, or of
// a number written as a ratio.
bool is_in_number_unit(std::span<const WordToken> tokens, std::size_t at);

}  // namespace ov::ask
