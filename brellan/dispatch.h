// The model's native dispatcher: selects a procedure by its capability key,
// turns the coerced inputs into script values in the procedure's order, runs
// the body and hands its result to the wrapper.
#pragma once

#include <span>
#include <string_view>

#include "brellan/procedure.h"
#include "engine/core/native.h"

namespace brellan {

// The model's NativeDispatcher.
ov::NativeOutcome native_dispatch(std::string_view key, const ov::ArgMap& args);

// Every procedure the model carries, sorted by key length, then by bytes.
std::span<const ProcedureEntry> procedure_table();

// The row of `key` in a table sorted by key length, then by bytes; exact
// bytes only (no trimming, no case folding). Null when there is none.
const ProcedureEntry* find_entry(std::span<const ProcedureEntry> sorted, std::string_view key);

// The dispatcher's steps over a given sorted table.
ov::NativeOutcome dispatch_in(std::span<const ProcedureEntry> sorted, std::string_view key,
                              const ov::ArgMap& args);

// Orders rows by key length, then by bytes (the order find_entry needs).
constexpr bool entry_before(const ProcedureEntry& a, const ProcedureEntry& b) {
  if (a.key.size() != b.key.size()) return a.key.size() < b.key.size();
  return a.key < b.key;
}

}  // namespace brellan
