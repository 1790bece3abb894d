// The per-thread work limit: an operation budget that lets a caller (the
// figure sampler) stop a solve that runs too long.
//
// Two-operand +, -, *, / and the comparisons < and <= charge one unit each;
// %, unary minus, ** and `is` charge nothing. A charge always counts, even
// one that fails, so once the limit is passed every further charge fails.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/value/error.h"

namespace ov {

inline constexpr std::uint64_t WORK_UNLIMITED = std::numeric_limits<std::uint64_t>::max();

// Work units charged on this thread so far; never reset.
extern thread_local constinit std::uint64_t WORK_COUNT;
// The highest allowed value of WORK_COUNT (WORK_UNLIMITED: no limit).
extern thread_local constinit std::uint64_t WORK_LIMIT;
// Set when a charge passed the limit; stays set until a caller clears it.
extern thread_local constinit bool WORK_LIMIT_HIT;

// Unsupported "work limit".
PyError work_limit_error();

// One work unit: true when the new count is within the limit; otherwise the
// flag is set and the result is false. One counter update and one compare.
inline bool charge_work() noexcept {
  if (++WORK_COUNT <= WORK_LIMIT) [[likely]]
    return true;
  WORK_LIMIT_HIT = true;
  return false;
}

// `units` work units at once, as that many charges of one would count them:
// all of them within the limit, or the count stops one past it (where the
// first charge beyond it failed) and the flag is set.
inline bool charge_work(std::uint64_t units) noexcept {
  const std::uint64_t room = WORK_COUNT < WORK_LIMIT ? WORK_LIMIT - WORK_COUNT : 0;
  if (units <= room) [[likely]] {
    WORK_COUNT += units;
    return true;
  }
  WORK_COUNT += room + 1;
  WORK_LIMIT_HIT = true;
  return false;
}

// Runs work under a budget on this thread: the limit becomes the current
// count plus the budget (saturating) and the flag is cleared; leaving the
// scope lifts the limit again. take_hit() reads and clears the flag.
class WorkBudget {
 public:
  explicit WorkBudget(std::uint64_t budget) noexcept;
  ~WorkBudget();
  WorkBudget(const WorkBudget&) = delete;
  WorkBudget& operator=(const WorkBudget&) = delete;

  // Lifts the limit now (the destructor then does nothing more).
  void end() noexcept;
  // Whether a charge passed the limit since the budget was set; clears the flag.
  bool take_hit() noexcept;

 private:
  bool active_ = true;
};

}  // namespace ov
