/*
 * Builds the App at start-up and lays out each frame in Dear ImGui. An update first applies the
 * messages that jobs have left in the App's channel; then come the keys, the top, side and central
 * panels and, when open, the About window. The steps pass state on through App and GuiContext: key
 * presses counted there are used up by the frame that reads them, and the side panel leaves its
 * width for the central panel, which therefore has to be drawn later. Job messages are matched to
 * the page by ticket, so a late one changes nothing.
 */
#include "desktop/views/frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "desktop/app/actions.h"
#include "desktop/app/jobs.h"
#include "desktop/app/page_compute.h"
#include "desktop/look/fonts.h"
#include "desktop/look/look.h"
#include "desktop/look/tab_order.h"
#include "desktop/look/visuals.h"
#include "desktop/look/widgets.h"
#include "desktop/model/model_data.h"
#include "desktop/views/about.h"
#include "desktop/views/central.h"
#include "desktop/views/search_panel.h"
#include "desktop/views/top_bar.h"

namespace tamsel {

namespace {

constexpr char kTopPanelId[] = "##top panel";
constexpr char kSidePanelId[] = "##side panel";
constexpr char kCentralPanelId[] = "##central panel";

// NoResize is left out because the user resizes the side panel; the other two panels add it
// themselves. NoBringToFrontOnFocus keeps a clicked panel from covering the About window.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

// --- Keys -------------------------------------------------------------------------

void handle_keys(App& app, GuiContext& gui) {
  // Ctrl+K and Ctrl+Enter were consumed by the window before Dear ImGui saw
  // them; here they take effect. Only presses count, never a held key's
  // repeats.
  if (gui.ctrl_k_presses > 0) app.focus_search = true;
  const ImGuiIO& io = ImGui::GetIO();
  // A plain Enter belongs to the widget that has the keyboard, which acts on it itself; computing
  // here as well would make one press count twice. Ctrl+Enter skips this test.
  const bool widget_focused = io.WantTextInput || ImGui::IsAnyItemActive() || ImGui::IsAnyItemFocused();
  if (gui.ctrl_enter_presses > 0) {
    start_compute(app, gui.repaint);
  } else if (app.capability_page() != nullptr && !widget_focused &&
             (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))) {
    start_compute(app, gui.repaint);
  }
  // Cleared whether or not the presses led to anything; left standing, a single press would act
  // again in the next frame.
  gui.ctrl_k_presses = 0;
  gui.ctrl_enter_presses = 0;
  // Escape outside a text field closes an open combo list (the toolkit has
  // done so), else the About window, else gives up waiting for a running
  // computation.
  if (!io.WantTextInput && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    // One Escape closes one thing: without this return, closing a combo list would also close the
    // About window or abandon the computation.
    if (combo_list_was_open()) return;
    if (app.about_open) {
      app.about_open = false;
    } else {
      cancel_compute(app);
    }
  }
}

// --- Panels -------------------------------------------------------------------------

struct PanelStyle {
  // Holds one panel's style from before Begin, which reads the padding, rounding and border, until
  // after End. The destructor pops three variables and two colours, so a push added here needs its
  // count raised there, or the style stack stays unbalanced.
  PanelStyle(ImU32 fill, ImU32 stroke, ImVec2 padding, float border) {
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
    ImGui::PushStyleColor(ImGuiCol_Border, stroke);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, border);
  }
  ~PanelStyle() {
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
  }
  PanelStyle(const PanelStyle&) = delete;
  PanelStyle& operator=(const PanelStyle&) = delete;
};

void draw_top_panel(App& app, GuiContext& gui, const Palette& p) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(ImVec2(viewport->Size.x, kTopPanelHeight));
  PanelStyle style(p.panel_bg, p.border, ImVec2(14.0f, 9.0f), 1.0f);
  if (ImGui::Begin(kTopPanelId, nullptr,
                   kPanelFlags | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                       ImGuiWindowFlags_NoScrollWithMouse)) {
    top_bar(p.accent, app, gui);
  }
  ImGui::End();
}

void draw_side_panel(App& app, GuiContext& gui, const Palette& p) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float height = std::max(viewport->Size.y - kTopPanelHeight, 1.0f);
  gui.side_width = std::clamp(gui.side_width, kSidePanelMin, kSidePanelMax);
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x, viewport->Pos.y + kTopPanelHeight));
  // Applied only when the panel appears: setting the width on each frame would undo the user's
  // drag.
  ImGui::SetNextWindowSize(ImVec2(gui.side_width, height), ImGuiCond_Appearing);
  // The width follows the user's drag of the right edge, within its range;
  // the height is the window's.
  ImGui::SetNextWindowSizeConstraints(ImVec2(kSidePanelMin, height), ImVec2(kSidePanelMax, height));
  PanelStyle style(p.panel_bg, p.border, ImVec2(12.0f, 12.0f), 1.0f);
  ImGui::PushStyleColor(ImGuiCol_ResizeGrip, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ResizeGripHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ResizeGripActive, IM_COL32(0, 0, 0, 0));
  if (ImGui::Begin(kSidePanelId, nullptr, kPanelFlags)) {
    search_box(app, gui, p);
  }
  // Read after Begin, which has applied the drag, so the central panel drawn next starts at the
  // new edge in this same frame.
  gui.side_width = std::clamp(ImGui::GetWindowWidth(), kSidePanelMin, kSidePanelMax);
  ImGui::End();
  ImGui::PopStyleColor(3);
}

void draw_central_panel(App& app, GuiContext& gui, const Palette& p) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 pos(viewport->Pos.x + gui.side_width, viewport->Pos.y + kTopPanelHeight);
  const ImVec2 size(std::max(viewport->Size.x - gui.side_width, 1.0f),
                    std::max(viewport->Size.y - kTopPanelHeight, 1.0f));
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  if (app.scroll_to_top) {
    // Forced for this frame: the target applies when the panel begins.
    if (ImGuiWindow* window = ImGui::FindWindowByName(kCentralPanelId)) ImGui::SetScrollY(window, 0.0f);
    // Cleared even if no window was found: before its first Begin the panel does not exist yet,
    // and a new window starts at the top anyway.
    app.scroll_to_top = false;
  }
  PanelStyle style(p.page_bg, p.border, ImVec2(20.0f, 14.0f), 0.0f);
  if (ImGui::Begin(kCentralPanelId, nullptr, kPanelFlags | ImGuiWindowFlags_NoResize)) {
    central_area(app, gui, p);
  }
  ImGui::End();
}

// While it is open, Tab and Shift+Tab (`tabbed`) keep the keyboard in it.
void draw_about(App& app, const Palette& p, bool tabbed) {
  if (!app.about_open) return;
  // Begin sets this to false when the title bar's close button is clicked; the last line hands it
  // back to the App.
  bool open = true;
  const std::string title = "About " + window_title();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  if (tabbed) ImGui::SetNextWindowFocus();
  ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_Border, window_stroke(app.dark));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 12.0f));
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    about_window(p.muted, p.accent);
  }
  const ImVec2 at = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  draw_shadow(at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetStyle().WindowRounding, window_shadow(app.dark));
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  app.about_open = open;
}

}  // namespace

// --- App creation -------------------------------------------------------------------

App create_app(std::optional<std::string> open, std::optional<std::string> theme, std::optional<std::string> ask,
               GuiContext& gui) {
  ImGuiIO& io = ImGui::GetIO();
  setup_fonts(*io.Fonts);
  io.FontDefault = find_font(FontFamily::Proportional, kBodySize);

  bool dark = gui.system_dark;
  if (theme && *theme == "dark") dark = true;
  if (theme && *theme == "light") dark = false;
  apply_visuals(dark);

  JobChannel channel = make_job_channel();
  App app(std::move(channel.sender), std::move(channel.receiver), dark);

  // A question wins over a page to open: when both are given, open is not looked at.
  if (ask) {
    app.ask_text = std::move(*ask);
    submit_ask(app, gui);
    return app;
  }
  if (open) {
    // Splits at the first slash: "m/a/b" gives model "m" and capability "a/b", while "m" alone
    // gives an empty capability, which stands for the overview. The views point into open, which
    // lives until this function returns.
    const std::size_t slash = open->find('/');
    const std::string_view model = std::string_view(*open).substr(0, slash);
    const std::string_view capability =
        slash == std::string::npos ? std::string_view() : std::string_view(*open).substr(slash + 1);
    if (model == kModelId) {
      if (capability.empty()) {
        app.page = OverviewPage{kModelId};
      } else {
        open_capability(app, gui, model, capability, true);
      }
    }
  }
  return app;
}

void start_warm_up() { spawn_job_thread(&warm_up); }

// --- Frame loop ---------------------------------------------------------------------

void drain_job_channel(App& app, GuiContext& gui) {
  // Nothing in the loop changes the page or the ticket, so both are read once. The channel is
  // emptied even when no capability page is shown, so old messages do not wait for the next one.
  const bool on_capability_page = app.capability_page() != nullptr;
  const std::uint64_t ticket = app.job_ticket;
  while (std::optional<JobMessage> message = app.job_receiver.try_receive()) {
    if (!on_capability_page) continue;
    CapabilityPage& page = *app.capability_page();
    if (auto* figures = std::get_if<FigureSet>(&*message)) {
      // A re-render for a theme that was switched away from again meanwhile
      // would leave the figures in the wrong theme.
      if (figures->ticket != ticket || figures->dark != app.dark) continue;
      page.figures = upload_figure_textures(gui.textures, std::move(figures->figures));
      page.figures_dark = figures->dark;
    } else if (auto* outcome = std::get_if<ComputeOutcome>(&*message)) {
      // With job_ticket at 8, the outcome of ticket 7 stops here, before busy is cleared, so the
      // newer computation keeps its spinner.
      if (outcome->ticket != ticket) continue;
      page.busy = false;
      page.request = std::move(outcome->request);
      page.result = std::move(outcome->result);
      page.computed_from = std::move(outcome->form);
      page.figures = upload_figure_textures(gui.textures, std::move(outcome->figures));
      // Unlike a re-render, an outcome is taken whatever its theme, as it carries the result too;
      // the theme of its figures is noted instead.
      page.figures_dark = outcome->dark;
    }
  }
}

void update_frame(App& app, GuiContext& gui) {
  drain_job_channel(app, gui);
  lay_out_frame(app, gui);
}

void lay_out_frame(App& app, GuiContext& gui) {
  const Palette p = palette(app.dark);
  begin_look_frame(app.dark);
  // The About window takes the Tab presses while it is open: the fields
  // behind it are not walked.
  const int tab_steps = std::exchange(gui.tab_steps, 0);
  // The count in gui is already back to zero, so a press moves the focus once; draw_about still
  // hears of it below.
  begin_tab_order(app.about_open ? 0 : tab_steps);
  // Runs before the drawing, so an About window closed by Escape is already gone from this frame.
  handle_keys(app, gui);
  draw_top_panel(app, gui, p);
  draw_side_panel(app, gui, p);
  draw_central_panel(app, gui, p);
  draw_about(app, p, tab_steps != 0);
  const CapabilityPage* page = app.capability_page();
  if (page != nullptr && page->busy) want_frame_within(1.0 / 30.0);  // the spinner turns
  end_look_frame();
  // A theme change waits until everything is drawn, so that one frame does not mix two styles.
  if (gui.pending_visuals) {
    apply_visuals(*gui.pending_visuals);
    gui.pending_visuals.reset();
  }
}

}  // namespace tamsel
