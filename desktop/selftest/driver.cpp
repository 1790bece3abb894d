/*
 * Runs the self-test, prints its report from the title to the summary line and turns the totals
 * into the exit code. Control goes from run_selftest to run_workers, which plans the items in one
 * SelftestShared, starts threads on it and meanwhile runs both probes on the calling thread. The
 * rows are collected from that shared state only after the join. A harness failure comes back as a
 * message in WorkerRun and ends the run before the table is printed.
 */
#include "desktop/selftest/driver.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

#include "desktop/selftest/report.h"
#include "desktop/version.h"

namespace tamsel {

namespace {

constexpr std::size_t kWorkerStackBytes = std::size_t{64} << 20;
constexpr const char* kVerboseVariable = "TAMSEL_SELFTEST_VERBOSE";

struct WorkerArgs {
  SelftestShared* shared = nullptr;
  std::atomic<bool>* escaped = nullptr;
};

// An exception leaving a thread's start function would end the whole process, so it is caught here
// and kept as a flag that run_workers reads after the join.
void* worker_main(void* raw) {
  const WorkerArgs& args = *static_cast<const WorkerArgs*>(raw);
  try {
    selftest_worker(*args.shared);
  } catch (...) {
    args.escaped->store(true);
  }
  return nullptr;
}

// Joinable worker threads with 64 MiB stacks; joined before they are gone.
class WorkerThreads {
 public:
  explicit WorkerThreads(SelftestShared& shared) : args_{&shared, &escaped_} {}
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { join(); }

  // Starts one more worker; the cause when it cannot be started.
  std::optional<std::string> start() {
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc == 0) {
      rc = pthread_attr_setstacksize(&attr, kWorkerStackBytes);
      pthread_t thread;
      if (rc == 0) rc = pthread_create(&thread, &attr, &worker_main, &args_);
      if (rc == 0) {
        threads_.push_back(thread);
        started_ += 1;
      }
      pthread_attr_destroy(&attr);
    }
    if (rc == 0) return std::nullopt;
    // The pthread calls return the error number instead of setting errno, so rc itself gives the
    // message.
    return std::generic_category().message(rc);
  }

  // Clearing the list lets the destructor call this again after run_workers has: a pthread may be
  // joined only once.
  void join() {
    for (pthread_t thread : threads_) pthread_join(thread, nullptr);
    threads_.clear();
  }

  std::size_t started() const { return started_; }
  bool escaped() const { return escaped_.load(); }

 private:
  std::atomic<bool> escaped_{false};
  WorkerArgs args_;
  std::vector<pthread_t> threads_;  // not joined yet
  // Kept apart from threads_, which is already empty when run_workers reads the count after the
  // join.
  std::size_t started_ = 0;
};

// The rows of every model and the two probes, or the harness failure's
// message.
struct WorkerRun {
  std::vector<SelftestRow> rows;
  QuestionProbe questions;
  TypesetProbe typeset;
  std::size_t threads = 0;
  std::optional<std::string> failure;
};

std::vector<ProbedModel> probed_models(const SelftestSystem& system) {
  std::vector<ProbedModel> probed;
  for (std::size_t i = 0; i < system.models.size(); ++i) {
    // A model without a matching description gets null, and the probes then skip it.
    const ModelDescription* description = i < system.descriptions.size() ? system.descriptions[i] : nullptr;
    probed.push_back(ProbedModel{system.models[i].id, description, system.models[i].catalogue != nullptr});
  }
  return probed;
}

// Starts the workers on the capabilities and, while they run, probes the
// questions and the typesetting on this thread: the probes share nothing
// with the workers, each thread's engine state being its own.
WorkerRun run_workers(const SelftestSystem& system, bool verbose) {
  // Declared outside the block below so that it outlives the threads, even when a probe throws and
  // the destructor does the joining.
  SelftestShared shared;
  shared.models = system.models;
  shared.clock = system.clock;
  shared.err = system.err;
  shared.verbose = verbose;
  plan_selftest_items(shared);
  WorkerRun run;
  {
    WorkerThreads threads(shared);
    const unsigned wanted = selftest_threads(system.processors);
    // The first thread that fails to start ends the loop; those already running are still joined
    // below.
    for (unsigned i = 0; i < wanted && !run.failure; ++i) {
      if (std::optional<std::string> cause = threads.start()) run.failure = "a self-test thread starts: " + *cause;
    }
    if (!run.failure) {
      const std::vector<ProbedModel> probed = probed_models(system);
      run.questions = probe_questions(probed, system.ask);
      run.typeset = probe_typesetting(probed, system.typeset);
    }
    threads.join();
    run.threads = threads.started();
    if (!run.failure && threads.escaped()) run.failure = "a scoped thread panicked";
  }
  run.rows = selftest_rows(shared);
  return run;
}

double seconds_since(const SelftestClock& clock, std::chrono::nanoseconds start) {
  const double s = std::chrono::duration<double>(clock() - start).count();
  return s > 0.0 ? s : 0.0;
}

}  // namespace

unsigned selftest_threads(unsigned processors) {
  // Tested first, since the minimum of 0 and 8 would start no worker. Otherwise 4 processors give
  // 4 threads and 16 give 8.
  if (processors == 0) return 2;
  return std::min(processors, 8u);
}

int run_selftest(const SelftestSystem& system) {
  const std::chrono::nanoseconds start = system.clock();
  system.out(report_title(system.title, kVersion, system.models.size()));
  const bool verbose = system.env_present(kVerboseVariable);

  WorkerRun run = run_workers(system, verbose);
  if (run.failure) {
    system.err(*run.failure + "\n");
    return 1;
  }

  SelftestTotals totals;
  std::string table = table_header();
  for (const SelftestRow& row : run.rows) {
    table += table_row(system.models[row.model_index].id, row);
    totals.add(row);
  }
  system.out(table + failure_lines(totals));

  system.out(ask_line(run.questions));
  system.out(math_lines(run.typeset));

  // How many questions found their own capability is reported but does not decide the exit code.
  const bool pass = totals.solved == totals.capabilities && totals.crashed.empty() &&
                    totals.figures_not_drawn.empty() && run.typeset.failures.empty();
  system.out(summary_line(totals, SelftestRun{system.models.size(), seconds_since(system.clock, start),
                                              run.threads, pass}));
  return pass ? 0 : 1;
}

}  // namespace tamsel
