// The figures section of a capability page: a caption, then the figures of
// the shown result in cards, one or two to a line by the column's width.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <vector>

#include "desktop/app/gui.h"
#include "desktop/look/visuals.h"
#include "desktop/model/records.h"
#include "desktop/platform/textures.h"

namespace tamsel {

// Figures to a line: 2 from 900 pixels of width on, else 1.
int figure_columns(float available_width);

// The size a width x height texture is shown at in a card with this much
// room: 1.6 times its nominal width (the picture is drawn at twice its
// nominal size), never wider than the card, in proportion.
ImVec2 figure_display_size(float available_width, std::uint32_t width, std::uint32_t height);

void figures_section(const std::vector<ShownFigure>& figures, const Palette& palette, GuiContext& gui, float width);

}  // namespace tamsel
