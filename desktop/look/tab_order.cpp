#include "desktop/look/tab_order.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/look/text_field.h"

namespace tamsel {

namespace {

struct Stop {
  ImGuiID id;
  ImGuiWindow* window;
  ImRect rect;  // on the screen
  TabStopKind kind;
  bool list_open;
  bool disabled;
};

// Where the pointer last clicked, in a panel.
struct Click {
  ImVec2 at;
  const ImGuiWindow* root;
};

struct TabOrder {
  const ImGuiContext* context = nullptr;  // whose windows the stops are in
  std::vector<Stop> stops;  // of this frame, in drawing order
  // The other items of this frame that the arrow keys pass over.
  std::vector<ImGuiID> passed_over;
  ImGuiID target = 0;       // the stop Tab moves the focus to in this frame
  // The stop Tab moved the focus to, until it has it (a text field takes it
  // a frame later, and a frame may be laid out twice): a Tab pressed
  // meanwhile goes on from there.
  ImGuiID pending = 0;
  int pending_frames = 0;
  // Where the walk goes on from otherwise: the stop that last had the
  // focus, or a click since, whichever came last.
  ImGuiID focused = 0;
  std::optional<Click> click;
  // The button, link or combo box Tab gave the focus to, while the focus
  // stays there or in its open list.
  ImGuiID given = 0;
  bool list_was_open = false;  // in the last frame
};

// Of the thread that draws the frames.
TabOrder& tab_order() {
  thread_local TabOrder order;
  return order;
}

// The panel of a stop, as the index of the panel's first stop (panels are
// drawn in reading order: top bar, side panel, page).
std::optional<std::size_t> panel_rank(const std::vector<Stop>& stops, const ImGuiWindow* root) {
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (stops[i].window->RootWindow == root) return i;
  }
  return std::nullopt;
}

// Whether a stop comes after a point of its own panel in reading order
// (on a lower line, or on the point's line to its right), or before it.
bool after_point(const ImRect& r, ImVec2 p) { return r.Min.y > p.y || (r.Max.y >= p.y && r.Min.x > p.x); }
bool before_point(const ImRect& r, ImVec2 p) { return r.Max.y < p.y || (r.Min.y <= p.y && r.Max.x < p.x); }

// The stop the keyboard focus is on: the one Tab is moving it to, the one
// being edited or pressed, the combo box whose list is open, the one showing
// the focus outline, or the one that last had the focus when nothing was
// clicked since.
std::optional<std::size_t> current_stop(const std::vector<Stop>& stops) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const TabOrder& order = tab_order();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (order.pending != 0 && stops[i].id == order.pending) return i;
  }
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Stop& s = stops[i];
    if (s.list_open || (g.ActiveId != 0 && s.id == g.ActiveId)) return i;
    if (!g.NavDisableHighlight && s.id == g.NavId && s.window == g.NavWindow) return i;
  }
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (order.click && stops[i].rect.Contains(order.click->at)) return i;
    if (!order.click && stops[i].id == order.focused) return i;
  }
  return std::nullopt;
}

// The first stop one step in `direction` reaches when the focus is on no
// stop: the next one after the last click in its panel's reading order, or
// after the start of the focused panel, round the end.
std::size_t entry_stop(const std::vector<Stop>& stops, int direction) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const std::size_t last = stops.size() - 1;
  const std::optional<Click>& click = tab_order().click;
  const ImGuiWindow* root = click ? click->root : g.NavWindow != nullptr ? g.NavWindow->RootWindow : nullptr;
  const std::optional<std::size_t> rank = root != nullptr ? panel_rank(stops, root) : std::nullopt;
  if (!rank) return direction > 0 ? 0 : last;
  const float edge = direction > 0 ? -FLT_MAX : FLT_MAX;
  const ImVec2 at = click ? click->at : ImVec2(edge, edge);
  if (direction > 0) {
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const std::size_t r = *panel_rank(stops, stops[i].window->RootWindow);
      if (r > *rank || (r == *rank && after_point(stops[i].rect, at))) return i;
    }
    return 0;
  }
  for (std::size_t i = stops.size(); i-- > 0;) {
    const std::size_t r = *panel_rank(stops, stops[i].window->RootWindow);
    if (r < *rank || (r == *rank && before_point(stops[i].rect, at))) return i;
  }
  return last;
}

// The stop `steps` Tab presses reach, passing over disabled ones; none when
// every stop is disabled.
std::optional<std::size_t> walk(const std::vector<Stop>& stops, int steps) {
  const long n = static_cast<long>(stops.size());
  const long direction = steps > 0 ? 1 : -1;
  std::size_t enabled = 0;
  for (const Stop& s : stops) enabled += s.disabled ? 0 : 1;
  if (enabled == 0) return std::nullopt;
  const std::optional<std::size_t> current = current_stop(stops);
  // On no stop, the walk starts just before the stop the first step enters.
  long at = current ? static_cast<long>(*current) : static_cast<long>(entry_stop(stops, steps)) - direction;
  for (int k = 0; k < std::abs(steps); ++k) {
    do {
      at = ((at + direction) % n + n) % n;
    } while (stops[static_cast<std::size_t>(at)].disabled);
  }
  return static_cast<std::size_t>(at);
}

// A click of the pointer in this frame: the walk goes on from there, until
// a stop takes the focus.
void note_click() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return;
  const ImGuiWindow* root = g.HoveredWindow != nullptr ? g.HoveredWindow->RootWindow : nullptr;
  tab_order().click = Click{ImGui::GetIO().MousePos, root};
  tab_order().pending = 0;
}

// Enter presses the button of the tab order that the focus is on, opens the
// list of the combo box it is on, and picks the highlighted entry of an open
// list, as the toolkit does on Space: it activates the focused item for this
// frame.
void press_with_enter(const std::vector<Stop>& stops) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  if (!enter || g.ActiveId != 0 || g.NavId == 0 || g.NavDisableHighlight || g.NavWindow == nullptr) return;
  bool pressable = (g.NavWindow->Flags & ImGuiWindowFlags_Popup) != 0;
  for (const Stop& s : stops) {
    if (s.kind != TabStopKind::Text && !s.disabled && s.id == g.NavId && s.window == g.NavWindow) pressable = true;
  }
  if (!pressable) return;
  g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavId;
}

// Moves the keyboard focus to a widget that Tab reached and that is no text
// field, showing the focus outline; the text being edited, if any, is left.
void give_focus(ImGuiID id, ImGuiWindow* window) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.ActiveId != 0 && g.ActiveId != id) ImGui::ClearActiveID();
  ImGui::FocusWindow(window);
  ImGui::SetFocusID(id, window);
  g.NavDisableHighlight = false;
  g.NavDisableMouseHover = true;
  tab_order().given = id;
}

// The toolkit's own arrow keys may still bring its keyboard focus to an
// item they pass over: with nothing focused an arrow takes the first item of
// the panel, whatever it is, and an arrow that finds nothing to go to shows
// the focus again on the item clicked last. Unless Tab gave it, that focus
// stays hidden, so that no later Space or Enter acts on it, and a Space of
// this frame presses nothing. (A text field keeps a focus the program asked
// for in this frame: it takes it by starting to edit.)
void refuse_arrow_focus(const std::vector<Stop>& stops, const std::vector<ImGuiID>& passed_over) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  TabOrder& order = tab_order();
  const bool in_list = g.NavWindow != nullptr && (g.NavWindow->Flags & ImGuiWindowFlags_Popup) != 0;
  if (g.NavId != order.given && !in_list) order.given = 0;
  if (g.NavId == 0 || g.NavId == order.given || g.NavDisableHighlight || g.ActiveId == g.NavId || in_list) return;
  const auto stop = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.id == g.NavId; });
  if (stop == stops.end() && std::find(passed_over.begin(), passed_over.end(), g.NavId) == passed_over.end()) return;
  g.NavDisableHighlight = true;
  if (stop != stops.end() && stop->kind == TabStopKind::Text) return;
  g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavActivateInputId = 0;
}

}  // namespace

void begin_tab_order(int steps) {
  TabOrder& order = tab_order();
  if (order.context != ImGui::GetCurrentContext()) {
    order = TabOrder{.context = ImGui::GetCurrentContext(),
                     .stops = {},
                     .passed_over = {},
                     .target = 0,
                     .pending = 0,
                     .pending_frames = 0,
                     .focused = 0,
                     .click = std::nullopt,
                     .given = 0,
                     .list_was_open = false};
  }
  const std::vector<Stop> last = std::exchange(order.stops, {});
  refuse_arrow_focus(last, std::exchange(order.passed_over, {}));
  order.list_was_open = std::any_of(last.begin(), last.end(), [](const Stop& s) { return s.list_open; });
  order.target = 0;
  if (order.pending_frames > 0 && --order.pending_frames == 0) order.pending = 0;
  press_with_enter(last);
  if (steps != 0 && !last.empty()) {
    if (const std::optional<std::size_t> reached = walk(last, steps)) {
      // Leaving a combo box whose list is open closes the list.
      if (!ImGui::GetCurrentContext()->OpenPopupStack.empty()) ImGui::ClosePopupToLevel(0, false);
      order.target = order.pending = last[*reached].id;
      order.pending_frames = 3;
      order.click.reset();
    }
  }
  note_click();
}

bool combo_list_was_open() { return tab_order().list_was_open; }

TabStop::TabStop(const char* label, TabStopKind kind)
    : id_(ImGui::GetID(label)),
      window_(ImGui::GetCurrentWindow()),
      at_(ImGui::GetCursorScreenPos()),
      kind_(kind),
      chosen_(tab_order().target == id_) {
  // The toolkit's arrow keys pass over the stops: the tab order is the
  // keyboard's way to them, so that an arrow never brings an Enter to a
  // button the student did not choose.
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  if (!chosen_ || kind_ != TabStopKind::Text) return;
  take_text_focus(id_);
  // The caret shows where the focus is; no outline around the field.
  ImGui::GetCurrentContext()->NavDisableHighlight = true;
}

// Within an open list (a pop-up begun by the widget) the entries drawn next
// take the arrow keys again.
TabStop::~TabStop() { ImGui::PopItemFlag(); }

void TabStop::drawn(bool list_open, bool disabled) {
  TabOrder& order = tab_order();
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImRect rect(at_, list_open ? at_ : ImGui::GetItemRectMax());
  order.stops.push_back(Stop{id_, window_, rect, kind_, list_open, disabled});
  if (g.ActiveId == id_ || list_open || (!g.NavDisableHighlight && g.NavId == id_)) {
    order.focused = id_;
    order.click.reset();
    if (order.pending == id_) order.pending = 0;
  }
  if (!chosen_) return;
  if (kind_ != TabStopKind::Text && !list_open) give_focus(id_, window_);
  ImGui::ScrollToRect(window_, rect, ImGuiScrollFlags_KeepVisibleEdgeY);
}

ArrowsPassOver::ArrowsPassOver() { ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true); }

ArrowsPassOver::~ArrowsPassOver() {
  ImGui::PopItemFlag();
  const ImGuiID id = ImGui::GetItemID();
  if (id != 0) tab_order().passed_over.push_back(id);
}

}  // namespace tamsel
