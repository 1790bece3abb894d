// The solve call: a capability key with the request's inputs (and, for a
// relation, an optional target) answered with an Answer. A key that names a
// procedure takes the procedure path; every other key the relation path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/answer.h"
#include "engine/core/pack.h"
#include "engine/core/request_value.h"

namespace ov {

// The request's inputs in request order; a symbol may repeat.
using RequestInputs = std::vector<std::pair<std::string, EngineValue>>;

// A procedure or relation capability; never fails: every problem is an outcome.
Answer solve(const Package& package, std::string_view key, const RequestInputs& inputs,
             const std::optional<std::string>& target);
// The procedure path.
Answer solve_native(const Package& package, std::string_view key, const RequestInputs& inputs);
// The relation path.
Answer solve_relation_capability(const Package& package, std::string_view key, const RequestInputs& inputs,
                                 const std::optional<std::string>& target);

}  // namespace ov
