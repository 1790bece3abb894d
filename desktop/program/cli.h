// The command line: what the arguments ask for, and the version and usage
// lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamsel {

struct CommandLine {
  enum class Action { Version, Usage, Selftest, Window };
  Action action = Action::Window;
  // For the window: the values following the first "--open", "--theme" and
  // "--ask" (none when the option is absent or is the last argument).
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
};

// Reads the arguments after the program name. Every argument is compared as a
// whole, case-sensitively; "-V"/"--version" anywhere wins over "-h"/"--help",
// which wins over "--selftest"; other arguments are ignored.
CommandLine read_command_line(const std::vector<std::string>& args);

// "Tamsel Brellan 1.2.0 (model brellan)".
std::string version_line();
// "usage: tamsel-brellan [--open <model>/<capability>] [--theme dark|light] [--ask "question"] | --selftest | --version".
std::string usage_line();

// Attaching to the console of the parent process: on this platform a program
// always writes to the streams it was started with, so there is nothing to do.
void attach_parent_console();

}  // namespace tamsel
