// Figure textures in a real OpenGL context: a hidden GLFW window with an
// OpenGL 3 context, figures uploaded through the window's texture store and
// read back from the driver. Fails when no display is available: CTest runs
// it under xvfb-run.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app/gui.h"
#include "desktop/model/records.h"
#include "desktop/platform/gl_textures.h"

namespace tamsel {
namespace {

class GlTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') FAIL() << "no display: run under xvfb-run";
    if (!glfwInit()) FAIL() << "no windowing system";
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(64, 64, "Tamsel textures", nullptr, nullptr);
    if (window_ == nullptr) FAIL() << "no OpenGL 3 window";
    glfwMakeContextCurrent(window_);
    store_ = std::make_unique<GlTextureStore>();
    gui_.textures = store_.get();
  }
  void TearDown() override {
    if (store_) store_->delete_released();
    store_.reset();
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
  }

  GLFWwindow* window_ = nullptr;
  std::unique_ptr<GlTextureStore> store_;
  GuiContext gui_;
};

Figure figure(std::string slug, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
  Figure f;
  f.slug = std::move(slug);
  f.svg = "<svg/>";
  auto image = std::make_shared<RasterImage>();
  image->width = width;
  image->height = height;
  image->pixels = std::move(pixels);
  f.image = std::move(image);
  return f;
}

GLint texture_parameter(unsigned id, GLenum name) {
  GLint previous = 0, value = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return value;
}

// Straight-alpha pixels in, premultiplied texels out: transparent stays
// transparent (its colour gone), opaque keeps its exact colour, and the rest
// are multiplied by their alpha.
TEST_F(GlTextures, ReadBackKeepsTransparentAndOpaquePixelsExact) {
  // Three columns, two rows: an odd row length of 12 bytes.
  const std::vector<std::uint8_t> straight = {
      10, 20, 30, 0,    200, 100, 50, 255, 255, 128, 0, 128,  //
      255, 255, 255, 0, 1, 254, 127, 255,  0, 0, 255, 1,
  };
  const std::vector<std::uint8_t> expected = {
      0, 0, 0, 0, 200, 100, 50, 255, 128, 64, 0, 128,  //
      0, 0, 0, 0, 1, 254, 127, 255,  0, 0, 1, 1,
  };
  std::vector<Figure> figures;
  figures.push_back(figure("plot", 3, 2, straight));
  std::vector<ShownFigure> shown = upload_figure_textures(gui_.textures, std::move(figures));
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_TRUE(shown[0].texture.has_value());
  const Texture& texture = *shown[0].texture;
  EXPECT_EQ(texture.width(), 3u);
  EXPECT_EQ(texture.height(), 2u);
  EXPECT_EQ(read_texture_pixels(texture.id(), 3, 2), expected);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without mipmaps, any filter but a linear or nearest one leaves the texture
// incomplete, and it samples as black.
TEST_F(GlTextures, LinearClampedAndNamedAfterTheSlug) {
  std::vector<Figure> figures;
  figures.push_back(figure("orbit", 1, 1, {9, 8, 7, 255}));
  std::vector<ShownFigure> shown = upload_figure_textures(gui_.textures, std::move(figures));
  ASSERT_TRUE(shown[0].texture.has_value());
  const unsigned id = shown[0].texture->id();
  EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(texture_parameter(id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(texture_parameter(id, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(texture_parameter(id, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0) << "the upload leaves the binding as it found it";

  // The debug label, where the context offers object labels.
  using GetLabel = void (*)(GLenum, GLuint, GLsizei, GLsizei*, char*);
  if (glfwExtensionSupported("GL_KHR_debug") == GLFW_TRUE) {
    auto get_label = reinterpret_cast<GetLabel>(glfwGetProcAddress("glGetObjectLabel"));
    ASSERT_NE(get_label, nullptr);
    char name[64] = {};
    GLsizei length = 0;
    get_label(0x1702 /* GL_TEXTURE */, id, sizeof name, &length, name);
    EXPECT_EQ(std::string(name, static_cast<std::size_t>(length)), "fig-orbit");
  }
}

// The texture is the one copy of the pixels kept: the uploaded figure lets
// its image go and keeps its texts and SVG for a re-render.
TEST_F(GlTextures, AnUploadedFigureKeepsNoImageBesideItsTexture) {
  std::vector<Figure> figures;
  figures.push_back(figure("a", 2, 1, {1, 2, 3, 255, 4, 5, 6, 255}));
  figures[0].title = "A title";
  figures[0].caption = "A caption";
  const std::weak_ptr<const RasterImage> image = figures[0].image;
  std::vector<ShownFigure> shown = upload_figure_textures(gui_.textures, std::move(figures));
  ASSERT_TRUE(shown[0].texture.has_value());
  EXPECT_EQ(shown[0].figure.image, nullptr);
  EXPECT_TRUE(image.expired());
  EXPECT_EQ(shown[0].figure.svg, "<svg/>");
  EXPECT_EQ(shown[0].figure.title, "A title");
  EXPECT_EQ(shown[0].figure.caption, "A caption");
  EXPECT_EQ(read_texture_pixels(shown[0].texture->id(), 2, 1),
            (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

// A dropped figure's texture lives on until the store deletes what was
// released (after the frame that drew it was rendered).
TEST_F(GlTextures, ReleasedTexturesAreDeletedOnlyByTheStore) {
  std::vector<Figure> figures;
  figures.push_back(figure("a", 1, 1, {1, 2, 3, 255}));
  figures.push_back(figure("b", 1, 1, {4, 5, 6, 255}));
  std::vector<ShownFigure> shown = upload_figure_textures(gui_.textures, std::move(figures));
  ASSERT_TRUE(shown[0].texture && shown[1].texture);
  const GLuint a = shown[0].texture->id();
  const GLuint b = shown[1].texture->id();
  EXPECT_NE(a, b);
  shown.clear();
  EXPECT_EQ(glIsTexture(a), GL_TRUE);
  EXPECT_EQ(store_->released_count(), 2u);
  store_->delete_released();
  EXPECT_EQ(glIsTexture(a), GL_FALSE);
  EXPECT_EQ(glIsTexture(b), GL_FALSE);
  EXPECT_EQ(store_->released_count(), 0u);
}

}  // namespace
}  // namespace tamsel
