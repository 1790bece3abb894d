// The capability page: its layout rules, opening a capability, the form,
// the answer, the figures' textures and the keys, driven through frames of a
// GUI context without a window.
#include "desktop/views/page.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <thread>

#include "brellan/model.h"
#include "desktop/app/actions.h"
#include "desktop/app/page_compute.h"
#include "desktop/model/form.h"
#include "desktop/model/model_data.h"
#include "desktop/program/window.h"
#include "desktop/views/answer_view.h"
#include "desktop/views/central.h"
#include "desktop/views/figures_view.h"
#include "desktop/views/frame.h"
#include "desktop/views/input_form.h"
#include "desktop/views/top_bar.h"
#include "tests/desktop/page_fixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace tamsel {
namespace {

// --- Layout rules -------------------------------------------------------------------

TEST(FormLayout, ColumnsAndFieldWidths) {
  // These widths fit one column for each full 330 pixels, held between 1 and 3. 989 / 330 is just
  // under 3 and gives 2, 990 gives 3, and 4000 would give 12 but stops at 3.
  const std::pair<float, int> columns[] = {{329.9f, 1}, {330.0f, 1}, {700.0f, 2}, {989.0f, 2}, {990.0f, 3}, {4000.0f, 3}};
  for (const auto& [width, n] : columns) EXPECT_EQ(form_columns(width), n) << width;

  // The first member is the unit the row is declared with; "1" and the empty string both stand for
  // a row without a unit field.
  struct Case {
    const char* kind_unit;
    float available, value, unit;
  };
  // Eight pixels of the available width stay free. With "kg", 300 - 8 - 96 leaves 196 for the
  // value; without a unit field the value gets 292. In the last two cases the remainder would be
  // -4 and 12, so the value field falls back to its minimum of 60, even where the cell is then too
  // narrow for it.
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
  // The image is wider than the space, so the width sets the scale: 800 * 700 / 1200 = 466.7 keeps
  // the aspect ratio.
  const ImVec2 wide = figure_display_size(700.0f, 1200, 800);
  EXPECT_FLOAT_EQ(wide.x, 700.0f);
  EXPECT_NEAR(wide.y, 466.7f, 0.05f);
  // An image that would fit is not stretched to the available 700. It is shown at 0.8 of its pixel
  // size: 800 x 400 becomes 640 x 320.
  const ImVec2 small = figure_display_size(700.0f, 800, 400);
  EXPECT_FLOAT_EQ(small.x, 640.0f);
  EXPECT_FLOAT_EQ(small.y, 320.0f);
}

TEST(AnswerText, CaptionsTimingCutAndCopy) {
  // The match is case-sensitive: "solved" in lower case is treated like an outcome without a
  // caption of its own and gets the same text as NEEDS_INPUT and INTERNAL_ERROR.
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

  // Two decimals, then one, then none as the time grows. The number of decimals is picked before
  // rounding: 99.96 is still below 100, so it keeps its one decimal and reads "100.0 ms", not "100
  // ms".
  const std::pair<double, const char*> times[] = {
      {0.4567, "0.46 ms"}, {12.34, "12.3 ms"}, {99.96, "100.0 ms"}, {250.4, "250 ms"}, {0.0, "0.00 ms"}};
  for (const auto& [t, text] : times) EXPECT_EQ(timing_text(t), text) << t;

  // Characters, not bytes: "é" takes two bytes.
  std::string exact;
  // 1500 characters, 3000 bytes, is the longest text shown whole. A cut that counted bytes would
  // already shorten this one.
  for (int i = 0; i < 1500; ++i) exact += "\xc3\xa9";
  EXPECT_EQ(shown_value_text(exact), exact);
  // One character over the limit: the first 1500 stay, and a space and an ellipsis replace the
  // rest.
  const std::string longer = exact + "7";
  EXPECT_EQ(shown_value_text(longer), exact + " \u2026");

  // The row holds a rounded value for display and an exact one. Copying must take the exact one,
  // so the two differ here on purpose.
  ResultRow energy{"E", "energy", "0.510999", "0.51099895069", "eV"};
  EXPECT_EQ(copied_text(energy), "0.51099895069 eV");
  // Without a unit the copied text must end at the number, with no trailing space.
  energy.unit.clear();
  EXPECT_EQ(copied_text(energy), "0.51099895069");
}

TEST(FormChoices, EntriesAndTexts) {
  // The last member is `required`. A required flag offers just its two values and prompts for a
  // choice, because there is no default to fall back on.
  FormRow flag{"f", "a flag", "", "boolean", {}, "", "", "", "", true};
  EXPECT_EQ(choice_entries(flag), (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(choice_text(flag), "\u2014 choose \u2014");
  // Once optional, the same row gains a leading entry that stands for leaving the input out, and
  // the empty value is shown as that entry.
  flag.required = false;
  EXPECT_EQ(choice_entries(flag), (std::vector<std::string>{"\u2014 default \u2014", "true", "false"}));
  EXPECT_EQ(choice_text(flag), "\u2014 default \u2014");
  // A row that already holds a value shows it as its text, although the default entry is still
  // offered in the list.
  FormRow pick{"s", "a state", "", "choice", {"up", "down"}, "down", "", "", "", false};
  EXPECT_EQ(choice_entries(pick), (std::vector<std::string>{"\u2014 default \u2014", "up", "down"}));
  EXPECT_EQ(choice_text(pick), "down");
}

TEST(FormTarget, TheTargetsRowLeavesTheGridOnly) {
  // The results are indices into `rows`, not positions in the grid. With "v" as target the second
  // grid cell is row 2, which is why the click helpers below take both numbers.
  CapabilityForm form;
  form.formula = true;
  for (const char* symbol : {"u", "v", "t"}) form.rows.push_back(FormRow{symbol, symbol, "", "number", {}, "", "", "", "", true});
  EXPECT_EQ(visible_rows(form), (std::vector<std::size_t>{0, 1, 2}));
  form.target = "v";
  EXPECT_EQ(visible_rows(form), (std::vector<std::size_t>{0, 2}));
}

TEST(Conditions, ATreeIsTypesetOnlyWhenPresentAndSound) {
  CapData cap;
  // Four conditions but just three entries in `cond_math`, so index 3 tests a lookup past the end
  // of the shorter list.
  cap.conditions = {ov::Json::string("m > 0"), ov::Json::string("v < c"), ov::Json::string("t > 0"), ov::Json::string("x")};
  // Trees belong to conditions by position: this one is for "m > 0", the next two entries for "v <
  // c" and "t > 0".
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
  // Control is tested as one bit among the modifiers, so adding Shift still counts. Repeats of a
  // consumed key are swallowed: they neither trigger the action again nor reach the toolkit.
  // Releases, Enter without Control and other keys pass through.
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
  // With `drawn` false the image pointer stays null, as for a figure that has its SVG but no
  // raster image.
  Figure f;
  f.slug = std::move(slug);
  f.title = "Title of " + f.slug;
  f.svg = "<svg/>";
  if (drawn) {
    auto image = std::make_shared<RasterImage>();
    image->width = 2;
    image->height = 1;
    // Two RGBA pixels: one fully transparent that still carries a colour, one opaque.
    // Premultiplying must clear the first and leave the second alone.
    image->pixels = {10, 20, 30, 0, 200, 100, 50, 255};
    f.image = std::move(image);
  }
  return f;
}

TEST(Textures, UploadKeepsOrderNamesBySlugAndPremultiplies) {
  // Declared before `shown`, so it is destroyed after the textures that were made through it.
  RecordingTextures store;
  GuiContext gui;
  gui.textures = &store;
  std::vector<Figure> figures;
  figures.push_back(figure_with_image("plot"));
  figures.push_back(figure_with_image("broken", false));
  figures.push_back(figure_with_image("plot"));
  // The middle figure has no image. It must keep its place without a texture, so that figures and
  // their order on the page do not shift.
  const std::vector<ShownFigure> shown = upload_figure_textures(gui.textures, std::move(figures));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].texture.has_value());
  EXPECT_FALSE(shown[1].texture.has_value());
  EXPECT_TRUE(shown[2].texture.has_value());
  EXPECT_EQ(shown[1].figure.slug, "broken");
  // Two names for three figures: nothing is uploaded for the one without an image, and equal slugs
  // are not made distinct.
  EXPECT_EQ(store.names, (std::vector<std::string>{"fig-plot", "fig-plot"}));
  // A transparent pixel becomes transparent black; an opaque one keeps its colour.
  EXPECT_EQ(store.pixels[0], (std::vector<std::uint8_t>{0, 0, 0, 0, 200, 100, 50, 255}));
  // Half transparency: each colour is multiplied by 128 / 255, so 255 becomes 128 and 128 becomes
  // 64 (64.25 rounded). Alpha itself is unchanged.
  EXPECT_EQ(premultiply({255, 128, 0, 128}), (std::vector<std::uint8_t>{128, 64, 0, 128}));
}

// --- Frames ----------------------------------------------------------------------------

class Page : public HeadlessPage {
 protected:
  // The form's grid lines of this frame, top to bottom.
  static std::vector<const ImGuiTable*> grid_lines() {
    // Each line of cells is a table of its own, found by the index of its first cell. An empty
    // result means that no grid was drawn in this frame.
    std::vector<const ImGuiTable*> lines;
    const ImGuiTable* first = grid_line(0);
    // ImGui keeps a table's record after the table is no longer submitted, so a non-null pointer
    // is not enough; the frame number shows whether it was drawn now.
    if (first == nullptr || first->LastFrameActive != ImGui::GetFrameCount()) return lines;
    // With two columns the lines start at cells 0, 2, 4 and so on. The first index without a table
    // drawn in this frame ends the list.
    for (int at = 0;; at += first->ColumnsCount) {
      const ImGuiTable* line = grid_line(at);
      if (line == nullptr || line->LastFrameActive != ImGui::GetFrameCount()) return lines;
      lines.push_back(line);
    }
  }

  // Clicks a widget ("##value", "##unit", "##choice") of form row `index`,
  // shown as the `visible`-th cell of the grid.
  bool click_widget(App& app, int visible, int index, const std::string& symbol, const char* name) {
    // `visible` decides where to click and `index` which widget is meant. They differ as soon as
    // the target's row is left out of the grid.
    const std::vector<const ImGuiTable*> lines = grid_lines();
    if (lines.empty()) return false;
    const int n = lines[0]->ColumnsCount;
    const int first = visible / n * n;
    const ImGuiTable* line = lines[static_cast<std::size_t>(visible / n)];
    const ImGuiTableColumn& column = line->Columns[visible % n];
    // The unit field sits at the right end of the cell, so it is approached from the right edge;
    // the value field and the combo box start at the left.
    const float x = std::string_view(name) == "##unit" ? column.MaxX - 20.0f : column.MinX + 20.0f;
    return click_item(app, grid_item(first, index, symbol, name), x, line->OuterRect.Min.y, line->OuterRect.Max.y);
  }

  // Opens a combo box of the grid and clicks an entry of its list.
  bool choose(App& app, int visible, int index, const std::string& symbol, const std::string& entry) {
    if (!click_widget(app, visible, index, symbol, "##choice")) return false;
    // The click on the box has opened its list as a popup window, which has its own position and
    // ID.
    const ImGuiWindow* list = open_popup();
    if (list == nullptr) return false;
    // An entry's ID is the hash of its text, seeded with the popup's ID, so `entry` must match the
    // shown text exactly, dashes included.
    return click_item(app, ImHashStr(entry.c_str(), 0, list->ID), list->Pos.x + 12.0f, list->Pos.y,
                      list->Pos.y + list->Size.y);
  }

  // Where a button of the form's button row is: `dx` pixels right of the
  // grid's left edge. Enabled buttons only (a disabled one is not hovered).
  std::optional<ImVec2> find_button(App& app, const char* name, float dx) {
    const std::vector<const ImGuiTable*> lines = grid_lines();
    if (lines.empty()) return std::nullopt;
    // The buttons follow the last grid line, so the search covers the 80 pixels under it. This
    // needs a frame in which the grid was drawn.
    const ImRect below = lines.back()->OuterRect;
    return find_on_line(app, central_item(name), below.Min.x + dx, below.Max.y, below.Max.y + 80.0f);
  }

  // Turns the mouse wheel over the central panel (negative: down the page).
  void wheel(App& app, float notches) {
    // ImGui scrolls the window under the mouse, so the pointer has to be over the central panel in
    // the frame that carries the wheel value.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(1000.0f, 500.0f);
    io.MouseWheel = notches;
    frame(app);
    // The wheel value would otherwise act again in the next frame. Moving the mouse to -FLT_MAX,
    // ImGui's position for no mouse, keeps later frames from hovering anything.
    io.MouseWheel = 0.0f;
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    frame(app);
  }

  // Reads the inputs back from the request text that the page keeps. Nothing is returned without a
  // request, when it does not parse, or when it has no "inputs".
  static std::optional<ov::Json> request_inputs(const CapabilityPage& page) {
    if (!page.request) return std::nullopt;
    ov::JsonParse parsed = ov::parse_json(*page.request);
    const ov::Json* inputs = parsed.ok() ? parsed.value->find("inputs") : nullptr;
    if (inputs == nullptr) return std::nullopt;
    // Returned as a copy, because `inputs` points into the local parse result.
    return *inputs;
  }
};

TEST_F(Page, OpeningRestEnergy) {
  App app = create(std::nullopt);
  // The last argument asks for a computation. The page is filled and marked busy before any frame
  // runs; the result arrives through later frames, which `settle` runs.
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
  // The ticket counter starts at 0 and each started job raises it by one, so 1 means exactly one
  // job.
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
  // Set beforehand so that the loop can tell a refused request, which leaves this alone, from one
  // that clears it.
  app.reading_capability = CapabilityRef("brellan", "x");
  // An unknown key, a model name in the wrong case and a key with a trailing space: names are
  // compared exactly, without trimming or folding case.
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
  // This text does not parse, which gives a description without any capability. The form is still
  // built, because it comes from the package.
  const ModelDescription unread = read_model("not a description");
  std::optional<CapabilityForm> form = build_form(brellan::get_model().package, unread, "rest_energy");
  ASSERT_TRUE(form.has_value());
  show_capability(app, gui_, models()[0], unread, std::move(*form), false);
  ASSERT_NE(app.capability_page(), nullptr);
  // The fallback title is the key with its underscore turned into a space.
  EXPECT_EQ(app.capability_page()->display_name, "rest energy");
  EXPECT_EQ(app.capability_page()->description, nullptr);
  frame(app);  // breadcrumb and title only
  EXPECT_EQ(app.job_ticket, 0u);
}

TEST_F(Page, OpenValueOfACapabilityComputesItAndTheOldOutcomeIsDropped) {
  // Creating the app with "model/capability" opens that page and starts its job before the first
  // frame.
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
  // E is the first result symbol of rest_energy, so the answer shown belongs to the page now open
  // and not to the older job.
  EXPECT_EQ(app.capability_page()->result->rows.front().symbol, "E");
}

TEST_F(Page, OpeningScrollsToTheTopOnce) {
  App app = create("brellan/rest_energy");
  settle(app);
  // One more frame lays the page out with its answer, so there is enough height to scroll.
  frame(app);
  wheel(app, -2.0f);
  const float scrolled = central_scroll();
  EXPECT_GT(scrolled, 0.0f);
  frame(app);
  frame(app);
  EXPECT_EQ(central_scroll(), scrolled) << "the user's position stays";
  open_capability(app, gui_, "brellan", "rest_energy", true);
  // A scroll request in ImGui takes effect in the frame after the one that makes it, hence two
  // frames before the position is read.
  frame(app);
  frame(app);
  EXPECT_EQ(central_scroll(), 0.0f);
  EXPECT_FALSE(app.scroll_to_top);
  settle(app);
  // If the request were still pending, the next frames would pull the page back to 0 and undo this
  // wheel step.
  wheel(app, -1.0f);
  EXPECT_GT(central_scroll(), 0.0f) << "only once";
}

TEST_F(Page, AnOverviewLinkOpensItsPageScrolledToTheTopAndBeingComputed) {
  App app = create("brellan");
  frame(app);
  frame(app);
  // The first link of the first topic card, below the model's card.
  const std::string first = index_entry("brellan")->topics[0].caps[0].id;
  const ImGuiWindow* panel = central_window();
  // A point inside the first card: the column's left margin plus 24 pixels, measured from the
  // panel's content edge.
  const float x = panel->ContentRegionRect.Min.x + central_column(panel->ContentRegionRect.GetWidth()).margin + 24.0f;
  // The link's ID is nested: "link" inside the scope of the capability's id, which lies inside the
  // panel's own scope. It has to follow the ID scopes used when the overview is drawn.
  const ImGuiID link = ImHashStr("link", 0, ImHashStr(first.c_str(), 0, panel->ID));
  const std::optional<ImVec2> at = find_on_line(app, link, x, panel->Pos.y, panel->Pos.y + panel->Size.y);
  ASSERT_TRUE(at.has_value()) << "the link is drawn";
  const float found_at = central_scroll();
  // Scrolls the overview a little, because the check for position 0 after opening would prove
  // nothing if the page had been at the top already.
  wheel(app, -0.5f);
  const float moved = central_scroll() - found_at;
  ASSERT_GT(moved, 0.0f);
  ASSERT_LT(moved, at->y - panel->Pos.y - 20.0f) << "the link stays in view";
  // Scrolling down by `moved` shifts the link up by the same distance, so the click is corrected
  // by it.
  click(app, ImVec2(at->x, at->y - moved));
  ASSERT_NE(app.capability_page(), nullptr);
  const CapabilityPage& page = *app.capability_page();
  EXPECT_EQ(page.key, first);
  EXPECT_EQ(app.job_ticket, 1u) << "its worked example is being computed";
  for (const FormRow& row : page.form.rows) EXPECT_EQ(row.value, row.example_value) << row.symbol;
  EXPECT_EQ(central_scroll(), 0.0f);
  settle(app);
}

TEST_F(Page, EnterComputesWhileNothingIsFocusedAndAHeldKeyOnce) {
  App app = create("brellan/rest_energy");
  settle(app);
  frame(app);
  const std::uint64_t before = app.job_ticket;
  // The second argument is the number of frames the key is held.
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
  // Names a form row by its symbol; the next frame asks for the focus and clears the request, so
  // it cannot take the focus a second time.
  app.pending_input = "m";
  frame(app);
  EXPECT_FALSE(app.pending_input.has_value()) << "taken by the frame";
  // ImGui carries out a focus request after the frame that makes it, so the field reports text
  // input a little later.
  frame(app);
  frame(app);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the value field has the focus";
  // Both the field and the window react to Enter. If both did so for the same press, the ticket
  // would rise by two.
  const std::uint64_t before = app.job_ticket;
  press_enter(app);
  EXPECT_EQ(app.job_ticket, before + 1) << "the field computes; the window's Enter stays out while it has the focus";
  settle(app);
}

TEST_F(Page, EnterInAValueOrUnitFieldComputes) {
  App app = create("brellan/rest_energy");
  settle(app);
  frame(app);
  for (const char* field : {"##value", "##unit"}) {
    SCOPED_TRACE(field);
    ASSERT_TRUE(click_widget(app, 0, 0, "m", field)) << "the field is drawn";
    EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the click gave it the focus";
    // Read after the click, so the following frame shows whether gaining the focus starts a job by
    // itself.
    const std::uint64_t before = app.job_ticket;
    frame(app);
    EXPECT_EQ(app.job_ticket, before) << "the focus alone computes nothing";
    press_enter(app);
    EXPECT_EQ(app.job_ticket, before + 1) << "one computation: the field's, not also the window's";
    frame(app);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput) << "Enter left the field";
    // Lets the job finish, so the unit field is tested from the same idle state as the value
    // field.
    settle(app);
  }
}

// two_body_decay's last input, "unit", is an optional choice of "MeV" or "u"
// that its worked example leaves empty.
TEST_F(Page, AComboChoiceComputesNothingAndTheDefaultLeavesTheInputOut) {
  App app = create("brellan/two_body_decay");
  settle(app);
  frame(app);
  CapabilityPage& page = *app.capability_page();
  ASSERT_EQ(page.form.rows.size(), 4u);
  // A reference into the page's form, which stays valid because no other page is opened in this
  // test. It shows each choice as soon as it is made.
  const FormRow& unit = page.form.rows[3];
  ASSERT_EQ(unit.symbol, "unit");
  ASSERT_FALSE(unit.required);
  EXPECT_TRUE(shows(frame_text(app), "\u2014 default \u2014"));

  const std::uint64_t opened = app.job_ticket;
  ASSERT_TRUE(choose(app, 3, 3, "unit", "u"));
  EXPECT_EQ(unit.value, "u");
  EXPECT_EQ(app.job_ticket, opened) << "choosing an entry does not compute";
  EXPECT_FALSE(shows(frame_text(app), "\u2014 default \u2014"));
  press_enter(app);
  settle(app);
  // Checks what was really sent and not just the form's state.
  std::optional<ov::Json> inputs = request_inputs(page);
  ASSERT_TRUE(inputs.has_value());
  ASSERT_NE(inputs->find("unit"), nullptr);
  EXPECT_EQ(inputs->find("unit")->as_string(), "u");

  const std::uint64_t chosen = app.job_ticket;
  ASSERT_TRUE(choose(app, 3, 3, "unit", "\u2014 default \u2014"));
  EXPECT_EQ(unit.value, "");
  EXPECT_EQ(app.job_ticket, chosen) << "nor does choosing the default";
  EXPECT_TRUE(shows(frame_text(app), "\u2014 default \u2014")) << "the box shows the default again";
  press_enter(app);
  settle(app);
  inputs = request_inputs(page);
  ASSERT_TRUE(inputs.has_value());
  // The default must leave the key out altogether; an empty string would be a value of its own.
  // Finding "M" shows that the inputs themselves were still sent.
  EXPECT_EQ(inputs->find("unit"), nullptr) << *page.request;
  EXPECT_NE(inputs->find("M"), nullptr);
}

// A relation's form with "v" as the quantity to find: the grid leaves its
// row out, and the "Find" list still offers every row.
TEST_F(Page, TheTargetsRowLeavesTheGridButNotTheFindList) {
  // The page is built by hand with three plain number rows, so the test depends on no particular
  // capability and starts no job.
  App app = create(std::nullopt);
  CapabilityPage page;
  page.key = "fixture_relation";
  page.display_name = "A fixture relation";
  page.model_entry = &models()[0];
  page.form.key = page.key;
  page.form.formula = true;
  for (const auto& [symbol, meaning] : std::vector<std::pair<std::string, std::string>>{
           {"u", "first quantity"}, {"v", "second quantity"}, {"t", "third quantity"}}) {
    page.form.rows.push_back(FormRow{symbol, meaning, "", "number", {}, "1", "", "1", "", true});
  }
  page.form.target = "v";
  // The page is moved into the app, so the local `page` must not be used after this line.
  app.page = std::move(page);
  frame(app);
  // Counts occurrences in the frame's text. The words are written without spaces, as `frame_text`
  // gives them, because this is a plain search.
  const auto count = [](const std::string& text, const std::string& words) {
    std::size_t n = 0;
    for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) ++n;
    return n;
  };
  std::string text = frame_text(app);
  EXPECT_EQ(count(text, "firstquantity"), 1u);
  EXPECT_EQ(count(text, "thirdquantity"), 1u);
  EXPECT_EQ(count(text, "v\u2014secondquantity"), 1u) << "the Find box's text";
  // The longer text with "v" in front was found once, and it contains these words. One occurrence
  // in total therefore leaves none for the grid.
  EXPECT_EQ(count(text, "secondquantity"), 1u) << "and no cell of the grid";

  const std::vector<const ImGuiTable*> lines = grid_lines();
  ASSERT_FALSE(lines.empty());
  const ImRect grid = lines.front()->OuterRect;
  // The box's ID lies in the scope of the page's key, inside the central window.
  const ImGuiID find = ImHashStr("##find", 0, ImHashStr("fixture_relation", 0, central_window()->ID));
  // The "Find" box stands above the grid, so the search covers the 60 pixels over the first line.
  ASSERT_TRUE(click_item(app, find, grid.Min.x + 80.0f, grid.Min.y - 60.0f, grid.Min.y));
  ASSERT_NE(open_popup(), nullptr);
  text = frame_text(app);
  EXPECT_EQ(count(text, "u\u2014firstquantity"), 1u);
  EXPECT_EQ(count(text, "v\u2014secondquantity"), 2u) << "the box's text and its entry";
  EXPECT_EQ(count(text, "t\u2014thirdquantity"), 1u);
  // Opening the list starts no job: the ticket is still 0.
  EXPECT_EQ(app.job_ticket, 0u);
}

TEST_F(Page, ComputeWaitsWhileBusyButResetAndEnterInAFieldDoNot) {
  App app = create("brellan/rest_energy");
  settle(app);
  frame(app);
  CapabilityPage& page = *app.capability_page();
  // Both positions are found while the page is idle, since a disabled button could not be found by
  // hovering once `busy` is set.
  const std::optional<ImVec2> compute = find_button(app, "Compute", 30.0f);
  const std::optional<ImVec2> reset = find_button(app, "Reset", 150.0f);
  ASSERT_TRUE(compute && reset) << "both buttons are drawn under the grid";
  const std::uint64_t before = app.job_ticket;
  click(app, *compute);
  EXPECT_EQ(app.job_ticket, before + 1) << "a click on Compute computes";
  settle(app);

  // A job that has not come back yet.
  page.busy = true;
  // A value that differs from the example, so that the Reset further down has something to
  // restore.
  page.form.rows[0].value = "-1";
  click(app, *compute);
  EXPECT_EQ(app.job_ticket, before + 1) << "Compute is disabled while busy";
  click(app, *reset);
  EXPECT_EQ(app.job_ticket, before + 2) << "Reset starts a job";
  EXPECT_EQ(page.form.rows[0].value, "9.1093837139e-31");
  EXPECT_TRUE(page.busy);
  ASSERT_TRUE(click_widget(app, 0, 0, "m", "##value"));
  press_enter(app);
  EXPECT_EQ(app.job_ticket, before + 3) << "Enter in a field is not blocked while busy";
  settle(app);
}

TEST_F(Page, ResetDuringAJobRestoresTheExampleAndItsTicketWins) {
  App app = create("brellan/rest_energy");
  settle(app);
  frame(app);
  CapabilityPage& page = *app.capability_page();
  const std::optional<ImVec2> compute = find_button(app, "Compute", 30.0f);
  const std::optional<ImVec2> reset = find_button(app, "Reset", 150.0f);
  ASSERT_TRUE(compute && reset);
  // A negative mass is refused, so this job's outcome can be told apart from the solved one that
  // Reset asks for.
  page.form.rows[0].value = "-1";
  page.form.rows[0].unit = "g";
  click(app, *compute);
  // Keeps the older job's ticket, which is used again below for an outcome that arrives late.
  const std::uint64_t refused = app.job_ticket;
  click(app, *reset);
  EXPECT_EQ(page.form.rows[0].value, "9.1093837139e-31");
  EXPECT_EQ(page.form.rows[0].unit, "kg");
  EXPECT_EQ(app.job_ticket, refused + 1);
  settle(app);
  EXPECT_EQ(page.result->outcome, "SOLVED") << "the refused computation's outcome was dropped";
  // However late it comes.
  ComputeResult late;
  late.outcome = "INVALID_INPUT";
  // Sent through the same channel as real outcomes. Its ticket is one behind the current one,
  // which is what makes the frame drop it.
  app.job_sender.send(ComputeOutcome{late, "{}", {}, refused, false, {}});
  frame(app);
  EXPECT_EQ(page.result->outcome, "SOLVED");
}

// A result shown under a form that would send other inputs says which
// inputs it was computed from, also after its newer computation was
// cancelled; it is current again once the form sends what it was computed
// from.
TEST_F(Page, AnAnswerUnderOtherInputsNamesTheInputsItWasComputedFrom) {
  App app = create("brellan/lorentz_factor");
  settle(app);
  CapabilityPage& page = *app.capability_page();
  ASSERT_EQ(page.form.rows[0].symbol, "v");
  // At 0.6 c, gamma is 1 / sqrt(1 - 0.36) = 1.25, the number looked for below. At 0.9 c it is
  // about 2.29, so the two answers cannot be confused.
  page.form.rows[0].value = "0.6";
  page.form.rows[0].unit = "c";
  start_compute(app, gui_.repaint);
  settle(app);
  constexpr std::string_view kPrevious = "for the previous inputs: v = 0.6 c";
  EXPECT_FALSE(shows(frame_text(app), "for the previous inputs"));

  // Just the form changes here; no job is started, and the answer of 0.6 c stays on the page.
  page.form.rows[0].value = "0.9";
  EXPECT_TRUE(shows(frame_text(app), kPrevious));
  start_compute(app, gui_.repaint);
  // While a job runs, the busy text takes the place of the note about previous inputs.
  std::string text = frame_text(app);
  EXPECT_TRUE(shows(text, "computing\u2026"));
  EXPECT_FALSE(shows(text, "for the previous inputs"));
  cancel_compute(app);
  text = frame_text(app);
  EXPECT_TRUE(shows(text, kPrevious)) << "cancelled: the answer is still the one of 0.6 c";
  EXPECT_TRUE(shows(text, "gamma=1.25"));

  // The unit is typed into the value field although the unit field still holds "c". The note
  // compares the request the form would send, not the text of the fields, so this counts as
  // unchanged.
  page.form.rows[0].value = "0.6 c";
  EXPECT_FALSE(shows(frame_text(app), "for the previous inputs")) << "the same request as the answer's";
  page.form.rows[0].value = "0.9";
  start_compute(app, gui_.repaint);
  settle(app);
  text = frame_text(app);
  EXPECT_FALSE(shows(text, "for the previous inputs"));
  EXPECT_FALSE(shows(text, "gamma=1.25"));
}

TEST_F(Page, TheNoFigureLineFollowsASolvedResultOnceTheJobIsDone) {
  App app = create("brellan/rest_energy");
  settle(app);
  CapabilityPage& page = *app.capability_page();
  constexpr std::string_view kNoFigure = "No figure is drawn for these inputs.";
  // A solved outcome without figures.
  app.job_sender.send(ComputeOutcome{*page.result, "{}", {}, app.job_ticket, false, {}});
  std::string text = frame_text(app);
  EXPECT_TRUE(shows(text, "What this means"));
  EXPECT_TRUE(shows(text, kNoFigure)) << text;
  // Not while a computation runs.
  page.busy = true;
  EXPECT_FALSE(shows(frame_text(app), kNoFigure));
  page.busy = false;

  // A refused input: its caption and message, no explanation and no figure line.
  page.form.rows[0].value = "-1";
  // The button is looked up after `busy` was cleared, because it is disabled while a job runs.
  const std::optional<ImVec2> compute = find_button(app, "Compute", 30.0f);
  ASSERT_TRUE(compute);
  click(app, *compute);
  settle(app);
  EXPECT_EQ(page.result->outcome, "INVALID_INPUT");
  EXPECT_TRUE(page.figures.empty());
  text = frame_text(app);
  EXPECT_TRUE(shows(text, "An input cannot be used"));
  EXPECT_TRUE(shows(text, "Rest energy (mass-energy equivalence): the mass must be positive."));
  EXPECT_FALSE(shows(text, kNoFigure));
  EXPECT_FALSE(shows(text, "What this means"));
}

TEST_F(Page, OutcomesReplaceTheFiguresAndReleaseTexturesAfterRendering) {
  App app = create("brellan/rest_energy");
  settle(app);
  CapabilityPage& page = *app.capability_page();
  // No new job is started before the page is replaced, so each outcome sent below with this ticket
  // is accepted.
  const std::uint64_t ticket = app.job_ticket;
  ComputeResult solved = *page.result;
  // The flag after the ticket tells which theme the figures were drawn in; here it is dark.
  app.job_sender.send(ComputeOutcome{solved, "{}", {figure_with_image("a"), figure_with_image("b")}, ticket, true, {}});
  frame(app);
  ASSERT_EQ(page.figures.size(), 2u);
  EXPECT_TRUE(page.figures_dark) << "drawn in the theme of the computation";
  const unsigned first = page.figures[0].texture->id();

  // Clears the record so that the count below covers just the textures of the two figures being
  // replaced.
  store_.deleted.clear();
  ComputeResult refused;
  refused.outcome = "INVALID_INPUT";
  app.job_sender.send(ComputeOutcome{refused, "{}", {}, ticket, false, {}});
  frame(app);
  EXPECT_TRUE(page.figures.empty());
  EXPECT_EQ(store_.deleted.size(), 2u);

  // A page replaced within a frame: its textures go only after the render.
  app.job_sender.send(ComputeOutcome{solved, "{}", {figure_with_image("c")}, ticket, false, {}});
  frame(app);
  store_.deleted.clear();
  // The frame is split in two so that the page can be replaced after it was drawn but before the
  // draw data is rendered.
  begin_frame(app);
  open_capability(app, gui_, "brellan", "lorentz_factor", false);
  EXPECT_TRUE(store_.deleted.empty()) << "still referenced by this frame's draw data";
  end_frame();
  EXPECT_EQ(store_.deleted.size(), 1u);
  // The texture released now is that of "c", not the one of "a", which went with the refused
  // outcome.
  EXPECT_NE(store_.deleted[0], first);
}

// Does nothing when called. It just has to be a non-null callback, so that drawing a figure puts
// callback commands into the draw list.
void no_blend(const ImDrawList*, const ImDrawCmd*) {}

// Dear ImGui trims each list's empty last command when it renders, and its
// window switcher (Ctrl+Tab held) then draws a dimming into the list of the
// window it highlights: a draw callback left last in that list aborts it.
TEST_F(Page, NoWindowsDrawingEndsInACallbackSoTheSwitchersDimmingFindsNone) {
  store_.blend = &no_blend;
  App app = create("brellan/relativistic_doppler");
  settle(app);
  // Without a figure no blend callback would be drawn, and the checks below would pass without
  // testing anything.
  ASSERT_FALSE(app.capability_page()->figures.empty());
  // Kept to show at the end that the Tab presses fed to the toolkit did not change the form.
  const std::string before = app.capability_page()->form.rows[0].value;
  frame(app);
  const ImDrawData& data = *ImGui::GetDrawData();
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImVector<ImDrawCmd>& commands = data.CmdLists[l]->CmdBuffer;
    ASSERT_FALSE(commands.empty());
    // The last command of each list has to be an ordinary one, which means that drawing must go
    // on, or a new command be started, after a callback.
    EXPECT_EQ(commands.back().UserCallback, nullptr) << data.CmdLists[l]->_OwnerName;
  }

  // The toolkit's own switcher, fed Ctrl+Tab directly: every panel is
  // highlighted and dimmed behind in turn.
  ImGuiIO& io = ImGui::GetIO();
  // Only the flags and the key map are put back; the IO record itself holds
  // vectors that are not copied.
  const ImGuiConfigFlags saved_flags = io.ConfigFlags;
  int saved_keys[ImGuiKey_COUNT];
  std::copy(std::begin(io.KeyMap), std::end(io.KeyMap), std::begin(saved_keys));
  // The switcher opens on Ctrl+Tab when keyboard navigation is enabled and Tab is mapped.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.KeyMap[ImGuiKey_Tab] = kTab;
  // ImGui asserts that Space is mapped whenever keyboard navigation is on, so this is needed
  // although Space is not pressed.
  io.KeyMap[ImGuiKey_Space] = kSpace;
  // Held through all the steps: letting Control go closes the switcher, and each Tab press then
  // moves it on by one window.
  io.KeyCtrl = true;
  for (int step = 0; step < 4; ++step) {
    io.KeysDown[kTab] = true;
    frame(app);
    io.KeysDown[kTab] = false;
    // The highlight and the dimming fade in over time, so each step runs enough frames for them to
    // be drawn.
    for (int i = 0; i < 30; ++i) frame(app);
  }
  io.KeyCtrl = false;
  // One frame with Control released lets the switcher close before the flags and the key map are
  // put back.
  frame(app);
  io.ConfigFlags = saved_flags;
  std::copy(std::begin(saved_keys), std::end(saved_keys), std::begin(io.KeyMap));
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->form.rows[0].value, before);
}

TEST_F(Page, ALateRerenderOfASwitchedBackThemeIsDropped) {
  App app = create("brellan/rest_energy");
  settle(app);
  CapabilityPage& page = *app.capability_page();
  const std::uint64_t ticket = app.job_ticket;
  app.job_sender.send(ComputeOutcome{*page.result, "{}", {figure_with_image("light")}, ticket, false, {}});
  frame(app);
  // Light, dark, light: the dark re-render arrives after the second switch.
  app.dark = false;
  // The ticket is the current one, so the theme flag alone decides: figures drawn dark do not fit
  // an app that is light again.
  app.job_sender.send(FigureSet{{figure_with_image("dark")}, ticket, true});
  frame(app);
  EXPECT_EQ(page.figures[0].figure.slug, "light");
  EXPECT_FALSE(page.figures_dark);
  // A re-render in the current theme is applied.
  app.dark = true;
  // The same message as before, now with the app in the dark theme. It replaces the figures and
  // updates the page's flag with them.
  app.job_sender.send(FigureSet{{figure_with_image("dark")}, ticket, true});
  frame(app);
  EXPECT_EQ(page.figures[0].figure.slug, "dark");
  EXPECT_TRUE(page.figures_dark);
}

TEST_F(Page, HomeDuringAComputeDropsTheResult) {
  App app = create("brellan/rest_energy");
  // Lays out the top bar, so that there is something to click.
  frame(app);
  // Held back: however quickly the job ends, its outcome arrives only after
  // the click.
  ComputeOutcome outcome{ComputeResult{}, "{}", {figure_with_image("late")}, app.job_ticket, false, {}};
  outcome.result.outcome = "SOLVED";
  outcome.result.solved = true;
  // The Home button: near the left edge, halfway down the top bar's first row.
  click(app, ImVec2(40.0f, 9.0f + kTopRowHeight / 2.0f));
  EXPECT_TRUE(std::holds_alternative<StartPage>(app.page));
  // Uploads are counted by the names recorded in the store; the figure "late" would add one if the
  // outcome were applied.
  const std::size_t made = store_.names.size();
  app.job_sender.send(std::move(outcome));
  // About 300 milliseconds of frames, which also gives the real job time to finish and send its
  // own outcome to a page that is gone.
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frame(app);
  }
  EXPECT_TRUE(std::holds_alternative<StartPage>(app.page));
  EXPECT_EQ(store_.names.size(), made) << "no texture is made for a dropped outcome";
}

}  // namespace
}  // namespace tamsel
