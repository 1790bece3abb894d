#include "engine/core/answer_storage.h"

namespace ov::answer_storage {
namespace {

// Lists of more entries, and longer texts, are left to the heap: the room
// kept stays small.
constexpr std::size_t kMostEntries = 16;
constexpr std::size_t kMostBytes = 512;

struct Kept {
  std::vector<std::pair<std::string, double>> si;
  std::vector<OutputValue> values;
  std::vector<InputEcho> echo;
  std::string fingerprint;
};
thread_local Kept kept;

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every list has its own heap block, so that a
// use after release is still found.
void keep(LastSolved&&) noexcept {}
#else
void keep(LastSolved&& record) noexcept {
  keep_room(kept.si, std::move(record.answer.si), kMostEntries);
  keep_room(kept.values, std::move(record.answer.values), kMostEntries);
  keep_room(kept.echo, std::move(record.answer.input_echo), kMostEntries);
  keep_room(kept.fingerprint, std::move(record.fingerprint), kMostBytes);
}
#endif

std::vector<std::pair<std::string, double>> si() noexcept { return std::exchange(kept.si, {}); }
std::vector<OutputValue> values() noexcept { return std::exchange(kept.values, {}); }
std::vector<InputEcho> echo() noexcept { return std::exchange(kept.echo, {}); }
std::string fingerprint() noexcept { return std::exchange(kept.fingerprint, {}); }

}  // namespace ov::answer_storage
