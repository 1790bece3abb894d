// The tamsel-brellan executable: the version and usage lines, the self-test,
// or the window.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/embedded.h"
#include "desktop/model/model_data.h"
#include "desktop/platform/heap.h"
#include "desktop/program/cli.h"
#include "desktop/program/window.h"
#include "desktop/selftest/main.h"
#include "desktop/views/frame.h"

namespace {

void print_line(std::FILE* stream, const std::string& text) {
  // Written by length, so the text is never read as a format string; the flush puts it out at once
  // even when the stream is a pipe or a file.
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

// Returns the exit status: 0 for version, usage and a window closed normally, the self-test's own
// result, or 1 when the window could not open.
int run(const std::vector<std::string>& args) {
  using namespace tamsel;
  const CommandLine command = read_command_line(args);
  switch (command.action) {
    case CommandLine::Action::Version:
      attach_parent_console();
      print_line(stdout, version_line());
      return 0;
    case CommandLine::Action::Usage:
      attach_parent_console();
      print_line(stdout, usage_line());
      return 0;
    case CommandLine::Action::Selftest:
      attach_parent_console();
      return selftest();
    case CommandLine::Action::Window: break;
  }

  WindowSettings settings;
  settings.title = window_title();
  settings.app_id = app_id();
  settings.icon_png = ov::data::file("icon.png");
  // The lambda holds command by reference and may run on the preparation's thread; run_window
  // joins that thread before it returns, so command is still alive.
  const std::optional<std::string> error = run_window(settings, [&](GuiContext& gui) {
    return create_app(command.open, command.theme, command.ask, gui);
  });
  if (error) {
    attach_parent_console();
    print_line(stderr, "Tamsel could not open its window: " + *error);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the argument strings, the first thing main itself allocates.
  tamsel::keep_figure_buffers_in_heap();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  try {
    return run(args);
  } catch (const std::exception& e) {
    // A defect in the built-in data (or any other failure on the main
    // thread) stops the program with its message.
    print_line(stderr, e.what());
    // Differs from the 1 that run returns when the window does not open.
    return 101;
  }
}
