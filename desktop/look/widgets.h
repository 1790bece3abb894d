// Small drawing helpers the views share: text in a font family and size,
// cards, links and explicit spacing.
#pragma once

#include <imgui.h>

#include <optional>
#include <string_view>

#include "desktop/look/fonts.h"
#include "desktop/look/text_wrap.h"
#include "desktop/look/visuals.h"

namespace tamsel {

// Makes (family, size) the current font until the guard ends.
class FontScope {
 public:
  FontScope(FontFamily family, float size);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  bool pushed_ = false;
  float old_scale_ = 1.0f;
};

// The width of text in a font at a size (in points), as the toolkit
// measures it, for wrap_lines.
TextWidth font_text_width(ImFont* font, float size);

// A label in a family, size and colour, wrapped at the current wrap position.
void label(std::string_view text, FontFamily family, float size, ImU32 colour);
// A label in the body style and the default text colour.
void label(std::string_view text);
// A section's caption ("Holds when", "Figures for these inputs"): a label at
// 11.5 points in the family "bold".
void section_caption(std::string_view text, ImU32 colour);

// Space in the layout direction, in addition to the item spacing.
void add_space(float pixels);

// A link: the text in the accent colour, underlined while hovered; true when
// clicked or activated from the keyboard. id_text gives the widget its id.
// Pressing a link leaves the page, so the arrow keys pass over it; one
// that is a `tab_stop` is reached by Tab instead, and shows the focus
// outline while it has the focus.
bool link(std::string_view text, std::string_view id_text, ImU32 colour, bool tab_stop = false);

// Ends the available content width at a screen x until the guard ends, so
// that widgets sized by the available width stay inside a box.
class ContentRight {
 public:
  explicit ContentRight(float right_x);
  ~ContentRight();
  ContentRight(const ContentRight&) = delete;
  ContentRight& operator=(const ContentRight&) = delete;

 private:
  float old_work_;
  float old_content_;
};

// A card: fill, 1-pixel border, corner radius 10, inner margin 16, no shadow,
// as wide as given. Cards cannot be nested.
class Card {
 public:
  Card(const Palette& palette, float width);
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

 private:
  const Palette& palette_;
  ImVec2 start_;
  float width_;
  float content_width_;
  std::optional<ContentRight> right_;
};

inline constexpr float kCardMargin = 16.0f;
inline constexpr float kCardRadius = 10.0f;
inline constexpr float kCardGap = 10.0f;

}  // namespace tamsel
