// The line a window writes for the start-up benchmark once its first frame
// is presented, and the resident memory it reports. Header-only, so that the
// bare window the benchmark measures against shares it without linking any
// of the program.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tamsel {

// The process's resident memory in KiB (the second field of /proc/self/statm,
// in pages); 0 when it cannot be read.
inline long resident_kib() {
  char text[128] = {};
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  const std::size_t n = std::fread(text, 1, sizeof(text) - 1, f);
  std::fclose(f);
  const char* end = text + n;
  const char* space = std::find(static_cast<const char*>(text), end, ' ');
  long pages = 0;
  if (space == end || std::from_chars(space + 1, end, pages).ec != std::errc()) return 0;
  return pages * (sysconf(_SC_PAGESIZE) / 1024);
}

// Writes "first-frame <wall clock in ns> <resident KiB>" to standard output
// and ends the process at once. The caller has waited for the frame to be
// presented (glFinish).
[[noreturn]] inline void report_first_frame_and_exit() {
  std::timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  const std::string line = "first-frame " + std::to_string(ns) + " " + std::to_string(resident_kib()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace tamsel
