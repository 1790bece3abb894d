// The self-test's worker: the body of one self-test thread. It takes whole
// models from a shared counter and, for every capability of a model's
// catalogue row, builds the worked example's form, computes it, draws its
// figures and records what happened in one SelftestRow per model.
//
// The worker reaches the compute road only through SelftestCompute, so that
// fixtures can stand in for the carried model.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model_data.h"
#include "desktop/records.h"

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

// What the driver hands to every worker, for the life of the threads.
struct SelftestShared {
  std::span<const SelftestModel> models;
  SelftestClock clock;
  LineWriter err;        // standard error
  bool verbose = false;  // TAMSEL_SELFTEST_VERBOSE is present
  std::atomic<std::size_t> next_model{0};
  std::mutex rows_mutex;  // held only to append one finished row
  std::vector<SelftestRow> rows;  // in finishing order
};

// The worker's body: tests model after model until the counter passes the
// last one. Every exception of one capability is caught and lists the
// capability as crashed; with `verbose` its message goes to `err`. Exceptions
// of the clock, the writer or the row itself are not caught here.
void selftest_worker(SelftestShared& shared);

}  // namespace tamsel
