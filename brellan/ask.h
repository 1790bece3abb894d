// The question reader bound to the carried model: the capability search and
// questions in words, read against the built-in package.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ask/index.h"
#include "engine/base/json.h"

namespace brellan {

// The ask outcome of a question on the model's package (the model is read on
// first use). Never fails; safe on several threads at once.
ov::Json read_question(std::string_view question);

// The shared ask index of the model's package, built by the first call of the
// process (the warm-up's) and kept in the reader's cache.
std::shared_ptr<const ov::ask::AskIndex> ask_index_for();

// The JSON list of at most `limit` search hits for a query, best first.
std::string capability_search(std::string_view query, std::size_t limit);

}  // namespace brellan
