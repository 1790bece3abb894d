/*
 * Checks how read_command_line turns an argument list into one action plus optional option values,
 * and pins the exact version and usage texts. Tables and hand-written lists go in without a
 * program name in front, and the fields of the returned CommandLine are compared one by one. The
 * tests share no state, so they can run in any order.
 */
#include "desktop/program/cli.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tamsel {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ConsoleCommandsInTheirOrder) {
  struct Case {
    std::vector<std::string> args;
    Action action;
  };
  // Version outranks usage and usage outranks selftest, wherever they stand: "--selftest" before
  // "-V" still gives Version. Matching is exact and case-sensitive, so "--Version" and
  // "--version=1" open the window.
  const std::vector<Case> cases = {
      {{"--version"}, Action::Version},
      {{"-V"}, Action::Version},
      {{"--help", "--version"}, Action::Version},
      {{"--selftest", "-V"}, Action::Version},
      {{"--version", "--selftest"}, Action::Version},
      {{"-h"}, Action::Usage},
      {{"--selftest", "--help"}, Action::Usage},
      {{"--open", "--help"}, Action::Usage},
      {{"--selftest"}, Action::Selftest},
      {{"--open", "--selftest"}, Action::Selftest},
      {{}, Action::Window},
      {{"--Version"}, Action::Window},
      {{"--version=1"}, Action::Window},
      {{"-help"}, Action::Window},
      {{"-v"}, Action::Window},
      {{"--SELFTEST", "stray"}, Action::Window},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(read_command_line(c.args).action, c.action) << joined;
  }
}

TEST(CommandLine, OptionValuesFollowTheFirstOccurrence) {
  const CommandLine a = read_command_line({"--ask", "first", "--ask", "second"});
  EXPECT_EQ(a.ask, "first");
  EXPECT_EQ(a.open, std::nullopt);

  // "--theme" serves twice here: as the value of --open, and as an option that takes "dark".
  const CommandLine b = read_command_line({"--open", "--theme", "dark"});
  EXPECT_EQ(b.open, "--theme");
  EXPECT_EQ(b.theme, "dark");

  const CommandLine c = read_command_line({"--open", "brellan/lorentz_factor", "--theme"});
  EXPECT_EQ(c.open, "brellan/lorentz_factor");
  EXPECT_EQ(c.theme, std::nullopt) << "an option as the last argument has no value";

  // An empty argument is still a value, so open holds "" and not nullopt.
  const CommandLine d = read_command_line({"x", "--theme", "light", "--open", "", "--theme", "dark"});
  EXPECT_EQ(d.theme, "light");
  EXPECT_EQ(d.open, "");
  EXPECT_EQ(d.action, Action::Window);
}

TEST(CommandLine, Lines) {
  EXPECT_EQ(version_line(), "Tamsel Brellan 1.2.0 (model brellan)");
  EXPECT_EQ(usage_line(),
            "usage: tamsel-brellan [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | "
            "--selftest | --version");
}

}  // namespace
}  // namespace tamsel
