// Units and lists in question text: the unit written after a number token
// ("4 m/s", "9.8 m/s^2") and a bracketed or parenthesised list of numbers
// ("(30, 0, 40)", "[[1, 0], [0, 1]]"). A piece that does not read gives no
// value, never an error.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/ask/tokens.h"
#include "engine/base/json.h"
#include "engine/core/units.h"

namespace ov::ask {

struct UnitReading {
  std::string text;         // the joined texts of the tokens used
  std::size_t count = 0;    // how many tokens the unit spans (1 to 7)
  Unit unit;
};

// The longest readable unit that starts right after tokens[number_index].
std::optional<UnitReading> read_unit_tokens(std::span<const WordToken> tokens, std::size_t number_index);

// "[" + text + "]".
std::string bracketed(std::string_view text);

// A whole text read as a list of numbers (at most three levels, at most 2000
// items per level); "(a, b)" reads as "[a, b]".
std::optional<Json> read_list_value(std::string_view text);

// One bracketed list at `position`; on success `position` is past its "]".
std::optional<Json> read_list_chars(std::u32string_view chars, std::size_t& position, std::size_t depth);

// A number, or a list of at most 2000 items at an allowed level whose items
// all pass in turn.
bool is_number_tree(const Json& value, std::size_t depth);

// The depth of a list counted along first items: 1 for a list whose first
// item is not a list (the empty list included), 1 + the depth of the first
// item otherwise; 0 for a value that is not a list.
std::size_t list_depth(const Json& value);

}  // namespace ov::ask
