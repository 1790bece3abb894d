// The keyboard's way through the window: Tab and Shift+Tab across the
// panels and through the form in reading order, Enter on what Tab reached
// and in an open combo list, driven through frames of a GUI context without
// a window.
#include "desktop/look/tab_order.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/app/actions.h"
#include "desktop/views/answer_view.h"
#include "desktop/program/window.h"
#include "tests/desktop/page_fixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace tamsel {
namespace {

TEST(WindowKeys, TabIsTheWindowsInEveryForm) {
  struct Case {
    int action, mods;
    KeyRoute route;
  };
  const Case cases[] = {
      {GLFW_PRESS, 0, KeyRoute::Tab},
      {GLFW_REPEAT, 0, KeyRoute::Tab},
      {GLFW_PRESS, GLFW_MOD_SHIFT, KeyRoute::TabBack},
      {GLFW_RELEASE, 0, KeyRoute::Swallowed},
      // The toolkit's window switcher never opens.
      {GLFW_PRESS, GLFW_MOD_CONTROL, KeyRoute::Swallowed},
      {GLFW_PRESS, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, KeyRoute::Swallowed},
      {GLFW_REPEAT, GLFW_MOD_CONTROL, KeyRoute::Swallowed},
      {GLFW_PRESS, GLFW_MOD_ALT, KeyRoute::Swallowed},
  };
  for (const Case& c : cases) EXPECT_EQ(route_key(GLFW_KEY_TAB, c.action, c.mods), c.route) << c.action << " " << c.mods;
}

class Keyboard : public HeadlessPage {
 protected:
  // Dear ImGui's keyboard navigation, as the window sets it up.
  void SetUp() override {
    HeadlessPage::SetUp();
    ImGuiIO& io = ImGui::GetIO();
    std::copy(std::begin(io.KeyMap), std::end(io.KeyMap), std::begin(saved_map_));
    saved_flags_ = io.ConfigFlags;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.KeyMap[ImGuiKey_Space] = kSpace;
    io.KeyMap[ImGuiKey_DownArrow] = kDown;
    io.KeyMap[ImGuiKey_UpArrow] = kUp;
    io.KeyMap[ImGuiKey_LeftArrow] = kLeft;
    io.KeyMap[ImGuiKey_RightArrow] = kRight;
    io.KeyMap[ImGuiKey_Escape] = kEscape;
  }
  void TearDown() override {
    ImGuiIO& io = ImGui::GetIO();
    std::copy(std::begin(saved_map_), std::end(saved_map_), std::begin(io.KeyMap));
    io.ConfigFlags = saved_flags_;
  }

  // Tab pressed `steps` times (negative: with Shift) before one frame.
  void tab(App& app, int steps = 1) {
    gui_.tab_steps = steps;
    frame(app);
    frame(app);
  }

  // What the keyboard focus is on: the text field being edited, else the
  // item showing the focus outline; 0 for nothing.
  static ImGuiID focused() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.ActiveId != 0) return g.ActiveId;
    return g.NavDisableHighlight ? 0 : g.NavId;
  }

  static ImGuiID in_window(const char* window, const char* name) {
    return ImHashStr(name, 0, ImGui::FindWindowByName(window)->ID);
  }

  // Opens relativistic_doppler from the search box with the keyboard.
  App open_from_search() {
    App app = create(std::nullopt);
    frame(app);
    app.focus_search = true;
    frame(app);
    frame(app);
    ImGui::GetIO().AddInputCharactersUTF8("doppler");
    frame(app);
    press_enter(app);
    settle(app);
    return app;
  }

  // The Copy button of an answer's value.
  static ImGuiID copy_item(const ResultRow& row) {
    const ResultRow* at = &row;
    return ImHashStr("Copy", 0, ImHashData(&at, sizeof at, central_window()->ID));
  }

  // Tabs until the focus is on `id`; false when it never comes.
  bool tab_to(App& app, ImGuiID id) {
    for (int i = 0; i < 16 && focused() != id; ++i) tab(app);
    return focused() == id;
  }

  int saved_map_[ImGuiKey_COUNT] = {};
  ImGuiConfigFlags saved_flags_ = 0;
};

TEST_F(Keyboard, TabFromTheSearchReachesTheFormAndWalksTheWindowInReadingOrder) {
  App app = open_from_search();
  ASSERT_NE(app.capability_page(), nullptr);
  ASSERT_EQ(app.capability_page()->key, "relativistic_doppler");
  // The answer's three values follow the form, each with its Copy button.
  const std::vector<ResultRow>& values = app.capability_page()->result->rows;
  ASSERT_EQ(values.size(), 3u);
  const std::vector<ImGuiID> order = {
      grid_item(0, 0, "f", "##value"),      grid_item(0, 0, "f", "##unit"),
      grid_item(0, 1, "v", "##value"),      grid_item(0, 1, "v", "##unit"),
      grid_item(2, 2, "motion", "##choice"), central_item("Compute"),
      central_item("Reset"),                copy_item(values[0]),
      copy_item(values[1]),                 copy_item(values[2]),
      in_window("##top panel", "##ask"),    in_window("##side panel", "##search"),
      grid_item(0, 0, "f", "##value"),
  };
  const std::size_t ask = 10;
  const std::size_t search = 11;
  for (std::size_t i = 0; i < order.size(); ++i) {
    tab(app);
    EXPECT_EQ(focused(), order[i]) << "step " << i + 1;
  }
  // Tab selects a field's text, as typing over it replaces it.
  const ImGuiInputTextState* state = ImGui::GetInputTextState(order[0]);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->HasSelection());
  // Shift+Tab goes back; several presses between two frames all count.
  tab(app, -1);
  EXPECT_EQ(focused(), order[search]);
  tab(app, 3);
  EXPECT_EQ(focused(), order[2]);
  tab(app, -4);
  EXPECT_EQ(focused(), order[ask]);
  // A Tab in each of two frames: the second counts from where the first
  // went, though a text field takes the focus only a frame later.
  for (int i = 0; i < 2; ++i) {
    gui_.tab_steps = 1;
    frame(app);
  }
  frame(app);
  EXPECT_EQ(focused(), order[search + 1]);
}

TEST_F(Keyboard, TabPassesOverTheComputeButtonWhileItWaitsAndStartsWhereThePointerClicked) {
  App app = create("brellan/relativistic_doppler");
  settle(app);
  frame(app);
  // A click on the page's empty space: Tab goes on from there.
  click(app, ImVec2(1000.0f, 333.0f));
  tab(app);
  EXPECT_EQ(focused(), grid_item(0, 0, "f", "##value"));
  ASSERT_TRUE(tab_to(app, grid_item(2, 2, "motion", "##choice")));
  app.capability_page()->busy = true;
  frame(app);
  tab(app);
  EXPECT_EQ(focused(), central_item("Reset")) << "the disabled Compute button is passed over";
  tab(app);
  EXPECT_EQ(focused(), central_item("Cancel"));
  app.capability_page()->busy = false;
}

// The entry of the open list that the keyboard focus is on, by its text.
ImGuiID list_entry(const char* text) {
  ImGuiWindow* list = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
  return list != nullptr ? list->GetID(text) : 0;
}

TEST_F(Keyboard, EnterOpensAComboOnItsChoiceAndPicksTheHighlightedEntryOrPressesAButtonTabReached) {
  App app = create("brellan/relativistic_doppler");
  settle(app);
  frame(app);
  CapabilityPage& page = *app.capability_page();
  const FormRow& motion = page.form.rows[2];
  ASSERT_EQ(motion.symbol, "motion");
  ASSERT_EQ(motion.value, "approaching");
  const ImGuiID box = grid_item(2, 2, "motion", "##choice");
  ASSERT_TRUE(tab_to(app, box));

  // Enter and Space each open the list on the current choice; Escape closes
  // it and keeps the choice, Enter keeps the highlighted one.
  const std::uint64_t before = app.job_ticket;
  struct Case {
    int open_key, close_key;
  };
  for (const Case c : {Case{kEnter, kEscape}, Case{kSpace, kEnter}, Case{kEnter, kEnter}}) {
    press(app, c.open_key);
    ASSERT_NE(open_popup(), nullptr) << "opened by " << c.open_key;
    EXPECT_EQ(focused(), list_entry("approaching")) << "opened by " << c.open_key;
    press(app, c.close_key);
    EXPECT_EQ(open_popup(), nullptr) << "closed by " << c.close_key;
    EXPECT_EQ(motion.value, "approaching");
    EXPECT_EQ(focused(), box);
  }
  press_enter(app);
  press(app, kDown);
  EXPECT_EQ(focused(), list_entry("receding"));
  press_enter(app);
  EXPECT_EQ(motion.value, "receding");
  EXPECT_EQ(open_popup(), nullptr) << "the list closed";
  EXPECT_EQ(app.job_ticket, before) << "opening, closing and picking compute nothing";

  // The list opens on the new choice, the second entry; Escape that closes
  // it leaves a running computation alone.
  page.busy = true;
  press(app, kSpace);
  ASSERT_NE(open_popup(), nullptr);
  EXPECT_EQ(focused(), list_entry("receding"));
  press(app, kEscape);
  EXPECT_EQ(open_popup(), nullptr);
  EXPECT_EQ(motion.value, "receding");
  EXPECT_TRUE(page.busy) << "the Escape was the list's";
  page.busy = false;

  // Tab leaves an open list for the next stop, and the list closes.
  press(app, kSpace);
  ASSERT_NE(open_popup(), nullptr);
  tab(app);
  EXPECT_EQ(open_popup(), nullptr);
  EXPECT_EQ(focused(), central_item("Compute"));
  press_enter(app);
  EXPECT_EQ(app.job_ticket, before + 1) << "Enter pressed Compute, once";
  settle(app);
  EXPECT_NE(page.request->find("receding"), std::string::npos) << *page.request;
}

// The arrow keys pass over the stops of the tab order: from a combo box or
// a button Tab reached, no arrow brings the focus to Reset, so that the next
// Enter cannot put back the worked example over what was typed. Tab still
// reaches Reset, and Enter there resets.
TEST_F(Keyboard, ArrowKeysNeverBringTheFocusToAStop) {
  App app = create("brellan/relativistic_doppler");
  settle(app);
  frame(app);
  CapabilityPage& page = *app.capability_page();
  page.form.rows[0].value = "abc";
  const ImGuiID box = grid_item(2, 2, "motion", "##choice");
  const ImGuiID compute = central_item("Compute");
  const ImGuiID reset = central_item("Reset");
  const std::vector<ImGuiID> stops = {grid_item(0, 0, "f", "##value"), grid_item(0, 0, "f", "##unit"),
                                      grid_item(0, 1, "v", "##value"), grid_item(0, 1, "v", "##unit"),
                                      box,
                                      compute,
                                      reset};
  struct Case {
    ImGuiID from;
    int arrow;
  };
  for (const Case c : {Case{box, kDown}, Case{box, kRight}, Case{box, kLeft}, Case{compute, kRight},
                       Case{compute, kDown}, Case{reset, kLeft}, Case{reset, kUp}}) {
    ASSERT_TRUE(tab_to(app, c.from));
    press(app, c.arrow);
    const ImGuiID now = focused();
    EXPECT_TRUE(now == c.from || std::find(stops.begin(), stops.end(), now) == stops.end())
        << "arrow " << c.arrow << " from " << c.from << " to " << now;
  }
  ASSERT_TRUE(tab_to(app, box));
  const std::uint64_t before = app.job_ticket;
  press(app, kDown);
  press(app, kRight);
  press_enter(app);
  press(app, kEscape);
  EXPECT_EQ(page.form.rows[0].value, "abc");
  EXPECT_EQ(app.job_ticket, before);

  ASSERT_TRUE(tab_to(app, reset));
  press_enter(app);
  EXPECT_EQ(page.form.rows[0].value, page.form.rows[0].example_value) << "Tab to Reset, Enter: reset";
  EXPECT_EQ(app.job_ticket, before + 1);
  settle(app);
}

// A question read as one capability, with other readings offered as links:
// a value typed into its form, then stray keys from each panel with nothing
// focused (Escape twice, the arrows, Space). No arrow lands on a link or on
// anything else that leaves the page, so the typed value stays; Tab reaches
// the links, and Enter on one opens that reading.
TEST_F(Keyboard, ArrowKeysNeverLeaveThePage) {
  App app = create(std::nullopt, "light",
                   "probability that a particle in the ground state of a box is found between 0.25 L and 0.75 L");
  frame(app);
  ASSERT_NE(app.capability_page(), nullptr);
  ASSERT_EQ(app.capability_page()->key, "infinite_well_levels");
  ASSERT_FALSE(app.reading->alternatives.empty());
  // The page points to the missing mass: its field takes the focus.
  const ImGuiID mass = grid_item(0, 0, "m", "##value");
  for (int i = 0; i < 8 && ImGui::GetActiveID() != mass; ++i) frame(app);
  ASSERT_EQ(ImGui::GetActiveID(), mass);
  ImGui::GetIO().AddInputCharactersUTF8("2e-30");
  frame(app);
  tab(app);
  const auto typed_value_stays = [&](const char* keys) {
    ASSERT_NE(app.capability_page(), nullptr) << keys;
    EXPECT_EQ(app.capability_page()->key, "infinite_well_levels") << keys;
    EXPECT_EQ(app.capability_page()->form.rows[0].value, "2e-30") << keys;
  };
  typed_value_stays("typed, then Tab");

  // From the form, and after a click on each panel's empty space.
  const ImVec2 empty_places[] = {{1000.0f, 400.0f}, {1140.0f, 20.0f}, {150.0f, 840.0f}};
  for (int place = -1; place < 3; ++place) {
    if (place >= 0) click(app, empty_places[place]);
    press(app, kEscape);
    press(app, kEscape);
    for (int arrow : {kRight, kDown, kRight, kLeft, kUp, kDown, kDown}) {
      press(app, arrow);
      press(app, kSpace);
      press_enter(app);
      typed_value_stays(place < 0 ? "keys from the form" : "keys from a panel's empty space");
      if (app.capability_page() == nullptr || app.capability_page()->key != "infinite_well_levels") return;
    }
  }

  // Shift+Tab from the form's first field reaches the last link of the
  // other readings, and Enter there opens that reading.
  const HitRow last = app.reading->alternatives.back();
  click(app, ImVec2(1000.0f, 400.0f));
  tab(app);
  ASSERT_NE(ImGui::GetActiveID(), 0u) << "Tab from the page's empty space reaches the first field";
  tab(app, -1);
  press_enter(app);
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, last.key);
}

// After the answer's values, Tab reaches their Copy buttons in order, and
// Enter copies.
TEST_F(Keyboard, TabReachesTheCopyButtonsAfterTheValues) {
  App app = create("brellan/relativistic_doppler");
  settle(app);
  frame(app);
  const ComputeResult& result = *app.capability_page()->result;
  ASSERT_GE(result.rows.size(), 2u);
  ASSERT_TRUE(tab_to(app, central_item("Reset")));
  for (const ResultRow& row : result.rows) {
    tab(app);
    ImGui::SetClipboardText("");
    press_enter(app);
    EXPECT_STREQ(ImGui::GetClipboardText(), copied_text(row).c_str()) << row.symbol;
  }
  tab(app);
  EXPECT_EQ(focused(), in_window("##top panel", "##ask")) << "then on to the top bar";
}

// While the About window is open, Tab and Shift+Tab walk nothing behind it;
// Escape closes it, and Tab walks the window again.
TEST_F(Keyboard, TabStaysInTheOpenAboutWindow) {
  App app = create("brellan/relativistic_doppler");
  settle(app);
  frame(app);
  app.about_open = true;
  frame(app);
  for (int steps : {1, -1, 3}) {
    tab(app, steps);
    EXPECT_EQ(focused(), 0u) << steps;
    EXPECT_EQ(ImGui::GetCurrentContext()->NavWindow, ImGui::FindWindowByName("About Tamsel Brellan")) << steps;
  }
  press(app, kEscape);
  EXPECT_FALSE(app.about_open);
  tab(app);
  EXPECT_NE(focused(), 0u);
}

}  // namespace
}  // namespace tamsel
