// The fonts texture in a real OpenGL 3.3 context, as the window makes it: one
// channel that Dear ImGui's renderer samples as white with the glyphs'
// coverage as alpha. Fails when no display is available: CTest runs it under
// xvfb-run.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "desktop/platform/font_texture.h"

namespace tamsel {
namespace {

constexpr int kSide = 64;  // the window, and the piece of the atlas drawn

class FontTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') FAIL() << "no display: run under xvfb-run";
    if (!glfwInit()) FAIL() << "no windowing system";
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(kSide, kSide, "Tamsel fonts texture", nullptr, nullptr);
    if (window_ == nullptr) FAIL() << "no OpenGL 3.3 window";
    glfwMakeContextCurrent(window_);
    imgui_ = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplOpenGL3_Init("#version 330 core");
  }
  void TearDown() override {
    if (imgui_ != nullptr) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui::DestroyContext(imgui_);
    }
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
  }

  GLFWwindow* window_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
};

// The atlas's coverage, a copy taken before the upload drops the atlas's own.
std::vector<std::uint8_t> atlas_coverage(ImFontAtlas& atlas, int* width, int* height) {
  unsigned char* pixels = nullptr;
  atlas.GetTexDataAsAlpha8(&pixels, width, height);
  return {pixels, pixels + std::size_t(*width) * std::size_t(*height)};
}

// What the texture holds: its internal format, its height and the first
// channel of its texels.
struct Stored {
  GLint format = 0;
  GLint height = 0;
  std::vector<std::uint8_t> texels;
};

Stored stored_texture(unsigned id, std::size_t texel_count) {
  Stored stored;
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &stored.format);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &stored.height);
  stored.texels.resize(texel_count);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, stored.texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return stored;
}

// Draws the atlas's top left corner texel for pixel over black through Dear
// ImGui's renderer and reads the frame back, bottom row first.
std::vector<std::uint8_t> draw_atlas_corner(ImFontAtlas& atlas, int atlas_width, int atlas_height) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(kSide, kSide);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  const ImVec2 uv_end(float(kSide) / float(atlas_width), float(kSide) / float(atlas_height));
  ImGui::GetForegroundDrawList()->AddImage(atlas.TexID, ImVec2(0, 0), ImVec2(kSide, kSide), ImVec2(0, 0), uv_end);
  ImGui::Render();
  glViewport(0, 0, kSide, kSide);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  std::vector<std::uint8_t> frame(std::size_t(kSide) * kSide * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  return frame;
}

// The texture holds one byte a texel, exactly the atlas's coverage; drawn
// white over black it gives the coverage in every colour channel, as the
// RGBA texture did. The atlas points at it and keeps no pixels of its own.
TEST_F(FontTextureTest, OneChannelThatDrawsAsWhiteWithCoverage) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.AddFontDefault();
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> coverage = atlas_coverage(atlas, &width, &height);
  ASSERT_GE(width, kSide);
  ASSERT_GE(height, kSide);

  FontTexture texture;
  ASSERT_TRUE(texture.one_channel()) << "an OpenGL 3.3 context swizzles";
  texture.upload(atlas);
  EXPECT_EQ(atlas.TexID, reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.id())));
  EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
  EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);

  const Stored stored = stored_texture(texture.id(), coverage.size());
  EXPECT_EQ(stored.format, GL_R8);
  EXPECT_EQ(stored.texels, coverage);

  const std::vector<std::uint8_t> frame = draw_atlas_corner(atlas, width, height);
  int differing = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const std::uint8_t a = coverage[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      const std::uint8_t* px = &frame[(std::size_t(kSide - 1 - y) * kSide + std::size_t(x)) * 4];
      for (int c = 0; c < 3; ++c) differing += std::abs(int(px[c]) - int(a)) > 1;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Uploading a rebuilt atlas replaces the texels in the same texture, and
// leaves the binding and the unpacking as it found them.
TEST_F(FontTextureTest, ARebuiltAtlasGoesIntoTheSameTexture) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.AddFontDefault();
  FontTexture texture;
  texture.upload(atlas);
  const unsigned id = texture.id();

  ImFontConfig larger;
  larger.SizePixels = 26.0f;
  atlas.AddFontDefault(&larger);
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> coverage = atlas_coverage(atlas, &width, &height);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  texture.upload(atlas);
  EXPECT_EQ(texture.id(), id);
  GLint alignment = 0;
  GLint bound = -1;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(alignment, 8);
  EXPECT_EQ(bound, 0);

  const Stored stored = stored_texture(id, coverage.size());
  EXPECT_EQ(stored.height, height);
  EXPECT_EQ(stored.texels, coverage);
}

}  // namespace
}  // namespace tamsel
