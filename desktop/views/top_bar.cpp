/*
 * Lays out one fixed-height row by moving the ImGui cursor explicitly: home button at the left,
 * ask field after it, then the theme and About buttons measured back from the right edge. Clicks
 * act at once on the shared App state, while a theme change is also queued in GuiContext. Both
 * functions take the cursor's position on entry as the row's top left.
 */
#include "desktop/views/top_bar.h"

#include <imgui.h>

#include "desktop/app/page_compute.h"
#include "desktop/look/fonts.h"
#include "desktop/look/look.h"
#include "desktop/look/tab_order.h"
#include "desktop/look/visuals.h"
#include "desktop/look/widgets.h"
#include "desktop/views/ask_view.h"

namespace tamsel {

namespace {

// A button at the button text size; frame height 26 with the style's padding.
bool button(const char* text) {
  FontScope font(FontFamily::Proportional, kButtonSize);
  return state_button(text);
}

// Must use the same font and size as button(), since the right group is placed by this width
// before it is drawn.
float button_width(const char* text) {
  FontScope font(FontFamily::Proportional, kButtonSize);
  return ImGui::CalcTextSize(text).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

}  // namespace

// --- Top bar ------------------------------------------------------------------------

void top_bar(ImU32 accent, App& app, GuiContext& gui) {
  const float row_top = ImGui::GetCursorPosY();
  const float row_left = ImGui::GetCursorPosX();

  // Home: a frameless button carrying the maker's name.
  {
    FontScope font(FontFamily::Bold, 19.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, accent);
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10.0f, 5.0f));
    // Text height plus the 5 pixel padding above and below: 19 + 10 = 29 at unscaled text, which
    // equals kTopRowHeight, so the centring offset below is 0.
    const float height = ImGui::GetFontSize() + 10.0f;
    ImGui::SetCursorPos(ImVec2(row_left, row_top + (kTopRowHeight - height) * 0.5f));
    bool home = false;
    {
      ArrowsPassOver keys;
      home = ImGui::Button("Tamsel##home");
    }
    ImGui::PopStyleVar();
    // The count must match the five colours pushed above.
    ImGui::PopStyleColor(5);
    item_tooltip("Home");
    if (home) {
      app.page = StartPage{};
      app.reading.reset();
    }
  }
  // The ask field, 10 pixels after the home button; then the right group.
  ImGui::SameLine(0.0f, 10.0f);
  ImGui::SetCursorPosY(row_top);
  ask_box(app, gui);
  // theme_button reads the row's top from the cursor, which the ask field has moved.
  ImGui::SetCursorPos(ImVec2(row_left, row_top));
  theme_button(app, gui);
  ImGui::SetCursorPos(ImVec2(row_left, row_top + kTopRowHeight));
}

void theme_button(App& app, GuiContext& gui) {
  const float row_top = ImGui::GetCursorPosY();
  const float right = ImGui::GetWindowContentRegionMax().x;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float height = kButtonSize + 2.0f * ImGui::GetStyle().FramePadding.y;
  const float y = row_top + (kTopRowHeight - height) * 0.5f;

  const float about_width = button_width("About");
  ImGui::SetCursorPos(ImVec2(right - about_width, y));
  if (button("About")) app.about_open = true;

  // The label names the theme a click switches to, so its width is measured anew each frame.
  const char* theme_text = app.dark ? "☀ Light" : "☾ Dark";
  const float theme_width = button_width(theme_text);
  ImGui::SetCursorPos(ImVec2(right - about_width - spacing - theme_width, y));
  // The click is kept so the tooltip still attaches to this button before the early return.
  const bool switch_theme = button(theme_text);
  item_tooltip("Switch theme");
  if (!switch_theme) return;

  app.dark = !app.dark;
  // Applied when the frame's drawing ends; it shows from the next frame.
  gui.pending_visuals = app.dark;
  rerender_figures(app, gui.repaint);
}

}  // namespace tamsel
