/*
 * Holds each thread's work counter, limit and flag, and the scope object that sets a limit around
 * a piece of work and lifts it afterwards.
 */
#include "engine/script/worklimit.h"

namespace ov {

thread_local constinit std::uint64_t WORK_COUNT = 0;
thread_local constinit std::uint64_t WORK_LIMIT = WORK_UNLIMITED;
thread_local constinit bool WORK_LIMIT_HIT = false;

PyError work_limit_error() { return err_unsupported("work limit"); }

WorkBudget::WorkBudget(std::uint64_t budget) noexcept {
  std::uint64_t limit;
  // A wrapped sum would put the limit below the current count and fail the very next charge.
  if (__builtin_add_overflow(WORK_COUNT, budget, &limit)) limit = WORK_UNLIMITED;
  WORK_LIMIT = limit;
  WORK_LIMIT_HIT = false;
}

WorkBudget::~WorkBudget() { end(); }

void WorkBudget::end() noexcept {
  if (active_) {
    WORK_LIMIT = WORK_UNLIMITED;
    active_ = false;
  }
}

bool WorkBudget::take_hit() noexcept {
  bool hit = WORK_LIMIT_HIT;
  WORK_LIMIT_HIT = false;
  return hit;
}

}  // namespace ov
