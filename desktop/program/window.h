// The platform layer: the one window (GLFW with an OpenGL 3 context and Dear
// ImGui), its event loop on the main thread, the window icon and the
// desktop's colour-scheme preference.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/model/records.h"

namespace tamsel {

struct WindowSettings {
  std::string title;
  std::string app_id;
  int width = 1320;
  int height = 860;
  int min_width = 760;
  int min_height = 520;
  std::string_view icon_png;  // the icon's PNG bytes, decoded while the window opens; none when empty
};

// Opens the window, creates the GUI context, calls create once and runs the
// frame loop until the window is closed. Returns none after a normal close,
// or the toolkit's error when the window or its drawing surface cannot be
// created. Nothing is written to disk.
//
// create runs on a thread of its own (with the GUI context current there)
// while the window and its OpenGL context are made; an exception it throws
// comes out of run_window.
std::optional<std::string> run_window(const WindowSettings& settings, const std::function<App(GuiContext&)>& create);

// What the window does with a key event before Dear ImGui sees it: Ctrl+K
// and Ctrl+Enter presses are counted for the frame loop, their repeats are
// swallowed (holding the keys acts once), and every other event goes on to
// the toolkit. Key codes, actions and modifiers are GLFW's.
enum class KeyRoute { Toolkit, CtrlK, CtrlEnter, Tab, TabBack, Swallowed };
KeyRoute route_key(int key, int action, int mods);

// The built-in icon decoded into RGBA pixels, or none.
std::optional<RasterImage> decode_png(std::string_view bytes);

// The desktop's colour-scheme preference (the XDG desktop portal's
// "color-scheme", asked over the session bus when one answers): true for
// dark; light when there is no answer or no preference.
bool system_prefers_dark();

}  // namespace tamsel
