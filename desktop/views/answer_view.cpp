/*
 * Lays out a computed result as labels and framed rows, and prepares the strings they show.
 * answer_view branches on `solved`: an unsolved result ends after its caption and message, a
 * solved one goes through value_row for each output. The screen and the clipboard take different
 * strings: the row shows a shortened `text`, while the tooltip and the Copy button work from
 * `full_text`.
 */
#include "desktop/views/answer_view.h"

#include <imgui.h>

#include <charconv>
#include <cmath>

#include "desktop/look/fonts.h"
#include "desktop/look/layout.h"
#include "desktop/look/look.h"
#include "desktop/look/tab_order.h"
#include "desktop/look/widgets.h"

namespace tamsel {

namespace {

constexpr std::size_t kShownCharacters = 1500;

// Byte offset of the n-th character of UTF-8 text, or npos when it has fewer.
std::size_t character_offset(std::string_view text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte of the form 10xxxxxx continues a character and is not counted. In "éa" (C3 A9 61)
    // character 1 therefore starts at offset 2, and a cut made there cannot split a sequence.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count == n) return i;
    ++count;
  }
  return std::string_view::npos;
}

// A stop of the tab order, after its value.
void copy_digits_button(const ResultRow& row) {
  // The buttons share the label "Copy", so the row's address tells them apart. It has to stay the
  // same from frame to frame for a press and its release to count as one click.
  ImGui::PushID(&row);
  bool clicked = false;
  {
    TabStop stop("Copy", TabStopKind::Button);
    StateText state("Copy");
    clicked = ImGui::SmallButton("Copy");
    stop.drawn();
  }
  button_outline();
  item_tooltip("Copy every digit");
  ImGui::PopID();
  if (clicked) ImGui::SetClipboardText(copied_text(row).c_str());
}

// SmallButton drops only the vertical frame padding, so the horizontal padding still counts on
// both sides.
float small_button_width() {
  return ImGui::CalcTextSize("Copy").x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

void value_row(const ResultRow& row, const Palette& p) {
  const float available = ImGui::GetContentRegionAvail().x;
  const std::string shown = shown_value_text(row.text);
  const std::string unit = row.unit.empty() ? std::string() : " " + row.unit;
  const std::vector<TextRun> runs = {
      {row.symbol, FontFamily::Monospace, 17.0f, p.accent},
      {" = ", FontFamily::Monospace, 17.0f, p.muted},
      {shown, FontFamily::Bold, 19.0f, p.text},
      {unit, FontFamily::Proportional, 16.0f, p.text},
  };
  // The 60 pixels held back keep a long value from running under the Copy button at the right
  // edge.
  rich_label(runs, available - 60.0f);
  item_tooltip(row.full_text);
  right_aligned(small_button_width());
  copy_digits_button(row);
  if (!row.meaning.empty()) label(row.meaning, FontFamily::Proportional, kSmallSize, p.muted);
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string_view outcome_caption(std::string_view outcome) {
  struct Caption {
    std::string_view outcome;
    std::string_view caption;
  };
  static constexpr Caption kCaptions[] = {
      {"SOLVED", "Answer"},
      {"NO_SOLUTION", "No admissible answer"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
      {"AMBIGUOUS", "More than one reading"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"MISSING_INPUT", "A value is missing"},
      {"INVALID_INPUT", "An input cannot be used"},
  };
  for (const Caption& c : kCaptions) {
    if (c.outcome == outcome) return c.caption;
  }
  return "Not computed";
}

std::string timing_text(double elapsed_ms) {
  // NaN fails both comparisons below, so it gets its text before the decimals are chosen.
  if (std::isnan(elapsed_ms)) return "NaN ms";
  // Chosen before rounding: 0.5 gives "0.50 ms" and 12.34 gives "12.3 ms", but 99.96 still has one
  // decimal and gives "100.0 ms".
  const int decimals = elapsed_ms < 1.0 ? 2 : elapsed_ms < 100.0 ? 1 : 0;
  // The largest double has 309 digits before the point, so 400 bytes also hold a sign, the point
  // and two decimals.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, elapsed_ms, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "? ms";
  return std::string(buffer, end) + " ms";
}

std::string shown_value_text(std::string_view text) {
  const std::size_t cut = character_offset(text, kShownCharacters);
  // Text of exactly 1500 characters has no character at offset index 1500, so it stays whole; the
  // cut starts with 1501.
  if (cut == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, cut)) + " \u2026";
}

std::string copied_text(const ResultRow& row) {
  if (row.unit.empty()) return row.full_text;
  return row.full_text + " " + row.unit;
}

void answer_view(const ComputeResult& result, const Palette& p) {
  label(outcome_caption(result.outcome), FontFamily::Bold, 17.0f, result.solved ? p.good : p.bad);
  if (!result.solved) {
    label(result.message);
    return;
  }
  for (const ResultRow& row : result.rows) {
    {
      // The frame lives for this inner block, so the gap added after it falls outside the box.
      InsetFrame box(p.field_bg, 0, 8.0f, 12.0f, 8.0f);
      value_row(row, p);
    }
    add_space(2.0f);
  }
  if (!result.heading.empty()) label(result.heading, FontFamily::Proportional, kSmallSize, p.muted);
  if (!result.assumptions.empty()) {
    label("Assumes: " + join(result.assumptions, "; "), FontFamily::Proportional, kSmallSize, p.muted);
  }
  label("Computed in " + timing_text(result.elapsed_ms) + " on this computer.", FontFamily::Proportional, kSmallSize,
        p.muted);
}

}  // namespace tamsel
