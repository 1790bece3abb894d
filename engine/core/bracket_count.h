// Exists only for speed: a bound on a request's nesting depth counted eight
// bytes at a time, so that the common request, with few brackets, skips the
// exact count of its depth, which solve_json makes only past this bound.
// Its tests (tests/engine/core/solve/bracket_count_test.cpp) compare this
// count with a byte-by-byte one on random texts.
#pragma once

#include <cstddef>
#include <string_view>

namespace ov {

// How many bytes of the text are '[' or '{': no text nests deeper.
std::size_t opening_brackets(std::string_view text);

}  // namespace ov
