// The self-test driver: what the program runs for "--selftest" instead of
// opening its window. Workers compute every capability's worked example with
// its figures and explanation; the driver then asks every worked question,
// typesets every formula and condition, prints the report on standard output
// and returns the exit code: 0 when the run passes, 1 when it fails.
//
// The driver reaches everything outside itself through SelftestSystem, so that
// fixture models, a fake clock and captured streams can stand in for the
// program's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/model/model_data.h"
#include "desktop/selftest/probes.h"
#include "desktop/selftest/worker.h"

namespace tamsel {

struct SelftestSystem {
  std::string title;                  // the window title, which names the program
  std::vector<SelftestModel> models;  // the carried models, in order
  std::vector<const ModelDescription*> descriptions;  // one per model
  SelftestAsk ask;
  SelftestTypeset typeset;
  unsigned processors = 0;  // as the system reports them; 0 when unknown
  SelftestClock clock;
  std::function<bool(const char* name)> env_present;
  LineWriter out;  // standard output
  LineWriter err;  // standard error
};

// Worker threads for a processor count: at most 8, and 2 when the count is 0.
unsigned selftest_threads(unsigned processors);

// Runs the self-test and returns the exit code. A run passes when every
// capability solved, none crashed, every figure was drawn and every formula
// and condition typeset. A harness failure (a worker thread that cannot
// start, an exception that escapes a worker) writes its message on `err` and
// returns 1.
int run_selftest(const SelftestSystem& system);

}  // namespace tamsel
