// Page changes that the views request: opening a capability, and asking a
// question in words and opening what it was read as.
#include "desktop/app/actions.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "desktop/app/jobs.h"
#include "desktop/app/page_compute.h"
#include "desktop/look/text_field.h"
#include "desktop/model/ask_glue.h"
#include "desktop/model/form.h"
#include "engine/base/unicode.h"

namespace tamsel {

namespace {

std::string display_name_of(const CapData* cap, std::string_view key) {
  if (cap != nullptr) return cap->name;
  std::string name(key);
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

bool has_row(const CapabilityForm& form, std::string_view symbol) {
  return std::any_of(form.rows.begin(), form.rows.end(), [&](const FormRow& row) { return row.symbol == symbol; });
}

bool blank(const FormRow& row) { return ov::uni::is_blank(row.value); }

bool is_target(const FormRow& row, const std::optional<std::string>& target) {
  return target && row.symbol == *target;
}

// The first input of the reading for a row, unless the row is the target's.
const ReadInput* matching_input(const AskReading& reading, const FormRow& row,
                                const std::optional<std::string>& target) {
  if (is_target(row, target)) return nullptr;
  for (const ReadInput& input : reading.inputs) {
    if (input.symbol == row.symbol) return &input;
  }
  return nullptr;
}

// The first required row other than the target's whose value is blank.
const FormRow* first_blank_required(const CapabilityForm& form) {
  for (const FormRow& row : form.rows) {
    if (row.required && !is_target(row, form.target) && blank(row)) return &row;
  }
  return nullptr;
}

// Writes the reading's inputs into the rows; a row without an input is
// emptied (its unit stays). Units go only to rows of a kind with a unit.
void fill_rows(CapabilityForm& form, const AskReading& reading) {
  for (FormRow& row : form.rows) {
    if (is_target(row, form.target)) continue;
    const ReadInput* input = matching_input(reading, row, form.target);
    if (input == nullptr) {
      row.value.clear();
      continue;
    }
    row.value = input->value;
    if (!row.kind_unit.empty() && row.kind_unit != "1") row.unit = input->unit;
  }
}

// After the filling: computes, or points the page to the input to give
// next. The own capability computes when the reading was answered; an
// alternative when its required inputs are all filled.
void compute_or_point(App& app, GuiContext& gui, const AskReading& reading, bool own) {
  if (own && reading.answered) {
    start_compute(app, gui.repaint);
    return;
  }
  if (own && !reading.needs.empty()) {
    app.pending_input = reading.needs.front();
    return;
  }
  if (const FormRow* missing = first_blank_required(app.capability_page()->form)) {
    app.pending_input = missing->symbol;
    return;
  }
  if (own) {
    // Unanswered with nothing missing: the user looks at the form first.
    app.pending_input.reset();
    return;
  }
  start_compute(app, gui.repaint);
}

}  // namespace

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
  page.form = std::move(form);
  page.model_entry = &entry;
  page.figures_dark = app.dark;
  app.current_capability = CapabilityRef(std::string(entry.id), page.key);
  app.page = std::move(page);
  // The new page's fields show texts of their own.
  forget_text_edits();
  app.reading_capability.reset();
  app.scroll_to_top = true;
  if (compute_now) start_compute(app, gui.repaint);
}

void submit_ask(App& app, GuiContext& gui) {
  const std::string_view question = ov::uni::trim(app.ask_text);
  if (question.empty()) return;
  AskResult result = ask(question);
  if (AskNotice* notice = std::get_if<AskNotice>(&result)) {
    app.reading.reset();
    app.ask_notice = std::move(*notice);
    return;
  }
  app.ask_notice.reset();
  app.reading = std::move(std::get<AskReading>(result));
  const std::string model(app.reading->capability.model_id);
  const std::string key = app.reading->capability.key;
  open_reading(app, gui, model, key);
}

void open_reading(App& app, GuiContext& gui, std::string_view model_id, std::string_view key) {
  // Copies: the pair may live in the stored reading or in the page.
  const std::string model(model_id);
  const std::string capability(key);
  if (!app.reading) {
    open_capability(app, gui, model, capability, true);
    return;
  }
  const bool own = model == app.reading->capability.model_id && capability == app.reading->capability.key;
  open_capability(app, gui, model, capability, false);
  app.reading_capability = CapabilityRef(model, capability);
  // A capability that did not open leaves whatever page was shown before:
  // that page is not the reading's to fill.
  const CapabilityPage* page = app.capability_page();
  if (page == nullptr || page->key != capability || page->model_entry == nullptr || page->model_entry->id != model) {
    return;
  }
  apply_reading(app, gui, own);
}

void apply_reading(App& app, GuiContext& gui, bool own) {
  CapabilityPage* page = app.capability_page();
  if (page == nullptr || !app.reading) return;
  const AskReading& reading = *app.reading;
  CapabilityForm& form = page->form;
  if (form.formula && reading.target && has_row(form, *reading.target)) form.target = *reading.target;

  const bool any_match = std::any_of(form.rows.begin(), form.rows.end(), [&](const FormRow& row) {
    return matching_input(reading, row, form.target) != nullptr;
  });
  if (!any_match && !own) {
    start_compute(app, gui.repaint);
    return;
  }
  fill_rows(form, reading);
  compute_or_point(app, gui, reading, own);
}

}  // namespace tamsel
