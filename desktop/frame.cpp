/*
 * Creates the App and runs each frame of the window with Dear ImGui. update_frame first applies
 * what job threads sent, then the keys, then draws the top, side and central panels and the About
 * window, and changes the style last. The panels share state through App and GuiContext: the side
 * panel settles side_width before the central panel uses it, and the theme button leaves its new
 * visuals in pending_visuals. Job results reach the page only through drain_job_channel, which
 * compares tickets so that outdated work is dropped.
 */
#include "desktop/frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "desktop/actions.h"
#include "desktop/fonts.h"
#include "desktop/jobs.h"
#include "desktop/widgets.h"

namespace tamsel {

namespace {

constexpr char kTopPanelId[] = "##top panel";
constexpr char kSidePanelId[] = "##side panel";
// Also the name by which draw_central_panel looks the window up to scroll it, so both uses must
// keep the same string.
constexpr char kCentralPanelId[] = "##central panel";

// NoBringToFrontOnFocus keeps a click on a panel from raising it over the About window.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

// A button at the button text size; frame height 26 with the style's padding.
bool button(const char* text) {
  FontScope font(FontFamily::Proportional, kButtonSize);
  return ImGui::Button(text);
}

// Measures in the same font as button() draws with, so that theme_button can place buttons from
// the right edge. Text 40 wide with a padding of 8 gives 56.
float button_width(const char* text) {
  FontScope font(FontFamily::Proportional, kButtonSize);
  return ImGui::CalcTextSize(text).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

// --- Keys -------------------------------------------------------------------------

void handle_keys(App& app, GuiContext& gui) {
  // Ctrl+K and Ctrl+Enter were consumed by the window before Dear ImGui saw
  // them; here they take effect.
  if (gui.ctrl_k_presses > 0) app.focus_search = true;
  const ImGuiIO& io = ImGui::GetIO();
  // No widget has been drawn yet in this frame, so this is the state the previous frame left.
  // Plain Enter belongs to a focused widget first; without the test, one press could both activate
  // it and start a computation.
  const bool widget_focused = io.WantTextInput || ImGui::IsAnyItemActive() || ImGui::IsAnyItemFocused();
  // Several presses since the last frame start one computation. No page test is needed here,
  // because start_compute returns at once when no capability page is shown.
  if (gui.ctrl_enter_presses > 0) {
    start_compute(app, gui.repaint);
  } else if (app.capability_page() != nullptr && !widget_focused &&
             (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))) {
    start_compute(app, gui.repaint);
  }
  // The window adds to these counters between frames; left standing, one press would take effect
  // again in every later frame.
  gui.ctrl_k_presses = 0;
  gui.ctrl_enter_presses = 0;
}

// --- Panels -------------------------------------------------------------------------

struct PanelStyle {
  // Pushes the panel's colours and sizes for as long as the object lives. It must be made before
  // ImGui::Begin, which reads them, and the destructor's counts must match the pushes here: three
  // variables and two colours.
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
  // A copy would pop the same entries a second time and unbalance Dear ImGui's style stacks.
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
  // Dear ImGui wants End after every Begin, also when Begin returns false, so it stands outside
  // the if.
  ImGui::End();
}

void draw_side_panel(App&, GuiContext& gui, const Palette& p) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // At least 1, since a size of 0 asks Dear ImGui to fit the window to its content.
  const float height = std::max(viewport->Size.y - kTopPanelHeight, 1.0f);
  gui.side_width = std::clamp(gui.side_width, kSidePanelMin, kSidePanelMax);
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x, viewport->Pos.y + kTopPanelHeight));
  // Applied only when the panel appears. Set in every frame, it would compete with the user's drag
  // of the edge.
  ImGui::SetNextWindowSize(ImVec2(gui.side_width, height), ImGuiCond_Appearing);
  // The width follows the user's drag of the right edge, within its range;
  // the height is the window's.
  ImGui::SetNextWindowSizeConstraints(ImVec2(kSidePanelMin, height), ImVec2(kSidePanelMax, height));
  PanelStyle style(p.panel_bg, p.border, ImVec2(12.0f, 12.0f), 1.0f);
  // The corner grip is made invisible but resizing stays on, so the edge can still be dragged.
  ImGui::PushStyleColor(ImGuiCol_ResizeGrip, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ResizeGripHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ResizeGripActive, IM_COL32(0, 0, 0, 0));
  if (ImGui::Begin(kSidePanelId, nullptr, kPanelFlags)) {
    // The search box and its hits arrive with searching.
  }
  // Read between Begin and End, where the current window is the side panel. draw_central_panel
  // runs next and starts at this width, so a drag moves both panels in the same frame.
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
  // The lookup finds nothing before the panel's first Begin. The request is cleared even then, as
  // a new panel starts at the top anyway.
  if (app.scroll_to_top) {
    // Forced for this frame: the target applies when the panel begins.
    if (ImGuiWindow* window = ImGui::FindWindowByName(kCentralPanelId)) ImGui::SetScrollY(window, 0.0f);
    app.scroll_to_top = false;
  }
  PanelStyle style(p.page_bg, p.border, ImVec2(20.0f, 14.0f), 0.0f);
  if (ImGui::Begin(kCentralPanelId, nullptr, kPanelFlags | ImGuiWindowFlags_NoResize)) {
    central_area(app, gui, p);
  }
  ImGui::End();
}

void draw_about(App& app, const Palette& p) {
  if (!app.about_open) return;
  // Begin sets this to false when the user presses the close button. It is copied back to
  // about_open at the end, so the window is gone from the next frame.
  bool open = true;
  const std::string title = "About " + window_title();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // Size and position are only starting values, after which the user may move the window. The
  // height of 0 fits the content, and the pivot of 0.5, 0.5 puts the window's centre, not its
  // corner, on the viewport's centre.
  ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_Border, window_stroke(app.dark));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 12.0f));
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    about_window(p.muted, p.accent);
  }
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  app.about_open = open;
}

// --- Overview -----------------------------------------------------------------------

void model_header(const IndexModel& entry, const Palette& p) {
  // The total is summed over the topics: two topics with 3 and 4 capabilities read "7 capabilities
  // in 2 topics".
  std::size_t count = 0;
  for (const IndexTopic& t : entry.topics) count += t.caps.size();
  label(entry.field, FontFamily::Bold, 11.5f, p.muted);
  label(entry.display, FontFamily::Bold, 26.0f, p.text);
  label(entry.summary, FontFamily::Proportional, kBodySize, p.muted);
  const std::string counts = std::to_string(count) + " capabilities in " + std::to_string(entry.topics.size()) +
                             " topics · version " + entry.version;
  label(counts, FontFamily::Proportional, kSmallSize, p.accent);
}

// Draws one topic and its links. A click is only noted in chosen, which the cards of a page share;
// model_overview acts on it after the whole grid is drawn.
void topic_card(const IndexTopic& topic, const Palette& p, std::optional<std::string>& chosen) {
  label(topic.name, FontFamily::Bold, 15.0f, p.text);
  add_space(2.0f);
  for (const IndexCap& cap : topic.caps) {
    if (link(cap.name, cap.id, p.accent)) chosen = cap.id;
  }
}

}  // namespace

// --- App creation -------------------------------------------------------------------

App create_app(std::optional<std::string> open, std::optional<std::string> theme, std::optional<std::string> ask,
               GuiContext& gui) {
  // Needs an existing Dear ImGui context, since the fonts and the style are set on it here.
  ImGuiIO& io = ImGui::GetIO();
  setup_fonts(*io.Fonts);
  io.FontDefault = find_font(FontFamily::Proportional, kBodySize);

  // The system's preference holds unless theme is exactly "dark" or "light"; other values change
  // nothing.
  bool dark = gui.system_dark;
  if (theme && *theme == "dark") dark = true;
  if (theme && *theme == "light") dark = false;
  apply_visuals(dark);

  JobChannel channel = make_job_channel();
  App app(std::move(channel.sender), std::move(channel.receiver), dark);

  spawn_job_thread(&warm_up);

  // A question takes precedence: when ask is given, open is not looked at.
  if (ask) {
    app.ask_text = std::move(*ask);
    submit_ask(app, gui);
    return app;
  }
  if (open) {
    // Splits at the first slash: "a/b/c" gives model "a" and capability "b/c". Without a slash the
    // whole text is the model, because substr accepts npos as a length. An unknown model leaves
    // the start page.
    const std::size_t slash = open->find('/');
    const std::string_view model = std::string_view(*open).substr(0, slash);
    const std::string_view capability =
        slash == std::string::npos ? std::string_view() : std::string_view(*open).substr(slash + 1);
    if (model == kModelId) {
      // Until capability pages are part of the build, a capability opens
      // the model's overview like the model alone.
      (void)capability;
      // OverviewPage keeps only a view of the id, so it gets the static kModelId. The local model
      // points into open, which does not outlive this call.
      app.page = OverviewPage{kModelId};
    }
  }
  return app;
}

// --- Frame loop ---------------------------------------------------------------------

void drain_job_channel(App& app) {
  // Page and ticket are read once, as nothing in the loop changes either.
  const bool on_capability_page = app.capability_page() != nullptr;
  const std::uint64_t ticket = app.job_ticket;
  while (std::optional<JobMessage> message = app.job_receiver.try_receive()) {
    // Messages for a page that has been left are still taken out, so they cannot pile up in the
    // queue or reach a later page.
    if (!on_capability_page) continue;
    CapabilityPage& page = *app.capability_page();
    if (auto* figures = std::get_if<FigureSet>(&*message)) {
      if (figures->ticket != ticket) continue;
      page.figures = upload_figure_textures(std::move(figures->figures));
      page.figures_dark = figures->dark;
    } else if (auto* outcome = std::get_if<ComputeOutcome>(&*message)) {
      // start_compute raises the ticket, so if a job started with ticket 5 ends after a new one
      // got 6, its outcome is dropped and the page stays busy for job 6.
      if (outcome->ticket != ticket) continue;
      page.busy = false;
      // Must come before the next line, which moves the result away.
      page.request_text = outcome->result.request_text;
      page.result = std::move(outcome->result);
      page.figures = upload_figure_textures(std::move(outcome->figures));
      page.figures_dark = outcome->dark;
    }
  }
}

void update_frame(App& app, GuiContext& gui) {
  drain_job_channel(app);
  // Taken once, before the theme button can flip app.dark, so the panels of one frame are drawn
  // from one palette.
  const Palette p = palette(app.dark);
  handle_keys(app, gui);
  draw_top_panel(app, gui, p);
  draw_side_panel(app, gui, p);
  draw_central_panel(app, gui, p);
  draw_about(app, p);
  if (gui.pending_visuals) {
    apply_visuals(*gui.pending_visuals);
    gui.pending_visuals.reset();
  }
}

// --- Top bar ------------------------------------------------------------------------

void top_bar(ImU32 accent, App& app, GuiContext& gui) {
  const float row_top = ImGui::GetCursorPosY();
  const float row_left = ImGui::GetCursorPosX();

  // Home: a frameless button carrying the maker's name.
  {
    FontScope font(FontFamily::Bold, 19.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, accent);
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10.0f, 5.0f));
    const float height = ImGui::GetFontSize() + 10.0f;
    // Centres the button in the row: at a font size of 19 it is 29 high, and half of what the row
    // has left goes above it.
    ImGui::SetCursorPos(ImVec2(row_left, row_top + (kTopRowHeight - height) * 0.5f));
    const bool home = ImGui::Button("Tamsel##home");
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(5);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Home");
    if (home) {
      app.page = StartPage{};
      app.reading.reset();
    }
  }
  // The ask field arrives with asking; the rest of the row is the right group.
  ImGui::SetCursorPos(ImVec2(row_left, row_top));
  // theme_button takes the top of the row from the cursor, which is why the cursor was put back
  // first. Afterwards it is set below the row, whatever the buttons did to it.
  theme_button(app, gui);
  ImGui::SetCursorPos(ImVec2(row_left, row_top + kTopRowHeight));
}

void theme_button(App& app, GuiContext& gui) {
  const float row_top = ImGui::GetCursorPosY();
  const float right = ImGui::GetWindowContentRegionMax().x;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float height = kButtonSize + 2.0f * ImGui::GetStyle().FramePadding.y;
  const float y = row_top + (kTopRowHeight - height) * 0.5f;

  // The group is placed from the right edge inwards. With the edge at 1000, widths of 60 and 70
  // and a spacing of 8, About starts at 940 and the theme button at 862.
  const float about_width = button_width("About");
  ImGui::SetCursorPos(ImVec2(right - about_width, y));
  if (button("About")) app.about_open = true;

  // The text names the theme a click leads to, not the current one.
  const char* theme_text = app.dark ? "☀ Light" : "☾ Dark";
  const float theme_width = button_width(theme_text);
  ImGui::SetCursorPos(ImVec2(right - about_width - spacing - theme_width, y));
  const bool switch_theme = button(theme_text);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch theme");
  if (!switch_theme) return;

  app.dark = !app.dark;
  // Applied when the frame's drawing ends; it shows from the next frame.
  gui.pending_visuals = app.dark;
  CapabilityPage* page = app.capability_page();
  if (page != nullptr && !page->figures.empty() && page->figures_dark != app.dark) {
    FigureJob job;
    job.job_sender = app.job_sender;
    // The job gets its own copies, so the page can go on showing the old figures while the thread
    // draws. The ticket is not raised, so a running computation stays valid, while a computation
    // started later makes this job's figures outdated.
    for (const ShownFigure& shown : page->figures) job.figures.push_back(shown.figure);
    job.gui_context = gui.repaint;
    job.ticket = app.job_ticket;
    job.dark = app.dark;
    spawn_job_thread([job = std::move(job)]() mutable { figure_rerender_worker(std::move(job)); });
  }
}

// --- About --------------------------------------------------------------------------

std::string group_digits(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the number of digits still to come is a multiple of three: for
    // 12345 that is at i = 2, giving "12,345". The test i > 0 prevents a leading comma in 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string about_counts_line() {
  const std::vector<IndexModel>& rows = model_index();
  std::uint64_t capabilities = 0;
  for (const IndexModel& m : rows) {
    for (const IndexTopic& t : m.topics) capabilities += t.caps.size();
  }
  // Topics and version are named only for a single model. An empty index falls through to the last
  // line and reads "0 models, 0 capabilities."
  if (rows.size() == 1) {
    return group_digits(capabilities) + " capabilities in " + std::to_string(rows.front().topics.size()) +
           " topics (model version " + rows.front().version +
           "). Further models are offered separately from this program.";
  }
  return std::to_string(rows.size()) + " models, " + group_digits(capabilities) + " capabilities.";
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

// --- Central area -------------------------------------------------------------------

Column central_column(float available_width) {
  // Keeps 14 free in a narrow panel and stops growing at 1180: 1000 gives width 986 and margin 7.
  // The margin is rounded to steps of 1/32.
  const float width = std::min(available_width - 14.0f, 1180.0f);
  float margin = std::max((available_width - width) / 2.0f, 0.0f);
  margin = std::round(margin * 32.0f) / 32.0f;
  return Column{width, margin};
}

int overview_columns(float width) {
  // One column for each full 360 of width, from one to three: 300 gives 1, 800 gives 2 and 1180
  // gives 3.
  const float n = std::floor(width / 360.0f);
  return static_cast<int>(std::clamp(n, 1.0f, 3.0f));
}

void central_area(App& app, GuiContext& gui, const Palette& p) {
  const Column column = central_column(ImGui::GetContentRegionAvail().x);
  if (column.width <= 0.0f) return;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.margin);
  // The group makes following lines start at the shifted position; without it each new line would
  // return to the panel's left edge. The wrap limit is measured from that same position.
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
  }
  // The capability page's cards arrive with the capability page.
  ImGui::Dummy(ImVec2(1.0f, 24.0f));
}

void model_overview(App& app, GuiContext& gui, const Palette& p, std::string_view model_id, float width) {
  // An id that is not in the index draws nothing.
  const IndexModel* entry = index_entry(model_id);
  if (entry == nullptr) return;
  {
    Card card(p, width);
    model_header(*entry, p);
  }
  add_space(kCardGap);

  const int n = overview_columns(width);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // The gaps are taken off before dividing: a width of 1180 with three columns and a spacing of 8
  // gives cards 388 wide.
  const float column_width = (width - spacing * static_cast<float>(n - 1)) / static_cast<float>(n);
  std::optional<std::string> chosen;
  // Each pass draws one row. With 7 topics and three columns, rows start at 0, 3 and 6, and the
  // last holds a single card.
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
      // Cards in a row differ in height, so the lowest edge is kept. The inner scope closes the
      // Card before its rectangle is read.
      bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    // The cards were placed by hand, so the cursor returns to the row's start and one Dummy as
    // high as the tallest card reserves the space. The next row then starts below all of them.
    ImGui::SetCursorScreenPos(line_start);
    ImGui::Dummy(ImVec2(width, bottom - line_start.y));
    add_space(6.0f);
  }
  // Opened only after the last card, so that the page is not changed while its topics are still
  // being drawn.
  if (chosen) open_capability(app, gui, model_id, *chosen, true);
}

}  // namespace tamsel
