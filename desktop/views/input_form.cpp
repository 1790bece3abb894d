/*
 * Draws the form a user fills in before a computation and reports what was asked for. The target
 * is chosen first, then the remaining rows are laid out as a grid of cells, then come the buttons.
 * Widgets write straight into the form they show, so a change made higher up is seen by what is
 * drawn below it in the same frame. Nothing is computed or reset here: Enter in a field and clicks
 * on the buttons only set flags in FormRequests, which the caller acts on.
 */
#include "desktop/views/input_form.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "desktop/look/fonts.h"
#include "desktop/look/layout.h"
#include "desktop/look/look.h"
#include "desktop/look/tab_order.h"
#include "desktop/look/text_field.h"
#include "desktop/look/widgets.h"

namespace tamsel {

namespace {

// kChoose is shown only in the closed box, while kDefault is also an entry of the list, where it
// stands for an empty value.
constexpr std::string_view kChoose = "\u2014 choose \u2014";
constexpr std::string_view kDefault = "\u2014 default \u2014";

bool enter_pressed() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

// The field left the keyboard focus in this frame with Enter.
bool left_with_enter() { return ImGui::IsItemDeactivated() && enter_pressed(); }

std::string row_entry(const FormRow& row) { return row.symbol + " \u2014 " + row.meaning; }

// Rows are matched by symbol. The closed box shows the target's full entry, the bare symbol if no
// row has it, or nothing while no target is set.
void target_row(CapabilityForm& form) {
  WrapRow line;
  const float find_width = ImGui::CalcTextSize("Find").x;
  line.item(find_width);
  label("Find", FontFamily::Bold, kBodySize, ImGui::GetColorU32(ImGuiCol_Text));
  std::string selected;
  if (form.target && !form.target->empty()) {
    selected = *form.target;
    for (const FormRow& row : form.rows) {
      if (row.symbol == *form.target) selected = row_entry(row);
    }
  }
  const float width = std::min(ImGui::GetContentRegionAvail().x - 8.0f, 460.0f);
  line.item(width);
  // The form's key is part of the ID, so two forms with different keys do not share the state of
  // one "##find" list.
  ImGui::PushID(form.key.c_str());
  if (const StateCombo combo("##find", selected.c_str(), width); combo.open()) {
    for (const FormRow& row : form.rows) {
      const bool is_target = form.target && *form.target == row.symbol;
      // Only the target changes; the values typed into the rows stay, and the old target's row
      // comes back to the grid with what it held.
      if (ImGui::Selectable(row_entry(row).c_str(), is_target) && !is_target) form.target = row.symbol;
      if (is_target) ImGui::SetItemDefaultFocus();
    }
  }
  ImGui::PopID();
}

void input_label(const FormRow& row, const Palette& p) {
  WrapRow line;
  const std::string meaning = row.required ? row.meaning : row.meaning + " (optional)";
  line.item(ImGui::CalcTextSize(row.symbol.c_str()).x);
  label(row.symbol, FontFamily::Monospace, kMonospaceSize, p.accent);
  // CalcTextSize would measure in the current font, but the meaning is drawn in the small one. If
  // that font is not found, the width counts as 0.
  ImFont* small = find_font(FontFamily::Proportional, kSmallSize);
  const float meaning_width =
      small != nullptr ? small->CalcTextSizeA(kSmallSize, FLT_MAX, 0.0f, meaning.c_str()).x : 0.0f;
  line.item(std::min(meaning_width, ImGui::GetContentRegionAvail().x));
  label(meaning, FontFamily::Proportional, kSmallSize, p.muted);
}

void choice_box(FormRow& row, float width) {
  const StateCombo combo("##choice", std::string(choice_text(row)).c_str(), width);
  if (!combo.open()) return;
  // The list: choosing "— default —" empties the value.
  const std::vector<std::string> entries = choice_entries(row);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Relies on choice_entries putting the default first for optional rows. A required row has no
    // such entry, so its index 0 is an ordinary choice.
    const bool is_default = !row.required && i == 0;
    const bool selected = is_default ? row.value.empty() : row.value == entries[i];
    if (ImGui::Selectable(entries[i].c_str(), selected)) row.value = is_default ? std::string() : entries[i];
    // The list opens on the current choice: Enter keeps it.
    if (selected) ImGui::SetItemDefaultFocus();
  }
}

// The format examples win over the hint about the default, so an optional vector shows "e.g. 1, 2,
// 3".
const char* text_hint(const FormRow& row) {
  if (row.type == "vector") return "e.g. 1, 2, 3";
  if (row.type == "matrix") return "e.g. [[1, 2], [3, 4]]";
  return row.required ? "" : "leave empty for the default";
}

void value_field(FormRow& row, float width, bool take_focus, FormRequests& requests) {
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f, 4.0f));
  ImGui::SetNextItemWidth(width);
  text_field("##value", text_hint(row), row.value, {.take_focus = take_focus});
  // Asks about the item drawn last, so it has to follow the text field. Leaving the field by Tab
  // or a click does not compute.
  if (left_with_enter()) requests.compute = true;
  ImGui::PopStyleVar();
}

void unit_field(FormRow& row, float width, FormRequests& requests) {
  ImGui::SameLine(0.0f, 8.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f, 4.0f));
  // Of the 96 pixels set aside for the unit, 84 are used; after the 8 pixel gap this leaves 12
  // free at the cell's right edge.
  ImGui::SetNextItemWidth(width - 12.0f);
  text_field("##unit", nullptr, row.unit);
  item_tooltip("Unit (any unit of the same kind, e.g. " + row.kind_unit + ")");
  if (left_with_enter()) requests.compute = true;
  ImGui::PopStyleVar();
}

void input_widget(FormRow& row, std::size_t index, const std::optional<std::string>& pending, FormRequests& requests) {
  const FieldWidths widths = field_widths(row.kind_unit, ImGui::GetContentRegionAvail().x);
  // The cells all use the same "##value", "##unit" and "##choice" labels; the row's index and
  // symbol in the ID tell them apart.
  ImGui::PushID(static_cast<int>(index));
  ImGui::PushID(row.symbol.c_str());
  if (row.type == "choice" || row.type == "boolean") {
    choice_box(row, widths.value);
  } else {
    value_field(row, widths.value, pending && *pending == row.symbol, requests);
  }
  if (widths.unit > 0.0f) unit_field(row, widths.unit, requests);
  ImGui::PopID();
  ImGui::PopID();
}

void input_grid(CapabilityForm& form, const std::optional<std::string>& pending, const Palette& p,
                FormRequests& requests) {
  const std::vector<std::size_t> rows = visible_rows(form);
  const int n = form_columns(ImGui::GetContentRegionAvail().x);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4.0f, 0.0f));
  // Each line of the grid is a table of its own. Seven rows in 3 columns give tables starting at
  // 0, 3 and 6; the last has one cell, no wider than those above because its table still has 3
  // columns.
  for (std::size_t first = 0; first < rows.size(); first += static_cast<std::size_t>(n)) {
    ImGui::PushID(static_cast<int>(first));
    if (ImGui::BeginTable("##grid", n, ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_NoPadOuterX |
                                           ImGuiTableFlags_NoClip)) {
      for (int k = 0; k < n && first + static_cast<std::size_t>(k) < rows.size(); ++k) {
        ImGui::TableNextColumn();
        // rows holds positions in form.rows, so the edits reach the form itself.
        const std::size_t index = rows[first + static_cast<std::size_t>(k)];
        input_label(form.rows[index], p);
        input_widget(form.rows[index], index, pending, requests);
      }
      ImGui::EndTable();
    }
    ImGui::PopID();
    add_space(4.0f);
  }
  ImGui::PopStyleVar();
}

bool compute_button(bool busy) {
  FontScope font(FontFamily::Bold, kButtonSize);
  ImGui::PushStyleColor(ImGuiCol_Text, rgb(0xffffff));
  ImGui::PushStyleColor(ImGuiCol_Button, rgb(0xe0306f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, rgb(0xe84a82));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, rgb(0xc42860));
  ImGui::BeginDisabled(busy);
  const ImVec2 text = ImGui::CalcTextSize("Compute");
  const ImVec2 size(std::max(110.0f, text.x + 20.0f), 30.0f);
  bool clicked = false;
  {
    // Ended before the disabled block, which shares its stack of item flags.
    TabStop stop("Compute", TabStopKind::Button);
    clicked = ImGui::Button("Compute", size);
    stop.drawn(false, busy);
  }
  if (!busy) button_outline(6.0f);
  ImGui::EndDisabled();
  ImGui::PopStyleColor(4);
  item_tooltip("Enter");
  return clicked;
}

bool reset_button() {
  FontScope font(FontFamily::Proportional, kButtonSize);
  const ImVec2 text = ImGui::CalcTextSize("Reset");
  bool clicked = false;
  {
    TabStop stop("Reset", TabStopKind::Button);
    clicked = state_button("Reset", ImVec2(std::max(80.0f, text.x + 20.0f), 30.0f));
    stop.drawn();
  }
  item_tooltip("Back to the worked example");
  return clicked;
}

// Beside the spinner (drawn `shift` lower than the row's top): gives up
// waiting for the running computation.
bool cancel_button(WrapRow& line, float shift) {
  FontScope font(FontFamily::Proportional, kButtonSize);
  const float width = std::max(80.0f, ImGui::CalcTextSize("Cancel").x + 20.0f);
  line.item(width);
  // Takes back the spinner's shift, so that the button is level with Compute and Reset.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - shift);
  bool clicked = false;
  {
    TabStop stop("Cancel", TabStopKind::Button);
    clicked = state_button("Cancel", ImVec2(width, 30.0f));
    stop.drawn();
  }
  item_tooltip("Esc");
  return clicked;
}

// Reset stays usable during a computation, while Compute is disabled; the spinner and Cancel are
// drawn only then.
void form_buttons(bool busy, const Palette& p, FormRequests& requests) {
  WrapRow line;
  line.item(110.0f);
  if (compute_button(busy)) requests.compute = true;
  line.item(80.0f);
  if (reset_button()) requests.reset = true;
  if (busy) {
    line.item(ImGui::GetTextLineHeight());
    const float shift = (30.0f - ImGui::GetTextLineHeight()) * 0.5f;
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + shift);
    spinner(p.accent);
    if (cancel_button(line, shift)) requests.cancel = true;
  }
  constexpr std::string_view kOffline = "Runs on this computer, offline.";
  ImFont* small = find_font(FontFamily::Proportional, kSmallSize);
  line.item(small != nullptr ? small->CalcTextSizeA(kSmallSize, FLT_MAX, 0.0f, kOffline.data()).x : 0.0f);
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (30.0f - kSmallSize) * 0.5f);
  label(kOffline, FontFamily::Proportional, kSmallSize, p.muted);
}

}  // namespace

// A width of 700 gives 2 columns; 200 gives 0, raised to 1, and 1400 gives 4, lowered to 3.
int form_columns(float available_width) {
  const float n = std::floor(available_width / 330.0f);
  return static_cast<int>(std::clamp(n, 1.0f, 3.0f));
}

// At 330 pixels a kind unit of "m" leaves 330 - 96 - 8 = 226 for the value, and no unit leaves
// 322. The value field keeps at least 60 however narrow the cell.
FieldWidths field_widths(std::string_view kind_unit, float available_width) {
  const float unit = !kind_unit.empty() && kind_unit != "1" ? 96.0f : 0.0f;
  return FieldWidths{std::max(available_width - unit - 8.0f, 60.0f), unit};
}

// The view may point into row.value, so it holds only until that value is changed.
std::string_view choice_text(const FormRow& row) {
  if (!row.value.empty()) return row.value;
  return row.required ? kChoose : kDefault;
}

std::vector<std::string> choice_entries(const FormRow& row) {
  std::vector<std::string> entries;
  if (!row.required) entries.emplace_back(kDefault);
  if (row.type == "boolean") {
    entries.insert(entries.end(), {"true", "false"});
  } else {
    entries.insert(entries.end(), row.choices.begin(), row.choices.end());
  }
  return entries;
}

// Gives indices, not copies, so that the grid can edit the form's own rows. Without a target
// nothing is left out.
std::vector<std::size_t> visible_rows(const CapabilityForm& form) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < form.rows.size(); ++i) {
    if (!form.target || form.rows[i].symbol != *form.target) rows.push_back(i);
  }
  return rows;
}

void input_form(CapabilityPage& page, const std::optional<std::string>& pending_input, const Palette& p,
                FormRequests& requests) {
  CapabilityForm& form = page.form;
  label("Compute", FontFamily::Bold, 17.0f, p.text);
  label(form.formula
            ? "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute."
            : "Fill in the inputs (prefilled with a worked example), then press Compute.",
        FontFamily::Proportional, kSmallSize, p.muted);
  add_space(6.0f);
  if (form.formula) {
    target_row(form);
    add_space(4.0f);
  }
  input_grid(form, pending_input, p, requests);
  add_space(6.0f);
  form_buttons(page.busy, p, requests);
}

}  // namespace tamsel
