/*
 * Draws the ask field and the cards that report how a question was read. ask_box edits
 * app.ask_text and hands a click or Enter to submit_ask; the cards change no state and return the
 * capability whose link was clicked, leaving the caller to open it. Both cards end in
 * capability_links, which lays its links out in the WrapRow that the caption began. The question
 * itself is drawn by slanted_label, which writes to the window's draw list directly and then moves
 * the new vertices.
 */
#include "desktop/views/ask_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/app/actions.h"
#include "desktop/look/fonts.h"
#include "desktop/look/layout.h"
#include "desktop/look/look.h"
#include "desktop/look/tab_order.h"
#include "desktop/look/text_field.h"
#include "desktop/look/text_wrap.h"
#include "desktop/look/widgets.h"
#include "desktop/model/search_glue.h"
#include "desktop/views/top_row.h"
#include "engine/base/unicode.h"

namespace tamsel {

namespace {

bool enter_pressed() {
  // Key repeat is off, so holding Enter counts as one press.
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

float text_width(std::string_view text, FontFamily family, float size) {
  const ImFont* font = find_font(family, size);
  // Without a font the width is 0, and the row then places the label as if it took no room.
  if (font == nullptr) return 0.0f;
  // FLT_MAX and a wrap width of 0 measure the text as one unbroken line.
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

// A label placed as the next item of a wrapping row.
void row_label(WrapRow& row, std::string_view text, FontFamily family, float size, ImU32 colour) {
  // A text wider than the line is announced at the room left, since the label wraps inside it.
  row.item(std::min(text_width(text, family, size), ImGui::GetContentRegionAvail().x));
  label(text, family, size, colour);
}

float ascent(FontFamily family, float size) {
  const ImFont* font = find_font(family, size);
  // Ascent is stored for the font's own FontSize and is scaled to the size drawn: 20 at 24 pixels
  // becomes 10 at 12.
  return font != nullptr ? font->Ascent * size / font->FontSize : 0.0f;
}

// Links to capability rows in the small text style, as items of a row that
// began at `left` with a caption in the body style; returns the clicked one.
// They are stops of the tab order.
std::optional<CapabilityRef> capability_links(WrapRow& row, float left, const std::vector<HitRow>& hits,
                                              std::string_view same_model, const Palette& p) {
  std::optional<CapabilityRef> chosen;
  // Beside the caption a link sits on the caption's baseline.
  const float drop = ascent(FontFamily::Proportional, kBodySize) - ascent(FontFamily::Proportional, kSmallSize);
  // Must be in force before the loop, because CalcTextSize below measures with the current font.
  FontScope small(FontFamily::Proportional, kSmallSize);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const HitRow& hit = hits[i];
    const std::string text = hit_link_text(hit, same_model);
    row.item(std::min(ImGui::CalcTextSize(text.c_str()).x, ImGui::GetContentRegionAvail().x));
    // Only the first link can stand right after the larger caption. If it wrapped, the cursor is
    // back at `left` and needs no drop; the half pixel absorbs rounding.
    if (i == 0 && ImGui::GetCursorPosX() > left + 0.5f) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + drop);
    // The index keeps the ids distinct even when the same capability is listed twice.
    const std::string id = std::string(hit.model_id) + "/" + hit.key + "#" + std::to_string(i);
    // The loop goes on after a click, so the remaining links are still drawn in that frame.
    if (link(text, id, p.accent, true)) chosen = CapabilityRef(std::string(hit.model_id), hit.key);
  }
  return chosen;
}

std::string_view page_model(const CapabilityPage& page) {
  return page.model_entry != nullptr ? page.model_entry->id : page.form.model_id;
}

// Moves a glyph quad's vertices right by their height above the baseline
// of the quad's line, times the slant.
void shear_glyphs(ImDrawList& draw, int first_vertex, float top, float line_height, float ascent) {
  ImDrawVert* vertices = draw.VtxBuffer.Data;
  const int end = draw.VtxBuffer.Size;
  // Starts at the first vertex of the new text, so whatever was drawn earlier in the same list
  // keeps its shape.
  for (int quad = first_vertex; quad + 4 <= end; quad += 4) {
    // Every glyph is one quad: top-left, top-right, bottom-right, bottom-left.
    const float middle = (vertices[quad].pos.y + vertices[quad + 2].pos.y) * 0.5f;
    // The quad's middle decides its line: with top 100 and line height 16, a middle at 124 gives
    // floor(1.5) = 1, a line that starts at 116.
    const float line = std::floor((middle - top) / line_height);
    const float baseline = top + line * line_height + ascent;
    // A vertex 10 pixels above the baseline moves about 2.1 to the right; one below it, as in a
    // descender, moves left.
    for (int v = quad; v < quad + 4; ++v) vertices[v].pos.x += (baseline - vertices[v].pos.y) * kSlant;
  }
}

}  // namespace

// --- Ask field ------------------------------------------------------------------------

float ask_field_width(float available) { return std::max(available - 190.0f, 160.0f) - 70.0f; }

void ask_box(App& app, GuiContext& gui) {
  // Kept because both controls are centred in the row from this height, each with its own frame
  // height.
  const float row_top = ImGui::GetCursorPosY();
  const float width = ask_field_width(ImGui::GetContentRegionAvail().x);
  bool entered = false;
  {
    // Pushed before GetFrameHeight is read, which depends on this padding.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, 5.0f));
    ImGui::SetCursorPosY(row_top + (kTopRowHeight - ImGui::GetFrameHeight()) * 0.5f);
    ImGui::SetNextItemWidth(width);
    text_field("##ask", kAskHint.data(), app.ask_text);
    // Both tests are needed: the field also deactivates on a click elsewhere, which must not ask.
    // The call refers to the last item, so it has to follow the field directly.
    entered = ImGui::IsItemDeactivated() && enter_pressed();
    ImGui::PopStyleVar();
  }
  bool clicked = false;
  {
    ImGui::SameLine();
    FontScope font(FontFamily::Proportional, kButtonSize);
    ImGui::SetCursorPosY(row_top + (kTopRowHeight - ImGui::GetFrameHeight()) * 0.5f);
    ImGui::BeginDisabled(ov::uni::is_blank(app.ask_text));
    {
      // Enter in the field asks; an arrow never does.
      ArrowsPassOver keys;
      StateText state("Ask");
      clicked = ImGui::Button("Ask");
    }
    if (!ov::uni::is_blank(app.ask_text)) state_outline(ImGui::GetColorU32(ImGuiCol_ButtonHovered), ImGui::GetStyle().FrameRounding);
    ImGui::EndDisabled();
  }
  // Runs after EndDisabled, so a change of the ask text cannot fall between the two blank tests
  // above.
  if (clicked || entered) submit_ask(app, gui);
}

// --- Notice card ----------------------------------------------------------------------

std::optional<CapabilityRef> ask_notice_card(const AskNotice& notice, std::string_view ask_text, const Palette& p) {
  label("Not read", FontFamily::Bold, kBodySize, ImGui::GetColorU32(ImGuiCol_Text));
  slanted_label(your_question(ask_text), p.muted);
  label(notice.message, FontFamily::Proportional, kBodySize, p.bad);
  if (notice.hits.empty()) return std::nullopt;
  return closest_capabilities(notice.hits, p);
}

std::optional<CapabilityRef> closest_capabilities(const std::vector<HitRow>& hits, const Palette& p) {
  // Taken before the caption moves the cursor; capability_links compares with it to see whether
  // its first link wrapped.
  const float left = ImGui::GetCursorPosX();
  WrapRow row;
  row_label(row, "Closest capabilities:", FontFamily::Proportional, kBodySize, p.muted);
  // No model is passed as the page's own, so each link names its model.
  return capability_links(row, left, hits, {}, p);
}

// --- Read-as card -----------------------------------------------------------------------

std::optional<CapabilityRef> read_as_card(const AskReading& reading, const CapabilityPage& page, bool own,
                                          std::string_view ask_text, const Palette& p) {
  read_as_heading(page.display_name, own, p);
  slanted_label(your_question(ask_text), p.muted);
  // The message and the inputs belong to the reading's own capability and are left out when the
  // page shows an alternative.
  if (own && !reading.answered && !reading.message.empty()) {
    label(reading.message, FontFamily::Proportional, kBodySize, p.bad);
  }
  if (own && !reading.inputs.empty()) {
    label(read_from_question(reading.inputs), FontFamily::Proportional, kBodySize, p.muted);
  }
  return other_readings(reading.alternatives, page, p);
}

void read_as_heading(std::string_view display_name, bool own, const Palette& p) {
  WrapRow row;
  row_label(row, "Read as:", FontFamily::Bold, kBodySize, ImGui::GetColorU32(ImGuiCol_Text));
  row_label(row, display_name, FontFamily::Bold, kBodySize, p.accent);
  if (!own) row_label(row, "(your choice)", FontFamily::Proportional, kBodySize, p.muted);
}

std::optional<CapabilityRef> other_readings(const std::vector<HitRow>& alternatives, const CapabilityPage& page,
                                            const Palette& p) {
  const std::vector<HitRow> others = other_hits(alternatives, page_model(page), page.key);
  // Tested after the open page's capability is filtered out, so the caption does not appear
  // without links.
  if (others.empty()) return std::nullopt;
  const float left = ImGui::GetCursorPosX();
  WrapRow row;
  row_label(row, "Or read as:", FontFamily::Proportional, kBodySize, p.muted);
  return capability_links(row, left, others, page_model(page), p);
}

// --- Texts ------------------------------------------------------------------------------

std::string your_question(std::string_view ask_text) {
  return "Your question: " + std::string(ov::uni::trim(ask_text));
}

std::string read_from_question(const std::vector<ReadInput>& inputs) {
  // Two inputs give, for example, "Read from the question: m = 3 kg, v = 4 m/s."
  std::string text = "Read from the question: ";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0) text += ", ";
    text += inputs[i].symbol + " = " + inputs[i].value;
    if (!inputs[i].unit.empty()) text += " " + inputs[i].unit;
  }
  return text + ".";
}

std::string hit_link_text(const HitRow& hit, std::string_view same_model) {
  // An empty `same_model` means that no page is given, so it is not compared with the row's model.
  if (!same_model.empty() && hit.model_id == same_model) return hit.name;
  return hit.name + " (" + hit.model_display + ")";
}

// --- Slanted text -----------------------------------------------------------------------

void slanted_label(std::string_view text, ImU32 colour) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // ImGui sets this when the window's items are not to be laid out, for example while it is
  // collapsed.
  if (window->SkipItems) return;
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const float lean = size * kSlant;  // how far the top of a line leans right
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // A negative wrap position means that none is set; the rest of the content width is used then.
  const float wrap_width = window->DC.TextWrapPos >= 0.0f ? ImGui::CalcWrapWidthForPos(pos, window->DC.TextWrapPos)
                                                          : ImGui::GetContentRegionAvail().x;
  // Narrowed by the lean so that the shifted tops stay within the wrap width: at size 16 that is
  // about 3.4 pixels. The floor of 1 keeps the width positive in a very narrow column.
  const float inner_width = std::max(wrap_width - lean, 1.0f);
  // Broken at spaces only, as every label is, so that no number is split.
  const std::string lines = wrap_text(text, inner_width, font_text_width(font, size));
  const char* begin = lines.data();
  const char* end = lines.data() + lines.size();
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end);

  ImDrawList& draw = *window->DrawList;
  // An index rather than a pointer, since AddText may reallocate the vertex buffer.
  const int first_vertex = draw.VtxBuffer.Size;
  draw.AddText(font, size, pos, colour, begin, end);
  // AddText advances by the font size per line, so `size` is also the line height here.
  shear_glyphs(draw, first_vertex, pos.y, size, font->Ascent * size / font->FontSize);
  // As every label of the toolkit does, so that logs and captures hold it.
  if (GImGui->LogEnabled) ImGui::LogRenderedText(&pos, begin, end);
  // Drawing into the list does not move the cursor; this item reserves the text's space, lean
  // included.
  ImGui::Dummy(ImVec2(text_size.x + lean, text_size.y));
}

}  // namespace tamsel
