#include "desktop/views/search_panel.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <cfloat>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/page_compute.h"
#include "desktop/look/visuals.h"
#include "desktop/model/model_data.h"
#include "desktop/model/search_glue.h"
#include "tests/desktop/page_fixture.h"

namespace tamsel {
namespace {

// Hits of the fake capability search, whatever limit is asked for.
std::string fake_hits(std::string_view query) {
  if (query.starts_with("energy")) {
    return R"([{"key":"rest_energy","name":"Rest energy","topic":"Special relativity","score":9.0},)"
           R"({"key":"bohr_energy_level","name":"Bohr levels","topic":"Hydrogen atom","score":3.0},)"
           R"({"key":"relativistic_energy_from_momentum","name":"Energy from p","topic":"Special relativity","score":5.0},)"
           R"({"key":"photon_energy","name":"Photon energy","topic":"Photons and matter waves","score":7.0}])";
  }
  if (query == "barrier") return R"([{"key":"barrier_transmission","score":4.0}])";
  if (query == "all") {
    // Every capability of the catalogue, in catalogue order, best first.
    std::string text = "[";
    int score = 100;
    for (const IndexTopic& topic : index_entry(kModelId)->topics) {
      for (const IndexCap& cap : topic.caps) {
        if (text.size() > 1) text += ',';
        text += R"({"key":")" + cap.id + R"(","score":)" + std::to_string(score--) + "}";
      }
    }
    return text + "]";
  }
  return "[]";
}

// The search panel in a GUI context of its own for every test, so that the
// toolkit's memory (open topics, scroll positions, focus) starts afresh.
class SearchPanel : public HeadlessPage {
 protected:
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {
    if (panel_context_ != nullptr) ImGui::DestroyContext(panel_context_);
    panel_context_ = nullptr;
  }

  void SetUp() override {
    HeadlessPage::SetUp();
    if (panel_context_ != nullptr) ImGui::DestroyContext(panel_context_);
    panel_context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    io.KeyMap[ImGuiKey_KeyPadEnter] = kPadEnter;
    io.KeyMap[ImGuiKey_UpArrow] = kUp;
    io.KeyMap[ImGuiKey_DownArrow] = kDown;
    io.KeyMap[ImGuiKey_Escape] = kEscape;
    ReaderSeam seam;
    seam.capability_search = [this](std::string_view query, std::size_t limit) {
      if (limit == kHitLimit) ++panel_searches_;
      return fake_hits(query);
    };
    seam.read_question = [](std::string_view) { return ov::Json(); };
    replaced_ = install_reader_seam(std::move(seam));
  }
  void TearDown() override { install_reader_seam(std::move(replaced_)); }

  // Ctrl+K, then a frame in which the field takes the focus.
  void focus_box(App& app) {
    gui_.ctrl_k_presses = 1;
    frame(app);
    frame(app);
  }

  void type(App& app, const char* text) {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    frame(app);
  }

  // The scrolling list under the search box.
  static ImGuiWindow* list() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string_view(window->Name).starts_with("##side panel/##list")) return window;
    }
    return nullptr;
  }

  // Where the last frame drew a text into the list: the top left corner of
  // its first visible glyph, found by the glyphs' places in the font atlas.
  static std::optional<ImVec2> drawn(std::string_view text) {
    ImGuiWindow* window = list();
    if (window == nullptr) return std::nullopt;
    const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
      std::vector<ImVec2> uvs;
      const char* s = text.data();
      const char* end = text.data() + text.size();
      while (s < end) {
        unsigned int c = 0;
        s += ImTextCharFromUtf8(&c, s, end);
        const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
        if (glyph != nullptr && glyph->Visible) uvs.push_back(ImVec2(glyph->U0, glyph->V0));
      }
      if (uvs.empty()) continue;
      const int span = 4 * static_cast<int>(uvs.size() - 1);
      for (int i = 0; i + span < vertices.Size; ++i) {
        bool match = true;
        for (std::size_t k = 0; k < uvs.size() && match; ++k) {
          const ImVec2 uv = vertices[i + 4 * static_cast<int>(k)].uv;
          match = uv.x == uvs[k].x && uv.y == uvs[k].y;
        }
        if (match) return vertices[i].pos;
      }
    }
    return std::nullopt;
  }

  // A point inside the row or header that shows a text.
  static ImVec2 on(std::string_view text) {
    const std::optional<ImVec2> at = drawn(text);
    EXPECT_TRUE(at.has_value()) << "shown: " << text;
    return at ? ImVec2(at->x + 2.0f, at->y + 4.0f) : ImVec2(-FLT_MAX, -FLT_MAX);
  }

  static float list_centre() { return list()->InnerRect.GetCenter().y; }

  static constexpr char kNothing[] = "Nothing matches. Try fewer or shorter words.";
  static constexpr char kOverview[] = "Overview \u00b7 75 capabilities";
  static inline ImGuiContext* panel_context_ = nullptr;
  std::atomic<int> panel_searches_{0};
  ReaderSeam replaced_;
};

TEST_F(SearchPanel, ArrowsChooseAHitAndEnterOpensAndComputesIt) {
  App app = create(std::nullopt);
  frame(app);
  focus_box(app);
  type(app, "energy");
  EXPECT_EQ(app.search_text, "energy");
  ASSERT_TRUE(drawn("Photon energy from wavelength")) << "the hits show as the user types";
  press(app, kDown);
  press(app, kDown);
  EXPECT_EQ(app.selected_hit, 2u);
  press_enter(app);
  // Best first: rest_energy (9), photon_energy (7), then the third.
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "relativistic_energy_from_momentum");
  settle(app);
  ASSERT_TRUE(app.capability_page()->result.has_value());
  EXPECT_TRUE(app.capability_page()->result->solved) << app.capability_page()->result->message;
  EXPECT_EQ(app.search_text, "energy") << "the box keeps its text";
}

TEST_F(SearchPanel, ArrowsStayInsideTheHitsAndTypingStartsAgainAtTheTop) {
  struct Case {
    std::vector<int> keys;
    std::size_t selected;
  };
  const Case cases[] = {
      {{kUp}, 0},
      {{kDown, kDown, kDown}, 3},
      {{kDown, kDown, kDown, kDown, kDown}, 3},
      {{kDown, kDown, kUp, kUp, kUp}, 0},
      {{kDown, kDown, kDown, kDown, kUp}, 2},
  };
  {
    // Without the focus in the box the arrow keys choose nothing.
    App app = create(std::nullopt);
    app.search_text = "energy";
    frame(app);
    press(app, kDown);
    EXPECT_EQ(app.selected_hit, 0u);
  }
  for (const Case& c : cases) {
    App app = create(std::nullopt);
    frame(app);
    focus_box(app);
    type(app, "energy");
    for (const int key : c.keys) press(app, key);
    EXPECT_EQ(app.selected_hit, c.selected) << c.keys.size() << " keys";
    type(app, "x");
    EXPECT_EQ(app.selected_hit, 0u) << "after an edit";
  }
}

TEST_F(SearchPanel, AClickOnAHitOpensIt) {
  App app = create(std::nullopt);
  app.search_text = "energy";
  frame(app);
  click(app, on("Photon energy from wavelength"));
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "photon_energy");
  EXPECT_EQ(app.job_ticket, 1u) << "its worked example is computed";
  EXPECT_EQ(app.selected_hit, 0u) << "a click does not move the highlight";
}

TEST_F(SearchPanel, EscapeEmptiesTheBoxAndTheTreeReturns) {
  // The field took the focus holding "ener", which its own Escape would
  // put back.
  App app = create(std::nullopt);
  app.search_text = "ener";
  frame(app);
  focus_box(app);
  type(app, "gy");
  press(app, kDown);
  EXPECT_FALSE(drawn(kOverview));
  press(app, kEscape);
  EXPECT_EQ(app.search_text, "");
  EXPECT_EQ(ImGui::GetActiveID(), 0u) << "the box let the focus go";
  EXPECT_TRUE(drawn(kOverview));
  EXPECT_FALSE(drawn("Rest energy (mass-energy equivalence)"));
  // The next edit starts a fresh query.
  focus_box(app);
  type(app, "e");
  EXPECT_EQ(app.search_text, "e");
}

TEST_F(SearchPanel, BlankTextShowsTheTreeAndAQueryWithoutHitsSaysSo) {
  struct Case {
    const char* text;
    bool tree;
  };
  const Case cases[] = {
      {"", true}, {"   ", true}, {" \t\u3000", true}, {"xyz", false}, {"  xyz  ", false},
  };
  for (const Case& c : cases) {
    App app = create(std::nullopt);
    app.search_text = c.text;
    panel_searches_ = 0;
    frame(app);
    EXPECT_EQ(drawn(kOverview).has_value(), c.tree) << "[" << c.text << "]";
    EXPECT_EQ(drawn(kNothing).has_value(), !c.tree) << "[" << c.text << "]";
    EXPECT_EQ(panel_searches_ > 0, !c.tree) << "[" << c.text << "]";
  }
}

TEST_F(SearchPanel, TheTreeRevealsTheCapabilityOpenedFromAHitOnce) {
  App app = create(std::nullopt);
  frame(app);
  // Topics the user opened around the one to reveal, so that its row can be
  // centred; the lowest first, so the others stay where they were found.
  for (const char* topic :
       {"Statistical physics", "Spin and qubits", "Special relativity", "Nuclear physics", "Hydrogen atom"}) {
    click(app, on(topic));
  }
  ASSERT_TRUE(drawn("Lorentz factor")) << "Special relativity is open";
  EXPECT_FALSE(drawn("Transmission through a rectangular barrier")) << "Quantum wells is closed";
  EXPECT_EQ(list()->Scroll.y, 0.0f);

  focus_box(app);
  type(app, "barrier");
  press_enter(app);
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "barrier_transmission");
  focus_box(app);
  press(app, kEscape);
  frame(app);
  EXPECT_FALSE(app.current_capability.has_value()) << "taken by the tree";
  const std::optional<ImVec2> row = drawn("Transmission through a rectangular barrier");
  ASSERT_TRUE(row.has_value()) << "its topic was opened";
  EXPECT_GT(list()->Scroll.y, 0.0f);
  EXPECT_NEAR(row->y + 7.0f, list_centre(), 20.0f) << "centred";

  // Clicking another row opens it and leaves the tree where it is.
  const float scroll = list()->Scroll.y;
  // (The name is longer than the panel is wide: it ends with "…".)
  click(app, on("Reflection and transmission at a"));
  EXPECT_EQ(app.capability_page()->key, "step_potential");
  EXPECT_FALSE(app.current_capability.has_value());
  frame(app);
  EXPECT_EQ(list()->Scroll.y, scroll);
  const std::optional<ImVec2> still = drawn("Transmission through a rectangular barrier");
  ASSERT_TRUE(still.has_value());
  EXPECT_EQ(still->y, row->y);
}

TEST_F(SearchPanel, TheOverviewLinkOpensTheModelOverviewFromItsTop) {
  App app = create("brellan/rest_energy");
  settle(app);
  ImGui::SetScrollY(ImGui::FindWindowByName("##central panel"), 200.0f);
  frame(app);
  ASSERT_GT(central_scroll(), 0.0f);
  click(app, on(kOverview));
  ASSERT_TRUE(std::holds_alternative<OverviewPage>(app.page));
  EXPECT_EQ(std::get<OverviewPage>(app.page).model_id, "brellan");
  EXPECT_EQ(central_scroll(), 0.0f);
}

TEST_F(SearchPanel, CtrlKGivesTheBoxTheFocus) {
  App app = create(std::nullopt);
  frame(app);
  type(app, "lost");
  EXPECT_EQ(app.search_text, "") << "nothing has the focus yet";
  focus_box(app);
  EXPECT_FALSE(app.focus_search) << "the request is used up";
  type(app, "photon");
  EXPECT_EQ(app.search_text, "photon");
}

TEST_F(SearchPanel, TheHighlightedHitIsFilledWithTheScaledAccent) {
  EXPECT_EQ(hit_fill_premultiplied(true), IM_COL32(56, 20, 32, 56));
  EXPECT_EQ(hit_fill_premultiplied(false), IM_COL32(22, 5, 11, 26));

  for (const char* theme : {"dark", "light"}) {
    App app = create(std::nullopt, theme);
    frame(app);
    focus_box(app);
    type(app, "energy");
    press(app, kDown);
    // The fill's vertices span the second row and no other.
    const ImU32 fill = unpremultiply(hit_fill_premultiplied(app.dark));
    float top = FLT_MAX;
    float bottom = -FLT_MAX;
    for (const ImDrawVert& v : list()->DrawList->VtxBuffer) {
      if (v.col != fill) continue;
      top = std::min(top, v.pos.y);
      bottom = std::max(bottom, v.pos.y);
    }
    const std::optional<ImVec2> first = drawn("Rest energy (mass-energy equivalence)");
    const std::optional<ImVec2> second = drawn("Photon energy from wavelength");
    ASSERT_TRUE(first && second) << theme;
    EXPECT_LT(top, second->y) << theme;
    EXPECT_GT(bottom, second->y) << theme;
    EXPECT_GT(top, first->y) << theme;

    // An index beyond the list highlights nothing.
    app.selected_hit = 9;
    frame(app);
    for (const ImDrawVert& v : list()->DrawList->VtxBuffer) EXPECT_NE(v.col, fill) << theme;
  }
}

TEST_F(SearchPanel, TheHighlightedHitIsScrolledIntoViewWithTheLeastScrolling) {
  App app = create(std::nullopt);
  frame(app);
  focus_box(app);
  type(app, "all");
  for (int i = 0; i < 30; ++i) press(app, kDown);
  ASSERT_EQ(app.selected_hit, 30u);
  frame(app);
  // Catalogue order: the 31st capability is in Quantum wells.
  const IndexModel& model = *index_entry(kModelId);
  std::vector<std::string> names;
  for (const IndexTopic& topic : model.topics) {
    for (const IndexCap& cap : topic.caps) names.push_back(cap.name);
  }
  const std::optional<ImVec2> row = drawn(names[30]);
  ASSERT_TRUE(row.has_value()) << "in view";
  EXPECT_GT(list()->Scroll.y, 0.0f);
  EXPECT_GT(row->y, list_centre()) << "brought in at the lower edge, not centred";
  EXPECT_LT(row->y, list()->InnerRect.Max.y);
}

// A name longer than the panel is wide ends with "…"; resting the pointer on
// it shows the whole name as a tooltip after the delay, not at once.
TEST_F(SearchPanel, ALongNameEndsWithAnEllipsisAndShowsWholeAsATooltip) {
  App app = create(std::nullopt);
  frame(app);
  click(app, on("Hydrogen atom"));
  const std::string name = "Energy level of a hydrogen-like atom (Bohr model)";
  EXPECT_FALSE(drawn(name)) << "not whole";
  const ImVec2 row = on("Energy level of a");
  EXPECT_TRUE(drawn("\u2026"));
  auto tooltip_shown = [] {
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return tip != nullptr && tip->Active && tip->WasActive;
  };
  ImGui::GetIO().MousePos = row;
  frame(app);
  frame(app);
  EXPECT_FALSE(tooltip_shown()) << "not at once";
  for (int i = 0; i < 40; ++i) frame(app);
  EXPECT_TRUE(tooltip_shown()) << "after the delay";
  ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  frame(app);
}

// Escape outside a text field closes the About window first; else it gives
// up waiting for the page's computation, whose answer then shows as current.
TEST_F(SearchPanel, EscapeClosesAboutAndElseEndsTheWait) {
  App app = create("brellan/rest_energy");
  settle(app);
  app.about_open = true;
  start_compute(app, gui_.repaint);
  frame(app);
  press(app, kEscape);
  EXPECT_FALSE(app.about_open);
  EXPECT_TRUE(app.capability_page()->busy) << "the first Escape was the About window's";
  press(app, kEscape);
  EXPECT_FALSE(app.capability_page()->busy);
  EXPECT_TRUE(app.capability_page()->result.has_value());
  // While the search box has the focus, Escape is the box's.
  start_compute(app, gui_.repaint);
  focus_box(app);
  type(app, "energy");
  press(app, kEscape);
  EXPECT_TRUE(app.search_text.empty());
  EXPECT_TRUE(app.capability_page()->busy);
  settle(app);
}

}  // namespace
}  // namespace tamsel
