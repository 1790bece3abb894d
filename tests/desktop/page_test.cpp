// The capability page: its layout rules, opening a capability, the form,
// the answer, the figures' textures and the keys, driven through frames of a
// GUI context without a window.
#include "desktop/page.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <thread>

#include "desktop/actions.h"
#include "desktop/answer_view.h"
#include "desktop/figures_view.h"
#include "desktop/form.h"
#include "desktop/frame.h"
#include "desktop/input_form.h"
#include "desktop/window.h"
#include "brellan/model.h"
#include "tests/desktop/page_fixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace tamsel {
namespace {

// --- Layout rules -------------------------------------------------------------------

TEST(FormLayout, ColumnsAndFieldWidths) {
  const std::pair<float, int> columns[] = {{329.9f, 1}, {330.0f, 1}, {700.0f, 2}, {989.0f, 2}, {990.0f, 3}, {4000.0f, 3}};
  for (const auto& [width, n] : columns) EXPECT_EQ(form_columns(width), n) << width;

  struct Case {
    const char* kind_unit;
    float available, value, unit;
  };
  const Case cases[] = {
      {"kg", 300.0f, 196.0f, 96.0f}, {"1", 300.0f, 292.0f, 0.0f}, {"", 300.0f, 292.0f, 0.0f},
      {"kg", 100.0f, 60.0f, 96.0f},  {"", 20.0f, 60.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const FieldWidths w = field_widths(c.kind_unit, c.available);
    EXPECT_EQ(w.value, c.value) << c.kind_unit << " " << c.available;
    EXPECT_EQ(w.unit, c.unit) << c.kind_unit << " " << c.available;
  }
}

TEST(FigureLayout, ColumnsAndDisplaySizes) {
  EXPECT_EQ(figure_columns(899.0f), 1);
  EXPECT_EQ(figure_columns(900.0f), 2);
  const ImVec2 wide = figure_display_size(700.0f, 1200, 800);
  EXPECT_FLOAT_EQ(wide.x, 700.0f);
  EXPECT_NEAR(wide.y, 466.7f, 0.05f);
  const ImVec2 small = figure_display_size(700.0f, 800, 400);
  EXPECT_FLOAT_EQ(small.x, 640.0f);
  EXPECT_FLOAT_EQ(small.y, 320.0f);
}

TEST(AnswerText, CaptionsTimingCutAndCopy) {
  const std::pair<const char*, const char*> captions[] = {
      {"SOLVED", "Answer"},
      {"NO_SOLUTION", "No admissible answer"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
      {"AMBIGUOUS", "More than one reading"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"MISSING_INPUT", "A value is missing"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"NEEDS_INPUT", "Not computed"},
      {"INTERNAL_ERROR", "Not computed"},
      {"solved", "Not computed"},
  };
  for (const auto& [outcome, caption] : captions) EXPECT_EQ(outcome_caption(outcome), caption) << outcome;

  const std::pair<double, const char*> times[] = {
      {0.4567, "0.46 ms"}, {12.34, "12.3 ms"}, {99.96, "100.0 ms"}, {250.4, "250 ms"}, {0.0, "0.00 ms"}};
  for (const auto& [t, text] : times) EXPECT_EQ(timing_text(t), text) << t;

  // Characters, not bytes: "é" takes two bytes.
  std::string exact;
  for (int i = 0; i < 1500; ++i) exact += "\xc3\xa9";
  EXPECT_EQ(shown_value_text(exact), exact);
  const std::string longer = exact + "7";
  EXPECT_EQ(shown_value_text(longer), exact + " \u2026");

  ResultRow energy{"E", "energy", "0.510999", "0.51099895069", "eV"};
  EXPECT_EQ(copied_text(energy), "0.51099895069 eV");
  energy.unit.clear();
  EXPECT_EQ(copied_text(energy), "0.51099895069");
}

TEST(FormChoices, EntriesAndTexts) {
  FormRow flag{"f", "a flag", "", "boolean", {}, "", "", "", "", true};
  EXPECT_EQ(choice_entries(flag), (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(choice_text(flag), "\u2014 choose \u2014");
  flag.required = false;
  EXPECT_EQ(choice_entries(flag), (std::vector<std::string>{"\u2014 default \u2014", "true", "false"}));
  EXPECT_EQ(choice_text(flag), "\u2014 default \u2014");
  FormRow pick{"s", "a state", "", "choice", {"up", "down"}, "down", "", "", "", false};
  EXPECT_EQ(choice_entries(pick), (std::vector<std::string>{"\u2014 default \u2014", "up", "down"}));
  EXPECT_EQ(choice_text(pick), "down");
}

TEST(FormTarget, TheTargetsRowLeavesTheGridOnly) {
  CapabilityForm form;
  form.formula = true;
  for (const char* symbol : {"u", "v", "t"}) form.rows.push_back(FormRow{symbol, symbol, "", "number", {}, "", "", "", "", true});
  EXPECT_EQ(visible_rows(form), (std::vector<std::size_t>{0, 1, 2}));
  form.target = "v";
  EXPECT_EQ(visible_rows(form), (std::vector<std::size_t>{0, 2}));
}

TEST(Conditions, ATreeIsTypesetOnlyWhenPresentAndSound) {
  CapData cap;
  cap.conditions = {ov::Json::string("m > 0"), ov::Json::string("v < c"), ov::Json::string("t > 0"), ov::Json::string("x")};
  cap.cond_math.push_back(ov::parse_json(R"(["i", "m"])").value.value());
  cap.cond_math.push_back(std::nullopt);
  cap.cond_math.push_back(ov::parse_json(R"(["no such node"])").value.value());
  EXPECT_NE(condition_tree(cap, 0), nullptr);
  EXPECT_EQ(condition_tree(cap, 1), nullptr) << "null";
  EXPECT_EQ(condition_tree(cap, 2), nullptr) << "fails the check";
  EXPECT_EQ(condition_tree(cap, 3), nullptr) << "beyond the list";
}

TEST(WindowKeys, OnlyPressesOfTheConsumedKeysCount) {
  struct Case {
    int key, action, mods;
    KeyRoute route;
  };
  const Case cases[] = {
      {GLFW_KEY_ENTER, GLFW_PRESS, GLFW_MOD_CONTROL, KeyRoute::CtrlEnter},
      {GLFW_KEY_KP_ENTER, GLFW_PRESS, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, KeyRoute::CtrlEnter},
      {GLFW_KEY_ENTER, GLFW_REPEAT, GLFW_MOD_CONTROL, KeyRoute::Swallowed},
      {GLFW_KEY_K, GLFW_PRESS, GLFW_MOD_CONTROL, KeyRoute::CtrlK},
      {GLFW_KEY_K, GLFW_REPEAT, GLFW_MOD_CONTROL, KeyRoute::Swallowed},
      {GLFW_KEY_ENTER, GLFW_RELEASE, GLFW_MOD_CONTROL, KeyRoute::Toolkit},
      {GLFW_KEY_ENTER, GLFW_PRESS, 0, KeyRoute::Toolkit},
      {GLFW_KEY_A, GLFW_PRESS, GLFW_MOD_CONTROL, KeyRoute::Toolkit},
  };
  for (const Case& c : cases) EXPECT_EQ(route_key(c.key, c.action, c.mods), c.route) << c.key << " " << c.action;
}

// --- Textures ----------------------------------------------------------------------------

Figure figure_with_image(std::string slug, bool drawn = true) {
  Figure f;
  f.slug = std::move(slug);
  f.title = "Title of " + f.slug;
  f.svg = "<svg/>";
  if (drawn) {
    auto image = std::make_shared<RasterImage>();
    image->width = 2;
    image->height = 1;
    image->pixels = {10, 20, 30, 0, 200, 100, 50, 255};
    f.image = std::move(image);
  }
  return f;
}

TEST(Textures, UploadKeepsOrderNamesBySlugAndPremultiplies) {
  RecordingTextures store;
  GuiContext gui;
  gui.textures = &store;
  std::vector<Figure> figures;
  figures.push_back(figure_with_image("plot"));
  figures.push_back(figure_with_image("broken", false));
  figures.push_back(figure_with_image("plot"));
  const std::vector<ShownFigure> shown = upload_figure_textures(gui, std::move(figures));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].texture.has_value());
  EXPECT_FALSE(shown[1].texture.has_value());
  EXPECT_TRUE(shown[2].texture.has_value());
  EXPECT_EQ(shown[1].figure.slug, "broken");
  EXPECT_EQ(store.names, (std::vector<std::string>{"fig-plot", "fig-plot"}));
  // A transparent pixel becomes transparent black; an opaque one keeps its colour.
  EXPECT_EQ(store.pixels[0], (std::vector<std::uint8_t>{0, 0, 0, 0, 200, 100, 50, 255}));
  EXPECT_EQ(premultiply({255, 128, 0, 128}), (std::vector<std::uint8_t>{128, 64, 0, 128}));
}

// --- Frames ----------------------------------------------------------------------------

class Page : public HeadlessPage {};


TEST_F(Page, OpeningRestEnergy) {
  App app = create(std::nullopt);
  open_capability(app, gui_, "brellan", "rest_energy", true);
  CapabilityPage* page = app.capability_page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->display_name, "Rest energy (mass-energy equivalence)");
  EXPECT_EQ(page->topic, "Special relativity");
  ASSERT_FALSE(page->form.rows.empty());
  EXPECT_EQ(page->form.rows[0].symbol, "m");
  EXPECT_EQ(page->form.rows[0].value, "9.1093837139e-31");
  EXPECT_EQ(page->form.rows[0].unit, "kg");
  EXPECT_TRUE(page->busy);
  EXPECT_EQ(app.job_ticket, 1u);
  EXPECT_TRUE(app.scroll_to_top);
  EXPECT_EQ(app.current_capability, CapabilityRef("brellan", "rest_energy"));
  EXPECT_FALSE(app.reading_capability.has_value());
  settle(app);
  ASSERT_TRUE(page->result.has_value());
  EXPECT_EQ(page->result->outcome, "SOLVED");
  EXPECT_EQ(page->result->rows.size(), 3u);
}

TEST_F(Page, RequestsThatCannotBeHonouredChangeNothing) {
  App app = create(std::nullopt);
  app.reading_capability = CapabilityRef("brellan", "x");
  for (const auto& [model, key] : std::vector<std::pair<std::string, std::string>>{
           {"brellan", "no_such_capability"}, {"Brellan", "rest_energy"}, {"brellan", "rest_energy "}}) {
    open_capability(app, gui_, model, key, true);
    EXPECT_TRUE(std::holds_alternative<StartPage>(app.page)) << model << "/" << key;
    EXPECT_EQ(app.job_ticket, 0u);
    EXPECT_FALSE(app.scroll_to_top || app.current_capability.has_value());
    EXPECT_TRUE(app.reading_capability.has_value());
  }
}

TEST_F(Page, WithoutADescriptionTheKeyNamesThePage) {
  App app = create(std::nullopt);
  const ModelDescription unread = read_model("not a description");
  std::optional<CapabilityForm> form = build_form(brellan::get_model().package, unread, "rest_energy");
  ASSERT_TRUE(form.has_value());
  show_capability(app, gui_, models()[0], unread, std::move(*form), false);
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->display_name, "rest energy");
  EXPECT_EQ(app.capability_page()->description, nullptr);
  frame(app);  // breadcrumb and title only
  EXPECT_EQ(app.job_ticket, 0u);
}

TEST_F(Page, OpenValueOfACapabilityComputesItAndTheOldOutcomeIsDropped) {
  App app = create("brellan/lorentz_factor");
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "lorentz_factor");
  EXPECT_TRUE(app.capability_page()->busy);
  // Another capability while that computation runs: shown at once, and the
  // lorentz_factor outcome changes nothing.
  open_capability(app, gui_, "brellan", "rest_energy", true);
  EXPECT_EQ(app.capability_page()->key, "rest_energy");
  EXPECT_FALSE(app.capability_page()->result.has_value());
  settle(app);
  EXPECT_EQ(app.capability_page()->key, "rest_energy");
  EXPECT_EQ(app.capability_page()->result->rows.front().symbol, "E");
}

TEST_F(Page, OpeningScrollsToTheTopOnce) {
  App app = create("brellan/rest_energy");
  settle(app);
  frame(app);
  ImGui::SetScrollY(ImGui::FindWindowByName("##central panel"), 200.0f);
  frame(app);
  frame(app);
  EXPECT_GT(central_scroll(), 0.0f) << "the user's position stays";
  open_capability(app, gui_, "brellan", "rest_energy", false);
  frame(app);
  frame(app);
  EXPECT_EQ(central_scroll(), 0.0f);
  EXPECT_FALSE(app.scroll_to_top);
}

TEST_F(Page, AnOverviewLinkOpensItsPageBeingComputed) {
  App app = create("brellan");
  frame(app);
  frame(app);
  // What the first link of the first topic card asks for when clicked.
  open_capability(app, gui_, "brellan", index_entry("brellan")->topics[0].caps[0].id, true);
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_TRUE(app.capability_page()->busy);
  EXPECT_TRUE(app.scroll_to_top);
}

TEST_F(Page, EnterComputesWhileNothingIsFocusedAndAHeldKeyOnce) {
  App app = create("brellan/rest_energy");
  settle(app);
  frame(app);
  const std::uint64_t before = app.job_ticket;
  press_enter(app, 30);
  EXPECT_EQ(app.job_ticket, before + 1) << "held for 30 frames: one computation";
  // Also while a computation runs.
  press_enter(app);
  EXPECT_EQ(app.job_ticket, before + 2);
  settle(app);
}

TEST_F(Page, EnterInAValueFieldComputesAndAPendingInputTakesTheFocusOnce) {
  App app = create("brellan/rest_energy");
  settle(app);
  app.pending_input = "m";
  frame(app);
  EXPECT_FALSE(app.pending_input.has_value()) << "taken by the frame";
  frame(app);
  frame(app);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the value field has the focus";
  const std::uint64_t before = app.job_ticket;
  press_enter(app);
  EXPECT_EQ(app.job_ticket, before + 1) << "the field computes; the window's Enter stays out while it has the focus";
  settle(app);
}

TEST_F(Page, ResetDuringAJobRestoresTheExampleAndItsTicketWins) {
  App app = create("brellan/rest_energy");
  settle(app);
  CapabilityPage& page = *app.capability_page();
  page.form.rows[0].value = "-1";
  start_compute(app, gui_.repaint);
  const std::uint64_t refused = app.job_ticket;
  // The Reset button sits right of Compute in the form's button row; its
  // request is what the page acts on.
  reset_to_example(page.form);
  start_compute(app, gui_.repaint);
  EXPECT_EQ(page.form.rows[0].value, "9.1093837139e-31");
  EXPECT_EQ(app.job_ticket, refused + 1);
  settle(app);
  EXPECT_EQ(page.result->outcome, "SOLVED") << "the refused computation's outcome was dropped";
}

TEST_F(Page, ARefusedInputShowsItsMessageAndNoFigureLine) {
  App app = create("brellan/rest_energy");
  settle(app);
  CapabilityPage& page = *app.capability_page();
  page.form.rows[0].value = "-1";
  start_compute(app, gui_.repaint);
  settle(app);
  EXPECT_EQ(page.result->outcome, "INVALID_INPUT");
  EXPECT_EQ(page.result->message, "Rest energy (mass-energy equivalence): the mass must be positive.");
  EXPECT_TRUE(page.figures.empty());
  frame(app);
}

TEST_F(Page, OutcomesReplaceTheFiguresAndReleaseTexturesAfterRendering) {
  App app = create("brellan/rest_energy");
  settle(app);
  CapabilityPage& page = *app.capability_page();
  const std::uint64_t ticket = app.job_ticket;
  ComputeResult solved = *page.result;
  app.job_sender.send(ComputeOutcome{solved, "{}", {figure_with_image("a"), figure_with_image("b")}, ticket, true});
  frame(app);
  ASSERT_EQ(page.figures.size(), 2u);
  EXPECT_TRUE(page.figures_dark) << "drawn in the theme of the computation";
  const unsigned first = page.figures[0].texture->id();

  store_.deleted.clear();
  ComputeResult refused;
  refused.outcome = "INVALID_INPUT";
  app.job_sender.send(ComputeOutcome{refused, "{}", {}, ticket, false});
  frame(app);
  EXPECT_TRUE(page.figures.empty());
  EXPECT_EQ(store_.deleted.size(), 2u);

  // A page replaced within a frame: its textures go only after the render.
  app.job_sender.send(ComputeOutcome{solved, "{}", {figure_with_image("c")}, ticket, false});
  frame(app);
  store_.deleted.clear();
  begin_frame(app);
  open_capability(app, gui_, "brellan", "lorentz_factor", false);
  EXPECT_TRUE(store_.deleted.empty()) << "still referenced by this frame's draw data";
  end_frame();
  EXPECT_EQ(store_.deleted.size(), 1u);
  EXPECT_NE(store_.deleted[0], first);
}

TEST_F(Page, ALateRerenderOfASwitchedBackThemeIsDropped) {
  App app = create("brellan/rest_energy");
  settle(app);
  CapabilityPage& page = *app.capability_page();
  const std::uint64_t ticket = app.job_ticket;
  app.job_sender.send(ComputeOutcome{*page.result, "{}", {figure_with_image("light")}, ticket, false});
  frame(app);
  // Light, dark, light: the dark re-render arrives after the second switch.
  app.dark = false;
  app.job_sender.send(FigureSet{{figure_with_image("dark")}, ticket, true});
  frame(app);
  EXPECT_EQ(page.figures[0].figure.slug, "light");
  EXPECT_FALSE(page.figures_dark);
  // A re-render in the current theme is applied.
  app.dark = true;
  app.job_sender.send(FigureSet{{figure_with_image("dark")}, ticket, true});
  frame(app);
  EXPECT_EQ(page.figures[0].figure.slug, "dark");
  EXPECT_TRUE(page.figures_dark);
}

TEST_F(Page, HomeDuringAComputeDropsTheResult) {
  App app = create("brellan/rest_energy");
  frame(app);
  app.page = StartPage{};  // what the home button does
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frame(app);
  }
  EXPECT_TRUE(std::holds_alternative<StartPage>(app.page));
}

}  // namespace
}  // namespace tamsel
