// The frame loop and the views of the window: the top bar with the theme
// switch and the About window, the left panel's frame, and the central area
// with the start page and the model overview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app.h"
#include "desktop/gui.h"
#include "desktop/model_data.h"
#include "desktop/visuals.h"

namespace tamsel {

// Builds the App once the window exists and before the first frame: fonts,
// theme and visuals, the job channel, the warm-up thread, then --ask or
// --open. Needs a current ImGui context.
App create_app(std::optional<std::string> open, std::optional<std::string> theme, std::optional<std::string> ask,
               GuiContext& gui);

// One frame, between ImGui::NewFrame() and ImGui::Render(): drains the job
// channel, handles the window-wide keys and draws every panel.
void update_frame(App& app, GuiContext& gui);

// Step 1 of a frame: applies the waiting job messages that still belong to
// the page on screen (a capability page, and the ticket equal to job_ticket)
// and drops every other one.
void drain_job_channel(App& app);

// The views, each drawn inside its panel or window.
void top_bar(ImU32 accent, App& app, GuiContext& gui);
void theme_button(App& app, GuiContext& gui);
void about_window(ImU32 muted, ImU32 accent);
void central_area(App& app, GuiContext& gui, const Palette& palette);
void capability_page(App& app, GuiContext& gui, const Palette& palette, float column_width);
void model_overview(App& app, GuiContext& gui, const Palette& palette, std::string_view model_id, float width);

// The counts line of the About window.
std::string about_counts_line();

// n in decimal with "," between groups of three digits from the right.
std::string group_digits(std::uint64_t n);

// The centred column of the central area for an available width: its width
// and its left margin (snapped to 1/32 pixel).
struct Column {
  float width;
  float margin;
};
Column central_column(float available_width);

// Topics per line of the overview for a column width: 1 to 3.
int overview_columns(float width);

// The window's panel geometry.
inline constexpr float kTopRowHeight = 29.0f;
inline constexpr float kTopPanelHeight = 9.0f + kTopRowHeight + 9.0f;
inline constexpr float kSidePanelMin = 250.0f;
inline constexpr float kSidePanelMax = 560.0f;

}  // namespace tamsel
