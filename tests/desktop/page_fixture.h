// A GUI context without a window for tests of the views: frames driven one
// by one, jobs waited for, and textures recorded instead of uploaded.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop/app.h"
#include "desktop/frame.h"
#include "desktop/gui.h"
#include "desktop/textures.h"

namespace tamsel {

// Records what is made and deleted instead of talking to a GPU.
class RecordingTextures final : public TextureStore {
 public:
  std::vector<std::string> names;
  std::vector<std::vector<std::uint8_t>> pixels;
  std::vector<unsigned> deleted;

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
  static void TearDownTestSuite() { ImGui::DestroyContext(context_); }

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

  void press_enter(App& app, int frames = 1) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[kEnter] = true;
    for (int i = 0; i < frames; ++i) frame(app);
    io.KeysDown[kEnter] = false;
    frame(app);
  }

  static float central_scroll() { return ImGui::FindWindowByName("##central panel")->Scroll.y; }

  static constexpr int kEnter = 257;
  static constexpr int kPadEnter = 335;
  static inline ImGuiContext* context_ = nullptr;
  RecordingTextures store_;
  GuiContext gui_;
};

}  // namespace tamsel
