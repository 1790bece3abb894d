/*
 * Tests capabilities on several threads and sums what they give into one row per model.
 * plan_selftest_items has to run first, since it lists the items and sizes the pieces; the workers
 * then draw indexes from one atomic counter, and selftest_rows may read the pieces only after they
 * have all ended. Each piece is written by the one worker that drew its index, so the pieces need
 * no lock. Within an item, control goes from the form to the computation to the figures, and then
 * to the record functions.
 */
#include "desktop/selftest/worker.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tamsel {

namespace {

// What one capability's test gave.
struct CapabilityTest {
  // Crashed is the starting value, so a freshly reset CapabilityTest already says that the
  // capability crashed.
  enum class Outcome { Crashed, NoForm, Solved, NotSolved };
  Outcome outcome = Outcome::Crashed;
  ComputeResult result;
  std::vector<Figure> figures;
};

std::string exception_message(std::exception_ptr error) {
  try {
    // An exception_ptr cannot be inspected directly; rethrowing it lets the handlers pick out the
    // message, and the last one covers thrown types outside std::exception.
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
    // Figures are drawn only for a solved request. If drawing throws, the capability ends as
    // crashed although its computation succeeded.
    if (run.result.solved) test.figures = compute.build_figures(run.request, false, 1.0f);
    test.outcome = run.result.solved ? CapabilityTest::Outcome::Solved : CapabilityTest::Outcome::NotSolved;
    test.result = std::move(run.result);
  } catch (...) {
    // Throws away whatever was gathered before the exception, so record_figures later finds no
    // figures for a crashed capability.
    test = CapabilityTest{};
    if (shared.verbose) shared.err(name + " stopped: " + exception_message(std::current_exception()) + "\n");
  }
  return test;
}

// Each outcome adds exactly one entry or count, so in a row solved, crashed and not_answered
// together make up capabilities.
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
    // A figure without an image is still counted: three figures of which one has no image add 3 to
    // `figures` and one name to the list.
    if (!figure.image) row.figures_not_drawn.push_back(name + "#" + figure.slug);
  }
}

// Milliseconds between two readings of the clock; never negative.
double elapsed_ms(std::chrono::nanoseconds t0, std::chrono::nanoseconds t1) {
  const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  return ms > 0.0 ? ms : 0.0;
}

// Tests the item's capability into its piece.
void test_item(SelftestShared& shared, std::size_t index) {
  const SelftestItem& item = shared.items[index];
  const SelftestModel& model = shared.models[item.model_index];
  // Written before the clock is read, so the time spent on this line is not charged to the
  // capability.
  if (item.opens_model && shared.verbose) shared.err("start " + std::string(model.id) + "\n");
  SelftestPiece& piece = shared.pieces[index];
  piece.row.model_index = item.model_index;
  piece.start = shared.clock();
  if (item.cap != nullptr) {
    const std::string name = std::string(model.id) + "/" + item.cap->id;
    const CapabilityTest test = test_capability(shared, model.compute, item.cap->id, name);
    piece.row.capabilities = 1;
    record_outcome(piece.row, name, test);
    record_figures(piece.row, name, test.figures);
    // Read after the recording, so the item's time includes filling its lists.
    piece.end = shared.clock();
    piece.row.slowest_ms = elapsed_ms(piece.start, piece.end);
    piece.row.slowest = name;
  } else {
    // An item without a capability takes no time, which leaves its model's row at 0 ms.
    piece.end = piece.start;
  }
}

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Adds one piece into its model's row: the counts summed, the lists
// joined, a strictly slower capability taking the place of the slowest.
void add_piece(SelftestRow& row, const SelftestRow& piece) {
  append(row.not_answered, piece.not_answered);
  append(row.crashed, piece.crashed);
  append(row.figures_not_drawn, piece.figures_not_drawn);
  if (piece.capabilities > 0 && piece.slowest_ms > row.slowest_ms) {
    row.slowest_ms = piece.slowest_ms;
    row.slowest = piece.slowest;
  }
  row.capabilities += piece.capabilities;
  row.solved += piece.solved;
  row.figures += piece.figures;
  row.capabilities_with_figures += piece.capabilities_with_figures;
  row.explained += piece.explained;
}

}  // namespace

void plan_selftest_items(SelftestShared& shared) {
  shared.items.clear();
  for (std::size_t m = 0; m < shared.models.size(); ++m) {
    const IndexModel* catalogue = shared.models[m].catalogue;
    const std::size_t first = shared.items.size();
    if (catalogue != nullptr) {
      // The items keep pointers into the catalogue's topics, so the catalogue must stay in place
      // and unchanged while the workers run.
      for (const IndexTopic& topic : catalogue->topics)
        for (const IndexCap& cap : topic.caps) shared.items.push_back(SelftestItem{m, &cap, false});
    }
    // A model with no catalogue, or with topics that hold no capabilities, still gets one item.
    // Without it the model would have no row, and `first` on the next line would point past the
    // end.
    if (shared.items.size() == first) shared.items.push_back(SelftestItem{m, nullptr, false});
    shared.items[first].opens_model = true;
  }
  // Sized in full before any worker starts, because growing the vector later would invalidate the
  // references that workers hold to their pieces.
  shared.pieces.assign(shared.items.size(), SelftestPiece{});
}

void selftest_worker(SelftestShared& shared) {
  for (;;) {
    // The atomic step gives each index to one worker only. Each worker oversteps the end once
    // before it returns, so 10 items and 4 workers leave the counter at 14.
    const std::size_t index = shared.next_item.fetch_add(1);
    if (index >= shared.items.size()) return;
    test_item(shared, index);
  }
}

std::vector<SelftestRow> selftest_rows(const SelftestShared& shared) {
  std::vector<SelftestRow> rows;
  std::chrono::nanoseconds start{0}, end{0};  // of the current model's items so far
  for (std::size_t i = 0; i < shared.items.size(); ++i) {
    const SelftestPiece& piece = shared.pieces[i];
    // The first item opens a model by the plan's rule, so a row exists before `rows.back()` is
    // used.
    if (shared.items[i].opens_model) {
      rows.emplace_back().model_index = shared.items[i].model_index;
      start = piece.start;
      end = piece.end;
    }
    // Items of one model can overlap on different threads, so the row takes the earliest start and
    // the latest end, not the sum: items running from 0 to 40 ms and from 10 to 70 ms give 70 ms,
    // not 100.
    start = std::min(start, piece.start);
    end = std::max(end, piece.end);
    add_piece(rows.back(), piece.row);
    rows.back().ms = elapsed_ms(start, end);
  }
  return rows;
}

}  // namespace tamsel
