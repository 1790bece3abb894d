/*
 * Draws a capability page as a column of cards: how a question was read, header, input form,
 * answer, explanation and figures. They show the CapabilityPage held by the App, and only the form
 * edits it while they are drawn. Clicks are collected in local variables and carried out after the
 * last card, because computing, resetting or opening another reading may change what the cards are
 * showing. A result that no longer fits the form stays visible under a veil.
 */
#include "desktop/views/page.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/app/actions.h"
#include "desktop/app/jobs.h"
#include "desktop/app/page_compute.h"
#include "desktop/look/app_shaper.h"
#include "desktop/look/fonts.h"
#include "desktop/look/layout.h"
#include "desktop/look/text_field.h"
#include "desktop/look/widgets.h"
#include "desktop/math/tree.h"
#include "desktop/math/widgets.h"
#include "desktop/model/compute.h"
#include "desktop/model/model_data.h"
#include "desktop/views/answer_view.h"
#include "desktop/views/ask_view.h"
#include "desktop/views/figures_view.h"
#include "desktop/views/input_form.h"

namespace tamsel {

namespace {

// Falls back step by step: to the form's model id when the page has no model entry, and to the
// bare id when the index does not know it.
std::string breadcrumb(const CapabilityPage& page) {
  const std::string_view model_id = page.model_entry != nullptr ? page.model_entry->id : page.form.model_id;
  const IndexModel* entry = index_entry(model_id);
  const std::string display = entry != nullptr ? entry->display : std::string(model_id);
  return display + " \u00b7 " + page.topic;
}

void formula_box(const CapData& cap, const Palette& p, const math::TextShaper& shaper) {
  InsetFrame box(p.field_bg, p.border, 8.0f, 14.0f, 10.0f);
  math::show_formula_block(shaper, cap.math ? &*cap.math : nullptr, cap.eq, p.text);
}

void conditions(const CapData& cap, const Palette& p, const math::TextShaper& shaper) {
  section_caption("Holds when", p.muted);
  for (std::size_t i = 0; i < cap.conditions.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    math::show_condition_formula(shaper, p.text, p.accent, condition_tree(cap, i), cap.conditions[i]);
    ImGui::PopID();
  }
}

// Runs body while the Card is alive. The inner braces close the card before the space is added, so
// the gap falls between cards and not inside one.
template <class Body>
void card(const Palette& p, float width, Body&& body) {
  {
    Card c(p, width);
    body();
  }
  add_space(kCardGap);
}

bool lists(const std::vector<HitRow>& rows, std::string_view model, std::string_view key) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const HitRow& row) { return row.model_id == model && row.key == key; });
}

// Whether the read-as card shows above the page, and if so whether the page
// is the reading's own capability (true) or one of its alternatives (false):
// only on the capability the last reading opened.
std::optional<bool> read_as_shown(const App& app, const CapabilityPage& page) {
  const std::string_view model = page.model_entry != nullptr ? page.model_entry->id : page.form.model_id;
  if (!app.reading || !app.reading_capability) return std::nullopt;
  if (app.reading_capability->first != model || app.reading_capability->second != page.key) return std::nullopt;
  const AskReading& reading = *app.reading;
  const bool own = reading.capability.model_id == model && reading.capability.key == page.key;
  if (!own && !lists(reading.alternatives, model, page.key)) return std::nullopt;
  return own;
}

// What a card shows is out of date while a newer computation runs, and
// while the form holds other inputs than the shown result was computed
// from: it is dimmed under a note ("computing…", or the inputs it was
// computed from).
class OutOfDate {
 public:
  OutOfDate(bool dimmed, const Palette& p, std::string_view note) : dimmed_(dimmed), surface_(p.surface) {
    if (!dimmed_) return;
    // The note is written before start_ is taken, so it stays readable above the veil.
    if (!note.empty()) label(note, FontFamily::Proportional, kSmallSize, p.accent);
    start_ = ImGui::GetCursorScreenPos();
    width_ = ImGui::GetContentRegionAvail().x;
  }
  ~OutOfDate() {
    if (!dimmed_) return;
    // Runs after the content is drawn, as the draw list paints in order: the surface colour at 60%
    // opacity then fades what lies beneath. The object therefore has to be declared before the
    // content and go out of scope inside the card.
    const float bottom = ImGui::GetCursorScreenPos().y;
    ImVec4 veil = ImGui::ColorConvertU32ToFloat4(surface_);
    veil.w = kVeil;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(start_.x - 2.0f, start_.y - 2.0f),
                                              ImVec2(start_.x + width_ + 2.0f, bottom),
                                              ImGui::ColorConvertFloat4ToU32(veil));
  }
  OutOfDate(const OutOfDate&) = delete;
  OutOfDate& operator=(const OutOfDate&) = delete;

 private:
  static constexpr float kVeil = 0.6f;
  bool dimmed_;
  ImU32 surface_;
  ImVec2 start_;
  float width_ = 0.0f;
};

constexpr std::string_view kComputing = "computing\u2026";

// The note over a result that the form's inputs no longer give: "for the
// previous inputs: v = 0.6 c"; empty while the result is current or a
// computation runs.
std::string previous_inputs_note(const CapabilityPage& page) {
  if (page.busy || !page.result || !page.computed_from) return {};
  const std::vector<std::string> changed = previous_inputs(*page.computed_from, page.form);
  std::string note;
  // Two changed inputs give, for example, "for the previous inputs: v = 0.6 c, t = 2 s".
  for (const std::string& input : changed) note += (note.empty() ? "for the previous inputs: " : ", ") + input;
  return note;
}

}  // namespace

// Null means that there is no usable tree: none at this index, a JSON null, or one that
// check_math_node objects to. Otherwise the pointer leads into cap and is good only as long as cap
// is.
const ov::Json* condition_tree(const CapData& cap, std::size_t i) {
  if (i >= cap.cond_math.size() || !cap.cond_math[i]) return nullptr;
  const ov::Json& tree = *cap.cond_math[i];
  if (tree.is_null() || math::check_math_node(tree)) return nullptr;
  return &tree;
}

void capability_header(const CapabilityPage& page, const Palette& p) {
  section_caption(breadcrumb(page), p.muted);
  label(page.display_name, FontFamily::Bold, 24.0f, p.text);
  const CapData* cap = page.description;
  // Without a description the header is just the breadcrumb and the name.
  if (cap == nullptr) return;
  const math::ImGuiTextShaper shaper = math::app_text_shaper();
  if (!cap->eq.empty() || cap->math) {
    add_space(4.0f);
    formula_box(*cap, p, shaper);
  }
  if (!cap->purpose.empty()) {
    add_space(4.0f);
    label(cap->purpose);
  }
  if (!cap->conditions.empty()) {
    add_space(4.0f);
    conditions(*cap, p, shaper);
  }
}

void explanation_card(const std::string& explanation, const Palette& p) {
  label("What this means", FontFamily::Bold, 17.0f, p.text);
  label(explanation);
}

void reset_to_example(CapabilityForm& form) {
  for (FormRow& row : form.rows) {
    row.value = row.example_value;
    row.unit = row.example_unit;
  }
  // The target goes back too, or the grid would go on hiding the row the user had chosen.
  form.target = form.example_target;
}

void capability_cards(App& app, GuiContext& gui, const Palette& p, float width) {
  // May be called only while a capability page is on screen.
  CapabilityPage& page = *app.capability_page();
  // The pending input lives for this one frame.
  const std::optional<std::string> pending = std::exchange(app.pending_input, std::nullopt);
  FormRequests requests;
  std::optional<CapabilityRef> chosen_reading;

  if (const std::optional<bool> own = read_as_shown(app, page)) {
    // The card only reads the App; its click is carried out at the end.
    card(p, width, [&] { chosen_reading = read_as_card(*app.reading, page, *own, app.ask_text, p); });
  }
  card(p, width, [&] { capability_header(page, p); });
  card(p, width, [&] { input_form(page, pending, p, requests); });
  if (page.result) {
    const ComputeResult& result = *page.result;
    const std::string previous = previous_inputs_note(page);
    const bool dim = page.busy || !previous.empty();
    card(p, width, [&] { OutOfDate dimmed(dim, p, page.busy ? kComputing : previous); answer_view(result, p); });
    if (result.solved && result.explanation) {
      // The empty note dims this card without repeating the text that stands over the answer.
      card(p, width, [&] { OutOfDate dimmed(dim, p, {}); explanation_card(*result.explanation, p); });
    }
  }
  // Old figures stay on screen during a new computation. The line saying that there is none waits
  // for a solved result with nothing running.
  if (!page.figures.empty()) {
    figures_section(page.figures, p, gui, width);
  } else if (page.result && page.result->solved && !page.busy) {
    label("No figure is drawn for these inputs.", FontFamily::Proportional, kSmallSize, p.muted);
  }

  if (requests.cancel) cancel_compute(app);
  if (requests.reset) {
    reset_to_example(page.form);
    // The form's strings were replaced behind the text fields; an edit still open there could
    // otherwise bring the old text back.
    forget_text_edits();
  }
  // A reset also computes, so that the answer comes to match the example; with both requests set
  // there is still only one start.
  if (requests.compute || requests.reset) start_compute(app, gui.repaint);
  // Comes last, because it may put another page in the App while page refers to the present one.
  if (chosen_reading) open_reading(app, gui, chosen_reading->first, chosen_reading->second);
}

}  // namespace tamsel
