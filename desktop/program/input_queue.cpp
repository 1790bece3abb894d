#include "desktop/program/input_queue.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

#include "desktop/look/text_field.h"
#include "desktop/program/window.h"

namespace tamsel {

// What one frame has taken so far.
struct InputQueue::Frame {
  std::vector<int> keys;  // that changed (other than keys that only type)
  bool pressed = false;   // one of them went down
  bool acted = false;     // one that acts on the text (not a modifier) went down
  bool typed = false;
  bool ended = false;  // by a button or a window key, which stand alone

  bool empty() const { return keys.empty() && !typed && !ended; }
  bool changed(int key) const { return std::find(keys.begin(), keys.end(), key) != keys.end(); }
};

namespace {

// Ctrl, Alt and Super: held, they make keys commands and characters nothing.
bool is_command(int key) {
  switch (key) {
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL:
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT:
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: return true;
    default: return false;
  }
}

bool is_modifier(int key) { return is_command(key) || key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT; }

// A key that brings a character (letters, digits, signs, the keypad's
// digits and signs): without a command held, the toolkit reads nothing from
// it but that character. (Space presses what the keyboard focus is on.)
bool only_types(int key) {
  return (key > GLFW_KEY_SPACE && key <= GLFW_KEY_GRAVE_ACCENT) || key == GLFW_KEY_WORLD_1 || key == GLFW_KEY_WORLD_2 ||
         (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_ADD) || key == GLFW_KEY_KP_EQUAL;
}

}  // namespace

void InputQueue::key(int key, int action, int mods) {
  switch (route_key(key, action, mods)) {
    case KeyRoute::CtrlK: events_.emplace_back(WindowKey::CtrlK); return;
    case KeyRoute::CtrlEnter: events_.emplace_back(WindowKey::CtrlEnter); return;
    case KeyRoute::Tab: events_.emplace_back(WindowKey::Tab); return;
    case KeyRoute::TabBack: events_.emplace_back(WindowKey::TabBack); return;
    case KeyRoute::Swallowed: return;
    case KeyRoute::Toolkit: break;
  }
  // The toolkit repeats a key held down by itself.
  if (action == GLFW_REPEAT || key < 0 || key >= IM_ARRAYSIZE(ImGuiIO::KeysDown)) return;
  events_.emplace_back(KeyChange{key, action == GLFW_PRESS});
}

void InputQueue::character(unsigned int c) { events_.emplace_back(Typed{c}); }

void InputQueue::button(int button, int action, ImVec2 at) {
  if (button < 0 || button >= IM_ARRAYSIZE(buttons_)) return;
  events_.emplace_back(ButtonChange{button, action == GLFW_PRESS, at});
}

// As the GLFW backend does: the modifiers follow the keys that hold them.
void InputQueue::apply(const KeyChange& e, ImGuiIO& io) {
  io.KeysDown[e.key] = e.down;
  io.KeyCtrl = io.KeysDown[GLFW_KEY_LEFT_CONTROL] || io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
  io.KeyShift = io.KeysDown[GLFW_KEY_LEFT_SHIFT] || io.KeysDown[GLFW_KEY_RIGHT_SHIFT];
  io.KeyAlt = io.KeysDown[GLFW_KEY_LEFT_ALT] || io.KeysDown[GLFW_KEY_RIGHT_ALT];
  io.KeySuper = io.KeysDown[GLFW_KEY_LEFT_SUPER] || io.KeysDown[GLFW_KEY_RIGHT_SUPER];
}

void InputQueue::apply(const WindowKey& e, GuiContext& gui) {
  switch (e) {
    case WindowKey::CtrlK: gui.ctrl_k_presses += 1; break;
    case WindowKey::CtrlEnter: gui.ctrl_enter_presses += 1; break;
    case WindowKey::Tab: gui.tab_steps += 1; break;
    case WindowKey::TabBack: gui.tab_steps -= 1; break;
  }
}

bool InputQueue::take_key(const KeyChange& k, Frame& frame, ImGuiIO& io) {
  if (only_types(k.key) && !io.KeyCtrl && !io.KeyAlt && !io.KeySuper) {
    apply(k, io);
    return true;
  }
  // A key pressed in this frame is seen with the modifiers held when it
  // went down: no key is let go after it, no modifier pressed; characters
  // typed in it are seen without a command they were typed before.
  if (frame.changed(k.key) || (frame.pressed && (!k.down || is_modifier(k.key))) ||
      (frame.typed && is_command(k.key))) {
    return false;
  }
  apply(k, io);
  frame.keys.push_back(k.key);
  frame.pressed = frame.pressed || k.down;
  frame.acted = frame.acted || (k.down && !is_modifier(k.key) && k.key != GLFW_KEY_SPACE);
  // Enter may open a page whose field asks for the focus a frame later.
  if (k.down && (k.key == GLFW_KEY_ENTER || k.key == GLFW_KEY_KP_ENTER)) {
    frame.ended = true;
    settle_ = 1;
  }
  return true;
}

void InputQueue::take_button(const ButtonChange& b) {
  buttons_[b.button] = b.down;
  pointer_ = b.at;
  // A button let go may have pressed a link to a page whose field asks for
  // the focus a frame later.
  if (!b.down) settle_ = 1;
}

bool InputQueue::take(const Event& event, Frame& frame, ImGuiIO& io, GuiContext& gui) {
  if (const auto* k = std::get_if<KeyChange>(&event)) return take_key(*k, frame, io);
  if (const auto* t = std::get_if<Typed>(&event)) {
    // The toolkit reads a frame's characters before its keys.
    if (frame.acted) return false;
    io.AddInputCharacter(t->c);
    frame.typed = true;
    return true;
  }
  // A button or a window key stands alone in its frame.
  if (!frame.empty()) return false;
  frame.ended = true;
  if (const auto* b = std::get_if<ButtonChange>(&event)) {
    take_button(*b);
  } else {
    apply(std::get<WindowKey>(event), gui);
  }
  return true;
}

void InputQueue::deliver(ImGuiIO& io, GuiContext& gui) {
  pointer_.reset();
  if (settle_ > 0) {
    --settle_;
    return;
  }
  if (text_focus_pending()) return;
  Frame frame;
  while (!events_.empty() && !frame.ended && take(events_.front(), frame, io, gui)) events_.pop_front();
}

void InputQueue::apply_mouse(ImGuiIO& io) const {
  for (int i = 0; i < IM_ARRAYSIZE(buttons_); ++i) io.MouseDown[i] = buttons_[i];
  if (pointer_) io.MousePos = *pointer_;
}

}  // namespace tamsel
