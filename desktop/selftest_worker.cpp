/*
 * Tests whole models on several threads, one model per worker at a time. A worker draws the next
 * model index from an atomic counter, runs that model's capabilities one after another on its own
 * thread and fills a local row. The mutex is taken only to append the finished row, so the rows
 * stand in the order in which models finish, and `model_index` is what ties a row to its model.
 */
#include "desktop/selftest_worker.h"

#include <exception>
#include <utility>

namespace tamsel {

namespace {

// What one capability's test gave.
struct CapabilityTest {
  enum class Outcome { Crashed, NoForm, Solved, NotSolved };
  // The default doubles as the result of a reset: the handler in test_capability relies on it to
  // report a crash.
  Outcome outcome = Outcome::Crashed;
  ComputeResult result;
  std::vector<Figure> figures;
};

std::string exception_message(std::exception_ptr error) {
  try {
    // Rethrowing is how the stored exception's type becomes visible to the handlers; anything not
    // derived from std::exception gets the fixed text.
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

// Builds, computes and draws one capability; an exception anywhere inside
// makes it crashed (and, when verbose, its message is written).
CapabilityTest test_capability(const SelftestShared& shared, const SelftestCompute& compute,
                               std::string_view key, const std::string& name) {
  CapabilityTest test;
  try {
    std::optional<CapabilityForm> form = compute.build_form(key);
    if (!form) {
      test.outcome = CapabilityTest::Outcome::NoForm;
      return test;
    }
    ComputeRun run = compute.run_capability(*form);
    // An exception while drawing reaches the same handler as one while solving, so a solved
    // capability whose figures throw counts as crashed.
    if (run.result.solved) test.figures = compute.build_figures(run.request, false, 1.0f);
    test.outcome = run.result.solved ? CapabilityTest::Outcome::Solved : CapabilityTest::Outcome::NotSolved;
    test.result = std::move(run.result);
  } catch (...) {
    // Clears partial results, so no figures of a crashed capability reach the row.
    test = CapabilityTest{};
    if (shared.verbose) shared.err(name + " stopped: " + exception_message(std::current_exception()) + "\n");
  }
  return test;
}

void record_outcome(SelftestRow& row, const std::string& name, const CapabilityTest& test) {
  switch (test.outcome) {
    case CapabilityTest::Outcome::Crashed:
      row.crashed.push_back(name);
      break;
    case CapabilityTest::Outcome::NoForm:
      row.not_answered.push_back(name + ": not in the model's data");
      break;
    case CapabilityTest::Outcome::Solved:
      row.solved += 1;
      // `explained` is raised only within the solved case, so it cannot exceed `solved`.
      if (test.result.explanation) row.explained += 1;
      break;
    case CapabilityTest::Outcome::NotSolved:
      row.not_answered.push_back(name + ": " + test.result.outcome + " " + test.result.message);
      break;
  }
}

void record_figures(SelftestRow& row, const std::string& name, const std::vector<Figure>& figures) {
  if (figures.empty()) return;
  row.capabilities_with_figures += 1;
  for (const Figure& figure : figures) {
    row.figures += 1;
    // The figure has already been counted above, so figures_not_drawn is a part of `figures` and
    // not an addition to it.
    if (!figure.image) row.figures_not_drawn.push_back(name + "#" + figure.slug);
  }
}

// Milliseconds between two readings of the clock; never negative.
double elapsed_ms(std::chrono::nanoseconds t0, std::chrono::nanoseconds t1) {
  const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  return ms > 0.0 ? ms : 0.0;
}

void test_model(SelftestShared& shared, std::size_t index) {
  const SelftestModel& model = shared.models[index];
  if (shared.verbose) shared.err("start " + std::string(model.id) + "\n");
  const std::chrono::nanoseconds start = shared.clock();
  SelftestRow row;
  row.model_index = index;
  // A model without a catalogue loops over this empty list, so it still delivers a row, with 0
  // capabilities.
  const std::vector<IndexTopic> no_topics;
  for (const IndexTopic& topic : model.catalogue ? model.catalogue->topics : no_topics) {
    for (const IndexCap& cap : topic.caps) {
      row.capabilities += 1;
      const std::string name = std::string(model.id) + "/" + cap.id;
      const std::chrono::nanoseconds t0 = shared.clock();
      const CapabilityTest test = test_capability(shared, model.compute, cap.id, name);
      // The second reading is taken before anything is recorded, so a capability's time covers its
      // form, computation and figures but not the row's bookkeeping.
      const double ms = elapsed_ms(t0, shared.clock());
      // Strictly greater, so of two capabilities with equal times the earlier one in the catalogue
      // keeps its place.
      if (ms > row.slowest_ms) {
        row.slowest_ms = ms;
        row.slowest = name;
      }
      record_outcome(row, name, test);
      record_figures(row, name, test.figures);
    }
  }
  // Spans the whole loop including the recording, so it can be more than the sum of the
  // capabilities' times.
  row.ms = elapsed_ms(start, shared.clock());
  // Held just for the append; the testing above runs without the lock, so workers do not wait for
  // each other's models.
  std::lock_guard<std::mutex> lock(shared.rows_mutex);
  shared.rows.push_back(std::move(row));
}

}  // namespace

void selftest_worker(SelftestShared& shared) {
  for (;;) {
    // Each index goes to a single worker, and indexes past the last model tell a worker to stop.
    const std::size_t index = shared.next_model.fetch_add(1);
    if (index >= shared.models.size()) return;
    test_model(shared, index);
  }
}

}  // namespace tamsel
