// The word-at-a-time bracket count against a byte-by-byte one on random
// texts: every length, every place within a word, bytes near the brackets'
// codes.
#include "engine/core/bracket_count.h"
#include "tests/xorshift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ov {
namespace {

std::size_t brackets_one_by_one(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += c == '[' || c == '{';
  return count;
}

TEST(BracketCount, CountsAsByteByByte) {
  // Brackets, their neighbours and the bytes one 0x20 bit away from them
  // (';', ']', '}', 'K'), a high byte and zero.
  const std::string alphabet = "[{]}\x5a\x5c\x7a\x7c;K{[ a\"\\\x80\xfb\xdb";
  ov::testing_random::Xorshift64 next{0x9e3779b97f4a7c15ull};
  for (int i = 0; i < 20000; ++i) {
    std::string text(next() % 70, ' ');
    for (char& c : text) c = next() % 5 == 0 ? static_cast<char>(next() % 256) : alphabet[next() % alphabet.size()];
    ASSERT_EQ(opening_brackets(text), brackets_one_by_one(text)) << text;
  }
  EXPECT_EQ(opening_brackets(std::string(1000, '[')), 1000u);
  EXPECT_EQ(opening_brackets(std::string("\0{\0[", 4)), 2u);
}

}  // namespace
}  // namespace ov
