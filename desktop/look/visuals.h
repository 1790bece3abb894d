// The two themes: the palette the views draw with, and the Dear ImGui style
// of each theme (colours, strokes, corner radii, text sizes and spacing).
#pragma once

#include <imgui.h>

namespace tamsel {

// Ten opaque colours, chosen each frame by the theme.
struct Palette {
  ImU32 page_bg;   // central panel
  ImU32 panel_bg;  // top and side panels
  ImU32 surface;   // cards
  ImU32 border;    // hairlines around panels and cards
  ImU32 text;
  ImU32 muted;
  ImU32 accent;
  ImU32 good;
  ImU32 bad;
  ImU32 field_bg;  // text-field interiors and formula boxes
};

// The palette of the dark or the light theme (two constant tables).
const Palette& palette(bool dark);

// An opaque colour from #rrggbb.
constexpr ImU32 rgb(unsigned hex) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 0xFF);
}

// The selection fill of a theme: the accent with all four channels scaled by
// 0.25 (light) or 0.45 (dark), as premultiplied RGBA.
ImU32 selection_fill_premultiplied(bool dark);
// A premultiplied colour in the straight alpha ImGui expects.
ImU32 unpremultiply(ImU32 premultiplied);

// The outline of windows (the About window); widgets and cards use the
// palette's border.
ImU32 window_stroke(bool dark);

// Applies the theme to a style: colours, strokes and radii of that theme, and
// the text sizes and spacing both themes share. Applying the same theme twice
// gives the same style as once.
void apply_visuals(ImGuiStyle& style, bool dark);
// The same on the current ImGui context.
void apply_visuals(bool dark);

}  // namespace tamsel
