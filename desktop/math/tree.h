// Formula trees: JSON arrays whose first element names the node kind
// ("g", "i", "n", "o", "r", "p", "k", "t", "s", "_", "^", "^_", "f", "q",
// "a", "d", "L", "m") and whose further elements are its arguments.
#pragma once

#include <optional>
#include <string>

#include "engine/base/json.h"

namespace tamsel::math {

// Checks a formula tree depth first, arguments left to right. Returns none
// when the tree is well formed, else the first defect as a message
// ("i: text", "g: row", "s: em", "m: rows", "m: row", "not a node: [1,2]",
// "unknown node ^ with 1 arguments").
std::optional<std::string> check_math_node(const ov::Json& node);

}  // namespace tamsel::math
