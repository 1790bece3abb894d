// What the views get of the window besides the App: the repaint handle that
// jobs take along, the system's theme as the window found it, the Ctrl+K and
// Ctrl+Enter presses that the window consumed before Dear ImGui saw them, and
// the toolkit memory of the panels.
#pragma once

#include <optional>

#include "desktop/jobs.h"

namespace tamsel {

struct GuiContext {
  RepaintHandle repaint;
  bool system_dark = false;  // the desktop's colour-scheme preference (light when unknown)
  int ctrl_k_presses = 0;    // consumed since the last frame
  int ctrl_enter_presses = 0;
  float side_width = 330.0f;  // the left panel's width, kept between 250 and 560
  // A theme whose visuals wait for the end of the frame: Dear ImGui restores
  // the colours pushed during a frame, so the style changes between frames.
  std::optional<bool> pending_visuals;
};

}  // namespace tamsel
