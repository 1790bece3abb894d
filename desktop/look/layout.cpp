/*
 * Helpers that place widgets and mixed-font text by reading and moving the Dear ImGui cursor, so
 * they must run inside an open window. The frame draws its content first and its background
 * afterwards, because the height is known only once the content has been laid out. Rich text goes
 * through two stages: runs are cut into words and packed into lines without drawing anything, then
 * the label reserves the resulting size and draws the pieces. Both stages look fonts up by family
 * and size, so measured and drawn widths agree within a frame.
 */
#include "desktop/look/layout.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "desktop/look/widgets.h"

namespace tamsel {

// --- Wrapping row and line end ------------------------------------------------------

WrapRow::WrapRow()
    : left_(ImGui::GetCursorPosX()), right_(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x) {}

// Call it before drawing each item, with that item's width. The first call leaves the cursor
// alone, so the row starts where it was constructed.
void WrapRow::item(float width) {
  if (first_) {
    first_ = false;
    return;
  }
  ImGui::SameLine();
  // SameLine has already added the item spacing, so the test includes the gap. NewLine then undoes
  // SameLine.
  if (ImGui::GetCursorPosX() + width > right_) {
    ImGui::NewLine();
    ImGui::SetCursorPosX(left_);
  }
}

void right_aligned(float width) {
  ImGui::SameLine();
  const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  // The maximum keeps an item that is too wide from sliding back over the one before it; it runs
  // past the right edge instead.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - width));
}

// --- Spinner ------------------------------------------------------------------------

void spinner(ImU32 colour) {
  const float size = ImGui::GetTextLineHeight();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const float radius = size * 0.5f - 2.0f;
  const ImVec2 centre(pos.x + size * 0.5f, pos.y + size * 0.5f);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Three quarters of a circle, turning at 6 radians per second, so about one turn a second.
  draw->PathArcTo(centre, radius, start, start + IM_PI * 1.5f, 24);
  draw->PathStroke(colour, 0, 2.0f);
}

// --- Inset frame ----------------------------------------------------------------------

InsetFrame::InsetFrame(ImU32 fill, ImU32 border, float radius, float margin_x, float margin_y)
    : start_(ImGui::GetCursorScreenPos()),
      width_(ImGui::GetContentRegionAvail().x),
      fill_(fill),
      border_(border),
      radius_(radius),
      margin_x_(margin_x),
      margin_y_(margin_y) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  splitter_.Split(draw, 2);
  // Content goes to channel 1, so that the background, drawn later into channel 0, ends up beneath
  // it after the merge.
  splitter_.SetCurrentChannel(draw, 1);
  ImGui::SetCursorScreenPos(ImVec2(start_.x + margin_x_, start_.y + margin_y_));
  ImGui::BeginGroup();
  const float inner = std::max(width_ - 2.0f * margin_x_, 1.0f);
  // The wrap position is relative to the window, whereas right_ below takes a screen coordinate. A
  // width of 300 with margins of 10 leaves 280 for the content.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
  ImGui::PushItemWidth(inner);
  right_.emplace(start_.x + margin_x_ + inner);
}

// Undoes the constructor's pushes in reverse order. EndGroup must come before the height is read,
// since it makes the whole content the last item.
InsetFrame::~InsetFrame() {
  right_.reset();
  ImGui::PopItemWidth();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + margin_y_;
  const ImVec2 end(start_.x + width_, bottom);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  splitter_.SetCurrentChannel(draw, 0);
  draw->AddRectFilled(start_, end, fill_, radius_);
  if ((border_ & IM_COL32_A_MASK) != 0) {
    // The half-pixel inset centres the one-pixel line on pixels, which keeps it sharp and inside
    // the fill.
    draw->AddRect(ImVec2(start_.x + 0.5f, start_.y + 0.5f), ImVec2(end.x - 0.5f, end.y - 0.5f), border_, radius_, 0,
                  1.0f);
  }
  splitter_.Merge(draw);
  // Submits the whole frame as one item, so the next widget starts below the bottom margin.
  ImGui::SetCursorScreenPos(start_);
  ImGui::Dummy(ImVec2(width_, bottom - start_.y));
}

// --- Rich text ------------------------------------------------------------------------

namespace {

struct RunFont {
  ImFont* font;
  float ascent;
  float descent;
};

RunFont run_font(const TextRun& run) {
  ImFont* font = find_font(run.family, run.size);
  if (font == nullptr) return RunFont{nullptr, run.size, 0.0f};
  const float scale = run.size / font->FontSize;
  // ImGui stores the descent as a negative number; here it becomes a positive distance below the
  // baseline.
  return RunFont{font, font->Ascent * scale, -font->Descent * scale};
}

float text_width(const RunFont& f, float size, std::string_view text) {
  if (f.font == nullptr || text.empty()) return 0.0f;
  return f.font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

// Skips UTF-8 continuation bytes, so a piece is never cut inside a character.
std::size_t next_char(std::string_view text, std::size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Places pieces line by line; a line's pieces share its baseline.
class LinePacker {
 public:
  LinePacker(const std::vector<TextRun>& runs, const std::vector<RunFont>& fonts, float wrap)
      : runs_(runs), fonts_(fonts), wrap_(std::max(wrap, 1.0f)) {}

  // Only the part without trailing spaces has to fit. With a wrap of 100 and x_ at 60, a word of
  // 38 that measures 42 with its space stays on the line, and x_ becomes 102.
  void add_word(std::size_t run, std::size_t begin, std::size_t end) {
    const std::string_view text = runs_[run].text;
    const std::string_view word = text.substr(begin, end - begin);
    std::size_t ink_end = word.find_last_not_of(' ');
    ink_end = ink_end == std::string_view::npos ? 0 : ink_end + 1;
    const float ink = text_width(fonts_[run], runs_[run].size, word.substr(0, ink_end));
    if (x_ > 0.0f && x_ + ink > wrap_) close_line();
    if (ink <= wrap_ - x_) {
      place(run, begin, end, text_width(fonts_[run], runs_[run].size, word));
      return;
    }
    add_by_characters(run, begin, end);
  }

  RichLayout finish() {
    close_line();
    layout_.height = top_;
    return std::move(layout_);
  }

 private:
  void add_by_characters(std::size_t run, std::size_t begin, std::size_t end) {
    const std::string_view text = runs_[run].text;
    std::size_t from = begin;
    while (from < end) {
      std::size_t to = from;
      float width = 0.0f;
      while (to < end) {
        const std::size_t next = next_char(text, to);
        const float w = text_width(fonts_[run], runs_[run].size, text.substr(from, next - from));
        // An empty line accepts one character even if it is wider than the wrap; otherwise the
        // loop would never advance.
        if (x_ + w > wrap_ && (to > from || x_ > 0.0f)) break;
        to = next;
        width = w;
      }
      if (to == from) {
        close_line();
        continue;
      }
      place(run, from, to, width);
      from = to;
      if (from < end) close_line();
    }
  }

  void place(std::size_t run, std::size_t begin, std::size_t end, float width) {
    if (!line_.empty() && line_.back().run == run && line_.back().end == begin) {
      line_.back().end = end;
    } else {
      line_.push_back(PlacedRun{run, begin, end, x_, 0.0f});
    }
    x_ += width;
    layout_.width = std::max(layout_.width, x_);
  }

  // Aligns baselines: with ascents of 20 and 12, the smaller piece starts 8 lower. Until then a
  // piece's y is a placeholder.
  void close_line() {
    if (line_.empty()) return;
    float ascent = 0.0f;
    float descent = 0.0f;
    for (const PlacedRun& p : line_) {
      ascent = std::max(ascent, fonts_[p.run].ascent);
      descent = std::max(descent, fonts_[p.run].descent);
    }
    for (PlacedRun& p : line_) {
      p.y = top_ + ascent - fonts_[p.run].ascent;
      layout_.pieces.push_back(p);
    }
    top_ += ascent + descent;
    line_.clear();
    x_ = 0.0f;
  }

  const std::vector<TextRun>& runs_;
  const std::vector<RunFont>& fonts_;
  float wrap_;
  float x_ = 0.0f;
  float top_ = 0.0f;
  std::vector<PlacedRun> line_;
  RichLayout layout_;
};

}  // namespace

RichLayout layout_rich_text(const std::vector<TextRun>& runs, float wrap_width) {
  std::vector<RunFont> fonts;
  fonts.reserve(runs.size());
  for (const TextRun& run : runs) fonts.push_back(run_font(run));
  LinePacker packer(runs, fonts, wrap_width);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string_view text = runs[r].text;
    std::size_t begin = 0;
    while (begin < text.size()) {
      std::size_t end = text.find(' ', begin);
      // A word takes its trailing spaces along, so "ab  cd" gives "ab  " and "cd"; leading spaces
      // form a word of their own.
      end = end == std::string_view::npos ? text.size() : text.find_first_not_of(' ', end);
      if (end == std::string_view::npos) end = text.size();
      packer.add_word(r, begin, end);
      begin = end;
    }
  }
  return packer.finish();
}

void rich_label(const std::vector<TextRun>& runs, float wrap_width) {
  const RichLayout layout = layout_rich_text(runs, wrap_width);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(std::max(layout.width, 1.0f), std::max(layout.height, 1.0f)));
  // The space is reserved before this test, so scrolling extents stay right when the drawing is
  // skipped.
  if (!ImGui::IsItemVisible()) return;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const PlacedRun& p : layout.pieces) {
    const TextRun& run = runs[p.run];
    ImFont* font = find_font(run.family, run.size);
    if (font == nullptr) continue;
    const char* text = run.text.data();
    draw->AddText(font, run.size, ImVec2(origin.x + p.x, origin.y + p.y), run.colour, text + p.begin, text + p.end);
  }
}

}  // namespace tamsel
