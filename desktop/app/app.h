// The whole state of the window (App), the page it shows, and the messages
// job threads send back to it over the job channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/app/jobs.h"
#include "desktop/model/model_data.h"
#include "desktop/model/records.h"
#include "desktop/platform/textures.h"

namespace tamsel {

// The open capability page.
struct CapabilityPage {
  std::string key;
  std::string display_name;
  std::string topic;
  CapabilityForm form;
  std::vector<ShownFigure> figures;
  std::optional<ComputeResult> result;
  std::optional<std::string> request;
  std::optional<CapabilityForm> computed_from;  // the form the shown result was computed from
  const ModelEntry* model_entry = nullptr;
  const CapData* description = nullptr;
  bool figures_dark = false;
  bool busy = false;
};

struct StartPage {};
struct OverviewPage {
  std::string_view model_id;  // the static id of a ModelEntry
};

using Page = std::variant<StartPage, OverviewPage, CapabilityPage>;

// A (model id, capability key) pair.
using CapabilityRef = std::pair<std::string, std::string>;

struct App {
  App(JobSender sender, JobReceiver receiver, bool dark_theme)
      : job_sender(std::move(sender)), job_receiver(std::move(receiver)), dark(dark_theme) {}

  Page page = StartPage{};
  JobSender job_sender;
  JobReceiver job_receiver;
  std::string search_text;
  std::string ask_text;
  std::optional<AskReading> reading;
  std::optional<AskNotice> ask_notice;
  std::optional<std::string> pending_input;
  std::optional<CapabilityRef> reading_capability;
  std::optional<CapabilityRef> current_capability;
  std::size_t selected_hit = 0;
  std::uint64_t job_ticket = 0;
  bool dark = false;
  bool focus_search = false;
  bool about_open = false;
  bool scroll_to_top = false;

  CapabilityPage* capability_page() { return std::get_if<CapabilityPage>(&page); }
};

// What the App answers to the toolkit besides the frame: it saves nothing,
// and the window is cleared with RGBA 12, 12, 12, 180 (premultiplied here).
inline constexpr float kClearColour[4] = {12.0f * 180.0f / 255.0f / 255.0f, 12.0f * 180.0f / 255.0f / 255.0f,
                                         12.0f * 180.0f / 255.0f / 255.0f, 180.0f / 255.0f};

}  // namespace tamsel
