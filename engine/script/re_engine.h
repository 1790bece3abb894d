// The regular-expression engine under the re module: the per-thread engine
// state (contexts and the reusable match data) and the module's own errors,
// shared by compiling (re_compile.cpp), reading Python's syntax
// (re_translate.cpp) and matching (re.cpp). Not for use outside the module.
#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/script/re.h"

namespace ov::re_detail {

// --- Engine state of one thread ------------------------------------------------------

// The compile and match contexts (newline LF; the limits) and one reusable
// match data block. The engine never calls back into the runtime during a
// search, so one block per thread serves every search; spans are copied out
// before the next search.
class EngineState {
 public:
  EngineState() {
    compile_ = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compile_, PCRE2_NEWLINE_LF);
    match_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(match_, kRegexMatchLimit);
    pcre2_set_depth_limit(match_, kRegexDepthLimit);
    pcre2_set_heap_limit(match_, kRegexHeapLimitKib);
  }
  ~EngineState() {
    release_match_data();
    pcre2_match_context_free(match_);
    pcre2_compile_context_free(compile_);
  }
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  pcre2_compile_context* compile_context() { return compile_; }
  pcre2_match_context* match_context() { return match_; }

  // A match data block with room for at least `pairs` offset pairs.
  pcre2_match_data* match_data(std::uint32_t pairs) {
    if (!data_ || pcre2_get_ovector_count(data_) < pairs) {
      release_match_data();
      data_ = pcre2_match_data_create(pairs, nullptr);
    }
    return data_;
  }

  // The block keeps the engine's backtracking frames between searches; after
  // a search that ran into a limit they may be large, so they are let go.
  void release_match_data() {
    if (data_) pcre2_match_data_free(data_);
    data_ = nullptr;
  }

 private:
  pcre2_compile_context* compile_ = nullptr;
  pcre2_match_context* match_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

// The calling thread's engine state.
inline EngineState& engine_state() {
  thread_local EngineState state;
  return state;
}

// The engine's text for an error code.
std::string engine_message(int code);

// Other "re.error: {what}".
PyError re_error(std::string_view what);

// Type "a str is required".
inline PyError need_str() { return err_type("a str is required"); }

// Whether every byte is an ASCII digit (true for an empty text).
bool is_ascii_digits(std::string_view s);

// The text rewritten for the engine, with the flags it is read under (the
// flags argument and the pattern's leading inline flags).
struct TranslatedPattern {
  std::string body;
  std::int64_t flags = 0;
};

// The pattern body as the engine reads it, with the flags it is read under;
// the failures of translate_pattern.
PyResultOf<TranslatedPattern> translate_with_flags(std::string_view text, std::int64_t flags);

}  // namespace ov::re_detail
