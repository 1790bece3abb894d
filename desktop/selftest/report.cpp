/*
 * Turns the self-test's counts and lists into the lines of its report. Rows are first summed into
 * SelftestTotals, then the line functions format those totals and the probes' counts as returned
 * text; nothing here prints or keeps state between calls. Counts go through count_text and
 * fractions through fixed_text, both on std::to_chars, so the locale cannot change the digits. The
 * table's header and rows share table_line, which keeps their columns aligned.
 */
#include "desktop/selftest/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace tamsel {

namespace {

// A 64-bit count has at most 20 digits, so the buffer of 24 holds any value.
std::string count_text(std::uint64_t n) {
  std::array<char, 24> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
  return std::string(buffer.data(), ec == std::errc() ? end : buffer.data());
}

// Text as wide as the column or wider comes back whole: a long number pushes the later columns to
// the right and loses no digits. Widths count bytes, not characters.
std::string pad_left(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string pad_right(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// 100 × part / max(whole, 1).
double percent(std::uint64_t part, std::uint64_t whole) {
  // With `whole` at 0 the divisor becomes 1, so 0 of 0 gives 0 and not NaN; 3 of 8 gives 37.5.
  return 100.0 * static_cast<double>(part) / static_cast<double>(std::max<std::uint64_t>(whole, 1));
}

// Entries past the limit are dropped without a mark in the output; passing the list's own size as
// the limit prints it in full.
void append_listed(std::string& out, std::string_view prefix, std::span<const std::string> entries,
                   std::size_t limit) {
  for (std::size_t i = 0; i < entries.size() && i < limit; ++i) out.append(prefix).append(entries[i]).append("\n");
}

std::string table_line(std::string_view first, std::string caps, std::string solved, std::string figures,
                       std::string explain, std::string ms) {
  // The widths and the five single spaces make a line of 68 bytes before the line feed, as long as
  // no cell overflows its column.
  return pad_right(std::string(first), 26) + " " + pad_left(std::move(caps), 5) + " " +
         pad_left(std::move(solved), 7) + " " + pad_left(std::move(figures), 8) + " " +
         pad_left(std::move(explain), 8) + " " + pad_left(std::move(ms), 9) + "\n";
}

}  // namespace

void SelftestTotals::add(const SelftestRow& row) {
  capabilities += row.capabilities;
  solved += row.solved;
  figures += row.figures;
  capabilities_with_figures += row.capabilities_with_figures;
  explained += row.explained;
  not_answered.insert(not_answered.end(), row.not_answered.begin(), row.not_answered.end());
  crashed.insert(crashed.end(), row.crashed.begin(), row.crashed.end());
  figures_not_drawn.insert(figures_not_drawn.end(), row.figures_not_drawn.begin(), row.figures_not_drawn.end());
  // Strictly greater, starting from 0.0: rows of 12, 30 and 30 ms keep the name from the second
  // row, and when no time exceeds 0 the name stays empty.
  if (row.slowest_ms > slowest_ms) {
    slowest_ms = row.slowest_ms;
    slowest = row.slowest;
  }
}

std::string fixed_text(double value, int decimals) {
  // The largest double has 309 digits before the point in fixed notation; with a sign and the
  // point that leaves room for 89 decimals.
  std::array<char, 400> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  // After a failed conversion the buffer's contents are unspecified, so the text is made empty and
  // nothing from the buffer is used.
  return std::string(buffer.data(), ec == std::errc() ? end : buffer.data());
}

std::string report_title(std::string_view window_title, std::string_view version, std::uint64_t models) {
  return std::string(window_title) + " " + std::string(version) + " self-test: " + count_text(models) + " models\n";
}

std::string table_header() { return table_line("model", "caps", "solved", "figures", "explain", "ms"); }

std::string table_row(std::string_view model_id, const SelftestRow& row) {
  return table_line(model_id, count_text(row.capabilities), count_text(row.solved), count_text(row.figures),
                    count_text(row.explained), fixed_text(row.ms, 0));
}

std::string failure_lines(const SelftestTotals& totals) {
  std::string out;
  append_listed(out, "  not answered: ", totals.not_answered, kNotAnsweredShown);
  // The limit is the list's own size, so unlike the other two lists the crashes are printed
  // without a cut.
  append_listed(out, "  crashed: ", totals.crashed, totals.crashed.size());
  append_listed(out, "  figure not drawn: ", totals.figures_not_drawn, kFiguresNotDrawnShown);
  return out;
}

std::string ask_line(const QuestionProbe& probe) {
  // Both percentages take the questions asked as their whole: 45 of 60 prints as 45 (75.0%).
  return "ASK example_questions=" + count_text(probe.questions) + " read_as_own_capability=" +
         count_text(probe.own) + " (" + fixed_text(percent(probe.own, probe.questions), 1) +
         "%) own_in_top6=" + count_text(probe.own_in_top) + " (" +
         fixed_text(percent(probe.own_in_top, probe.questions), 1) + "%)\n";
}

std::string math_lines(const TypesetProbe& probe) {
  std::string out;
  append_listed(out, "  formula not typeset: ", probe.failures, kTypesetFailuresShown);
  // The subtraction is unsigned, so `typeset` must not exceed `formulas` or it would wrap to a
  // huge number. With 200 formulas and 197 typeset the line says 98.50% and shown_as_text=3. The
  // failed count also takes in condition trees, so it need not equal shown_as_text.
  out += "MATH formulas=" + count_text(probe.formulas) + " typeset=" + count_text(probe.typeset) + " (" +
         fixed_text(percent(probe.typeset, probe.formulas), 2) + "%) shown_as_text=" +
         count_text(probe.formulas - probe.typeset) +
         " conditions=" + count_text(probe.conditions) +
         " conditions_with_typeset_math=" + count_text(probe.conditions_with_typeset_math) +
         " failed=" + count_text(probe.failures.size()) + "\n";
  return out;
}

std::string summary_line(const SelftestTotals& totals, const SelftestRun& run) {
  // The verdict is taken from `run.pass` as given; it is not derived from the totals printed
  // beside it.
  return "SUMMARY models=" + count_text(run.models) + " capabilities=" + count_text(totals.capabilities) +
         " solved=" + count_text(totals.solved) + " not_answered=" + count_text(totals.not_answered.size()) +
         " crashed=" + count_text(totals.crashed.size()) + " figures=" + count_text(totals.figures) +
         " (capabilities with figures " + count_text(totals.capabilities_with_figures) +
         ") figures_not_drawn=" + count_text(totals.figures_not_drawn.size()) +
         " explained=" + count_text(totals.explained) + " slowest=" + fixed_text(totals.slowest_ms, 0) + "ms (" +
         totals.slowest + ") total=" + fixed_text(run.seconds, 1) + "s threads=" + count_text(run.threads) +
         " => " + (run.pass ? "PASS" : "FAIL") + "\n";
}

}  // namespace tamsel
