// The widgets in a headless GUI context: what they allocate and what they
// paint, frame by frame, without a window.
#include <imgui.h>

#include "desktop/math/widgets.h"
#include "fixture.h"

namespace mtest {
namespace {

constexpr std::uint32_t kInk = IM_COL32(0xe8, 0xe6, 0xef, 0xff);
constexpr std::uint32_t kBullet = IM_COL32(0xff, 0x5c, 0x93, 0xff);

class Widgets : public ::testing::Test {
 protected:
  // One atlas for every test's context.
  static void SetUpTestSuite() {
    atlas_ = new ImFontAtlas();
    book_ = new FormulaFontBook(*atlas_, std::vector<float>{13.2f, 15.5f, 21.0f});
    built_ = atlas_->Build();
  }
  static void TearDownTestSuite() {
    delete book_;
    delete atlas_;
  }
  void SetUp() override {
    ASSERT_TRUE(built_);
    context_ = ImGui::CreateContext(atlas_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60;
    shaper_ = std::make_unique<ImGuiTextShaper>(book_->lookup());
  }
  void TearDown() override {
    shaper_.reset();
    ImGui::DestroyContext(context_);
  }

  // Runs one frame with a window `width` wide whose body is `body`; returns
  // the window's draw list after rendering.
  template <class F>
  const ImDrawList* frame(float width, F body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, 500));
    ImGui::Begin("page", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    body();
    ImGui::End();
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    return data->CmdListsCount > 0 ? data->CmdLists[0] : nullptr;
  }

  static int vertices_in(const ImDrawList* list, std::uint32_t colour) {
    int n = 0;
    if (list != nullptr)
      for (const ImDrawVert& v : list->VtxBuffer) n += v.col == colour;
    return n;
  }

  static inline ImFontAtlas* atlas_ = nullptr;
  static inline FormulaFontBook* book_ = nullptr;
  static inline bool built_ = false;
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<ImGuiTextShaper> shaper_;
};

TEST_F(Widgets, FormulaBlockAllocatesItsLinesAndPaintsThem) {
  const ov::Json tree = J(R"j(["g", [["i", "E"], ["o", "="], ["f", ["n", "1"], ["n", "2"]]]])j");
  const MathBox box = layout_math(tree, MathFonts{*shaper_, kInk, kInk}, MathStyle{21, 21, true});
  float used = 0;
  ImVec2 min, max;
  const ImDrawList* list = frame(600, [&] {
    const float y0 = ImGui::GetCursorPosY();
    show_formula_block(*shaper_, &tree, {}, kInk);
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
    used = ImGui::GetCursorPosY() - y0 - ImGui::GetStyle().ItemSpacing.y;
  });
  EXPECT_NEAR(max.y - min.y, box.height + box.depth + 4, 1e-3);
  EXPECT_NEAR(max.x - min.x, box.width, 1e-3);
  EXPECT_NEAR(used, box.height + box.depth + 4, 1.0);  // the cursor moves in whole pixels
  EXPECT_GT(vertices_in(list, kInk), 0);
  // Painted inside the line's rectangle grown by 2 pixels.
  bool clipped_to_line = false;
  for (const ImDrawCmd& cmd : list->CmdBuffer)
    clipped_to_line = clipped_to_line || (cmd.ClipRect.y == min.y - 2 && cmd.ClipRect.w == max.y + 2);
  EXPECT_TRUE(clipped_to_line);
}

TEST_F(Widgets, FailingTreeFallsBackToTheEqText) {
  const ov::Json bad = J(R"j(["i"])j");
  const EqRun runs[] = {{"E", 0}, {"0", 2}, {" = m c", 0}, {"2", 1}};
  float height = 0;
  const ImDrawList* list = frame(600, [&] {
    show_formula_block(*shaper_, &bad, runs, kInk);
    height = ImGui::GetItemRectSize().y;
  });
  EXPECT_FLOAT_EQ(height, 20.0f);
  EXPECT_GT(vertices_in(list, kInk), 0);
  // The description's own piece records work the same way.
  struct Piece {
    std::string text;
    std::uint8_t style;
  };
  const std::vector<Piece> pieces = {{"E", 0}, {"0", 2}, {" = m c", 0}, {"2", 1}};
  float piece_height = 0;
  const ImDrawList* from_pieces = frame(600, [&] {
    show_formula_block(*shaper_, nullptr, pieces, kInk);
    piece_height = ImGui::GetItemRectSize().y;
  });
  EXPECT_FLOAT_EQ(piece_height, 20.0f);
  EXPECT_EQ(vertices_in(from_pieces, kInk), vertices_in(list, kInk));
  // No tree and no runs: nothing drawn.
  const ImDrawList* empty = frame(600, [&] { show_formula_block(*shaper_, nullptr, {}, kInk); });
  EXPECT_EQ(vertices_in(empty, kInk), 0);
}

TEST_F(Widgets, ConditionRowHasABulletAndItsFormula) {
  const ov::Json tree = J(R"j(["g", [["i", "m"], ["o", ">"], ["n", "0"]]])j");
  const ov::Json text = J(R"j("m > 0")j");
  const MathBox box =
      layout_math(tree, MathFonts{*shaper_, kInk, kInk}, MathStyle{15.5f, 15.5f, false});
  ImVec2 size;
  const ImDrawList* list = frame(600, [&] {
    show_condition_formula(*shaper_, kInk, kBullet, &tree, text);
    size = ImGui::GetItemRectSize();
  });
  EXPECT_NEAR(size.y, box.height + box.depth + 2, 1e-3);
  EXPECT_NEAR(size.x, box.width, 1e-3);
  EXPECT_GT(vertices_in(list, kBullet), 0);
  EXPECT_GT(vertices_in(list, kInk), 0);

  // Without a formula: the text as a label in the window's text colour.
  const ImDrawList* plain = frame(600, [&] {
    show_condition_formula(*shaper_, kInk, kBullet, nullptr, text);
    show_condition_formula(*shaper_, kInk, kBullet, nullptr, J("[1, 2]"));
  });
  EXPECT_GT(vertices_in(plain, kBullet), 0);
  EXPECT_EQ(vertices_in(plain, kInk), 0);
}

TEST_F(Widgets, NarrowAreaShrinksAndClips) {
  const ov::Json tree = J(R"j(["i", "abcdefghijklmnopqrstuvwxyz"])j");
  ImVec2 size;
  frame(60, [&] {
    show_formula_block(*shaper_, &tree, {}, kInk);
    size = ImGui::GetItemRectSize();
  });
  // The area counts as 80 pixels; the shrunk line is allocated at most that.
  EXPECT_LE(size.x, 80.0f);
  EXPECT_NEAR(size.y, (0.74f + 0.22f) * 14.7f + 4, 1e-3);
}

}  // namespace
}  // namespace mtest
