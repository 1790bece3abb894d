// The self-test worker on fixture models, called on the test's own thread
// (or on several at once).
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <tuple>

#include "brellan/model.h"
#include "desktop/selftest/worker.h"
#include "engine/core/last_solved.h"
#include "engine/core/solve_json.h"
#include "engine/mp/mpfloat.h"
#include "engine/script/worklimit.h"
#include "tests/desktop/selftest/fixture.h"

namespace {

using namespace selftest_fixture;

// Thirty capabilities that solve, refuse or throw in turn.
std::vector<Cap> many_caps() {
  std::vector<Cap> caps;
  for (int i = 0; i < 30; ++i) {
    const std::string key = "c" + std::to_string(i);
    // The remainder picks the kind: c0 solves, c1 is refused, c2 throws, c3 solves again. Thirty
    // capabilities make ten of each.
    caps.push_back(i % 3 == 0 ? solved(key) : i % 3 == 1 ? refused(key, "no " + key + ".") : throwing(key));
  }
  return caps;
}

// Everything a test needs once the clock, the streams and the shared state of the run are gone.
struct WorkerRun {
  std::vector<SelftestRow> rows;
  std::string err;
};

// One worker on the calling thread, or that many on threads of their own.
WorkerRun run_worker(const std::vector<Model>& fixtures, bool verbose = false, int threads = 0) {
  FakeClock clock;
  Streams streams;
  std::vector<SelftestModel> models;
  // Each SelftestModel points back into fixtures and clock, so both have to stay in place until
  // the workers are done.
  for (const Model& m : fixtures) models.push_back(m.selftest_model(clock));
  SelftestShared shared;
  shared.models = models;
  shared.clock = clock.clock();
  shared.err = streams.writer(streams.err);
  shared.verbose = verbose;
  // Planning needs the models set and has to be finished before the first worker starts taking
  // items from shared.
  plan_selftest_items(shared);
  // With threads at 0 the worker runs right here, on the caller's thread, and the loops below do
  // nothing. The tests that need a fixed order or look at state left on a thread depend on that.
  if (threads == 0) selftest_worker(shared);
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back([&] { selftest_worker(shared); });
  for (std::thread& w : workers) w.join();
  // The rows are put together only after every worker has returned or been joined, so no item is
  // still being recorded.
  return WorkerRun{selftest_rows(shared), streams.err};
}

TEST(SelftestWorker, RecordsEachOutcome) {
  Cap drawn = solved("drawn");
  // One drawn and one undrawn figure: both count in figures=2, the capability counts once, and
  // only the second is listed as not drawn.
  drawn.figures = {{"first", true}, {"second", false}};
  Cap unexplained = solved("plain");
  unexplained.explained = false;
  Cap missing = solved("missing");
  // Without a form there is nothing to run, so it is reported among the unanswered with a text of
  // its own in place of an outcome and message.
  missing.has_form = false;
  std::vector<Model> fixtures{Model("fix", {refused("refuses", "Refuser: give v >= 0."), throwing("boom"), missing,
                                            drawn, unexplained})};
  const WorkerRun run = run_worker(fixtures);
  ASSERT_EQ(run.rows.size(), 1u);
  const SelftestRow& row = run.rows[0];
  EXPECT_EQ(row.model_index, 0u);
  EXPECT_EQ(row.capabilities, 5u);
  // Solved are drawn and plain. Only drawn has an explanation, so explained is 1 although solved
  // is 2.
  EXPECT_EQ(row.solved, 2u);
  EXPECT_EQ(row.explained, 1u);
  EXPECT_EQ(row.not_answered, (std::vector<std::string>{"fix/refuses: INVALID_INPUT Refuser: give v >= 0.",
                                                        "fix/missing: not in the model's data"}));
  EXPECT_EQ(row.crashed, std::vector<std::string>{"fix/boom"});
  EXPECT_EQ(row.figures, 2u);
  EXPECT_EQ(row.capabilities_with_figures, 1u);
  EXPECT_EQ(row.figures_not_drawn, std::vector<std::string>{"fix/drawn#second"});
  // Figures are asked for solved capabilities only, in the light theme at
  // scale 1 with the request that was solved.
  EXPECT_EQ(fixtures[0].calls->figure_requests, (std::vector<std::string>{"request of drawn", "request of plain"}));
  for (const auto& [dark, scale] : fixtures[0].calls->figure_styles) {
    EXPECT_FALSE(dark);
    EXPECT_EQ(scale, 1.0f);
  }
  EXPECT_EQ(run.err, "");  // a caught exception prints nothing unless verbose
}

TEST(SelftestWorker, VerboseWritesOneStartLinePerModelAndTheCaughtMessage) {
  std::vector<Model> fixtures{Model("one", {solved("a"), throwing("b"), solved("c")}), Model("two", {solved("d")})};
  const WorkerRun run = run_worker(fixtures, true);
  // Three capabilities of the first model give one start line. One worker takes the items in
  // order, so the second start line follows everything from the first model.
  EXPECT_EQ(run.err, "start one\none/b stopped: fixture failure in b\nstart two\n");
  ASSERT_EQ(run.rows.size(), 2u);
  EXPECT_EQ(run.rows[1].model_index, 1u);
  EXPECT_EQ(run.rows[1].capabilities, 1u);
}

TEST(SelftestWorker, SlowestIsTheFirstOfEqualTimesAndCrashesTakePart) {
  // The costs in list order are 3, 5 and 5 ms: a is the first to reach the maximum and b only
  // equals it, so a must stay the slowest. The sum is 13 ms.
  Cap a = solved("a"), b = solved("b"), c = solved("c");
  a.cost_ms = 5;
  b.cost_ms = 5;
  c.cost_ms = 3;
  std::vector<Model> equal{Model("fix", {c, a, b})};
  WorkerRun run = run_worker(equal);
  EXPECT_EQ(run.rows[0].slowest, "fix/a");
  EXPECT_DOUBLE_EQ(run.rows[0].slowest_ms, 5.0);
  EXPECT_DOUBLE_EQ(run.rows[0].ms, 13.0);

  // The fixture advances the clock before it throws, so the crash has taken 9 ms and beats the 5
  // ms of the solved capability.
  Cap boom = throwing("boom");
  boom.cost_ms = 9;
  std::vector<Model> crash{Model("fix", {a, boom})};
  run = run_worker(crash);
  EXPECT_EQ(run.rows[0].slowest, "fix/boom");
}

TEST(SelftestWorker, AModelWithoutCatalogueRowHasNoCapabilities) {
  std::vector<Model> fixtures{Model("fix", {solved("a")})};
  // The model keeps its row, so rows and models still match by index, but nothing in it is run.
  fixtures[0].in_catalogue = false;
  const WorkerRun run = run_worker(fixtures);
  ASSERT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.rows[0].capabilities, 0u);
  EXPECT_EQ(run.rows[0].slowest, "");
  EXPECT_EQ(run.rows[0].slowest_ms, 0.0);
}

// Items taken by several workers at once sum to the rows one worker makes.
TEST(SelftestWorker, ManyWorkersMakeTheRowsOfOne) {
  Cap drawn = solved("drawn");
  drawn.figures = {{"first", true}, {"second", false}};
  // The middle model has 30 items, enough for several workers to be busy in it together, and the
  // last has none, so its empty row has to come out of both runs as well.
  std::vector<Model> fixtures{
      Model("one", {refused("r", "no."), throwing("t"), drawn, solved("s"), solved("u")}),
      Model("two", many_caps()), Model("three", {solved("x")})};
  fixtures[2].in_catalogue = false;
  const WorkerRun alone = run_worker(fixtures);
  const std::vector<SelftestRow> together = run_worker(fixtures, false, 4).rows;

  // The loop indexes both vectors, so unequal sizes must stop the test here.
  ASSERT_EQ(together.size(), alone.rows.size());
  for (std::size_t i = 0; i < together.size(); ++i) {
    const SelftestRow& a = alone.rows[i];
    const SelftestRow& b = together[i];
    EXPECT_EQ(b.model_index, a.model_index);
    EXPECT_EQ(b.not_answered, a.not_answered);
    EXPECT_EQ(b.crashed, a.crashed);
    EXPECT_EQ(b.figures_not_drawn, a.figures_not_drawn);
    // Times and the slowest capability are left out on purpose: the workers share one fake clock,
    // and an interval measured by one can contain the advances of the others.
    EXPECT_EQ(std::tie(b.capabilities, b.solved, b.figures, b.capabilities_with_figures, b.explained),
              std::tie(a.capabilities, a.solved, a.figures, a.capabilities_with_figures, a.explained));
  }
  EXPECT_EQ(together[1].capabilities, 30u);
  EXPECT_EQ(together[2].capabilities, 0u);
}

constexpr std::string_view kRequest = R"({"key":"lorentz_factor","inputs":{"v":"179875474.79999998 m/s"}})";
constexpr std::string_view kOtherRequest = R"({"key":"lorentz_factor","inputs":{"v":"1000 m/s"}})";

// A capability that throws from inside a work budget and a raised working
// precision, after a solve that ran out of work, does not spoil the next
// capability on the same thread.
TEST(SelftestWorker, AThrowingCapabilityLeavesNoThreadStateBehind) {
  const ov::Package& package = brellan::get_model().package;
  // The reference answer comes from a thread of its own, so nothing that earlier tests left on
  // this thread can affect it.
  const std::string fresh =
      std::async(std::launch::async, [&] { return ov::solve_json(package, kRequest); }).get();

  Cap spoiler = throwing("spoiler");
  // The body throws before the fixture reaches its own throw. It first solves a different request,
  // so a last solve left over from it would not match the fingerprint expected at the end.
  spoiler.body = [&] {
    (void)ov::solve_json(package, kOtherRequest);
    // A budget of 0 leaves the second solve no work to spend. Both scope objects are still alive
    // at the throw, and unwinding destroys them in reverse order, the precision first and then the
    // budget.
    ov::WorkBudget budget(0);
    ov::PrecisionScope precision;
    ov::set_precision(300);
    (void)ov::solve_json(package, kRequest);
    throw std::runtime_error("thrown inside both scopes");
  };
  std::string answer;
  bool unlimited = false;
  std::uint64_t bits = 0;
  std::string last_fingerprint;
  Cap next = solved("next");
  next.body = [&] {
    // The limit and the precision are read before this body solves anything, so they show what the
    // spoiler left behind. The results go into outer variables because they must be read on the
    // worker's thread but are checked on the test's.
    unlimited = ov::WORK_LIMIT == ov::WORK_UNLIMITED;
    bits = ov::get_precision();
    answer = ov::solve_json(package, kRequest);
    if (ov::last_solved()) last_fingerprint = ov::last_solved()->fingerprint;
  };
  std::vector<Model> fixtures{Model("fix", {spoiler, next})};
  // A new thread starts without leftovers, and the default of no extra threads makes it run both
  // capabilities one after the other, the spoiler first.
  const WorkerRun run = std::async(std::launch::async, [&] { return run_worker(fixtures); }).get();
  EXPECT_EQ(run.rows[0].crashed, std::vector<std::string>{"fix/spoiler"});
  EXPECT_TRUE(unlimited);
  // 53 bits is the precision of a double's significand; 300 here would mean that the spoiler's
  // setting had survived.
  EXPECT_EQ(bits, 53u);
  EXPECT_EQ(answer, fresh);
  EXPECT_EQ(last_fingerprint, ov::request_fingerprint(*ov::parse_json(kRequest).value));
}

}  // namespace
