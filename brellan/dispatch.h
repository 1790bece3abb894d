// The model's native dispatcher: selects a procedure by its capability key,
// turns the coerced inputs into script values in the procedure's order, runs
// the body and hands its result to the wrapper. Each topic folder registers
// its bodies in a table of its own (its bodies.h); reading the package
// checks every row against its procedure and gives the procedure's record
// its body, so that a solve finds the key once.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "brellan/shared/procedure.h"
#include "engine/core/native.h"
#include "engine/core/pack.h"

namespace brellan {

// The model's NativeDispatcher.
ov::NativeOutcome native_dispatch(std::string_view key, const ov::ArgMap& args);

// Every procedure the model carries, sorted by key length, then by bytes.
std::span<const ProcedureEntry> procedure_table();

// The row of `key` in a table sorted by key length, then by bytes; exact
// bytes only (no trimming, no case folding). Null when there is none.
const ProcedureEntry* find_entry(std::span<const ProcedureEntry> sorted, std::string_view key);

// The dispatcher's steps over a given sorted table, and for one row.
ov::NativeOutcome dispatch_in(std::span<const ProcedureEntry> sorted, std::string_view key,
                              const ov::ArgMap& args);
ov::NativeOutcome dispatch_row(const ProcedureEntry& row, const ov::ArgMap& args);

// Gives each native procedure of the package that has a row its body
// (Procedure::native_body), once the row's inputs are found to be the
// procedure's: the same symbols in the same order, the same ones optional.
// A procedure without a row keeps none (solving it computes nothing). The
// first mismatch is the message, naming the procedure and both input lists.
std::optional<std::string> bind_bodies(ov::Package& package, std::span<const ProcedureEntry> sorted);
// The same over the model's table.
std::optional<std::string> bind_bodies(ov::Package& package);

// Orders rows by key length, then by bytes (the order find_entry needs).
constexpr bool entry_before(const ProcedureEntry& a, const ProcedureEntry& b) {
  if (a.key.size() != b.key.size()) return a.key.size() < b.key.size();
  return a.key < b.key;
}

}  // namespace brellan
