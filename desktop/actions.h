// Page changes that the views request: opening a capability and asking a
// question.
#pragma once

#include <string_view>

#include "desktop/app.h"
#include "desktop/gui.h"

namespace tamsel {

// Opens a capability page with its form filled from the worked example and,
// when compute_now is set, starts its computation. A model id other than the
// carried one, or a key the model does not have, changes nothing.
void open_capability(App& app, GuiContext& gui, std::string_view model_id, std::string_view key, bool compute_now);

// The rest of open_capability, once the model and the form are known: makes
// the page of the form's capability (named and described by `description`)
// the App's page, and starts its computation when compute_now is set.
void show_capability(App& app, GuiContext& gui, const ModelEntry& entry, const ModelDescription& description,
                     CapabilityForm form, bool compute_now);

// Reads the ask box's question and opens what it reads as.
void submit_ask(App& app, GuiContext& gui);

}  // namespace tamsel
