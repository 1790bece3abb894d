// Layouts the views need beyond Dear ImGui's own: a row that wraps its
// items, the right-hand end of a line, a spinner at the text height, a
// framed box that can sit inside a card, and a wrapping label of runs in
// several fonts.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/look/fonts.h"
#include "desktop/look/widgets.h"

namespace tamsel {

// A horizontal row whose items move to the next line when they do not fit.
// Call item(width) before each item with the width it will take.
class WrapRow {
 public:
  WrapRow();
  void item(float width);

 private:
  float left_;   // the row's left edge, in window coordinates
  float right_;  // the right edge items must stay within
  bool first_ = true;
};

// Places the next item of `width` at the right end of the current line.
void right_aligned(float width);

// A spinner drawn by hand, as high as the current text, in `colour`.
void spinner(ImU32 colour);

// A box with a fill, an optional 1-pixel border, rounded corners and inner
// margins, as wide as the available width. Unlike Card it nests inside a
// card: it splits the draw list with a splitter of its own.
class InsetFrame {
 public:
  // A border of alpha 0 draws none.
  InsetFrame(ImU32 fill, ImU32 border, float radius, float margin_x, float margin_y);
  ~InsetFrame();
  InsetFrame(const InsetFrame&) = delete;
  InsetFrame& operator=(const InsetFrame&) = delete;

 private:
  ImDrawListSplitter splitter_;
  ImVec2 start_;
  float width_;
  ImU32 fill_;
  ImU32 border_;
  float radius_;
  float margin_x_;
  float margin_y_;
  std::optional<ContentRight> right_;
};

// One run of a rich label: text in a family, size and colour.
struct TextRun {
  std::string_view text;
  FontFamily family;
  float size;
  ImU32 colour;
};

// A piece of a rich label placed on a line.
struct PlacedRun {
  std::size_t run;          // index of its run
  std::size_t begin, end;   // bytes of the run's text
  float x, y;               // top-left, from the label's top-left
};

struct RichLayout {
  std::vector<PlacedRun> pieces;
  float width = 0.0f;
  float height = 0.0f;
};

// Lays the runs out wrapped at wrap_width: lines break after spaces, and a
// word wider than a line breaks between characters. Runs of one line share
// its baseline.
RichLayout layout_rich_text(const std::vector<TextRun>& runs, float wrap_width);

// Draws the runs as one item (hover tests apply to the whole text).
void rich_label(const std::vector<TextRun>& runs, float wrap_width);

}  // namespace tamsel
