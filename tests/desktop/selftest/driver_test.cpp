// The self-test driver on fixture models: threads, verbosity, the report's
// lines and limits, the two probes and the pass rule.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "desktop/selftest/driver.h"
#include "desktop/selftest/report.h"
#include "tests/desktop/selftest/fixture.h"

namespace {

using namespace selftest_fixture;

// What a test varies in the SelftestSystem that make_system builds. An empty ask is replaced there
// by one that answers nullopt to each question, and an empty typeset_failure means that every tree
// typesets.
struct Options {
  unsigned processors = 4;
  bool verbose = false;
  SelftestAsk ask{};
  std::function<std::string(const ov::Json&)> typeset_failure{};  // empty text: typesets
};

// The texts are copies taken after the run, so a test can read them once the Streams that captured
// them are gone. The code starts at -1, a value that no test here expects.
struct Report {
  int code = -1;
  std::string out;
  std::string err;
};

// The system keeps addresses into its arguments: the compute callbacks and the description
// pointers refer to elements of fixtures, and the clock and writers refer to clock and streams.
// All three must outlive the run, and fixtures must not grow or be moved in between. Models and
// descriptions are pushed in the same loop, so equal indexes mean the same model.
SelftestSystem make_system(std::vector<Model>& fixtures, FakeClock& clock, Streams& streams, Options options) {
  SelftestSystem system;
  system.title = "Tamsel Fixture";
  for (const Model& m : fixtures) {
    system.models.push_back(m.selftest_model(clock));
    system.descriptions.push_back(&m.description);
  }
  system.ask = options.ask ? options.ask : [](std::string_view) { return std::optional<AskedCapabilities>(); };
  // Turns the test's failure text into the variant the probe expects: no text gives fixed metrics,
  // any other text becomes the failure reason. The function is captured by value because options
  // ends with make_system. The size argument is ignored.
  system.typeset = [failure = options.typeset_failure](const ov::Json& tree, float) {
    std::string why = failure ? failure(tree) : "";
    if (why.empty()) return std::variant<tamsel::math::ProbeMetrics, std::string>(tamsel::math::ProbeMetrics{1, 1, 0});
    return std::variant<tamsel::math::ProbeMetrics, std::string>(why);
  };
  system.processors = options.processors;
  system.clock = clock.clock();
  // Verbosity reaches the driver only through this lookup, so a verbose test also covers the name
  // of the variable. Any other name counts as absent.
  system.env_present = [verbose = options.verbose](const char* name) {
    return verbose && std::string_view(name) == "TAMSEL_SELFTEST_VERBOSE";
  };
  system.out = streams.writer(streams.out);
  system.err = streams.writer(streams.err);
  return system;
}

// Takes the fixtures by value so that the copies whose addresses go into the system stay in place
// until run_selftest has returned. Only then are the captured texts copied into the Report.
Report run(std::vector<Model> fixtures, Options options = {}) {
  FakeClock clock;
  Streams streams;
  const int code = run_selftest(make_system(fixtures, clock, streams, std::move(options)));
  return Report{code, streams.out, streams.err};
}

// Gives the one SUMMARY line without its newline. With none or several it gives a text with their
// number, for example "(0 SUMMARY lines)", so a comparison fails readably instead of indexing an
// empty vector.
std::string summary(const Report& report) {
  const auto lines = lines_starting(report.out, "SUMMARY ");
  return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " SUMMARY lines)";
}

// Numbering from 100 keeps the keys at three digits for up to 900 of them, so their byte order is
// also their numeric order. With n = 45 they run from prefix100 to prefix144, and the first line
// of a cut list can be named exactly.
std::vector<Cap> many(std::string prefix, int n, const std::function<Cap(std::string)>& make) {
  std::vector<Cap> caps;
  for (int i = 0; i < n; ++i) caps.push_back(make(prefix + std::to_string(100 + i)));
  return caps;
}

// A formula tree that is a bare JSON string: enough here because the fixture's typeset never lays
// it out, and a typeset_failure can tell trees apart with as_string().
ov::Json tree(std::string_view text) { return ov::Json::string(std::string(text)); }

TEST(SelftestDriver, ReportOfAPassingRun) {
  // The model lists b before a, and the costs differ, so the slowest entry has to be found by time
  // and not by place. 1500 ms and 250 ms make the row's 1750, which the summary prints as 1.8s.
  Cap a = solved("a");
  a.figures = {{"plot", true}};
  a.cost_ms = 1500;
  Cap b = solved("b");
  b.cost_ms = 250;
  b.math = tree("m");
  // The second condition has no math: it counts among conditions=2 but not among those with
  // typeset math, and it is no failure.
  b.cond_math = {tree("c"), std::nullopt};
  // All workers share the fake clock, so with a second thread one capability's advance could fall
  // inside the time measured for another.
  const Report report = run({Model("fix", {b, a})}, {.processors = 1});  // one thread: the fake times add up
  EXPECT_EQ(report.code, 0);
  EXPECT_EQ(report.out,
            "Tamsel Fixture 1.2.0 self-test: 1 models\n"
            "model                       caps  solved  figures  explain        ms\n"
            "fix                            2       2        1        2      1750\n"
            "ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)\n"
            "MATH formulas=1 typeset=1 (100.00%) shown_as_text=0 conditions=2 conditions_with_typeset_math=1 failed=0\n"
            "SUMMARY models=1 capabilities=2 solved=2 not_answered=0 crashed=0 figures=1 (capabilities with figures 1) "
            "figures_not_drawn=0 explained=2 slowest=1500ms (fix/a) total=1.8s threads=1 => PASS\n");
  EXPECT_EQ(report.err, "");
}

TEST(SelftestDriver, ThreadsFollowTheProcessors) {
  // Zero processors still gives two threads, one gives one, and from there the count follows the
  // processors up to a ceiling of eight, so 16 gives 8.
  for (const auto& [processors, threads] :
       std::vector<std::pair<unsigned, unsigned>>{{0, 2}, {1, 1}, {3, 3}, {8, 8}, {16, 8}}) {
    EXPECT_EQ(selftest_threads(processors), threads) << processors;
  }
  // The same rule is checked through a whole run, at both ends of the range, to show that the
  // driver applies it and reports the result.
  EXPECT_NE(summary(run({Model("fix", {solved("a")})}, {.processors = 0})).find(" threads=2 "), std::string::npos);
  EXPECT_NE(summary(run({Model("fix", {solved("a")})}, {.processors = 16})).find(" threads=8 "), std::string::npos);
}

TEST(SelftestDriver, VerboseWritesTheStartLineAndCaughtMessages) {
  // Without verbosity the exception leaves no text on the error stream, yet the capability still
  // counts as crashed and the exit code is 1.
  const Report quiet = run({Model("fix", {throwing("boom"), solved("a")})});
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.code, 1);
  const Report verbose = run({Model("fix", {throwing("boom"), solved("a")})}, {.verbose = true});
  EXPECT_EQ(verbose.err, "start fix\nfix/boom stopped: fixture failure in boom\n");
  // The report names only the capability; the exception's message goes to the error stream alone.
  EXPECT_EQ(lines_starting(verbose.out, "  crashed: "), std::vector<std::string>{"  crashed: fix/boom"});
}

TEST(SelftestDriver, ListsAreCutButCountedInFull) {
  // 45 of each kind is more than both limits, 40 lines for unanswered capabilities and undrawn
  // figures and 20 for formulas, so each cut shows.
  std::vector<Cap> caps = many("refused", 45, [](std::string k) { return refused(std::move(k), "no."); });
  for (Cap& c : many("boom", 45, [](std::string k) { return throwing(std::move(k)); })) caps.push_back(c);
  // These capabilities solve, but each brings one undrawn figure and one formula that fails, so a
  // single group fills two lists. That is why the summary has solved=45 beside
  // figures_not_drawn=45.
  for (Cap& c : many("undrawn", 45, [](std::string k) {
         Cap cap = solved(std::move(k));
         cap.figures = {{"plot", false}};
         cap.math = tree("bad");
         return cap;
       }))
    caps.push_back(c);
  const Report report = run({Model("fix", caps)}, {.typeset_failure = [](const ov::Json&) { return "broken"; }});
  const auto not_answered = lines_starting(report.out, "  not answered: ");
  ASSERT_EQ(not_answered.size(), 40u);
  EXPECT_EQ(not_answered[0], "  not answered: fix/refused100: INVALID_INPUT no.");
  // Crashes are the exception: their list is not cut, and all 45 lines appear.
  EXPECT_EQ(lines_starting(report.out, "  crashed: ").size(), 45u);
  const auto undrawn = lines_starting(report.out, "  figure not drawn: ");
  ASSERT_EQ(undrawn.size(), 40u);
  EXPECT_EQ(undrawn[0], "  figure not drawn: fix/undrawn100#plot");
  const auto not_typeset = lines_starting(report.out, "  formula not typeset: ");
  ASSERT_EQ(not_typeset.size(), 20u);
  EXPECT_EQ(not_typeset[0], "  formula not typeset: fix/undrawn100: broken");
  // Only 20 formula failures are listed, but the MATH line counts all 45. The summary likewise
  // keeps the full numbers, with 3 * 45 = 135 capabilities.
  EXPECT_NE(report.out.find("failed=45\n"), std::string::npos);
  EXPECT_TRUE(summary(report).starts_with(
      "SUMMARY models=1 capabilities=135 solved=45 not_answered=45 crashed=45 figures=45 "
      "(capabilities with figures 45) figures_not_drawn=45 explained=45 "))
      << summary(report);
  EXPECT_EQ(report.code, 1);
}

// The lists come in this order: table, failure lists, ASK, typesetting
// failures, MATH, SUMMARY.
TEST(SelftestDriver, ReportOrder) {
  // Together with the refused and the throwing capability, this one puts at least one line in each
  // list, so no section is missing from the order check.
  Cap undrawn = solved("u");
  undrawn.figures = {{"p", false}};
  undrawn.math = tree("bad");
  const Report report = run({Model("fix", {refused("r", "no."), throwing("t"), undrawn})},
                            {.typeset_failure = [](const ov::Json&) { return "broken"; }});
  const std::vector<std::string> order{"fix ", "  not answered: ", "  crashed: ", "  figure not drawn: ", "ASK ",
                                       "  formula not typeset: ", "MATH ", "SUMMARY "};
  std::size_t at = 0;
  for (const std::string& start : order) {
    // Each search starts behind the previous match, so a section that stands only before its
    // predecessor is not found. The leading newline ties the match to the start of a line; the
    // title and header above the table give even the row of fix a newline in front.
    const std::size_t found = report.out.find("\n" + start, at);
    ASSERT_NE(found, std::string::npos) << start;
    at = found + 1;
  }
}

TEST(SelftestDriver, OneUnsolvedCapabilityFails) {
  // One refusal among solved capabilities is enough for FAIL, with no crash and no typesetting
  // failure to share the blame.
  const Report report = run({Model("fix", {solved("a"), refused("b", "no.")})});
  EXPECT_EQ(report.code, 1);
  EXPECT_TRUE(summary(report).find(" crashed=0 ") != std::string::npos);
  EXPECT_TRUE(summary(report).ends_with("=> FAIL")) << summary(report);
}

TEST(SelftestDriver, OneConditionThatDoesNotTypesetFails) {
  Cap a = solved("a");
  a.math = tree("fine");
  // The formula and the first condition typeset and only the second condition fails, so
  // conditions=2, conditions_with_typeset_math=1 and failed=1. The capability itself is solved,
  // which shows that a typesetting failure alone turns the verdict.
  a.cond_math = {tree("fine"), tree("bad")};
  const Report report = run({Model("fix", {a})}, {.typeset_failure = [](const ov::Json& t) {
                              return t.as_string() == "bad" ? std::string("invalid tree") : std::string();
                            }});
  EXPECT_EQ(lines_starting(report.out, "  formula not typeset: "),
            std::vector<std::string>{"  formula not typeset: fix/a (condition): invalid tree"});
  EXPECT_NE(report.out.find("\nMATH formulas=1 typeset=1 (100.00%) shown_as_text=0 conditions=2 "
                            "conditions_with_typeset_math=1 failed=1\n"),
            std::string::npos);
  EXPECT_TRUE(summary(report).find(" solved=1 ") != std::string::npos);
  EXPECT_TRUE(summary(report).ends_with("=> FAIL"));
  EXPECT_EQ(report.code, 1);
}

// The question probe counts; however the questions are read, the verdict
// stays PASS.
TEST(SelftestDriver, QuestionProbeCountsButNeverDecides) {
  std::vector<Cap> caps;
  // The keys are listed out of byte order on purpose: the questions must arrive sorted by key, not
  // in catalogue order.
  for (const char* key : {"own", "alternative", "other", "notice"}) {
    Cap cap = solved(key);
    cap.question = std::string("question of ") + key;
    caps.push_back(cap);
  }
  // It has no question, so it is not asked, and example_questions stays at 4 for five
  // capabilities.
  caps.push_back(solved("unasked"));
  std::vector<std::string> asked;
  // The list is written without a lock, so this relies on the probe asking its questions one at a
  // time.
  auto ask = [&asked](std::string_view question) -> std::optional<AskedCapabilities> {
    asked.emplace_back(question);
    const std::string key(question.substr(std::string_view("question of ").size()));
    // A question with no reading still counts as asked; it just adds to neither hit count.
    if (key == "notice") return std::nullopt;
    AskedCapabilities reading;
    // Only "own" is read as itself, 1 of 4 or 25.0%. "alternative" is found among the
    // alternatives, which makes 2 of 4 or 50.0%. "other" meets its key only under another model's
    // id, and that must not count as a hit.
    reading.capability = {"fix", key == "own" ? key : std::string("elsewhere")};
    reading.alternatives = {{"other-model", key}, {"fix", key == "alternative" ? key : std::string("x")}};
    return reading;
  };
  const Report report = run({Model("fix", caps)}, {.ask = ask});
  EXPECT_EQ(lines_starting(report.out, "ASK "),
            std::vector<std::string>{"ASK example_questions=4 read_as_own_capability=1 (25.0%) own_in_top6=2 (50.0%)"});
  // Key order, bytes.
  EXPECT_EQ(asked, (std::vector<std::string>{"question of alternative", "question of notice", "question of other",
                                             "question of own"}));
  EXPECT_EQ(report.code, 0);
}

TEST(SelftestDriver, RowsFollowTheModelsWhateverOrderTheyFinish) {
  std::atomic<bool> second_done{false};
  Cap slow = solved("slow");
  slow.body = [&] {
    // Holds the first model back until the second has begun to compute. The wait ends after 2000
    // steps of 5 ms, about ten seconds, so a run that never overlaps the two cannot hang the test.
    for (int i = 0; i < 2000 && !second_done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The flag is set inside the body of fast, before that capability is finished. The extra 50 ms
    // gives the second model time to complete both of its capabilities first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  Cap fast = solved("fast");
  fast.body = [&] { second_done = true; };
  const Report report = run({Model("first", {slow}), Model("second", {fast, solved("more")})}, {.processors = 2});
  const std::size_t first = report.out.find("\nfirst ");
  const std::size_t second = report.out.find("\nsecond ");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_TRUE(summary(report).starts_with("SUMMARY models=2 capabilities=3 solved=3 ")) << summary(report);
  EXPECT_EQ(report.code, 0);
}

// One model's capabilities run on all the threads at once, and its lists
// keep the catalogue's order.
TEST(SelftestDriver, TheCapabilitiesOfOneModelRunOnAllThreads) {
  std::mutex mutex;
  std::condition_variable all_in;
  std::set<std::thread::id> threads;
  bool together = true;
  // Each capability blocks here until four different threads have arrived. A worker held in one
  // capability cannot take another, so the condition is met only if four workers are inside this
  // model at once.
  const auto meet = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
    all_in.notify_all();
    // The wait releases the mutex so that the others can enter, and holds it again when it
    // returns, which also protects together. After 20 seconds without the fourth thread it yields
    // false, and the test fails instead of hanging.
    together &= all_in.wait_for(lock, std::chrono::seconds(20), [&] { return threads.size() == 4; });
  };
  // The refusals are in the order b, a, so a list sorted by key would differ from the expected
  // one. The throwing capability meets too, because the fixture runs the body before it throws.
  std::vector<Cap> caps{refused("b", "no 1."), throwing("c"), refused("a", "no 2."), solved("d")};
  for (Cap& cap : caps) cap.body = meet;
  const Report report = run({Model("fix", caps)}, {.processors = 4});
  EXPECT_TRUE(together);
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_EQ(lines_starting(report.out, "  not answered: "),
            (std::vector<std::string>{"  not answered: fix/b: INVALID_INPUT no 1.",
                                      "  not answered: fix/a: INVALID_INPUT no 2."}));
  EXPECT_EQ(lines_starting(report.out, "  crashed: "), std::vector<std::string>{"  crashed: fix/c"});
  EXPECT_TRUE(summary(report).starts_with("SUMMARY models=1 capabilities=4 solved=1 not_answered=2 crashed=1 "))
      << summary(report);
}

// Only models of the catalogue are probed; a model without a catalogue row
// tests no capability.
TEST(SelftestDriver, ModelsOutsideTheCatalogueAreNotProbed) {
  // The question and the bad formula would each show up in the probes' counts if this model were
  // probed; the bad formula would also fail the run.
  Cap a = solved("a");
  a.question = "q";
  a.math = tree("bad");
  Model outside("outside", {a});
  outside.in_catalogue = false;
  const Report report = run({outside}, {.typeset_failure = [](const ov::Json&) { return "broken"; }});
  EXPECT_NE(report.out.find("\nASK example_questions=0 "), std::string::npos);
  // With no formulas the share is printed as 0.00%, so the zero divisor has to be handled. The
  // model still gets a table row, with zero capabilities, and the run passes.
  EXPECT_NE(report.out.find("\nMATH formulas=0 typeset=0 (0.00%) "), std::string::npos);
  EXPECT_NE(report.out.find("\noutside                        0       0"), std::string::npos);
  EXPECT_EQ(report.code, 0);
}

TEST(SelftestDriver, AnExceptionOutsideTheGuardStopsTheRun) {
  FakeClock fake;
  Streams streams;
  std::vector<Model> fixtures{Model("fix", {solved("a")})};
  SelftestSystem system = make_system(fixtures, fake, streams, {});
  const std::thread::id driver = std::this_thread::get_id();
  // The clock throws only on threads other than this one, so the driver's own readings work and
  // the failure comes from a worker, outside the code that catches a capability's exception. The
  // run then ends with code 1 and without a SUMMARY line.
  system.clock = [driver] {
    if (std::this_thread::get_id() != driver) throw std::runtime_error("clock broke");
    return std::chrono::nanoseconds(0);
  };
  EXPECT_EQ(run_selftest(system), 1);
  EXPECT_EQ(streams.err, "a scoped thread panicked\n");
  EXPECT_EQ(lines_starting(streams.out, "SUMMARY").size(), 0u);
}

// Runs the self-test with the address space too small for a 64 MiB stack,
// so that the first worker cannot start; ends the process with its code.
[[noreturn]] void run_without_room_for_a_stack() {
  FakeClock fake;
  Streams streams;
  std::vector<Model> fixtures{Model("fix", {solved("a")})};
  SelftestSystem system = make_system(fixtures, fake, streams, {});
  // The death test matches what the child process writes to its real standard error, so the
  // captured stream would not do here.
  system.err = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); };
  // The first number in statm is the process's total size in pages, counted here as 4096 bytes
  // each. The limit allows 16 MiB more: 50000 pages give 204800000 + 16777216 = 221577216 bytes.
  // That leaves room for small allocations but not for a 64 MiB stack.
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t limit = pages * 4096ul + (16ul << 20);
  const rlimit cap{limit, limit};
  // The limit holds for the whole process and the hard limit is lowered with it, so this function
  // belongs in a death test's child. The fixtures are built before this point, while memory is
  // still free.
  setrlimit(RLIMIT_AS, &cap);
  std::exit(run_selftest(system));
}

TEST(SelftestDriverDeathTest, AThreadThatCannotStartStopsTheRun) {
  // In this style the child runs the test binary afresh instead of continuing from a bare fork,
  // which matters for code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The trailing .+ requires some reason after the colon, without fixing the system's wording.
  EXPECT_EXIT(run_without_room_for_a_stack(), testing::ExitedWithCode(1), "a self-test thread starts: .+");
}

TEST(SelftestReport, NumbersAndColumns) {
  EXPECT_EQ(fixed_text(1234.4, 0), "1234");
  EXPECT_EQ(fixed_text(0.04, 1), "0.0");
  EXPECT_EQ(fixed_text(2.0 / 3.0, 2), "0.67");
  SelftestRow row;
  row.capabilities = 75;
  row.solved = 75;
  row.figures = 123;
  row.explained = 74;
  // Just above the half, so it rounds up to 98766 whatever the rule for exact ties.
  row.ms = 98765.5001;
  // An id wider than its column is neither cut nor run into the next number; the rest of the row
  // moves to the right.
  EXPECT_EQ(table_row("a-model-id-longer-than-the-column", row),
            "a-model-id-longer-than-the-column    75      75      123       74     98766\n");
}

}  // namespace
