// The central area's view: a centred column holding the page on screen.
#pragma once

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/look/visuals.h"

namespace tamsel {

void central_area(App& app, GuiContext& gui, const Palette& palette);
// The page inside the column: the start page and a model's overview show the
// model overview.
void capability_page(App& app, GuiContext& gui, const Palette& palette, float column_width);

// The centred column of the central area for an available width: its width
// and its left margin (snapped to 1/32 pixel).
struct Column {
  float width;
  float margin;
};
Column central_column(float available_width);

}  // namespace tamsel
