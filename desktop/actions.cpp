// Page changes that the views request. Asking in words is not read yet: a
// question changes nothing.
#include "desktop/actions.h"

#include <algorithm>
#include <optional>
#include <string>

#include "desktop/form.h"
#include "desktop/jobs.h"

namespace tamsel {

namespace {

// Without a description the key itself serves, its underscores turned into spaces: "square_well"
// gives "square well".
std::string display_name_of(const CapData* cap, std::string_view key) {
  if (cap != nullptr) return cap->name;
  std::string name(key);
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

}  // namespace

// Each lookup that can fail comes before show_capability changes the App, so a request turned down
// here leaves the current page as it was.
void open_capability(App& app, GuiContext& gui, std::string_view model_id, std::string_view key, bool compute_now) {
  if (model_id != kModelId) return;
  std::optional<CapabilityForm> form = build_form(key);
  if (!form) return;
  const std::optional<std::size_t> position = model_position(model_id);
  if (!position) return;
  show_capability(app, gui, models()[*position], model_description(*position), std::move(*form), compute_now);
}

void show_capability(App& app, GuiContext& gui, const ModelEntry& entry, const ModelDescription& description,
                     CapabilityForm form, bool compute_now) {
  CapabilityPage page;
  page.key = form.key;
  page.description = description.cap(page.key);
  page.display_name = display_name_of(page.description, page.key);
  page.topic = std::string(topic_of(entry.id, page.key).value_or(std::string_view()));
  // The form is moved from only after its key was copied; from here on page.key is the one to
  // read.
  page.form = std::move(form);
  // The page keeps this address, not a copy, so the entry must outlive the page.
  page.model_entry = &entry;
  page.figures_dark = app.dark;
  // Reads page.key, so it has to precede the move of the page into the App.
  app.current_capability = CapabilityRef(std::string(entry.id), page.key);
  app.page = std::move(page);
  app.reading_capability.reset();
  app.scroll_to_top = true;
  if (compute_now) start_compute(app, gui.repaint);
}

void submit_ask(App&, GuiContext&) {}

}  // namespace tamsel
