/*
 * Checks how a computation travels from the page to a job thread and back. A worker runs two
 * steps, solve and draw, and sends one message down a channel; draining the channel applies it to
 * the page only if its ticket equals the App's current one. The tests replace both steps with
 * fakes, call the workers directly where timing does not matter, and start real threads where it
 * does. Later tests cover redrawing figures for a theme, the job threads themselves and the search
 * index built at warm-up.
 */
#include "desktop/app/jobs.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/app/page_compute.h"
#include "desktop/model/search_glue.h"
#include "desktop/views/frame.h"
#include "engine/ask/cache.h"

namespace tamsel {
namespace {

// Frames of these tests make no textures.
GuiContext no_gui;

// The App takes both ends of the channel, so a test can post a message through app.job_sender and
// let drain_job_channel pick it up as if a job had sent it.
App make_app(bool dark = false) {
  JobChannel channel = make_job_channel();
  return App(std::move(channel.sender), std::move(channel.receiver), dark);
}

// An App showing a capability page; its computations are not run here.
App app_on_capability_page() {
  App app = make_app();
  CapabilityPage page;
  page.key = "rest_energy";
  page.display_name = "Rest energy";
  // solved_run expects the id "brellan" of whatever entry it is given, so the first model in the
  // list has to be that one.
  page.model_entry = &models()[0];
  page.form.key = "rest_energy";
  // The "2" is the value that solved_run checks; changing it here or in job_for means changing it
  // there too.
  page.form.rows.push_back(FormRow{"m", "rest mass", "kg", "number", {}, "2", "kg", "1", "kg", true});
  app.page = std::move(page);
  return app;
}

// The tests only compare this text, to see that the request a run returned is the one that reaches
// the drawing step and the page.
constexpr std::string_view kRequest = R"({"key":"rest_energy"})";

ComputeResult result_with(std::string outcome, bool solved) {
  ComputeResult r;
  r.outcome = std::move(outcome);
  r.solved = solved;
  return r;
}

// The request is filled in for unsolved results as well, so a test of a refused run shows that the
// solved flag, not a lacking request, keeps figures from being drawn.
ComputeRun run_with(std::string outcome, bool solved) {
  return ComputeRun{result_with(std::move(outcome), solved), std::string(kRequest)};
}

// Has no image, only a minimal SVG, so applying it to a page needs no texture and the tests can
// pass no_gui.
Figure figure(std::string slug) {
  Figure f;
  f.slug = std::move(slug);
  f.svg = "<svg/>";
  return f;
}

// --- The channel ---------------------------------------------------------------------

TEST(JobChannel, DeliversInOrderAndDropsAfterTheReceiverIsGone) {
  JobChannel channel = make_job_channel();
  // A copied sender feeds the same queue: messages sent through either one come out in the order
  // they were sent.
  JobSender clone = channel.sender;
  EXPECT_TRUE(channel.sender.send(FigureSet{{}, 1, false}));
  EXPECT_TRUE(clone.send(FigureSet{{}, 2, true}));
  auto first = channel.receiver.try_receive();
  auto second = channel.receiver.try_receive();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::get<FigureSet>(*first).ticket, 1u);
  EXPECT_EQ(std::get<FigureSet>(*second).ticket, 2u);
  EXPECT_FALSE(channel.receiver.try_receive().has_value());

  { JobReceiver gone = std::move(channel.receiver); }
  // The block above moved the receiver into a local that ended with it. A send must then report
  // false, since a job can finish after its window has closed.
  EXPECT_FALSE(clone.send(FigureSet{{}, 3, false})) << "a message after the window has gone is dropped";
}

// --- The ticket rule -----------------------------------------------------------------

TEST(TicketRule, AStaleOutcomeIsDroppedAndTheNewestApplied) {
  App app = app_on_capability_page();
  // Set by hand as if two computations had been started, so a message with ticket 1 is stale and
  // one with ticket 2 is current.
  app.job_ticket = 2;
  app.capability_page()->busy = true;
  ComputeOutcome stale{result_with("SOLVED", true), std::string(kRequest), {figure("a")}, 1, false, {}};
  app.job_sender.send(std::move(stale));
  drain_job_channel(app, no_gui);
  CapabilityPage& page = *app.capability_page();
  EXPECT_TRUE(page.busy) << "a stale outcome leaves the page busy";
  EXPECT_FALSE(page.result.has_value());
  EXPECT_TRUE(page.figures.empty());

  // Both messages wait in the same drain, the stale one first, so dropping a message must not stop
  // the loop before the current one is reached.
  app.job_sender.send(ComputeOutcome{result_with("INVALID_INPUT", false), "", {}, 1, true, {}});
  app.job_sender.send(
      ComputeOutcome{result_with("SOLVED", true), std::string(kRequest), {figure("a"), figure("b")}, 2, true, {}});
  drain_job_channel(app, no_gui);
  EXPECT_FALSE(page.busy);
  ASSERT_TRUE(page.result.has_value());
  EXPECT_EQ(page.result->outcome, "SOLVED");
  EXPECT_EQ(page.request, kRequest);
  ASSERT_EQ(page.figures.size(), 2u);
  EXPECT_EQ(page.figures[1].figure.slug, "b");
  EXPECT_FALSE(page.figures[0].texture.has_value()) << "a figure without an image has no texture";
  EXPECT_TRUE(page.figures_dark);

  // Ticket 2 is accepted a second time because the rule compares with the App's ticket and does
  // not use it up. The new outcome replaces everything: the two figures go and figures_dark falls
  // from true to false.
  app.job_sender.send(ComputeOutcome{result_with("INVALID_INPUT", false), "", {}, 2, false, {}});
  drain_job_channel(app, no_gui);
  EXPECT_EQ(page.result->outcome, "INVALID_INPUT");
  EXPECT_TRUE(page.figures.empty()) << "an outcome without figures empties the list";
  EXPECT_FALSE(page.figures_dark);
}

TEST(TicketRule, FigureSetsReplaceOnlyTheFigures) {
  App app = app_on_capability_page();
  app.dark = true;
  app.job_ticket = 4;
  CapabilityPage& page = *app.capability_page();
  // Stands for a computation still under way. A figure set brings no result, so it must not end
  // that wait; only a compute outcome does.
  page.busy = true;
  app.job_sender.send(FigureSet{{figure("old")}, 3, true});
  app.job_sender.send(FigureSet{{figure("new")}, 4, true});
  drain_job_channel(app, no_gui);
  ASSERT_EQ(page.figures.size(), 1u);
  EXPECT_EQ(page.figures[0].figure.slug, "new");
  EXPECT_TRUE(page.figures_dark);
  EXPECT_TRUE(page.busy) << "a figure set leaves the busy mark";
  EXPECT_FALSE(page.result.has_value());
}

TEST(TicketRule, EveryMessageIsDroppedOffTheCapabilityPage) {
  for (const bool overview : {false, true}) {
    App app = make_app();
    if (overview) app.page = OverviewPage{kModelId};
    // Ticket 0 equals the ticket of a new App, so these messages are current and it is the page
    // alone that makes the drain discard them.
    app.job_sender.send(FigureSet{{figure("a")}, 0, false});
    app.job_sender.send(ComputeOutcome{result_with("SOLVED", true), "", {}, 0, false, {}});
    drain_job_channel(app, no_gui);
    EXPECT_FALSE(app.job_receiver.try_receive().has_value()) << "all waiting messages are taken";
    EXPECT_EQ(app.capability_page(), nullptr);
  }
}

// --- Compute jobs ------------------------------------------------------------------------

// What the fakes saw. Two jobs may draw at once (the ticket test), so the
// figure fake records under a lock.
struct Recorded {
  // The fakes are free functions with no object to write to, so what they saw is kept in statics.
  // Each drawing overwrites the values of the one before, across tests too.
  static inline std::atomic<int> runs{0};
  static inline std::mutex drawing;
  static inline float scale = 0.0f;
  static inline bool dark = false;
  static inline std::string request;
};

// Also checks that the model and the form reached the worker intact. In the StartCompute tests
// these expectations run on a job thread.
ComputeRun solved_run(const ModelEntry& entry, const CapabilityForm& form) {
  ++Recorded::runs;
  EXPECT_EQ(entry.id, "brellan");
  EXPECT_EQ(form.rows.at(0).value, "2");
  return run_with("SOLVED", true);
}
ComputeRun refused_run(const ModelEntry&, const CapabilityForm&) { return run_with("INVALID_INPUT", false); }
ComputeRun throwing_run(const ModelEntry&, const CapabilityForm&) { throw std::out_of_range("index"); }
std::vector<Figure> two_figures(const ModelEntry&, std::string_view request, bool dark, float scale) {
  std::lock_guard<std::mutex> lock(Recorded::drawing);
  Recorded::scale = scale;
  Recorded::dark = dark;
  // Copied into a string of its own, because the view may point into a run that is gone by the
  // time a test reads this.
  Recorded::request = std::string(request);
  return {figure("a"), figure("b")};
}
// Fails after the run has already solved, so the worker holds a good result that it must give up
// for the internal error.
std::vector<Figure> throwing_figures(const ModelEntry&, std::string_view, bool, float) {
  throw std::runtime_error("drawing failed");
}

// Builds a job without an App, so the caller picks the ticket and can check that the same number
// comes back in the message.
ComputeJob job_for(const JobSender& sender, RepaintHandle repaint, std::uint64_t ticket, bool dark) {
  ComputeJob job;
  job.job_sender = sender;
  job.form.key = "rest_energy";
  job.form.rows.push_back(FormRow{"m", "rest mass", "kg", "number", {}, "2", "kg", "1", "kg", true});
  job.model_entry = &models()[0];
  job.gui_context = std::move(repaint);
  job.ticket = ticket;
  job.dark = dark;
  return job;
}

TEST(ComputeWorker, SendsTheOutcomeWithItsFiguresAndAsksForARepaint) {
  JobChannel channel = make_job_channel();
  int repaints = 0;
  // Called directly, the worker runs on the test's own thread: the message is waiting when it
  // returns, and a plain int is enough to count repaints.
  compute_worker(job_for(channel.sender, RepaintHandle([&] { ++repaints; }), 7, true), {&solved_run, &two_figures});
  EXPECT_EQ(repaints, 1);
  auto message = channel.receiver.try_receive();
  ASSERT_TRUE(message.has_value());
  const auto& outcome = std::get<ComputeOutcome>(*message);
  EXPECT_EQ(outcome.ticket, 7u);
  EXPECT_TRUE(outcome.dark);
  EXPECT_EQ(outcome.result.outcome, "SOLVED");
  EXPECT_EQ(outcome.figures.size(), 2u);
  EXPECT_EQ(Recorded::scale, 2.0f);
  EXPECT_TRUE(Recorded::dark);
  EXPECT_EQ(Recorded::request, kRequest) << "the figures are drawn from the request the run returned";
  EXPECT_EQ(outcome.request, kRequest);
}

TEST(ComputeWorker, AnUnsolvedResultHasNoFigures) {
  JobChannel channel = make_job_channel();
  // The repaint handle is empty here; the worker has to get through without a window to wake.
  compute_worker(job_for(channel.sender, {}, 1, false), {&refused_run, &two_figures});
  auto message = channel.receiver.try_receive();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(std::get<ComputeOutcome>(*message).result.outcome, "INVALID_INPUT");
  EXPECT_TRUE(std::get<ComputeOutcome>(*message).figures.empty());
}

TEST(ComputeWorker, AFailureInEitherStepBecomesAnInternalError) {
  // The first pair fails while solving, the second while drawing. Both must end in the same
  // message, with nothing left over from the step that succeeded.
  for (ComputeSteps steps : {ComputeSteps{&throwing_run, &two_figures}, ComputeSteps{&solved_run, &throwing_figures}}) {
    JobChannel channel = make_job_channel();
    int repaints = 0;
    compute_worker(job_for(channel.sender, RepaintHandle([&] { ++repaints; }), 3, false), steps);
    auto message = channel.receiver.try_receive();
    ASSERT_TRUE(message.has_value());
    const auto& outcome = std::get<ComputeOutcome>(*message);
    EXPECT_EQ(outcome.result.outcome, "INTERNAL_ERROR");
    // The texts of the exceptions, "index" and "drawing failed", must not reach the user; this
    // fixed sentence takes their place.
    EXPECT_EQ(outcome.result.message, "This computation stopped unexpectedly. Try other inputs.");
    EXPECT_FALSE(outcome.result.solved);
    EXPECT_TRUE(outcome.result.rows.empty());
    EXPECT_EQ(outcome.result.elapsed_ms, 0.0);
    EXPECT_EQ(outcome.request, "") << "a stopped computation carries no request";
    EXPECT_TRUE(outcome.figures.empty());
    // A failure keeps its job's ticket. With another number the ticket rule would drop it and the
    // page would stay busy.
    EXPECT_EQ(outcome.ticket, 3u);
    EXPECT_EQ(repaints, 1);
  }
}

TEST(ComputeWorker, ASendAfterTheWindowHasGoneIsDroppedQuietly) {
  JobChannel channel = make_job_channel();
  JobSender sender = channel.sender;
  { JobReceiver gone = std::move(channel.receiver); }
  int repaints = 0;
  compute_worker(job_for(sender, RepaintHandle([&] { ++repaints; }), 1, false), {&solved_run, &two_figures});
  // The repaint is asked for even though the send was refused.
  EXPECT_EQ(repaints, 1);
}

// Waits until a message arrives on the App's channel.
bool wait_for_message(App& app, std::optional<JobMessage>& out) {
  // 500 tries 10 ms apart give a job about five seconds; after that the caller's ASSERT fails
  // instead of the test hanging.
  for (int i = 0; i < 500; ++i) {
    out = app.job_receiver.try_receive();
    if (out) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// State shared with job threads, which may outlive a test's locals.
struct Signal {
  std::mutex m;
  std::condition_variable cv;
  int count = 0;
  // Whatever a thread wrote before calling this is visible to a waiter that sees the new count,
  // because both hold the same mutex.
  void raise() {
    std::lock_guard<std::mutex> lock(m);
    ++count;
    cv.notify_all();
  }
  bool wait_for(int n) {
    std::unique_lock<std::mutex> lock(m);
    // The condition is tested before sleeping and the count never falls, so a raise that came
    // before the wait is not missed.
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return count >= n; });
  }
};

TEST(StartCompute, RaisesTheTicketMarksBusyAndRunsOnAJobThread) {
  App app = app_on_capability_page();
  app.dark = true;
  // Shared with the repaint callback, which copies the pointer, so a job that calls it late still
  // finds the signal alive.
  auto repaints = std::make_shared<Signal>();
  RepaintHandle repaint([repaints] { repaints->raise(); });
  start_compute(app, repaint, {&solved_run, &two_figures});
  EXPECT_EQ(app.job_ticket, 1u);
  EXPECT_TRUE(app.capability_page()->busy);
  start_compute(app, repaint, {&solved_run, &two_figures});
  EXPECT_EQ(app.job_ticket, 2u);

  // Both jobs run; only the second one's outcome is applied.
  std::optional<JobMessage> a;
  std::optional<JobMessage> b;
  ASSERT_TRUE(wait_for_message(app, a));
  ASSERT_TRUE(wait_for_message(app, b));
  const std::uint64_t first_ticket = std::get<ComputeOutcome>(*a).ticket;
  const std::uint64_t second_ticket = std::get<ComputeOutcome>(*b).ticket;
  // The threads may finish in either order, so the test checks the sum, 1 + 2 = 3, and not which
  // ticket came first.
  EXPECT_EQ(first_ticket + second_ticket, 3u);
  EXPECT_TRUE(std::get<ComputeOutcome>(*a).dark);
  // Waiting took both messages off the channel, so they are put back for the drain. Whatever their
  // order, ticket 1 is dropped and ticket 2 applied.
  app.job_sender.send(std::move(*a));
  app.job_sender.send(std::move(*b));
  drain_job_channel(app, no_gui);
  EXPECT_FALSE(app.capability_page()->busy);
  EXPECT_EQ(app.capability_page()->figures.size(), 2u);
  EXPECT_TRUE(repaints->wait_for(2));
}

// Giving up the wait: the page is no longer busy and keeps its answer; the
// job's outcome is dropped when it arrives.
TEST(CancelCompute, EndsTheWaitAndDropsTheJobsOutcome) {
  App app = app_on_capability_page();
  app.capability_page()->result = result_with("SOLVED", true);
  cancel_compute(app);
  EXPECT_EQ(app.job_ticket, 0u) << "nothing runs: nothing changes";

  start_compute(app, RepaintHandle(), {&solved_run, &two_figures});
  ASSERT_TRUE(app.capability_page()->busy);
  cancel_compute(app);
  EXPECT_FALSE(app.capability_page()->busy);
  // Starting raised the ticket to 1, which the job carries; cancelling raised it to 2. The job is
  // not stopped, but its outcome no longer matches.
  EXPECT_EQ(app.job_ticket, 2u);
  std::optional<JobMessage> late;
  ASSERT_TRUE(wait_for_message(app, late));
  app.job_sender.send(std::move(*late));
  drain_job_channel(app, no_gui);
  EXPECT_TRUE(app.capability_page()->figures.empty()) << "the late outcome is dropped";
  EXPECT_FALSE(app.capability_page()->busy);
}

TEST(StartCompute, DoesNothingOffTheCapabilityPage) {
  App app = make_app();
  start_compute(app, RepaintHandle(), {&solved_run, &two_figures});
  EXPECT_EQ(app.job_ticket, 0u);
  app.page = OverviewPage{kModelId};
  start_compute(app, RepaintHandle(), {&solved_run, &two_figures});
  EXPECT_EQ(app.job_ticket, 0u);
}

// --- Threads -----------------------------------------------------------------------------

TEST(JobThreads, HaveA64MiBStackAreDetachedAndContainExceptions) {
  struct Seen : Signal {
    // The starting values 0 and -1 fail the checks below, so a thread whose attributes could not
    // be read does not pass by accident.
    std::size_t stack = 0;
    int detach_state = -1;
  };
  auto seen = std::make_shared<Seen>();
  ASSERT_TRUE(spawn_job_thread([seen] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &seen->stack);
      pthread_attr_getdetachstate(&attr, &seen->detach_state);
      pthread_attr_destroy(&attr);
    }
    // Must come before the throw, as nothing after it runs and the test would wait in vain.
    seen->raise();
    // An exception that leaves a thread's function ends the whole program, so spawn_job_thread has
    // to catch it.
    throw std::runtime_error("escapes the body");
  }));
  ASSERT_TRUE(seen->wait_for(1));
  std::lock_guard<std::mutex> lock(seen->m);
  EXPECT_GE(seen->stack, std::size_t{64} << 20);
  EXPECT_EQ(seen->detach_state, PTHREAD_CREATE_DETACHED);
  // The exception thrown afterwards ends only its own thread: the test
  // program goes on.
}

TEST(FigureRerender, SendsTheFiguresWithTheTicketOfTheSwitch) {
  JobChannel channel = make_job_channel();
  int repaints = 0;
  FigureJob job;
  job.job_sender = channel.sender;
  job.figures = {figure("x"), figure("y")};
  job.gui_context = RepaintHandle([&] { ++repaints; });
  job.ticket = 9;
  job.dark = true;
  figure_rerender_worker(std::move(job));
  auto message = channel.receiver.try_receive();
  ASSERT_TRUE(message.has_value());
  const auto& set = std::get<FigureSet>(*message);
  EXPECT_EQ(set.ticket, 9u);
  EXPECT_TRUE(set.dark);
  ASSERT_EQ(set.figures.size(), 2u);
  EXPECT_EQ(set.figures[0].slug, "x");
  // The SVG text travels with the figure, so the page can have it drawn again at the next change
  // of theme.
  EXPECT_EQ(set.figures[0].svg, "<svg/>");
  EXPECT_EQ(repaints, 1);
}

TEST(FigureRerender, DrawsTheFiguresInTheJobsTheme) {
  // A grey swatch of the figures' palette, which the dark theme lightens.
  constexpr std::string_view kSwatch =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
      R"(<rect x="0" y="0" width="20" height="10" fill="#85828f"/></svg>)";
  // Indexed by the theme flag: seen[0] is the light pixel, seen[1] the dark one.
  std::array<std::array<std::uint8_t, 4>, 2> seen{};
  for (const bool dark : {false, true}) {
    JobChannel channel = make_job_channel();
    FigureJob job;
    job.job_sender = channel.sender;
    Figure f = figure("swatch");
    f.svg = std::string(kSwatch);
    job.figures = {f};
    job.dark = dark;
    figure_rerender_worker(std::move(job));
    auto message = channel.receiver.try_receive();
    ASSERT_TRUE(message.has_value());
    const auto& set = std::get<FigureSet>(*message);
    ASSERT_EQ(set.figures.size(), 1u);
    ASSERT_TRUE(set.figures[0].image);
    const RasterImage& image = *set.figures[0].image;
    EXPECT_EQ(image.width, 40u) << "re-rendered at scale 2.0";
    // The first four bytes are the top left pixel as red, green, blue and alpha. The rectangle
    // fills the whole picture, so the corner has the plain fill colour with no blended edge.
    std::copy_n(image.pixels.begin(), 4, seen[dark].begin());
  }
  // The light theme keeps the fill #85828f exactly, and fully opaque.
  EXPECT_EQ(seen[0], (std::array<std::uint8_t, 4>{0x85, 0x82, 0x8f, 255}));
  EXPECT_EQ(seen[1], (std::array<std::uint8_t, 4>{0xb4, 0xb1, 0xbf, 255}));
}

// --- Warm-up ----------------------------------------------------------------------------

// Run in a process of its own, where nothing has built the question reader's
// index yet: exits 0 when the warm-up built it and the first search did not
// build another, 2 when the warm-up did not build exactly one, 3 when the
// search built one.
[[noreturn]] void warm_up_then_search() {
  // Builds are counted from here, so the check is on the difference the warm-up makes and not on
  // the total.
  const int before = ov::ask::ask_index_builds();
  warm_up();
  const int warmed = ov::ask::ask_index_builds();
  if (warmed != before + 1) std::exit(2);
  (void)search("relativistic energy of a moving electron", 10);
  std::exit(ov::ask::ask_index_builds() == warmed ? 0 : 3);
}

TEST(WarmUpDeathTest, TheFirstSearchAfterTheWarmUpBuildsNoIndex) {
  // In this style the child process starts the test program afresh and runs just this test, so an
  // index built by an earlier test cannot be mistaken for the warm-up's.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(warm_up_then_search(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tamsel
