// The left panel's contents: a search box over a scrolling list that shows
// the capabilities matching the box's text, best first, or the carried
// model's tree of topics while the box is blank.
#pragma once

#include <imgui.h>

#include <cstddef>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/look/visuals.h"

namespace tamsel {

// How many hits the list shows at most.
inline constexpr std::size_t kHitLimit = 60;

// Draws the search box and the list below it, once per frame inside the left
// panel. Up and Down in the box move the highlighted hit, Enter opens it,
// Escape empties the box; a click on a hit or a tree row opens that
// capability and computes its worked example.
void search_box(App& app, GuiContext& gui, const Palette& p);

// The fill of the highlighted hit, premultiplied: the accent with every
// channel, alpha included, scaled by 0.22 (dark) or 0.1 (light).
ImU32 hit_fill_premultiplied(bool dark);

}  // namespace tamsel
