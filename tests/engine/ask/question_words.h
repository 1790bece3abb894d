// The words of a question as the documented-question reader compares them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/ask/docq.h"
#include "engine/ask/tokens.h"

namespace ov::ask::fixture {

// The words of the text that matching looks at: courtesy and command words at
// the start and ".", "?", "!" at the end left out.
inline std::vector<WordToken> trimmed(std::string_view text) {
  auto all = tokenize_words(text);
  const auto [s, e] = trim_question(all);
  return {all.begin() + static_cast<std::ptrdiff_t>(s), all.begin() + static_cast<std::ptrdiff_t>(e)};
}

}  // namespace ov::ask::fixture
