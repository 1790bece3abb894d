// The storage of the lists of the last solved answer on this thread, kept
// empty for the next answer's: a solve through the JSON interface then costs
// no heap block for its SI list, its outputs, its echo of the inputs or its
// request's fingerprint. Only the storage is kept, never a value.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/last_solved.h"

namespace ov::answer_storage {

// Keeps the storage of `list`, emptied, in `room`: where it holds at most
// `most` entries (the room kept stays small) and more than `room` does.
template <class List>
void keep_room(List& room, List&& list, std::size_t most) noexcept {
  list.clear();
  if (list.capacity() <= most && list.capacity() > room.capacity()) room = std::move(list);
}

// Keeps the storage of a record about to be dropped.
void keep(LastSolved&& record) noexcept;

// Empty lists and text, with the room kept where there is some.
std::vector<std::pair<std::string, double>> si() noexcept;
std::vector<OutputValue> values() noexcept;
std::vector<InputEcho> echo() noexcept;
std::string fingerprint() noexcept;

}  // namespace ov::answer_storage
