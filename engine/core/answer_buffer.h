// Exists only for speed: the text buffer the answer's JSON is written into.
// The pieces are copied into a buffer on the stack and the string is made
// once, at its length, at the end; a longer text (long lists, matrices) goes
// on in a string of its own. It writes what appending the same pieces to a
// std::string writes (append_float_repr, append_json_string); its tests
// (tests/engine/core/solve/answer_buffer_test.cpp) compare the two on random
// pieces.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/json.h"
#include "engine/base/num.h"

namespace ov {

class AnswerBuffer {
 public:
  AnswerBuffer() = default;
  AnswerBuffer(const AnswerBuffer&) = delete;
  AnswerBuffer& operator=(const AnswerBuffer&) = delete;

  // Inlined, so that a piece of known length is copied without a call.
  [[gnu::always_inline]] void put(std::string_view text) {
    if (static_cast<std::size_t>(buf_ + kRoom - p_) < text.size()) return spill(text);
    std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
  }
  [[gnu::always_inline]] void put(char c) {
    if (p_ == buf_ + kRoom) return spill(std::string_view(&c, 1));
    *p_++ = c;
  }
  // The double's float_repr, or null when it is not finite.
  void number(double x) {
    if (!std::isfinite(x)) return put("null");
    if (static_cast<std::size_t>(buf_ + kRoom - p_) >= kMaxFloatReprSize) {
      p_ = write_float_repr(p_, x);
      return;
    }
    char repr[kMaxFloatReprSize];
    put(std::string_view(repr, static_cast<std::size_t>(write_float_repr(repr, x) - repr)));
  }
  // The text as a JSON string literal, as append_json_string writes it.
  void string(std::string_view text) {
    if (json_plain_prefix(text) == text.size()) {
      put('"');
      put(text);
      put('"');
      return;
    }
    std::string literal;
    append_json_string(literal, text);
    put(literal);
  }

  std::string take() {
    if (!spilled_) return std::string(buf_, p_);
    flush();
    return std::move(long_text_);
  }

 private:
  static constexpr std::size_t kRoom = 4096;

  void spill(std::string_view text) {
    if (!spilled_) long_text_.reserve(2 * kRoom + text.size());
    spilled_ = true;
    flush();
    long_text_.append(text);
  }
  void flush() {
    long_text_.append(buf_, p_);
    p_ = buf_;
  }

  char buf_[kRoom];
  char* p_ = buf_;
  bool spilled_ = false;
  std::string long_text_;
};

}  // namespace ov
