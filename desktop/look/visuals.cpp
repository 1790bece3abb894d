/*
 * Turns one of two constant palettes, with some greys written inline, into a complete Dear ImGui
 * style. apply_visuals resets the style, sets the sizes, then fills the colour table; the
 * selection colour is scaled from the accent in premultiplied form and turned back to straight
 * alpha on the way. The style holds copies of the values, so a change of theme reaches the widgets
 * only when apply_visuals runs again.
 */
#include "desktop/look/visuals.h"

#include <cmath>

namespace tamsel {

namespace {

// The initialisers must follow the order of Palette's members, and a member left out would be 0,
// which is fully transparent.
constexpr Palette kDark = {
    .page_bg = rgb(0x121117),
    .panel_bg = rgb(0x17161d),
    .surface = rgb(0x1d1c25),
    .border = rgb(0x302e3b),
    .text = rgb(0xe8e6ef),
    .muted = rgb(0xa09dac),
    .accent = rgb(0xff5c93),
    .good = rgb(0x3dd69b),
    .bad = rgb(0xff8a7a),
    .field_bg = rgb(0x14131a),
};
constexpr Palette kLight = {
    .page_bg = rgb(0xf5f4f8),
    .panel_bg = rgb(0xeeecf3),
    .surface = rgb(0xffffff),
    .border = rgb(0xe0dee8),
    .text = rgb(0x1d1b26),
    .muted = rgb(0x6b6878),
    .accent = rgb(0xe0306f),
    .good = rgb(0x128a5e),
    .bad = rgb(0xb43a2a),
    .field_bg = rgb(0xfaf9fc),
};

ImVec4 col(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

unsigned channel(ImU32 c, int shift) { return (c >> shift) & 0xFF; }

}  // namespace

const Palette& palette(bool dark) { return dark ? kDark : kLight; }

// Rounds to the nearest step, alpha included. The dark accent ff5c93 at 0.45 gives 115, 41 and 66
// with alpha 115 (114.75, 41.4, 66.15 and 114.75 before rounding).
ImU32 selection_fill_premultiplied(bool dark) {
  const ImU32 accent = palette(dark).accent;
  const double f = dark ? 0.45 : 0.25;
  auto scaled = [&](int shift) {
    return static_cast<unsigned>(std::floor(channel(accent, shift) * f + 0.5));
  };
  return IM_COL32(scaled(IM_COL32_R_SHIFT), scaled(IM_COL32_G_SHIFT), scaled(IM_COL32_B_SHIFT),
                  scaled(IM_COL32_A_SHIFT));
}

// Divides by alpha, adding half of it to round: 41 at alpha 115 gives (10455 + 57) / 115 = 91, one
// short of the accent's 92 because of the 8-bit step between. Alpha 0 leaves no colour to recover
// and would divide by zero.
ImU32 unpremultiply(ImU32 premultiplied) {
  const unsigned a = channel(premultiplied, IM_COL32_A_SHIFT);
  if (a == 0) return 0;
  auto straight = [&](int shift) {
    const unsigned v = (channel(premultiplied, shift) * 255u + a / 2) / a;
    // A channel larger than alpha would pass 255 and spill into its neighbour when packed.
    return v > 255u ? 255u : v;
  };
  return IM_COL32(straight(IM_COL32_R_SHIFT), straight(IM_COL32_G_SHIFT), straight(IM_COL32_B_SHIFT), a);
}

// Earlier changes to the style are lost. Colours not set below keep the dark defaults of
// ImGuiStyle's constructor, in the light theme too.
void apply_visuals(ImGuiStyle& style, bool dark) {
  // Start from the toolkit's defaults so that applying a theme is complete
  // and applying it twice changes nothing.
  style = ImGuiStyle();
  const Palette& p = palette(dark);

  // Spacing of both themes. Buttons have an inner space of 10 by 5 and
  // interactive widgets a height of at least 26: with 14-point button text a
  // vertical frame padding of 6 gives exactly 26.
  style.ItemSpacing = ImVec2(8.0f, 7.0f);
  style.FramePadding = ImVec2(10.0f, 6.0f);

  // Strokes and radii.
  style.WindowRounding = 10.0f;
  style.WindowBorderSize = 1.0f;
  style.ChildRounding = 0.0f;
  style.ChildBorderSize = 0.0f;
  style.PopupRounding = 6.0f;
  style.PopupBorderSize = 1.0f;
  style.FrameRounding = 6.0f;
  style.FrameBorderSize = 1.0f;
  style.GrabRounding = 6.0f;
  style.TabRounding = 6.0f;
  style.ScrollbarRounding = 6.0f;
  style.WindowMenuButtonPosition = ImGuiDir_None;  // windows cannot be collapsed
  style.ColorButtonPosition = ImGuiDir_Right;

  ImVec4* c = style.Colors;
  // Equal to the palette's surface in both themes but written out again, so a new card colour must
  // be entered here too if windows are to match.
  const ImU32 window_fill = dark ? rgb(0x1d1c25) : rgb(0xffffff);
  // In the dark theme hovering lightens the grey (3c to 46) and pressing darkens it (37); in the
  // light theme both darken it (e6, dc, a5).
  const ImU32 inactive = dark ? rgb(0x3c3c3c) : rgb(0xe6e6e6);
  const ImU32 hovered = dark ? rgb(0x464646) : rgb(0xdcdcdc);
  const ImU32 active = dark ? rgb(0x373737) : rgb(0xa5a5a5);
  const ImU32 selection = unpremultiply(selection_fill_premultiplied(dark));

  c[ImGuiCol_Text] = col(p.text);
  c[ImGuiCol_TextDisabled] = col(p.muted);
  c[ImGuiCol_WindowBg] = col(window_fill);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = col(window_fill);
  c[ImGuiCol_Border] = col(p.border);  // the hairline of inactive widgets
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = col(p.field_bg);  // the extreme background of text fields
  c[ImGuiCol_FrameBgHovered] = col(p.field_bg);
  c[ImGuiCol_FrameBgActive] = col(p.field_bg);
  c[ImGuiCol_TitleBg] = col(window_fill);
  c[ImGuiCol_TitleBgActive] = col(window_fill);
  c[ImGuiCol_TitleBgCollapsed] = col(window_fill);
  c[ImGuiCol_MenuBarBg] = col(p.panel_bg);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = col(inactive);
  c[ImGuiCol_ScrollbarGrabHovered] = col(hovered);
  c[ImGuiCol_ScrollbarGrabActive] = col(active);
  c[ImGuiCol_CheckMark] = col(p.accent);
  c[ImGuiCol_SliderGrab] = col(inactive);
  c[ImGuiCol_SliderGrabActive] = col(active);
  c[ImGuiCol_Button] = col(inactive);
  c[ImGuiCol_ButtonHovered] = col(hovered);
  c[ImGuiCol_ButtonActive] = col(active);
  c[ImGuiCol_Header] = col(selection);
  c[ImGuiCol_HeaderHovered] = col(hovered);
  c[ImGuiCol_HeaderActive] = col(active);
  c[ImGuiCol_Separator] = col(p.border);
  c[ImGuiCol_SeparatorHovered] = col(hovered);
  c[ImGuiCol_SeparatorActive] = col(p.accent);
  c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripHovered] = col(hovered);
  c[ImGuiCol_ResizeGripActive] = col(active);
  c[ImGuiCol_Tab] = col(inactive);
  c[ImGuiCol_TabHovered] = col(hovered);
  c[ImGuiCol_TabActive] = col(active);
  c[ImGuiCol_TabUnfocused] = col(inactive);
  c[ImGuiCol_TabUnfocusedActive] = col(active);
  c[ImGuiCol_TableHeaderBg] = col(p.panel_bg);
  c[ImGuiCol_TableBorderStrong] = col(p.border);
  c[ImGuiCol_TableBorderLight] = col(p.border);
  c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_TableRowBgAlt] = col(p.panel_bg);  // the faint background
  c[ImGuiCol_TextSelectedBg] = col(selection);
  c[ImGuiCol_DragDropTarget] = col(p.accent);
  c[ImGuiCol_NavHighlight] = col(p.accent);
  c[ImGuiCol_NavWindowingHighlight] = col(p.accent);
  c[ImGuiCol_NavWindowingDimBg] = ImVec4(0, 0, 0, 0.2f);
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.35f);
}

// Not part of the style, whose ImGuiCol_Border holds the palette's border for windows too: code
// that draws a window has to apply this colour itself.
ImU32 window_stroke(bool dark) { return dark ? rgb(0x3c3c3c) : rgb(0xbebebe); }

void apply_visuals(bool dark) { apply_visuals(ImGui::GetStyle(), dark); }

}  // namespace tamsel
