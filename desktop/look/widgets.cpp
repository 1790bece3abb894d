/*
 * Draws wrapped text, links and cards in the current Dear ImGui window. Text is broken into lines
 * by wrap_text, measured in the current font, and drawn with the toolkit's own wrapping off. Font,
 * right edge and card are scopes that change the window's state when made and put it back when
 * destroyed, so they must end in reverse order and in the window they began in. A card pushes a
 * wrap position that the text and links inside it read back as their width.
 */
#include "desktop/look/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "desktop/look/tab_order.h"
#include "desktop/look/text_wrap.h"

namespace tamsel {

FontScope::FontScope(FontFamily family, float size) {
  ImFont* font = find_font(family, size);
  if (font == nullptr) return;
  ImGui::PushFont(font);
  pushed_ = true;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  old_scale_ = window->FontWindowScale;
  const float points = font->FontSize * font->Scale;
  // The font found may have another size, and the window scale makes up the difference: for 11.5
  // wanted, a font of 23 at Scale 1 gets 0.5, and at Scale 0.5 it needs none.
  if (points != size) ImGui::SetWindowFontScale(size / points);
}

FontScope::~FontScope() {
  if (!pushed_) return;
  // The scale belongs to the window, not to the pushed font, so popping the font alone would leave
  // later text scaled.
  ImGui::SetWindowFontScale(old_scale_);
  ImGui::PopFont();
}

namespace {

// Text wrapped at the current wrap position (the content region's edge when
// none is set), with the lines broken by wrap_lines rather than by the
// toolkit, which would break after the '.' of a number.
void wrapped_text(std::string_view text) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Negative means no wrapping, for which CalcWrapWidthForPos returns a width of 0; given 0 it
  // measures to the right edge of WorkRect, the one ContentRight moves.
  const float wrap_pos = window->DC.TextWrapPos < 0.0f ? 0.0f : window->DC.TextWrapPos;
  const float width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos);
  const std::string lines = wrap_text(text, width, font_text_width(ImGui::GetFont(), ImGui::GetFontSize()));
  ImGui::PushTextWrapPos(-1.0f);
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
  ImGui::PopTextWrapPos();
}

}  // namespace

TextWidth font_text_width(ImFont* font, float size) {
  return [font, size](std::string_view piece) {
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, piece.data(), piece.data() + piece.size()).x;
  };
}

void label(std::string_view text, FontFamily family, float size, ImU32 colour) {
  FontScope font(family, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  wrapped_text(text);
  ImGui::PopStyleColor();
}

void label(std::string_view text) { wrapped_text(text); }

void section_caption(std::string_view text, ImU32 colour) { label(text, FontFamily::Bold, 11.5f, colour); }

void add_space(float pixels) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + pixels); }

// The button inside is called "link" every time, so links in the same id scope are told apart by
// id_text alone, and it has to differ between them.
bool link(std::string_view text, std::string_view id_text, ImU32 colour, bool tab_stop) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  float wrap_width = 0.0f;
  if (window->DC.TextWrapPos >= 0.0f) {
    wrap_width = ImGui::CalcWrapWidthForPos(pos, window->DC.TextWrapPos);
  } else {
    wrap_width = ImGui::GetContentRegionAvail().x;
  }
  const std::string lines = wrap_text(text, wrap_width, font_text_width(font, size));
  const char* begin = lines.data();
  const char* end = lines.data() + lines.size();
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end);

  ImGui::PushID(id_text.data(), id_text.data() + id_text.size());
  // InvisibleButton does not accept a zero width, which an empty text has; its height is already
  // one line.
  const ImVec2 box(text_size.x > 0 ? text_size.x : 1.0f, text_size.y);
  bool clicked = false;
  if (tab_stop) {
    TabStop stop("link", TabStopKind::Button);
    clicked = ImGui::InvisibleButton("link", box);
    stop.drawn();
  } else {
    ArrowsPassOver keys;
    clicked = ImGui::InvisibleButton("link", box);
  }
  ImGui::PopID();
  ImGui::RenderNavHighlight(ImRect(pos, ImVec2(pos.x + box.x, pos.y + box.y)), ImGui::GetItemID());
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddText(font, size, pos, colour, begin, end);
  if (hovered) {
    // Underline each wrapped line.
    const float line_height = size;
    // Text lines follow each other at the font size, without item spacing. At size 14 from y = 100
    // the underlines lie at 112.5 and 126.5 (112.88 and 126.88 floored, plus a half).
    float y = pos.y;
    for (const char* line = begin; line < end;) {
      const char* line_end = std::find(line, end, '\n');
      const ImVec2 line_size = font->CalcTextSizeA(size, FLT_MAX, 0.0f, line, line_end);
      const float underline_y = IM_FLOOR(y + line_height * 0.92f) + 0.5f;
      draw->AddLine(ImVec2(pos.x, underline_y), ImVec2(pos.x + line_size.x, underline_y), colour, 1.0f);
      y += line_height;
      line = line_end == end ? end : line_end + 1;
    }
  }
  return clicked;
}

// Takes a screen coordinate. Wrapping reads WorkRect and GetContentRegionAvail reads
// ContentRegionRect, so moving only one would make text and widgets disagree about the edge.
ContentRight::ContentRight(float right_x) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  old_work_ = window->WorkRect.Max.x;
  old_content_ = window->ContentRegionRect.Max.x;
  window->WorkRect.Max.x = right_x;
  window->ContentRegionRect.Max.x = right_x;
}

ContentRight::~ContentRight() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->WorkRect.Max.x = old_work_;
  window->ContentRegionRect.Max.x = old_content_;
}

Card::Card(const Palette& palette, float width)
    : palette_(palette), start_(ImGui::GetCursorScreenPos()), width_(width), content_width_(width - 2 * kCardMargin) {
  // PushItemWidth reads 0 as the default width and a negative value as a distance from the right
  // edge, so a card narrower than its margins must not pass those on.
  if (content_width_ < 1.0f) content_width_ = 1.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The height is known only after the contents, so they go to channel 1 and the destructor paints
  // the background into channel 0, beneath them. A draw list's split cannot be nested, so neither
  // can cards in one window.
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(start_.x + kCardMargin, start_.y + kCardMargin));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + content_width_);
  ImGui::PushItemWidth(content_width_);
  right_.emplace(start_.x + kCardMargin + content_width_);
}

Card::~Card() {
  right_.reset();
  ImGui::PopItemWidth();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + kCardMargin;
  const ImVec2 end(start_.x + width_, bottom);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->ChannelsSetCurrent(0);
  draw->AddRectFilled(start_, end, palette_.surface, kCardRadius);
  draw->AddRect(ImVec2(start_.x + 0.5f, start_.y + 0.5f), ImVec2(end.x - 0.5f, end.y - 0.5f), palette_.border,
                kCardRadius, 0, 1.0f);
  draw->ChannelsMerge();
  // The group covered only the contents; this item claims the whole card, margins included, so
  // that the layout goes on below its bottom edge.
  ImGui::SetCursorScreenPos(start_);
  ImGui::Dummy(ImVec2(width_, bottom - start_.y));
}

}  // namespace tamsel
