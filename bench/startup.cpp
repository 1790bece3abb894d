// bench-deps: ov_base
// Start-up of the window: from exec of tamsel-brellan to its first presented
// frame, and the process's resident memory at that moment, against the same
// for a bare GLFW window with an OpenGL 3 context and one cleared frame
// (bench_bare_window, beside this program), on the same display in the same
// run. Each iteration starts the executable with TAMSEL_EXIT_AFTER_FIRST_FRAME
// set; the program then writes "first-frame <wall clock in ns> <resident
// KiB>" and ends, as the bare window always does.
//
// Beside them, the wall time of a whole "--selftest" run, which needs no
// display.
//
// The window needs a display (run under xvfb-run); skipped without DISPLAY. The
// executable is TAMSEL_EXE when set, else ../desktop/tamsel-brellan beside
// this program's build folder; the bare window is TAMSEL_BARE_EXE when set.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The folder of this benchmark program.
std::string own_folder() {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) return ".";
  self.resize(static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

std::string executable_path() {
  if (const char* exe = std::getenv("TAMSEL_EXE"); exe != nullptr && *exe != '\0') return exe;
  return own_folder() + "/../desktop/tamsel-brellan";
}

std::string bare_window_path() {
  if (const char* exe = std::getenv("TAMSEL_BARE_EXE"); exe != nullptr && *exe != '\0') return exe;
  return own_folder() + "/bench_bare_window";
}

long long wall_clock_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct FirstFrame {
  long long at_ns = 0;
  long long resident_kib = 0;
};

// "first-frame <ns> <KiB>" somewhere in the child's output.
std::optional<FirstFrame> read_report(std::string_view out) {
  const std::size_t at = out.find("first-frame ");
  if (at == std::string_view::npos) return std::nullopt;
  const char* p = out.data() + at + 12;
  const char* end = out.data() + out.size();
  FirstFrame frame;
  auto r = std::from_chars(p, end, frame.at_ns);
  if (r.ec != std::errc() || r.ptr == end) return std::nullopt;
  r = std::from_chars(r.ptr + 1, end, frame.resident_kib);
  if (r.ec != std::errc()) return std::nullopt;
  return frame;
}

// Starts the executable once, with one option or none; the time of the exec
// call and the report.
std::optional<FirstFrame> start_once(const std::string& exe, const std::string& option, long long* started_ns) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.emplace_back("TAMSEL_EXIT_AFTER_FIRST_FRAME=1");
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string arg0 = exe;
  std::string arg1 = option;
  char* argv[] = {arg0.data(), option.empty() ? nullptr : arg1.data(), nullptr};
  pid_t pid = 0;
  *started_ns = wall_clock_ns();
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(pipe_fds[0], buffer, sizeof(buffer))) > 0) out.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(pipe_fds[0]);
  return read_report(out);
}

// Starts `exe` once per iteration; the time to its first frame.
void time_first_frame(benchmark::State& state, const std::string& exe, const std::string& option = "") {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("DISPLAY is not set: run under xvfb-run -a -s \"-screen 0 1600x1000x24\"");
    return;
  }
  double resident_mb = 0.0;
  for (auto _ : state) {
    long long started = 0;
    const std::optional<FirstFrame> frame = start_once(exe, option, &started);
    if (!frame) {
      state.SkipWithError(("no first-frame report from " + exe).c_str());
      return;
    }
    state.SetIterationTime(static_cast<double>(frame->at_ns - started) * 1e-9);
    resident_mb = static_cast<double>(frame->resident_kib) / 1024.0;
  }
  state.counters["resident_MiB"] = resident_mb;
}

void BM_BareWindowToFirstFrame(benchmark::State& state) { time_first_frame(state, bare_window_path()); }
void BM_BareWindowTexturedToFirstFrame(benchmark::State& state) {
  time_first_frame(state, bare_window_path(), "--textured");
}
void BM_StartupToFirstFrame(benchmark::State& state) { time_first_frame(state, executable_path()); }

// The whole of "tamsel-brellan --selftest", its report read and dropped
// (no display needed): the wall time of one run.
void BM_Selftest(benchmark::State& state) {
  const std::string exe = executable_path();
  for (auto _ : state) {
    long long started = 0;
    (void)start_once(exe, "--selftest", &started);
    state.SetIterationTime(static_cast<double>(wall_clock_ns() - started) * 1e-9);
  }
}
BENCHMARK(BM_Selftest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The bare window first (cleared, then with one textured quad), then the
// program, each eleven times.
BENCHMARK(BM_BareWindowToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareWindowTexturedToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

}  // namespace
