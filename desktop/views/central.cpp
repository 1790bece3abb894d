/*
 * Centres a column in the available width and shows in it the page that app.page selects.
 * central_area sets the column's left edge and wrap position, then capability_page draws the
 * question notice, if there is one, above the page. A link picked in the notice is acted on before
 * the page is chosen, so the same frame goes by the updated state.
 */
#include "desktop/views/central.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "desktop/app/actions.h"
#include "desktop/look/widgets.h"
#include "desktop/model/model_data.h"
#include "desktop/views/ask_view.h"
#include "desktop/views/overview.h"
#include "desktop/views/page.h"

namespace tamsel {

// --- Central area -------------------------------------------------------------------

Column central_column(float available_width) {
  // With 1400 available the width is 1180 and the margin 110; with 1000 they are 986 and 7.
  const float width = std::min(available_width - 14.0f, 1180.0f);
  float margin = std::max((available_width - width) / 2.0f, 0.0f);
  margin = std::round(margin * 32.0f) / 32.0f;
  return Column{width, margin};
}

void central_area(App& app, GuiContext& gui, const Palette& p) {
  const Column column = central_column(ImGui::GetContentRegionAvail().x);
  // Reached when 14 pixels or fewer are available.
  if (column.width <= 0.0f) return;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.margin);
  // The group makes the following lines start at the margin too, not at the window's edge.
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column.width);
  capability_page(app, gui, p, column.width);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
}

namespace {

// The notice of an unread question, above every page; a capability picked in
// it replaces the notice with that capability's page.
void notice(App& app, GuiContext& gui, const Palette& p, float column_width) {
  if (!app.ask_notice) return;
  // Declared outside the card's block so that the card is closed before the page changes.
  std::optional<CapabilityRef> chosen;
  {
    Card card(p, column_width);
    chosen = ask_notice_card(*app.ask_notice, app.ask_text, p);
  }
  add_space(kCardGap);
  if (!chosen) return;
  app.ask_notice.reset();
  open_capability(app, gui, chosen->first, chosen->second, true);
}

}  // namespace

void capability_page(App& app, GuiContext& gui, const Palette& p, float column_width) {
  notice(app, gui, p, column_width);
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
