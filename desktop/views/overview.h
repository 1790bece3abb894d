// The model overview's view: the model's header card, then one card per
// topic listing its capabilities as links.
#pragma once

#include <string_view>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/look/visuals.h"

namespace tamsel {

void model_overview(App& app, GuiContext& gui, const Palette& palette, std::string_view model_id, float width);

// Topics per line of the overview for a column width: 1 to 3.
int overview_columns(float width);

}  // namespace tamsel
