// The notice the asking shows when no model reads a question, as the tests
// expect it word for word.
#pragma once

#include <string_view>

namespace tamsel {

inline constexpr std::string_view kNotRead =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

}  // namespace tamsel
