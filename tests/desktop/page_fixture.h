// A GUI context without a window for tests of the views: frames driven one
// by one, jobs waited for, and textures recorded instead of uploaded.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/platform/textures.h"
#include "desktop/views/frame.h"

namespace tamsel {

// Records what is made and deleted instead of talking to a GPU.
class RecordingTextures final : public TextureStore {
 public:
  std::vector<std::string> names;
  std::vector<std::vector<std::uint8_t>> pixels;
  std::vector<unsigned> deleted;
  // The renderer's switch to premultiplied blending, as the window's store
  // has one; none unless a test sets it.
  ImDrawCallback blend = nullptr;

  ImDrawCallback premultiplied_blend() const override { return blend; }

 protected:
  unsigned create(std::string_view name, std::uint32_t width, std::uint32_t height,
                  const std::uint8_t* premultiplied) override {
    names.emplace_back(name);
    pixels.emplace_back(premultiplied, premultiplied + std::size_t{width} * height * 4);
    return static_cast<unsigned>(names.size());
  }
  void destroy(unsigned id) override { deleted.push_back(id); }
};

class HeadlessPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    io.KeyMap[ImGuiKey_KeyPadEnter] = kPadEnter;
  }
  static void TearDownTestSuite() {
    ImGui::DestroyContext(context_);
    context_ = nullptr;
  }

  void SetUp() override { gui_.textures = &store_; }

  App create(std::optional<std::string> open, std::optional<std::string> theme = "light",
             std::optional<std::string> ask = std::nullopt) {
    return create_app(std::move(open), std::move(theme), std::move(ask), gui_);
  }

  // One frame, rendered, after which the window deletes released textures.
  void frame(App& app) {
    begin_frame(app);
    end_frame();
  }
  void begin_frame(App& app) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1320.0f, 860.0f);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    update_frame(app, gui_);
  }
  void end_frame() {
    ImGui::Render();
    store_.delete_released();
  }

  // Frames until the page's computation has come back.
  void settle(App& app) {
    for (int i = 0; i < 500 && app.capability_page() != nullptr && app.capability_page()->busy; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      frame(app);
    }
    ASSERT_FALSE(app.capability_page() == nullptr || app.capability_page()->busy) << "the computation came back";
  }

  // A key held down for `frames` frames, then let go for one.
  void press(App& app, int key, int frames = 1) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key] = true;
    for (int i = 0; i < frames; ++i) frame(app);
    io.KeysDown[key] = false;
    frame(app);
  }
  void press_enter(App& app, int frames = 1) { press(app, kEnter, frames); }

  static float central_scroll() { return ImGui::FindWindowByName("##central panel")->Scroll.y; }

  // --- Driving the views with the pointer ---------------------------------------------

  // Rests the pointer on a point for one frame; the item it hovers (0 for none).
  ImGuiID hover(App& app, ImVec2 at) {
    ImGui::GetIO().MousePos = at;
    frame(app);
    return ImGui::GetCurrentContext()->HoveredId;
  }

  // Presses and releases the primary button on a point, then moves away.
  void click(App& app, ImVec2 at) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    frame(app);
    io.MouseDown[0] = true;
    frame(app);
    io.MouseDown[0] = false;
    frame(app);
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    frame(app);
  }

  // The middle of where the item hovers along a vertical line, top to bottom.
  std::optional<ImVec2> find_on_line(App& app, ImGuiID id, float x, float top, float bottom) {
    std::optional<float> first, last;
    for (float y = top; y <= bottom; y += 2.0f) {
      if (hover(app, ImVec2(x, y)) != id) {
        if (first) break;
        continue;
      }
      if (!first) first = y;
      last = y;
    }
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    if (!first) return std::nullopt;
    return ImVec2(x, (*first + *last) / 2.0f);
  }

  // Finds the item along the line and clicks it; false when it is not there.
  bool click_item(App& app, ImGuiID id, float x, float top, float bottom) {
    const std::optional<ImVec2> at = find_on_line(app, id, x, top, bottom);
    if (at) click(app, *at);
    return at.has_value();
  }

  static ImGuiWindow* central_window() { return ImGui::FindWindowByName("##central panel"); }

  // An item drawn into the central panel outside any pushed id (the form's buttons).
  static ImGuiID central_item(const char* name) { return ImHashStr(name, 0, central_window()->ID); }

  // The line of the form's grid that starts with the visible row `first`.
  static ImGuiTable* grid_line(int first) {
    const ImGuiID line = ImHashData(&first, sizeof first, central_window()->ID);
    return ImGui::GetCurrentContext()->Tables.GetByKey(ImHashStr("##grid", 0, line));
  }

  // A widget of the grid ("##value", "##unit", "##choice") of form row `index`.
  static ImGuiID grid_item(int first, int index, const std::string& symbol, const char* name) {
    const ImGuiTable* line = grid_line(first);
    if (line == nullptr) return 0;
    const ImGuiID row = ImHashData(&index, sizeof index, line->ID);
    return ImHashStr(name, 0, ImHashStr(symbol.c_str(), 0, row));
  }

  // The innermost open popup (a combo box's list), if any.
  static ImGuiWindow* open_popup() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
  }

  // The texts drawn in one frame, in drawing order, read back from the draw
  // data glyph by glyph (spaces draw nothing, so they are left out), on a
  // display tall enough for the whole page.
  std::string frame_text(App& app) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1320.0f, 4000.0f);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    update_frame(app, gui_);
    ImGui::Render();
    std::string text = drawn_text(*ImGui::GetDrawData());
    store_.delete_released();
    return text;
  }

  // Whether the text shows `words` (spaces aside).
  static bool shows(const std::string& text, std::string_view words) {
    std::string packed;
    for (char c : words) {
      if (c != ' ') packed += c;
    }
    return text.find(packed) != std::string::npos;
  }

  static std::string drawn_text(const ImDrawData& data) {
    // A glyph quad starts with its glyph's top-left texture corner and its
    // third corner is the glyph's bottom-right one.
    std::map<std::pair<float, float>, const ImFontGlyph*> glyphs;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
      for (const ImFontGlyph& g : font->Glyphs) {
        if (g.Visible) glyphs.emplace(std::make_pair(g.U0, g.V0), &g);
      }
    }
    std::string text;
    for (int l = 0; l < data.CmdListsCount; ++l) {
      const ImVector<ImDrawVert>& v = data.CmdLists[l]->VtxBuffer;
      for (int i = 0; i + 2 < v.Size; ++i) {
        const auto found = glyphs.find(std::make_pair(v[i].uv.x, v[i].uv.y));
        if (found == glyphs.end()) continue;
        const ImFontGlyph& g = *found->second;
        if (v[i + 2].uv.x != g.U1 || v[i + 2].uv.y != g.V1) continue;
        append_utf8(text, g.Codepoint);
        i += 3;
      }
    }
    return text;
  }

  static void append_utf8(std::string& out, unsigned c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  static constexpr int kEnter = 257;
  static constexpr int kPadEnter = 335;
  static constexpr int kTab = 258;
  static constexpr int kSpace = 32;
  static constexpr int kEscape = 256;
  static constexpr int kDown = 264;
  static constexpr int kUp = 265;
  static constexpr int kLeft = 263;
  static constexpr int kRight = 262;
  static inline ImGuiContext* context_ = nullptr;
  RecordingTextures store_;
  GuiContext gui_;
};

}  // namespace tamsel
