// Exists only for speed: a bound on a request's nesting depth counted eight
// bytes at a time, so that the common request, with few brackets, skips the
// exact count of its depth, which solve_json makes only past this bound.
// Its tests (tests/engine/core/solve/bracket_count_test.cpp) compare this
// count with a byte-by-byte one on random texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ov {

// How many bytes of the text are '[' or '{': no text nests deeper. Inline:
// it runs on every request.
inline std::size_t opening_brackets(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  // '[' is '{' without the 0x20 bit: a byte b is one of them when b | 0x20
  // is '{', i.e. when (b | 0x20) ^ '{' is zero.
  const auto brackets = [](std::uint64_t w) {
    const std::uint64_t v = (w | kOnes * 0x20) ^ (kOnes * '{');
    const std::uint64_t zero = ~(((v & kLow7) + kLow7) | v | kLow7);  // the high bit of each zero byte
    // The eight 0/1 bytes summed into the top byte by one multiplication
    // (without a popcount instruction, std::popcount is a library call).
    return static_cast<std::size_t>(((zero >> 7) * kOnes) >> 56);
  };
  std::size_t count = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, sizeof w);
    count += brackets(w);
  }
  for (; i < text.size(); ++i) count += (text[i] | 0x20) == '{';
  return count;
}

}  // namespace ov
