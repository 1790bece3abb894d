/*
 * Runs the desktop interface frame by frame in a Dear ImGui context that has no window, and checks
 * what each frame leaves behind. A test builds an App from start values, feeds it mouse positions,
 * keys or job messages, and lets frames carry them through. It then reads the result from three
 * places: the App's page and tickets, the shared gui_ state, and Dear ImGui's own record of its
 * windows. Input set before a frame is seen only when that frame runs, so the order of assignments
 * and frames matters throughout. A few pure layout helpers are checked first, without any context.
 */
#include "desktop/views/frame.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <thread>

#include "desktop/app/actions.h"
#include "desktop/look/fonts.h"
#include "desktop/look/visuals.h"
#include "desktop/views/about.h"
#include "desktop/views/central.h"
#include "desktop/views/overview.h"
#include "desktop/views/top_bar.h"
#include "tests/desktop/page_fixture.h"

namespace tamsel {
namespace {

// --- Pure helpers --------------------------------------------------------------------

TEST(CentralColumn, CentredAndCapped) {
  // Below the cap the column leaves 7 pixels on each side: 700 - 14 = 686. Above it the width
  // stays at 1180 and the rest is halved: (2000 - 1180) / 2 = 410.
  const Column narrow = central_column(700.0f);
  EXPECT_EQ(narrow.width, 686.0f);
  EXPECT_EQ(narrow.margin, 7.0f);
  const Column wide = central_column(2000.0f);
  EXPECT_EQ(wide.width, 1180.0f);
  EXPECT_EQ(wide.margin, 410.0f);
  // Unsnapped, the margin would be (1200.3 - 1180) / 2 = 10.15, which is 324.8 thirty-seconds of a
  // pixel and would fail the comparison with its rounded value.
  const Column odd = central_column(1200.3f);
  EXPECT_EQ(odd.margin * 32.0f, std::round(odd.margin * 32.0f)) << "snapped to 1/32 pixel";
}

// Both thresholds are inclusive: 720 already gives two columns and 1080 three, while one pixel
// less does not. Beyond that the count stays at three however wide the space is.
TEST(OverviewColumns, OneToThreeTopicsPerLine) {
  EXPECT_EQ(overview_columns(100.0f), 1);
  EXPECT_EQ(overview_columns(719.0f), 1);
  EXPECT_EQ(overview_columns(720.0f), 2);
  EXPECT_EQ(overview_columns(1079.0f), 2);
  EXPECT_EQ(overview_columns(1080.0f), 3);
  EXPECT_EQ(overview_columns(5000.0f), 3);
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test; text
// after the prefix may change freely.
TEST(About, CountsLine) {
  const std::string line = about_counts_line();
  EXPECT_EQ(line.rfind("75 capabilities in 11 topics (model version 1.0.3).", 0), 0u) << line;
}

// --- The window's state and views, in a GUI context without a window --------------------

class Headless : public HeadlessPage {
 protected:
  // The base set-up has to run first, because GetIO needs a current Dear ImGui context.
  static void SetUpTestSuite() {
    HeadlessPage::SetUpTestSuite();
    // As the window's platform layer does: windows resize from their edges.
    ImGuiIO& io = ImGui::GetIO();
    // Dear ImGui turns edge resizing off again unless the back end claims to support mouse
    // cursors, so the side panel's drag test needs both settings.
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.ConfigWindowsResizeFromEdges = true;
  }

  // Measures the label on one unwrapped line at the button font size and adds the frame padding of
  // both sides. Tests use it to find a button that sits to the left of another.
  static float button_width(const char* text) {
    return find_font(FontFamily::Proportional, kButtonSize)->CalcTextSizeA(kButtonSize, FLT_MAX, 0.0f, text).x +
           2.0f * ImGui::GetStyle().FramePadding.x;
  }
};

// Only the exact words "dark" and "light" override the system's setting. Another case, a trailing
// blank or an unknown word counts as no choice: "Dark" on a light system stays light.
TEST_F(Headless, ThemeFromTheCommandLineElseTheSystem) {
  struct Case {
    std::optional<std::string> theme;
    bool system_dark;
    bool dark;
  };
  const Case cases[] = {
      {"dark", false, true},  {"light", true, false}, {"Dark", false, false}, {"DARK", true, true},
      {"dark ", false, false}, {std::nullopt, true, true}, {std::nullopt, false, false}, {"blue", true, true},
  };
  for (const Case& c : cases) {
    // Set before create, which settles app.dark from it when the command line gives no usable
    // theme.
    gui_.system_dark = c.system_dark;
    App app = create(std::nullopt, c.theme);
    EXPECT_EQ(app.dark, c.dark) << c.theme.value_or("(none)") << " system dark " << c.system_dark;
    // The visuals of the chosen theme are applied.
    EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_WindowBg), c.dark ? rgb(0x1d1c25) : rgb(0xffffff));
  }
}

// An open value leads to the overview only when it names the model exactly, with or without a
// trailing slash. A question that is present, even an empty one, takes precedence: "brellan" with
// "" ends on the start page, with neither a reading nor a notice.
TEST_F(Headless, OpenValues) {
  struct Case {
    std::optional<std::string> open;
    std::optional<std::string> ask;
    bool overview;
  };
  const Case cases[] = {
      {"brellan", std::nullopt, true},
      {"brellan/", std::nullopt, true},
      {"other/lorentz_factor", std::nullopt, false},
      {"/lorentz_factor", std::nullopt, false},
      {"Brellan", std::nullopt, false},
      {"--theme", std::nullopt, false},
      {"brellan", "Velocity addition: u_prime = 0.5 c, v = 0.5 c", false},
      {"brellan", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open.value_or("") + " / " + c.ask.value_or("(no question)"));
    App app = create(c.open, std::nullopt, c.ask);
    const auto* overview = std::get_if<OverviewPage>(&app.page);
    EXPECT_EQ(overview != nullptr, c.overview);
    EXPECT_EQ(app.ask_text, c.ask.value_or(""));
    EXPECT_FALSE(app.about_open || app.focus_search);
    if (c.ask && !c.ask->empty()) {
      // The question is read and opens its capability; the open value is
      // not looked at.
      ASSERT_TRUE(app.reading.has_value());
      ASSERT_NE(app.capability_page(), nullptr);
      EXPECT_EQ(app.capability_page()->key, app.reading->capability.key);
      EXPECT_EQ(app.capability_page()->key, "relativistic_velocity_addition");
      continue;
    }
    if (overview != nullptr) {
      EXPECT_EQ(overview->model_id, "brellan");
    } else {
      EXPECT_TRUE(std::holds_alternative<StartPage>(app.page));
    }
    EXPECT_FALSE(app.reading || app.ask_notice);
    EXPECT_EQ(app.job_ticket, 0u);
    EXPECT_FALSE(app.scroll_to_top);
  }
}

TEST_F(Headless, FramesDrawThePanelsAndTheOverview) {
  App app = create("brellan", "light");
  frame(app);
  // A second frame is needed because Dear ImGui works out a window's content size from what the
  // frame before it laid out.
  frame(app);
  ImGuiWindow* top = ImGui::FindWindowByName("##top panel");
  ImGuiWindow* side = ImGui::FindWindowByName("##side panel");
  ImGuiWindow* central = ImGui::FindWindowByName("##central panel");
  ASSERT_TRUE(top && side && central);
  EXPECT_EQ(top->Size.x, 1320.0f);
  EXPECT_EQ(side->Size.x, 330.0f);
  EXPECT_EQ(central->Pos.x, 330.0f);
  EXPECT_EQ(central->Pos.y, top->Size.y);
  EXPECT_GT(central->ContentSize.y, 860.0f) << "the overview's eleven topic cards scroll";
  // The lookup also finds windows that were closed again, so null means that About was never begun
  // in this context.
  EXPECT_EQ(ImGui::FindWindowByName("About Tamsel Brellan"), nullptr);
}

// The window lays its first frame out unseen, before its OpenGL context
// exists, to bake that frame's fonts: such a frame must leave the job
// messages for the first frame that is shown, which makes their textures.
TEST_F(Headless, AFrameLaidOutUnseenLeavesTheJobMessagesWaiting) {
  App app = create(std::nullopt);
  open_capability(app, gui_, kModelId, "lorentz_factor", false);
  ASSERT_NE(app.capability_page(), nullptr);
  app.capability_page()->busy = true;
  ComputeResult result;
  result.outcome = "INVALID_INPUT";
  // The message carries the app's current ticket, so it stands for the job the busy page is
  // waiting for.
  app.job_sender.send(
      ComputeOutcome{.result = result, .request = "", .figures = {}, .ticket = app.job_ticket, .dark = false, .form = {}});

  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1320.0f, 860.0f);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  // Calls the layout directly instead of going through frame(), and ends without rendering. The
  // message must still be waiting afterwards, which the ordinary frame below proves by applying
  // it.
  lay_out_frame(app, gui_);
  ImGui::EndFrame();
  EXPECT_TRUE(app.capability_page()->busy);
  EXPECT_FALSE(app.capability_page()->result.has_value());

  frame(app);
  EXPECT_FALSE(app.capability_page()->busy);
  ASSERT_TRUE(app.capability_page()->result.has_value());
  EXPECT_EQ(app.capability_page()->result->outcome, "INVALID_INPUT");
}

TEST_F(Headless, TheSidePanelIsResizedByItsRightEdgeWithinItsRange) {
  App app = create(std::nullopt, "light");
  ImGuiIO& io = ImGui::GetIO();
  // Hovers for one frame before pressing, so that the edge is under the pointer when the button
  // goes down, then moves in four steps. From 329 to 420 the stops are 351.75, 374.5, 397.25 and
  // 420.
  auto drag = [&](float from, float to) {
    io.MousePos = ImVec2(from, 500.0f);
    frame(app);
    io.MouseDown[0] = true;
    frame(app);
    for (int i = 1; i <= 4; ++i) {
      io.MousePos = ImVec2(from + (to - from) * static_cast<float>(i) / 4.0f, 500.0f);
      frame(app);
    }
    io.MouseDown[0] = false;
    frame(app);
    frame(app);
  };
  frame(app);
  const float start = gui_.side_width;
  drag(start - 1.0f, 420.0f);
  // The edge is grabbed one pixel inside, so the width grows by 420 - (start - 1) and ends near
  // 421 whatever start was.
  EXPECT_NEAR(gui_.side_width, 420.0f - (start - 1.0f) + start, 2.0f);
  EXPECT_EQ(ImGui::FindWindowByName("##central panel")->Pos.x, gui_.side_width);
  // The pointer goes far past both limits, and the width must stop exactly on them.
  drag(gui_.side_width - 1.0f, 900.0f);
  EXPECT_EQ(gui_.side_width, kSidePanelMax);
  drag(gui_.side_width - 1.0f, 10.0f);
  EXPECT_EQ(gui_.side_width, kSidePanelMin);
  // Dear ImGui reads this position as no mouse at all, so nothing stays hovered.
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}

TEST_F(Headless, AboutOpensInTheFrameOfTheClickAndClosesWithItsControl) {
  App app = create(std::nullopt, "light");
  frame(app);
  // Counted from the right edge: a 14 pixel margin, then 10 pixels into the About button, which
  // gives 1296.
  const float about_x = 1320.0f - 14.0f - 10.0f;
  click(app, ImVec2(about_x, 9.0f + kTopRowHeight / 2.0f));
  ASSERT_TRUE(app.about_open);
  ImGuiWindow* about = ImGui::FindWindowByName("About Tamsel Brellan");
  ASSERT_NE(about, nullptr);
  // Active is set anew by each frame that begins the window, so About was drawn and not just
  // flagged as open.
  EXPECT_TRUE(about->Active);
  EXPECT_EQ(about->Size.x, 420.0f);
  // The close control at the right of the title bar.
  const ImRect title = about->TitleBarRect();
  const float button = title.GetHeight() - 2.0f * ImGui::GetStyle().FramePadding.y;
  click(app, ImVec2(title.Max.x - ImGui::GetStyle().FramePadding.x - button * 0.5f, (title.Min.y + title.Max.y) * 0.5f));
  EXPECT_FALSE(app.about_open);
}

TEST_F(Headless, ThemeSwitchFlipsTheThemeAndStartsNoJobWithoutFigures) {
  App app = create(std::nullopt, "light");
  frame(app);
  // Steps left over the margin, the whole About button and a gap of 8 pixels, then 10 pixels into
  // the theme switch.
  const float x = 1320.0f - 14.0f - button_width("About") - 8.0f - 10.0f;
  click(app, ImVec2(x, 9.0f + kTopRowHeight / 2.0f));
  EXPECT_TRUE(app.dark);
  EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_WindowBg), rgb(0x1d1c25));
  EXPECT_EQ(app.job_ticket, 0u);
  click(app, ImVec2(1320.0f - 14.0f - button_width("About") - 8.0f - 10.0f, 9.0f + kTopRowHeight / 2.0f));
  EXPECT_FALSE(app.dark);
}

TEST_F(Headless, ThemeSwitchRedrawsTheFiguresOfTheOtherTheme) {
  App app = create(std::nullopt, "light");
  CapabilityPage page;
  page.key = "rest_energy";
  page.model_entry = &models()[0];
  Figure figure;
  figure.slug = "energy";
  figure.svg = "<svg/>";
  page.figures.push_back(ShownFigure{std::nullopt, figure});
  page.figures_dark = false;
  app.page = std::move(page);
  // A ticket other than zero lets the check below tell an untouched ticket from a reset one.
  app.job_ticket = 5;
  frame(app);
  click(app, ImVec2(1320.0f - 14.0f - button_width("About") - 8.0f - 10.0f, 9.0f + kTopRowHeight / 2.0f));
  ASSERT_TRUE(app.dark);
  EXPECT_EQ(app.job_ticket, 5u) << "a theme switch raises no ticket";
  // The re-render job's figure set carries the ticket of the switch and is
  // applied by a later frame.
  for (int i = 0; i < 200 && !app.capability_page()->figures_dark; ++i) {
    // At most 200 rounds of 10 ms, so a job that never answers fails the check below after about
    // two seconds of waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frame(app);
  }
  EXPECT_TRUE(app.capability_page()->figures_dark);
  // The new set replaces the old one; appending would give two figures.
  ASSERT_EQ(app.capability_page()->figures.size(), 1u);
  EXPECT_EQ(app.capability_page()->figures[0].figure.slug, "energy");
}

TEST_F(Headless, HomeShowsTheStartPageAndKeepsTheRest) {
  App app = create("brellan", "dark");
  app.ask_text = "kept";
  app.search_text = "kept too";
  // An empty reading is enough, since only its presence is checked: going home drops it but keeps
  // both typed texts.
  app.reading = AskReading{};
  frame(app);
  click(app, ImVec2(40.0f, 9.0f + kTopRowHeight / 2.0f));
  EXPECT_TRUE(std::holds_alternative<StartPage>(app.page));
  EXPECT_FALSE(app.reading.has_value());
  EXPECT_EQ(app.ask_text, "kept");
  EXPECT_EQ(app.search_text, "kept too");
}

TEST_F(Headless, WindowKeys) {
  App app = create(std::nullopt, "light");
  // Ctrl+Enter off a capability page does nothing, and the presses are used
  // up by the frame.
  gui_.ctrl_enter_presses = 2;
  frame(app);
  EXPECT_EQ(app.job_ticket, 0u);
  EXPECT_EQ(gui_.ctrl_enter_presses, 0);

  // On a capability page Ctrl+Enter computes once per frame, and so does a
  // plain Enter while no widget has the keyboard focus.
  CapabilityPage page;
  page.key = "rest_energy";
  page.model_entry = &models()[0];
  app.page = std::move(page);
  gui_.ctrl_enter_presses = 2;
  frame(app);
  // Two presses within one frame raise the ticket by one, not two.
  EXPECT_EQ(app.job_ticket, 1u);
  EXPECT_TRUE(app.capability_page()->busy);
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[kEnter] = true;
  frame(app);
  io.KeysDown[kEnter] = false;
  frame(app);
  EXPECT_EQ(app.job_ticket, 2u);
  // The placeholder computations come back as outcomes; let them arrive.
  for (int i = 0; i < 200 && app.capability_page()->busy; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frame(app);
  }
  EXPECT_FALSE(app.capability_page()->busy);

  // Ctrl+K is used up by the frame and gives the search box the focus; an
  // Enter is then the box's and computes nothing.
  gui_.ctrl_k_presses = 1;
  // The first frame takes the press; the second leaves time for the focus to reach the box before
  // the active widget is checked.
  frame(app);
  frame(app);
  EXPECT_EQ(gui_.ctrl_k_presses, 0);
  EXPECT_FALSE(app.focus_search);
  EXPECT_NE(ImGui::GetActiveID(), 0u);
  io.KeysDown[kEnter] = true;
  frame(app);
  io.KeysDown[kEnter] = false;
  frame(app);
  EXPECT_EQ(app.job_ticket, 2u);
}

}  // namespace
}  // namespace tamsel
