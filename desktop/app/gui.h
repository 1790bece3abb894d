// What the views get of the window besides the App: the repaint handle that
// jobs take along, the system's theme as the window found it, the Ctrl+K,
// Ctrl+Enter and Tab presses that the window consumed before Dear ImGui saw
// them, the toolkit memory of the panels, and the store of figure textures.
#pragma once

#include <optional>

#include "desktop/app/repaint.h"
#include "desktop/platform/textures.h"

namespace tamsel {

struct GuiContext {
  RepaintHandle repaint;
  bool system_dark = false;  // the desktop's colour-scheme preference (light when unknown)
  int ctrl_k_presses = 0;    // consumed since the last frame
  int ctrl_enter_presses = 0;
  int tab_steps = 0;  // Tab presses, each +1, or -1 with Shift
  float side_width = 330.0f;  // the left panel's width, kept between 250 and 560
  // A theme whose visuals wait for the end of the frame: Dear ImGui restores
  // the colours pushed during a frame, so the style changes between frames.
  std::optional<bool> pending_visuals;
  // Where figure textures are made: the window's OpenGL store, or a test's.
  TextureStore* textures = nullptr;
};

}  // namespace tamsel
