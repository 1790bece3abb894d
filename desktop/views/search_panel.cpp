#include "desktop/views/search_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/app/actions.h"
#include "desktop/look/fonts.h"
#include "desktop/look/look.h"
#include "desktop/look/tab_order.h"
#include "desktop/look/text_field.h"
#include "desktop/look/widgets.h"
#include "desktop/model/model_data.h"
#include "desktop/model/search_glue.h"
#include "engine/base/unicode.h"

namespace tamsel {

namespace {

constexpr char kSearchId[] = "##search";
constexpr char kSearchHint[] = "Search this model  (Ctrl+K)";
constexpr char kNothingMatches[] = "Nothing matches. Try fewer or shorter words.";
const ImVec2 kFieldMargin(8.0f, 5.0f);
const ImVec2 kHitMargin(8.0f, 5.0f);
constexpr float kHitRadius = 6.0f;
constexpr float kHitLineGap = 2.0f;
constexpr float kTreeTextSize = 13.5f;

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

bool enter_pressed() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

// --- Search field -----------------------------------------------------------------

// What the field reported in this frame.
struct FieldEvents {
  int down = 0;  // ArrowDown presses handed to the history callback
  int up = 0;
  bool changed = false;
  bool escaped = false;  // Escape while the field had the keyboard focus
  bool entered = false;  // left the focus in this frame with Enter
};

int count_arrows(ImGuiInputTextCallbackData* data) {
  auto* events = static_cast<FieldEvents*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory) {
    if (data->EventKey == ImGuiKey_DownArrow) ++events->down;
    if (data->EventKey == ImGuiKey_UpArrow) ++events->up;
  }
  return 0;
}

FieldEvents search_field(App& app) {
  FieldEvents events;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, kFieldMargin);
  ImGui::SetNextItemWidth(-FLT_MIN);
  const bool had_focus = ImGui::GetActiveID() == ImGui::GetID(kSearchId);
  const TextFieldOptions options{.flags = ImGuiInputTextFlags_CallbackHistory,
                                 .callback = count_arrows,
                                 .callback_data = &events,
                                 .take_focus = std::exchange(app.focus_search, false)};
  events.changed = text_field(kSearchId, kSearchHint, app.search_text, options);
  // Escape has made the field drop the focus and put back the text it had
  // when it took the focus; the box empties instead (search_box).
  events.escaped = had_focus && key_pressed(ImGuiKey_Escape);
  events.entered = ImGui::IsItemDeactivated() && enter_pressed();
  ImGui::PopStyleVar();
  return events;
}

void apply_arrows(App& app, const FieldEvents& events, std::size_t hit_count) {
  for (int i = 0; i < events.down; ++i) {
    if (app.selected_hit + 1 < hit_count) ++app.selected_hit;
  }
  for (int i = 0; i < events.up; ++i) {
    if (app.selected_hit > 0) --app.selected_hit;
  }
}

// --- Hit list -----------------------------------------------------------------------

struct SizedFont {
  ImFont* font;
  float size;
};

SizedFont sized_font(FontFamily family, float size) {
  ImFont* font = find_font(family, size);
  return {font != nullptr ? font : ImGui::GetFont(), size};
}

ImVec2 text_size(const SizedFont& f, std::string_view text, float wrap) {
  return f.font->CalcTextSizeA(f.size, FLT_MAX, wrap, text.data(), text.data() + text.size());
}

void draw_text(const SizedFont& f, ImVec2 at, ImU32 colour, std::string_view text, float wrap) {
  ImGui::GetWindowDrawList()->AddText(f.font, f.size, at, colour, text.data(), text.data() + text.size(), wrap);
}

// One hit: a frame over the full width holding the name and, below it, the
// model and topic; the whole frame is one clickable item. True when clicked.
bool hit_row_view(const HitRow& hit, std::size_t i, bool selected, bool keep_in_view, const Palette& p,
                  bool dark) {
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const float wrap = std::max(width - 2.0f * kHitMargin.x, 1.0f);
  const SizedFont name_font = sized_font(FontFamily::Proportional, kBodySize);
  const SizedFont place_font = sized_font(FontFamily::Proportional, kSmallSize);
  const std::string place = hit.model_display + " \u00b7 " + hit.topic;
  const ImVec2 name_size = text_size(name_font, hit.name, wrap);
  const ImVec2 place_size = text_size(place_font, place, wrap);
  const float height = 2.0f * kHitMargin.y + name_size.y + kHitLineGap + place_size.y;

  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::PushID(static_cast<int>(i));
  bool clicked = false;
  {
    // Up and Down in the search box choose a hit; Enter there opens it.
    ArrowsPassOver keys;
    clicked = ImGui::InvisibleButton("hit", ImVec2(width, height));
  }
  ImGui::PopID();
  if (keep_in_view) ImGui::ScrollToItem(ImGuiScrollFlags_KeepVisibleEdgeY);
  if (!ImGui::IsItemVisible()) return clicked;

  if (selected) {
    ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + width, at.y + height),
                                              unpremultiply(hit_fill_premultiplied(dark)), kHitRadius);
  }
  const ImVec2 name_at(at.x + kHitMargin.x, at.y + kHitMargin.y);
  draw_text(name_font, name_at, p.text, hit.name, wrap);
  draw_text(place_font, ImVec2(name_at.x, name_at.y + name_size.y + kHitLineGap), p.muted, place, wrap);
  return clicked;
}

// `follow` when the selection moved by keyboard or the query changed in this
// frame: only then is the selected hit scrolled into view, so that the wheel
// and the scrollbar move the list freely otherwise.
void hit_list(App& app, GuiContext& gui, const std::vector<HitRow>& hits, const Palette& p, bool follow) {
  if (hits.empty()) {
    label(kNothingMatches, FontFamily::Proportional, kBodySize, p.muted);
    return;
  }
  const HitRow* clicked = nullptr;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const bool selected = i == app.selected_hit;
    if (hit_row_view(hits[i], i, selected, follow && selected && hits.size() > 1, p, app.dark)) clicked = &hits[i];
  }
  if (clicked != nullptr) open_capability(app, gui, clicked->model_id, clicked->key, true);
}

// --- Topic tree ---------------------------------------------------------------------

struct TreeChoice {
  std::optional<CapabilityRef> capability;
  std::optional<std::string_view> overview;  // a model id
};

std::optional<CapabilityRef> shown_capability(App& app) {
  const CapabilityPage* page = app.capability_page();
  if (page == nullptr || page->model_entry == nullptr) return std::nullopt;
  return CapabilityRef(std::string(page->model_entry->id), page->key);
}

bool names(const std::optional<CapabilityRef>& ref, std::string_view model_id, std::string_view key) {
  return ref && ref->first == model_id && ref->second == key;
}

bool lists(const IndexTopic& topic, std::string_view key) {
  return std::any_of(topic.caps.begin(), topic.caps.end(), [&](const IndexCap& cap) { return cap.id == key; });
}

// A topic's header: an arrow and the topic's name, without a frame. While
// open, its body is indented until TreePop.
bool topic_header(const IndexModel& model, const IndexTopic& topic, bool force_open, const Palette& p) {
  if (force_open) ImGui::SetNextItemOpen(true);
  FontScope font(FontFamily::Proportional, kTreeTextSize);
  ImGui::PushStyleColor(ImGuiCol_Text, p.muted);
  bool fits = true;
  const float room = ImGui::GetContentRegionAvail().x - ImGui::GetTreeNodeToLabelSpacing();
  const std::string title = fit_with_ellipsis(topic.name, room, &fits) + "###" + model.id + "/" + topic.name;
  const bool open = ImGui::TreeNodeEx(title.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth);
  ImGui::PopStyleColor();
  if (!fits) item_tooltip(topic.name);
  return open;
}

// The rows of an open topic; the shown capability's row is selected, and
// centred when the tree reveals a capability in this frame.
void topic_capabilities(const IndexModel& model, const IndexTopic& topic, const std::optional<CapabilityRef>& shown,
                        bool revealing, TreeChoice& choice) {
  FontScope font(FontFamily::Proportional, kTreeTextSize);
  for (const IndexCap& cap : topic.caps) {
    const bool selected = names(shown, model.id, cap.id);
    ImGui::PushID(cap.id.c_str());
    // A name that does not fit ends with "…" and shows whole as a tooltip.
    bool fits = true;
    const std::string shown = fit_with_ellipsis(cap.name, ImGui::GetContentRegionAvail().x, &fits) + "###capability";
    bool chosen = false;
    {
      ArrowsPassOver keys;
      chosen = ImGui::Selectable(shown.c_str(), selected);
    }
    if (chosen) choice.capability = CapabilityRef(model.id, cap.id);
    if (!fits) item_tooltip(cap.name);
    if (selected && revealing) ImGui::SetScrollHereY(0.5f);
    ImGui::PopID();
  }
}

std::string overview_link_text(const IndexModel& model) {
  std::size_t count = 0;
  for (const IndexTopic& topic : model.topics) count += topic.caps.size();
  return "Overview \u00b7 " + std::to_string(count) + " capabilities";
}

void model_tree(const IndexModel& model, const std::optional<CapabilityRef>& reveal,
                const std::optional<CapabilityRef>& shown, const Palette& p, TreeChoice& choice) {
  ImGui::PushID(model.id.c_str());
  if (link(overview_link_text(model), "overview", p.accent)) choice.overview = model.id;
  for (const IndexTopic& topic : model.topics) {
    const bool revealing = reveal && reveal->first == model.id && lists(topic, reveal->second);
    if (topic_header(model, topic, revealing, p)) {
      topic_capabilities(model, topic, shown, reveal.has_value(), choice);
      ImGui::TreePop();
    }
  }
  ImGui::PopID();
}

void topic_tree(App& app, GuiContext& gui, const Palette& p) {
  const std::optional<CapabilityRef> reveal = std::exchange(app.current_capability, std::nullopt);
  const std::optional<CapabilityRef> shown = shown_capability(app);
  TreeChoice choice;
  for (const IndexModel& model : model_index()) model_tree(model, reveal, shown, p, choice);

  if (choice.overview) {
    if (const std::optional<std::size_t> i = model_position(*choice.overview)) {
      app.page = OverviewPage{models()[*i].id};
      app.scroll_to_top = true;
    }
  }
  if (choice.capability) {
    open_capability(app, gui, choice.capability->first, choice.capability->second, true);
    // Chosen here, so already in view: the tree stays where it is.
    app.current_capability.reset();
  }
}

}  // namespace

ImU32 hit_fill_premultiplied(bool dark) {
  const ImU32 accent = palette(dark).accent;
  const double f = dark ? 0.22 : 0.1;
  auto scaled = [&](int shift) {
    const double v = std::floor(static_cast<double>((accent >> shift) & 0xFFu) * f + 0.5);
    return static_cast<unsigned>(std::clamp(v, 0.0, 255.0));
  };
  return IM_COL32(scaled(IM_COL32_R_SHIFT), scaled(IM_COL32_G_SHIFT), scaled(IM_COL32_B_SHIFT),
                  scaled(IM_COL32_A_SHIFT));
}

void search_box(App& app, GuiContext& gui, const Palette& p) {
  const FieldEvents events = search_field(app);
  if (events.changed) app.selected_hit = 0;
  if (events.escaped) {
    // Emptied before searching: the text the field put back is never
    // searched, nor brought back by an undo.
    app.search_text.clear();
    forget_text_edits();
    app.selected_hit = 0;
  }
  const std::vector<HitRow> hits = search(app.search_text, kHitLimit);
  apply_arrows(app, events, hits.size());
  if (events.entered && app.selected_hit < hits.size()) {
    const HitRow& hit = hits[app.selected_hit];
    open_capability(app, gui, hit.model_id, hit.key, true);
  }

  add_space(6.0f);
  ImGui::BeginChild("##list", ImVec2(0.0f, 0.0f), false);
  if (ov::uni::is_blank(app.search_text)) {
    topic_tree(app, gui, p);
  } else {
    const bool follow = events.changed || events.escaped || events.down > 0 || events.up > 0;
    hit_list(app, gui, hits, p, follow);
  }
  ImGui::EndChild();
}

}  // namespace tamsel
