// The window's keys, characters and mouse buttons in the order they came,
// handed to Dear ImGui a frame at a time.
//
// Dear ImGui 1.86 reads its input once a frame: the keys held down (and the
// modifiers among them), the mouse buttons held down, and the characters
// typed since the last frame. Events that come between two frames (a busy
// machine, a quick typist) would reach it as one: a key pressed and let go
// would not be seen, characters typed after Ctrl+A would count as typed with
// Ctrl held (and be dropped), an editing key would act before the
// characters typed ahead of it, and keys typed in the frame of a click, or
// before a field has taken the focus it asked for, would reach no field.
//
// Each frame therefore takes only what it can tell apart, in order: changes
// of distinct keys (none let go, and no modifier pressed, after a key went
// down) and characters typed (not after a key that acts on the text, such
// as BackSpace or Home, and not before Ctrl, Alt or Super goes down), or
// one mouse button's change, or one of the window's own keys (Ctrl+K,
// Ctrl+Enter, Tab). A key that only brings its character, pressed without
// a command, is no change that needs a frame. The rest waits for the next
// frames, and nothing is handed over while a text field that asked for the
// focus has not taken it yet, nor in the frame after Enter or a released
// button (which may open a page whose field asks for it).
#pragma once

#include <imgui.h>

#include <deque>
#include <optional>
#include <variant>

#include "desktop/app/gui.h"

namespace tamsel {

class InputQueue {
 public:
  // The window's callbacks, with GLFW's key codes, actions and modifiers;
  // `at` is where the pointer was when the button changed, in window
  // coordinates.
  void key(int key, int action, int mods);
  void character(unsigned int c);
  void button(int button, int action, ImVec2 at);

  bool empty() const { return events_.empty(); }

  // Before a frame: hands the toolkit's input (and the window's own keys,
  // counted in `gui`) the events this frame takes.
  void deliver(ImGuiIO& io, GuiContext& gui);

  // After the platform backend has read the mouse for the frame: the
  // buttons as handed over, and the pointer where a button handed over in
  // this frame changed.
  void apply_mouse(ImGuiIO& io) const;

 private:
  struct KeyChange {
    int key;
    bool down;
  };
  struct Typed {
    unsigned int c;
  };
  struct ButtonChange {
    int button;
    bool down;
    ImVec2 at;
  };
  enum class WindowKey { CtrlK, CtrlEnter, Tab, TabBack };
  using Event = std::variant<KeyChange, Typed, ButtonChange, WindowKey>;
  struct Frame;

  // Hands one event over if this frame can still tell it apart; false when
  // it waits for the next frame.
  bool take(const Event& event, Frame& frame, ImGuiIO& io, GuiContext& gui);
  bool take_key(const KeyChange& k, Frame& frame, ImGuiIO& io);
  void take_button(const ButtonChange& b);
  static void apply(const KeyChange& e, ImGuiIO& io);
  static void apply(const WindowKey& e, GuiContext& gui);

  std::deque<Event> events_;
  bool buttons_[IM_ARRAYSIZE(ImGuiIO::MouseDown)] = {};
  std::optional<ImVec2> pointer_;  // of the button handed over in this frame
  int settle_ = 0;                 // frames that take nothing yet
};

}  // namespace tamsel
