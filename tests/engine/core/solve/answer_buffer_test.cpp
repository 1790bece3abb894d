// The answer's buffer against plain appends to a std::string on random
// pieces: texts short and long, numbers, strings that need escapes, across
// the end of the buffer on the stack and past it.
#include "engine/core/answer_buffer.h"
#include "tests/xorshift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace ov {
namespace {

TEST(AnswerBuffer, WritesAsStringAppends) {
  ov::testing_random::Xorshift64 next{0x9e3779b97f4a7c15ull};
  const std::string pieces[] = {"", ",", "{\"outcome\":\"SOLVED\"", std::string(100, 'x'), std::string(5000, 'y'),
                                "caf\xC3\xA9", "a\"b\\c\n", std::string(4095, 'z')};
  for (int round = 0; round < 300; ++round) {
    AnswerBuffer buffer;
    std::string expected;
    const int steps = static_cast<int>(next() % 400);
    for (int i = 0; i < steps; ++i) {
      const std::string& piece = pieces[next() % std::size(pieces)];
      switch (next() % 4) {
        case 0:
          buffer.put(piece);
          expected += piece;
          break;
        case 1:
          buffer.put(piece.empty() ? ']' : piece[0]);
          expected += piece.empty() ? ']' : piece[0];
          break;
        case 2: {
          double x;
          const std::uint64_t bits = next();
          std::memcpy(&x, &bits, sizeof x);  // any double: NaN and the infinities too
          buffer.number(x);
          if (std::isfinite(x))
            append_float_repr(expected, x);
          else
            expected += "null";
          break;
        }
        default:
          buffer.string(piece);
          append_json_string(expected, piece);
      }
    }
    ASSERT_EQ(buffer.take(), expected) << round;
  }
}

}  // namespace
}  // namespace ov
