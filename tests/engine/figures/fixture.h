// The figure fixture: a package whose procedures take every declared input
// type, a test dispatcher that serves it through a table of procedures by
// capability key (other test files add theirs), per-thread controls of what
// the procedures do, and a manual clock. A second package holds a relation.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/core/native.h"
#include "engine/core/pack.h"
#include "engine/figures/sampler.h"

namespace ov::figfix {

// A clock that moves only when told to.
class ManualClock final : public fig::FigureClock {
 public:
  std::chrono::nanoseconds now() const override { return now_; }
  void advance(std::chrono::microseconds by) { now_ += by; }

 private:
  std::chrono::nanoseconds now_{std::chrono::seconds(1000)};
};

// What the fixture procedures do on this thread, and what they saw.
struct Control {
  std::uint64_t charge = 0;          // work units charged on every call
  bool throws = false;               // the next call charges, then throws (once)
  bool refuse = false;               // every call refuses
  ManualClock* clock = nullptr;      // advanced by `advance` on every call
  std::chrono::microseconds advance{0};
  // The outputs of the "scripted" procedures; E = 2 when empty.
  std::vector<std::pair<std::string, Json>> outputs;

  int calls = 0;
  std::vector<ArgMap> args;              // the inputs of every call
  std::vector<std::uint64_t> caps;       // WORK_LIMIT - WORK_COUNT at the start of every call
};

// This thread's controls; reset() puts back the defaults and clears the record.
Control& control();
void reset();

// One fixture procedure, after the shared controls have run.
using FixtureProcedure = NativeOutcome (*)(const ArgMap& args);
// Adds a procedure to the dispatcher's table; returns true (for static registration).
bool add_procedure(std::string_view key, FixtureProcedure procedure);

// The figure fixture package with the test dispatcher in its native slot.
const Package& package();
// A package with one relation capability, "sum": c = a + b.
const Package& relation_package();

}  // namespace ov::figfix
