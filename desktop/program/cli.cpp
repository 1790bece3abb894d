/*
 * Turns the argument list into a CommandLine and builds the version and usage texts. The branches
 * are tried in order of precedence, and the window's option values are read only when none of the
 * actions before it matched.
 */
#include "desktop/program/cli.h"

#include <algorithm>
#include <string_view>

#include "desktop/model/model_data.h"
#include "desktop/version.h"

namespace tamsel {

namespace {

bool has_any(const std::vector<std::string>& args, std::string_view a, std::string_view b) {
  return std::any_of(args.begin(), args.end(), [&](const std::string& s) { return s == a || s == b; });
}

std::optional<std::string> value_of(const std::vector<std::string>& args, std::string_view option) {
  const auto it = std::find(args.begin(), args.end(), option);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  // The next argument is taken whatever it is: "--open --theme dark" gives open the value
  // "--theme" and theme the value "dark".
  return *(it + 1);
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine command;
  if (has_any(args, "-V", "--version")) {
    command.action = CommandLine::Action::Version;
  } else if (has_any(args, "-h", "--help")) {
    command.action = CommandLine::Action::Usage;
  } else if (std::find(args.begin(), args.end(), "--selftest") != args.end()) {
    command.action = CommandLine::Action::Selftest;
  } else {
    // The action keeps its default, Window; the values are not checked here.
    command.open = value_of(args, "--open");
    command.theme = value_of(args, "--theme");
    command.ask = value_of(args, "--ask");
  }
  return command;
}

std::string version_line() {
  return window_title() + " " + std::string(kVersion) + " (model " + std::string(kModelId) + ")";
}

std::string usage_line() {
  return "usage: " + app_id() +
         " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version";
}

void attach_parent_console() {}

}  // namespace tamsel
