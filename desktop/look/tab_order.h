// The keyboard's way through the window: Tab and Shift+Tab walk its fields,
// the form's buttons and the links to other readings in reading order, from
// one panel into the next. The window takes Tab from Dear ImGui, whose own
// Tab stays inside one panel and passes over buttons and combo boxes, and
// whose Ctrl+Tab opens a switcher of untitled windows. Enter presses a button
// or link that Tab has reached, opens the list of a combo box it reached, and
// picks the highlighted entry of an open list, as Space does. The toolkit's
// arrow keys never move the focus onto a stop, nor onto anything that leaves
// the page (they still move it within an open list and among the other
// items); where they would land on one anyway (with nothing focused the
// toolkit takes the first item of the panel, whatever it is), the item shows
// no focus and Space and Enter leave it alone.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace tamsel {

enum class TabStopKind { Text, Button, Combo };

// Starts a frame's tab order, after ImGui::NewFrame and before any widget.
// `steps` Tab presses since the last frame (each +1, or -1 with Shift) move
// the keyboard focus along the stops of the last frame, from the stop it is
// on, or from the last click in its panel when it is on none; the stop
// reached takes the focus. An Enter pressed in this frame presses the
// button the focus is on, opens the list of the combo box it is on, or
// picks the highlighted entry of an open list.
void begin_tab_order(int steps);

// Whether the last frame showed the list of a combo box of the tab order
// (an Escape in this frame has closed it).
bool combo_list_was_open();

// One stop, made just before its widget with the widget's label (in the
// same id scope), told when the widget has been drawn, and ended as soon as
// it has been (before the entries of a combo box's open list, which take the
// arrow keys again); while it lives, the widget is passed over by the arrow
// keys. A text field that Tab reaches asks for the focus here and takes it
// in the next frame, its text selected.
class TabStop {
 public:
  TabStop(const char* label, TabStopKind kind);
  ~TabStop();
  TabStop(const TabStop&) = delete;
  TabStop& operator=(const TabStop&) = delete;

  // After the widget: records the stop; a button or combo box that Tab
  // reaches takes the keyboard focus here. `list_open` for a combo box whose list is shown;
  // a disabled widget is passed over by Tab.
  void drawn(bool list_open = false, bool disabled = false);

 private:
  ImGuiID id_;
  ImGuiWindow* window_;
  ImVec2 at_;
  TabStopKind kind_;
  bool chosen_ = false;
};

// An item that is no stop but that the arrow keys pass over all the same,
// because pressing it leaves the page (a link to another page, a search hit,
// the home button): made just before the item, ended just after it.
class ArrowsPassOver {
 public:
  ArrowsPassOver();
  ~ArrowsPassOver();
  ArrowsPassOver(const ArrowsPassOver&) = delete;
  ArrowsPassOver& operator=(const ArrowsPassOver&) = delete;
};

}  // namespace tamsel
