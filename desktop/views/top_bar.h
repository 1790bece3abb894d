// The top bar's view: the Home button, and at the right the theme switch
// and the About button.
#pragma once

#include <imgui.h>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/views/top_row.h"

namespace tamsel {

// The bar's row; `accent` colours the Home button.
void top_bar(ImU32 accent, App& app, GuiContext& gui);
// The right group: About opens the About window; the theme switch takes
// effect from the next frame and re-renders the shown figures in the theme.
void theme_button(App& app, GuiContext& gui);

}  // namespace tamsel
