// The inputs as the route gives them: on multiprecision numbers every input
// is read from what the request gave, so a body reads an input as it is.
#pragma once

#include <cstdint>
#include <string_view>

#include "brellan/shared/body.h"

namespace brellan {

// x itself: the route reads every input exactly where a run needs it.
inline Term exact_input(const Term& x, std::string_view, std::uint64_t = 0) { return x; }

// No input needs telling apart by how it was given.
inline bool typed_as_text(const Term&, std::string_view) { return false; }

}  // namespace brellan
