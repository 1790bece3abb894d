// The frame loop: the App built once the window exists, and each frame's
// work: the job channel drained, the window-wide keys handled, and the
// panels (top bar, left panel, central area) and the About window drawn.
#pragma once

#include <optional>
#include <string>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"

namespace tamsel {

// Builds the App before the first frame: fonts, theme and visuals, the job
// channel, then --ask or --open. Needs a current ImGui context, not a window:
// the window builds it while its OpenGL context is being made.
App create_app(std::optional<std::string> open, std::optional<std::string> theme, std::optional<std::string> ask,
               GuiContext& gui);

// Starts the warm-up thread (warm_up). The window starts it once its first
// frame is on screen, so that the model is read while the user looks at it.
void start_warm_up();

// One frame, between ImGui::NewFrame() and ImGui::Render(): drains the job
// channel, handles the window-wide keys and draws every panel.
void update_frame(App& app, GuiContext& gui);

// The same without draining the job channel, for a frame that is laid out
// but never shown (the fonts it asks for are baked before the first frame).
void lay_out_frame(App& app, GuiContext& gui);

// Step 1 of a frame: applies the waiting job messages that still belong to
// the page on screen (a capability page, and the ticket equal to job_ticket)
// and drops every other one, and a figure re-render drawn for a theme that
// is no longer current. Figures become textures through gui.textures.
void drain_job_channel(App& app, GuiContext& gui);

// The left panel's width range; the user drags its right edge.
inline constexpr float kSidePanelMin = 250.0f;
inline constexpr float kSidePanelMax = 560.0f;

}  // namespace tamsel
