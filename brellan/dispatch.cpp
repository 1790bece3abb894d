/*
 * Joins the topic tables into one array, sorted at compile time, and runs the body a key or a row
 * selects. A call by key goes through native_dispatch and dispatch_in to find_entry, then
 * dispatch_row. bind_bodies does that search ahead of time and leaves the row in the procedure, so
 * that a caller holding it can enter at run_procedure and skip the search. Both paths end in
 * dispatch_row, which runs the body on its route and hands the result to the wrapper.
 */
#include "brellan/dispatch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "brellan/atomic/bodies.h"
#include "brellan/nuclear/bodies.h"
#include "brellan/qubits/bodies.h"
#include "brellan/route.h"
#include "brellan/relativity/bodies.h"
#include "brellan/statistical/bodies.h"
#include "brellan/wells/bodies.h"
#include "brellan/wrapper.h"
#include "engine/core/bridge.h"

namespace brellan {

namespace {

// The rows of every topic's table, one array.
template <std::size_t... N>
constexpr auto joined(const std::array<ProcedureEntry, N>&... tables) {
  std::array<ProcedureEntry, (N + ...)> rows{};
  // `at` moves past each table once it is copied: tables of 2 and 3 rows start at 0 and 2 and fill
  // the 5 places exactly.
  std::size_t at = 0;
  ((std::copy(tables.begin(), tables.end(), rows.begin() + at), at += N), ...);
  return rows;
}

constexpr auto kRows = joined(kRelativityBodies, kAtomicBodies, kWellsBodies, kQubitsBodies, kNuclearBodies,
                              kStatisticalBodies);

constexpr auto sorted_rows() {
  auto rows = kRows;
  std::sort(rows.begin(), rows.end(), entry_before);
  return rows;
}

constexpr auto kSorted = sorted_rows();

// Comparing neighbours is enough, since the sort puts equal keys side by side.
constexpr bool keys_unique(std::span<const ProcedureEntry> sorted) {
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].key == sorted[i - 1].key) return false;
  return true;
}
static_assert(keys_unique(kSorted), "two topics register a body under one key");

// One more input of a list like "M, m1, m2, unit (optional)".
void add_input(std::string& list, std::string_view symbol, bool optional) {
  if (!list.empty()) list += ", ";
  list += symbol;
  if (optional) list += " (optional)";
}

// Whether the row's inputs are the procedure's: the same symbols in the same
// order, the optional ones optional.
bool same_inputs(const ProcedureEntry& row, const ov::Procedure& proc) {
  // Equal counts come first because the loop indexes both lists with one i. The two flags have
  // opposite senses, so optional == required is a disagreement.
  if (row.input_count != proc.inputs.size()) return false;
  for (std::size_t i = 0; i < row.input_count; ++i)
    if (row.inputs[i].symbol != proc.inputs[i].symbol || row.inputs[i].optional == proc.inputs[i].required)
      return false;
  return true;
}

std::string inputs_mismatch(const ProcedureEntry& row, const ov::Procedure& proc) {
  std::string body, package;
  for (const InputDecl& in : row.declared()) add_input(body, in.symbol, in.optional);
  for (const ov::InputSpec& in : proc.inputs) add_input(package, in.symbol, !in.required);
  if (body.empty()) body = "no inputs";
  if (package.empty()) package = "no inputs";
  return "the body of procedure '" + proc.key + "' takes " + body + "; the package declares " + package;
}

}  // namespace

std::span<const ProcedureEntry> procedure_table() { return kSorted; }

const ProcedureEntry* find_entry(std::span<const ProcedureEntry> sorted, std::string_view key) {
  if (sorted.empty()) return nullptr;
  const std::size_t n = key.size();
  // The first and last rows hold the shortest and longest keys, so a length outside theirs has no
  // row. front() and back() need the check for an empty table above.
  if (n < sorted.front().key.size() || n > sorted.back().key.size()) return nullptr;
  // The first row of this length, then each row of the length in byte order.
  auto it = std::partition_point(sorted.begin(), sorted.end(),
                                 [n](const ProcedureEntry& e) { return e.key.size() < n; });
  for (; it != sorted.end() && it->key.size() == n; ++it)
    if (it->key == key) return &*it;
  return nullptr;
}

ov::NativeOutcome dispatch_in(std::span<const ProcedureEntry> sorted, std::string_view key,
                              const ov::ArgMap& args) {
  const ProcedureEntry* proc = find_entry(sorted, key);
  if (!proc) return ov::NativeOutcome::not_computed();
  return dispatch_row(*proc, args);
}

ov::NativeOutcome dispatch_row(const ProcedureEntry& proc, const ov::ArgMap& args) {
  std::optional<ov::PyResult> first = run_on_route(proc, args);
  // A route without a result gives the same outcome as a key without a row.
  if (!first) return ov::NativeOutcome::not_computed();
  return wrap_result(std::move(*first), args, proc);
}

ov::NativeOutcome native_dispatch(std::string_view key, const ov::ArgMap& args) {
  return dispatch_in(kSorted, key, args);
}

ov::NativeOutcome run_procedure(const ov::NativeBody& row, const ov::ArgMap& args) {
  // The downcast holds only for a row that is part of a ProcedureEntry, as the ones bind_bodies
  // stores are.
  return dispatch_row(static_cast<const ProcedureEntry&>(row), args);
}

std::optional<std::string> bind_bodies(ov::Package& package, std::span<const ProcedureEntry> sorted) {
  for (ov::Procedure& proc : package.procedures) {
    if (!proc.native) continue;
    const ProcedureEntry* row = find_entry(sorted, proc.key);
    if (!row) continue;
    // A mismatch ends the loop with the earlier procedures already bound; load_model then throws
    // and drops the package.
    if (!same_inputs(*row, proc)) return inputs_mismatch(*row, proc);
    // The procedure keeps a pointer into the table, so the table must outlive the package; kSorted
    // lasts as long as the process.
    proc.native_body = row;
  }
  return std::nullopt;
}

std::optional<std::string> bind_bodies(ov::Package& package) { return bind_bodies(package, kSorted); }

}  // namespace brellan
