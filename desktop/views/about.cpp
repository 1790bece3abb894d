/*
 * Draws the About text as a column of labels and builds the sentence that sums up the model index.
 * about_window asks about_counts_line for that sentence whenever it runs, so the counts are added
 * up anew on each draw and nothing is cached. The caller supplies the accent and muted colours,
 * while the two small notes in between take theirs from the current ImGui style.
 */
#include "desktop/views/about.h"

#include <imgui.h>

#include <string>
#include <vector>

#include "desktop/look/fonts.h"
#include "desktop/look/visuals.h"
#include "desktop/look/widgets.h"
#include "desktop/model/model_data.h"
#include "desktop/version.h"
#include "engine/base/num.h"

namespace tamsel {

// --- About --------------------------------------------------------------------------

std::string about_counts_line() {
  const std::vector<IndexModel>& rows = model_index();
  std::uint64_t capabilities = 0;
  for (const IndexModel& m : rows) {
    for (const IndexTopic& t : m.topics) capabilities += t.caps.size();
  }
  // The size test also guards front(), which needs a non-empty list.
  if (rows.size() == 1) {
    return ov::group_digits(capabilities) + " capabilities in " + std::to_string(rows.front().topics.size()) +
           " topics (model version " + rows.front().version +
           "). Further models are offered separately from this program.";
  }
  // An empty index ends here too, with a sentence that starts with "0 models".
  return std::to_string(rows.size()) + " models, " + ov::group_digits(capabilities) + " capabilities.";
}

void about_window(ImU32 muted, ImU32 accent) {
  label(window_title(), FontFamily::Bold, 24.0f, accent);
  label("Version " + std::string(kVersion));
  label(about_counts_line());
  add_space(6.0f);
  label("Everything is computed on this computer. The app makes no network connection.");
  add_space(6.0f);
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  label("Keyboard: Ctrl+K search · Enter compute · ↑ ↓ choose a search result · Esc clear the search",
        FontFamily::Proportional, kSmallSize, text);
  add_space(6.0f);
  label("This build lists no web or e-mail address: for help, ask whoever gave you this copy.",
        FontFamily::Proportional, kSmallSize, text);
  label("© The Tamsel authors. Tamsel is distributed under the project's licence; the built-in DejaVu fonts "
        "under the DejaVu Fonts License.",
        FontFamily::Proportional, kSmallSize, muted);
}

}  // namespace tamsel
