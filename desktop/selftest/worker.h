// The self-test's worker: the body of one self-test thread. The work is cut
// into one item per capability (all the models' catalogue rows, in order);
// workers take items from a shared counter and, for each, build the worked
// example's form, compute it, draw its figures and record what happened in
// the item's own piece. Once the workers have ended, the pieces of a model
// are summed, in catalogue order, into its SelftestRow.
//
// The worker reaches the compute road only through SelftestCompute, so that
// fixtures can stand in for the carried model.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/model_data.h"
#include "desktop/model/records.h"

namespace tamsel {

// One model's record, filled by a worker and summed by the driver.
struct SelftestRow {
  std::uint64_t model_index = 0;  // position in the list of tested models
  std::vector<std::string> not_answered;       // "{name}: not in the model's data" or "{name}: {outcome} {message}"
  std::vector<std::string> crashed;            // "{name}"
  std::vector<std::string> figures_not_drawn;  // "{name}#{slug}"
  double slowest_ms = 0.0;                     // the longest time of one capability
  std::string slowest;                         // its name; empty when none
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;  // figures returned, drawn or not
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  double ms = 0.0;  // from the start of the model to the end of its last capability
};

// The three compute calls for one model, as the window makes them.
struct SelftestCompute {
  // The form of the capability filled with its worked example; none when the
  // model's data has no such capability.
  std::function<std::optional<CapabilityForm>(std::string_view key)> build_form;
  // Solves the form on the calling thread. May throw.
  std::function<ComputeRun(const CapabilityForm& form)> run_capability;
  // The figures of a solved request. May throw.
  std::function<std::vector<Figure>(std::string_view request_text, bool dark, float scale)> build_figures;
};

// One model as a worker tests it.
struct SelftestModel {
  std::string_view id;
  const IndexModel* catalogue = nullptr;  // the model's catalogue row; none: no capabilities
  SelftestCompute compute;
};

// A monotonic clock: the time since some fixed start. Safe on any thread.
using SelftestClock = std::function<std::chrono::nanoseconds()>;
// Writes one whole line (its text ends with a line feed). Safe on any thread.
using LineWriter = std::function<void(std::string_view line)>;

// One work item: a capability of a model, or a model without capabilities
// (which only opens its row).
struct SelftestItem {
  std::size_t model_index = 0;
  const IndexCap* cap = nullptr;  // none: the model has no capabilities
  bool opens_model = false;       // the model's first item
};

// What one item gave: its capability's share of the model's row (one
// capability, its lists, its time as the slowest) and when it ran. Written
// only by the worker that took the item.
struct SelftestPiece {
  SelftestRow row;
  std::chrono::nanoseconds start{0};
  std::chrono::nanoseconds end{0};
};

// What the driver hands to every worker, for the life of the threads.
struct SelftestShared {
  std::span<const SelftestModel> models;
  SelftestClock clock;
  LineWriter err;        // standard error
  bool verbose = false;  // TAMSEL_SELFTEST_VERBOSE is present
  std::vector<SelftestItem> items;    // made by plan_selftest_items
  std::vector<SelftestPiece> pieces;  // one per item
  std::atomic<std::size_t> next_item{0};
};

// Lists the items of the models and makes room for their pieces; called
// once, before the workers start.
void plan_selftest_items(SelftestShared& shared);

// The worker's body: tests item after item until the counter passes the
// last one. With `verbose`, the worker that takes a model's first item
// writes "start {model}" on `err`. Every exception of one capability is
// caught and lists the capability as crashed; with `verbose` its message
// goes to `err`. Exceptions of the clock or the writer are not caught here.
// Everything a capability makes on the thread (script values, the
// last-solved record) stays there: a piece holds only texts and counts.
void selftest_worker(SelftestShared& shared);

// The rows of the models, in model order, from the pieces of all items;
// called once the workers have ended. A row's time runs from the start of
// its model's first item to the end of its last.
std::vector<SelftestRow> selftest_rows(const SelftestShared& shared);

}  // namespace tamsel
