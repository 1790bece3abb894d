/*
 * Draws a model's summary card, then its topics as cards in lines of one to three. Drawing only
 * notes which link was clicked; the capability is opened after the last card, so the page does not
 * change in the middle of the walk over the topics. A model id without an index entry draws
 * nothing.
 */
#include "desktop/views/overview.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "desktop/app/actions.h"
#include "desktop/look/fonts.h"
#include "desktop/look/visuals.h"
#include "desktop/look/widgets.h"
#include "desktop/model/model_data.h"

namespace tamsel {

namespace {

void model_header(const IndexModel& entry, const Palette& p) {
  std::size_t count = 0;
  for (const IndexTopic& t : entry.topics) count += t.caps.size();
  label(entry.field, FontFamily::Bold, 11.5f, p.muted);
  label(entry.display, FontFamily::Bold, 26.0f, p.text);
  label(entry.summary, FontFamily::Proportional, kBodySize, p.muted);
  const std::string counts = std::to_string(count) + " capabilities in " + std::to_string(entry.topics.size()) +
                             " topics · version " + entry.version;
  label(counts, FontFamily::Proportional, kSmallSize, p.accent);
}

void topic_card(const IndexTopic& topic, const Palette& p, std::optional<std::string>& chosen) {
  label(topic.name, FontFamily::Bold, 15.0f, p.text);
  add_space(2.0f);
  for (const IndexCap& cap : topic.caps) {
    if (link(cap.name, cap.id, p.accent)) chosen = cap.id;
  }
}

}  // namespace

// A width of 800 gives 2 columns; 300 gives 0, raised to 1.
int overview_columns(float width) {
  const float n = std::floor(width / 360.0f);
  return static_cast<int>(std::clamp(n, 1.0f, 3.0f));
}

void model_overview(App& app, GuiContext& gui, const Palette& p, std::string_view model_id, float width) {
  const IndexModel* entry = index_entry(model_id);
  if (entry == nullptr) return;
  {
    Card card(p, width);
    model_header(*entry, p);
  }
  add_space(kCardGap);

  const int n = overview_columns(width);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // With a width of 800, 2 columns and a spacing of 8, a card gets 396 pixels.
  const float column_width = (width - spacing * static_cast<float>(n - 1)) / static_cast<float>(n);
  std::optional<std::string> chosen;
  for (std::size_t first = 0; first < entry->topics.size(); first += static_cast<std::size_t>(n)) {
    const ImVec2 line_start = ImGui::GetCursorScreenPos();
    float bottom = line_start.y;
    for (int k = 0; k < n && first + static_cast<std::size_t>(k) < entry->topics.size(); ++k) {
      ImGui::SetCursorScreenPos(
          ImVec2(line_start.x + static_cast<float>(k) * (column_width + spacing), line_start.y));
      {
        Card card(p, column_width);
        topic_card(entry->topics[first + static_cast<std::size_t>(k)], p, chosen);
      }
      // Read once the card's scope has closed, when its full height is known.
      bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    // The cards were placed by moving the cursor, so the line's height is claimed by hand: a Dummy
    // from its start down to the lowest card's edge puts the next line below them all.
    ImGui::SetCursorScreenPos(line_start);
    ImGui::Dummy(ImVec2(width, bottom - line_start.y));
    add_space(6.0f);
  }
  if (chosen) open_capability(app, gui, model_id, *chosen, true);
}

}  // namespace tamsel
