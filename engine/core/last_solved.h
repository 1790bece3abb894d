// The record of the last request solved on this thread through the JSON
// interface, with the answer, the request's fingerprint and the work it took.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/answer.h"

namespace ov {

struct LastSolved {
  Answer answer;
  std::string fingerprint;
  std::uint64_t work_units = 0;
};

// This thread's last solved request, if any.
const std::optional<LastSolved>& last_solved();

}  // namespace ov
