// The self-test report: the totals over the models' rows and every line the
// report prints on standard output. Numbers are written with
// std::to_chars, fixed notation, padded to the columns of the table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/selftest/probes.h"
#include "desktop/selftest/worker.h"

namespace tamsel {

// At most this many entries of a list are printed; the SUMMARY counts all.
inline constexpr std::size_t kNotAnsweredShown = 40;
inline constexpr std::size_t kFiguresNotDrawnShown = 40;
inline constexpr std::size_t kTypesetFailuresShown = 20;

// The sums over the rows, the lists joined in row order and the slowest
// capability (the first of equal times stays).
struct SelftestTotals {
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  std::vector<std::string> not_answered;
  std::vector<std::string> crashed;
  std::vector<std::string> figures_not_drawn;
  double slowest_ms = 0.0;
  std::string slowest;

  void add(const SelftestRow& row);
};

// The SUMMARY line's figures beyond the totals.
struct SelftestRun {
  std::uint64_t models = 0;
  double seconds = 0.0;  // since the report began
  std::uint64_t threads = 0;
  bool pass = false;
};

// `value` with `decimals` digits after the point, rounded to nearest.
std::string fixed_text(double value, int decimals);

// Each function returns whole lines, each ending with a line feed.
std::string report_title(std::string_view window_title, std::string_view version, std::uint64_t models);
std::string table_header();
std::string table_row(std::string_view model_id, const SelftestRow& row);
// The not-answered, crashed and figure-not-drawn lines, within their limits.
std::string failure_lines(const SelftestTotals& totals);
std::string ask_line(const QuestionProbe& probe);
// The formula-not-typeset lines, within their limit, then the MATH line.
std::string math_lines(const TypesetProbe& probe);
std::string summary_line(const SelftestTotals& totals, const SelftestRun& run);

}  // namespace tamsel
