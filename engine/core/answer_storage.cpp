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

template <class List>
void keep_list(List& room, List&& list) noexcept {
  list.clear();
  if (list.capacity() <= kMostEntries && list.capacity() > room.capacity()) room = std::move(list);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every list has its own heap block, so that a
// use after release is still found.
void keep(LastSolved&&) noexcept {}
#else
void keep(LastSolved&& record) noexcept {
  keep_list(kept.si, std::move(record.answer.si));
  keep_list(kept.values, std::move(record.answer.values));
  keep_list(kept.echo, std::move(record.answer.input_echo));
  record.fingerprint.clear();
  if (record.fingerprint.capacity() <= kMostBytes && record.fingerprint.capacity() > kept.fingerprint.capacity())
    kept.fingerprint = std::move(record.fingerprint);
}
#endif

std::vector<std::pair<std::string, double>> si() noexcept { return std::exchange(kept.si, {}); }
std::vector<OutputValue> values() noexcept { return std::exchange(kept.values, {}); }
std::vector<InputEcho> echo() noexcept { return std::exchange(kept.echo, {}); }
std::string fingerprint() noexcept { return std::exchange(kept.fingerprint, {}); }

}  // namespace ov::answer_storage
