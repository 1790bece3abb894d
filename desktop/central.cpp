/*
 * Lays out the main panel as a centred column and fills it with the page the App holds.
 * central_area takes width and margin from central_column, opens a group and a wrap limit there,
 * and calls capability_page, which picks what to draw by the type held in app.page.
 */
#include "desktop/central.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "desktop/model_data.h"
#include "desktop/overview.h"
#include "desktop/page.h"

namespace tamsel {

// --- Central area -------------------------------------------------------------------

Column central_column(float available_width) {
  // A panel 1400 wide gives width 1180 and margin 110. At 14 or less the width is not positive,
  // and central_area draws nothing.
  const float width = std::min(available_width - 14.0f, 1180.0f);
  float margin = std::max((available_width - width) / 2.0f, 0.0f);
  margin = std::round(margin * 32.0f) / 32.0f;
  return Column{width, margin};
}

void central_area(App& app, GuiContext& gui, const Palette& p) {
  const Column column = central_column(ImGui::GetContentRegionAvail().x);
  if (column.width <= 0.0f) return;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.margin);
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column.width);
  capability_page(app, gui, p, column.width);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
}

void capability_page(App& app, GuiContext& gui, const Palette& p, float column_width) {
  // The notice of an unread question arrives with asking.
  if (std::holds_alternative<StartPage>(app.page)) {
    model_overview(app, gui, p, kModelId, column_width);
  } else if (const auto* overview = std::get_if<OverviewPage>(&app.page)) {
    model_overview(app, gui, p, overview->model_id, column_width);
  } else if (app.capability_page() != nullptr) {
    capability_cards(app, gui, p, column_width);
  }
  ImGui::Dummy(ImVec2(1.0f, 24.0f));
}

}  // namespace tamsel
