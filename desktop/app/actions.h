// Page changes that the views request: opening a capability and asking a
// question.
#pragma once

#include <string_view>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"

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

// Asks the ask box's question (trimmed; a blank one does nothing). A notice
// replaces the stored notice and reading and leaves the page; a reading
// replaces them and is opened with open_reading.
void submit_ask(App& app, GuiContext& gui);

// Opens a capability for the stored reading: the reading's own or one of its
// alternatives. Its form is filled from the reading where the input symbols
// match; it computes when the reading is answered (own) or every required
// input is filled (an alternative), else points pending_input at the input
// that is missing. Without a stored reading it opens the capability with its
// worked example computed.
void open_reading(App& app, GuiContext& gui, std::string_view model_id, std::string_view key);

// The rest of open_reading once the capability's page is shown: fills the
// page's form from the stored reading and computes or points to the missing
// input. `own` when the page is the reading's own capability.
void apply_reading(App& app, GuiContext& gui, bool own);

}  // namespace tamsel
