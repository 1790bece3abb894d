#include "desktop/look/look.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "desktop/look/fonts.h"
#include "desktop/look/visuals.h"

namespace tamsel {
namespace {

// A Dear ImGui context of its own with the program's fonts, driven frame by
// frame with a pointer and a clock the test sets.
class Look : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigInputTextCursorBlink = false;
    setup_fonts(*io.Fonts);
    io.FontDefault = find_font(FontFamily::Proportional, kBodySize);
    apply_visuals(false);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  void begin(ImVec2 mouse, float dt = 1.0f / 60.0f, bool dark = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800.0f, 600.0f);
    io.DeltaTime = dt;
    io.MousePos = mouse;
    ImGui::NewFrame();
    begin_look_frame(dark);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
    ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration);
  }
  void end() {
    ImGui::End();
    end_look_frame();
    ImGui::Render();
  }

  // A frame with the pointer on a button that has a tooltip: whether the
  // tooltip is made, whether it is on screen (a new one is sized hidden
  // first), and when the frame asked for the next.
  struct TooltipFrame {
    bool active;
    bool visible;
    double wanted;
  };
  TooltipFrame tooltip_frame(float dt) {
    begin(ImVec2(30.0f, 20.0f), dt);
    ImGui::SetCursorScreenPos(ImVec2(10.0f, 10.0f));
    ImGui::Button("Hover", ImVec2(100.0f, 26.0f));
    item_tooltip("Some help");
    const double wanted = frame_wanted_within();
    end();
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    const bool active = tip != nullptr && tip->Active;
    return {active, active && !tip->Hidden, wanted};
  }
  static ImDrawList& window_list() { return *ImGui::FindWindowByName("##test")->DrawList; }

  // The bounds of the vertices of one colour in a draw list.
  static ImRect bounds_of(const ImDrawList& draw, ImU32 colour, int* count) {
    ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    *count = 0;
    for (const ImDrawVert& v : draw.VtxBuffer) {
      if (v.col != colour) continue;
      r.Add(v.pos);
      ++*count;
    }
    return r;
  }

  ImGuiContext* context_ = nullptr;
};

TEST_F(Look, ANameThatDoesNotFitEndsWithAnEllipsis) {
  begin(ImVec2(-FLT_MAX, -FLT_MAX));
  const std::string name = "Energy level of a hydrogen-like atom (Bohr model)";
  bool fits = false;
  EXPECT_EQ(fit_with_ellipsis(name, 1000.0f, &fits), name);
  EXPECT_TRUE(fits);
  const float width = ImGui::CalcTextSize(name.c_str()).x * 0.6f;
  const std::string cut = fit_with_ellipsis(name, width, &fits);
  EXPECT_FALSE(fits);
  EXPECT_TRUE(cut.ends_with("\u2026")) << cut;
  EXPECT_TRUE(name.starts_with(cut.substr(0, cut.size() - 3))) << cut;
  EXPECT_LE(ImGui::CalcTextSize(cut.c_str()).x, width);
  EXPECT_NE(cut[cut.size() - 4], ' ') << "no space before the ellipsis";
  EXPECT_EQ(fit_with_ellipsis(name, 0.0f, &fits), "\u2026");
  end();
}

TEST_F(Look, ShadowLayersAddUpToTheThemesAlpha) {
  for (bool dark : {false, true}) {
    const Shadow s = window_shadow(dark);
    EXPECT_EQ(s.offset.x, 10.0f);
    EXPECT_EQ(s.offset.y, 20.0f);
    EXPECT_EQ(s.blur, 15.0f);
    EXPECT_EQ(s.alpha, dark ? 96u : 25u);
    const Shadow p = popup_shadow(dark);
    EXPECT_EQ(p.offset.x, 6.0f);
    EXPECT_EQ(p.offset.y, 10.0f);
    EXPECT_EQ(p.blur, 8.0f);

    begin(ImVec2(-FLT_MAX, -FLT_MAX));
    ImDrawList draw(ImGui::GetDrawListSharedData());
    draw._ResetForNewFrame();
    draw.PushClipRectFullScreen();
    draw_shadow(draw, ImVec2(100.0f, 100.0f), ImVec2(300.0f, 200.0f), 10.0f, s);
    // Eight layers of one colour, from half the blur outside the shifted
    // rectangle to half the blur inside it.
    const ImU32 layer = draw.VtxBuffer[0].col;
    int count = 0;
    const ImRect r = bounds_of(draw, layer, &count);
    EXPECT_GT(count, 8 * 4);
    EXPECT_NEAR(r.Min.x, 110.0f - 7.5f, 0.6f);
    EXPECT_NEAR(r.Min.y, 120.0f - 7.5f, 0.6f);
    EXPECT_NEAR(r.Max.x, 310.0f + 7.5f, 0.6f);
    EXPECT_NEAR(r.Max.y, 220.0f + 7.5f, 0.6f);
    const double a = ((layer >> IM_COL32_A_SHIFT) & 0xFF) / 255.0;
    EXPECT_EQ(layer & ~IM_COL32_A_MASK, 0u) << "black";
    EXPECT_NEAR((1.0 - std::pow(1.0 - a, 8)) * 255.0, s.alpha, 2.5) << "dark " << dark;
    end();
  }
}

TEST_F(Look, TheAboutLikeWindowGetsItsShadowBelowIt) {
  begin(ImVec2(-FLT_MAX, -FLT_MAX));
  draw_shadow(ImVec2(100.0f, 100.0f), ImVec2(300.0f, 200.0f), 10.0f, window_shadow(false));
  end();
  // The layer is made after the window that was there first, so it is
  // drawn above it.
  ImGuiWindow* layer = ImGui::FindWindowByName("##shadow layer");
  ASSERT_NE(layer, nullptr);
  EXPECT_GT(layer->DrawList->VtxBuffer.Size, 0);
  EXPECT_GT(ImGui::FindWindowDisplayIndex(layer), ImGui::FindWindowDisplayIndex(ImGui::FindWindowByName("##test")));
}

TEST_F(Look, HoveredAndPressedButtonsGrowAndTakeTheirOutline) {
  // Frame 1 places the button; then the pointer rests on it, then presses.
  for (int pass = 0; pass < 3; ++pass) {
    ImGui::GetIO().MouseDown[0] = pass == 2;
    begin(ImVec2(30.0f, 20.0f));
    ImGui::SetCursorScreenPos(ImVec2(10.0f, 10.0f));
    ImGui::Button("Press", ImVec2(100.0f, 26.0f));
    state_outline(rgb(0xdcdcdc), 6.0f);
    const bool hovered = ImGui::IsItemHovered();
    end();
    if (pass == 0) continue;
    ASSERT_TRUE(hovered);
    const StateOutline o = pass == 1 ? hovered_outline(false) : pressed_outline(false);
    EXPECT_EQ(o.colour, pass == 1 ? rgb(0x696969) : rgb(0x000000));
    EXPECT_EQ(o.expansion, 1.0f);
    int count = 0;
    const ImRect r = bounds_of(window_list(), o.colour, &count);
    ASSERT_GT(count, 0) << "pass " << pass;
    EXPECT_NEAR(r.Min.x, 9.0f, 0.6f);
    EXPECT_NEAR(r.Min.y, 9.0f, 0.6f);
    EXPECT_NEAR(r.Max.x, 111.0f, 0.6f);
    EXPECT_NEAR(r.Max.y, 37.0f, 0.6f);
  }
  ImGui::GetIO().MouseDown[0] = false;
  // Away from it: no outline of either state.
  begin(ImVec2(500.0f, 500.0f));
  ImGui::SetCursorScreenPos(ImVec2(10.0f, 10.0f));
  ImGui::Button("Press", ImVec2(100.0f, 26.0f));
  state_outline(rgb(0xdcdcdc), 6.0f);
  end();
  int count = 0;
  bounds_of(window_list(), rgb(0x696969), &count);
  EXPECT_EQ(count, 0);
}

TEST_F(Look, AHoveredOrPressedButtonsTextTakesTheStatesColour) {
  EXPECT_EQ(hovered_text(false), rgb(0x000000));
  EXPECT_EQ(hovered_text(true), rgb(0xf0f0f0));
  EXPECT_EQ(pressed_text(true), rgb(0xffffff));
  // Frame 1 places the button, frame 2 hovers it, frame 3 draws its text in
  // the hovered colour.
  ImU32 seen = 0;
  for (int pass = 0; pass < 3; ++pass) {
    begin(ImVec2(30.0f, 20.0f), 1.0f / 60.0f, true);
    ImGui::SetCursorScreenPos(ImVec2(10.0f, 10.0f));
    {
      StateText state("Press");
      seen = ImGui::GetColorU32(ImGuiCol_Text);
      ImGui::Button("Press", ImVec2(100.0f, 26.0f));
    }
    end();
    if (pass < 2) {
      EXPECT_NE(seen, hovered_text(true)) << "pass " << pass;
    }
  }
  EXPECT_EQ(seen, hovered_text(true));
}

TEST_F(Look, AnOpenComboBoxTakesItsOwnOutline) {
  EXPECT_EQ(open_outline(false).colour, rgb(0xa0a0a0));
  EXPECT_EQ(open_outline(true).colour, rgb(0x3c3c3c));
  EXPECT_EQ(open_outline(false).expansion, 0.0f);
  begin(ImVec2(-FLT_MAX, -FLT_MAX), 1.0f / 60.0f, true);
  open_combo_outline(ImVec2(10.0f, 10.0f), ImVec2(110.0f, 36.0f));
  end();
  int count = 0;
  const ImRect r = bounds_of(window_list(), rgb(0x3c3c3c), &count);
  ASSERT_GT(count, 0);
  EXPECT_NEAR(r.Min.x, 10.0f, 1.5f);
  EXPECT_NEAR(r.Max.y, 36.0f, 1.5f);
}

TEST_F(Look, TheCaretIsTwoPixelsWideInTheThemesColourAndBlinks) {
  std::string text = "abc";
  const CaretLook look = caret_look(false);
  EXPECT_EQ(look.colour, rgb(0x00537d));
  EXPECT_EQ(caret_look(true).colour, rgb(0xc0deff));
  EXPECT_EQ(look.width, 2.0f);
  int shown = 0;
  int hidden = 0;
  for (int frame = 0; frame < 90; ++frame) {
    begin(ImVec2(-FLT_MAX, -FLT_MAX), 1.0f / 60.0f);
    if (frame == 0) ImGui::SetKeyboardFocusHere();
    {
      CaretStyle caret;
      ImGui::InputText("##field", text.data(), text.size() + 1, ImGuiInputTextFlags_ReadOnly);
    }
    const bool active = ImGui::IsItemActive();
    end();
    if (frame < 2) continue;
    ASSERT_TRUE(active);
    int count = 0;
    const ImRect r = bounds_of(window_list(), look.colour, &count);
    if (count == 0) {
      ++hidden;
      continue;
    }
    ++shown;
    EXPECT_NEAR(r.GetWidth(), 2.0f, 0.01f);
    EXPECT_GT(r.GetHeight(), 10.0f);
    // The toolkit's own caret, drawn just before, is made transparent.
    const ImVector<ImDrawVert>& v = window_list().VtxBuffer;
    ASSERT_GE(v.Size, 8);
    ASSERT_EQ(v[v.Size - 1].col, look.colour);
    for (int k = v.Size - 8; k < v.Size - 4; ++k) EXPECT_EQ(v[k].col & IM_COL32_A_MASK, 0u);
  }
  // 88 frames of 1/60 s: about half on, half off.
  EXPECT_GT(shown, 30);
  EXPECT_GT(hidden, 30);
  EXPECT_GE(frame_wanted_within(), 0.0) << "the blink asks for frames";
}

TEST_F(Look, ATooltipWaitsForTheDelay) {
  tooltip_frame(1.0f / 60.0f);
  const TooltipFrame first = tooltip_frame(0.1f);
  EXPECT_FALSE(first.active);
  EXPECT_GT(first.wanted, 0.0) << "a frame is asked for when the delay ends";
  EXPECT_LE(first.wanted, kTooltipDelay);
  EXPECT_FALSE(tooltip_frame(0.2f).active) << "0.2 s after the pointer came";
  EXPECT_FALSE(tooltip_frame(0.25f).active) << "0.45 s";
  EXPECT_TRUE(tooltip_frame(0.1f).active) << "0.55 s";
  // Leaving the item and coming back starts the wait again.
  begin(ImVec2(500.0f, 500.0f));
  end();
  EXPECT_FALSE(tooltip_frame(0.1f).active);
}

// A busy machine's frames come seconds apart: the frame the tooltip is
// sized in still asks for the frames that show it, and then no more.
TEST_F(Look, ATooltipAsksForTheFramesThatShowItHoweverLateTheyCome) {
  tooltip_frame(1.0f / 60.0f);
  tooltip_frame(0.1f);
  int asked = 0;
  bool shown = false;
  for (float dt = 3.0f; asked < 10; dt = 2.0f) {
    const TooltipFrame f = tooltip_frame(dt);
    shown = shown || f.visible;
    if (f.wanted < 0.0) break;
    ++asked;
  }
  EXPECT_TRUE(shown) << "the frames asked for show the tooltip";
  EXPECT_LT(asked, 10) << "frames stop once it shows";
}

TEST(FontPixelScale, FontsBakedForADenseScreenMeasureInPoints) {
  ImFontAtlas plain;
  setup_fonts(plain);
  ImFontAtlas dense;
  const ImFont* a = find_font(plain, FontFamily::Proportional, kBodySize);
  set_font_pixel_scale(2.0f);
  setup_fonts(dense);
  const ImFont* b = find_font(dense, FontFamily::Proportional, kBodySize);
  set_font_pixel_scale(1.0f);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->FontSize, kBodySize);
  EXPECT_EQ(b->FontSize, 2.0f * kBodySize) << "rasterised at twice the size";
  EXPECT_EQ(b->FontSize * b->Scale, kBodySize) << "measured in points";
  const char* text = "Lorentz factor";
  EXPECT_NEAR(a->CalcTextSizeA(kBodySize, FLT_MAX, 0.0f, text).x, b->CalcTextSizeA(kBodySize, FLT_MAX, 0.0f, text).x,
              1.0f);
  set_font_pixel_scale(0.0f);
  EXPECT_EQ(font_pixel_scale(), 1.0f) << "no scale counts as 1";
}

}  // namespace
}  // namespace tamsel
