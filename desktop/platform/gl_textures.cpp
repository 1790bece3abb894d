/*
 * Makes, labels and deletes the OpenGL textures behind the texture store, and reads one back into
 * memory. The store's upload and delete_released reach create and destroy, so ids flow from
 * glGenTextures out to Texture objects and return through the release queue. Both functions that
 * bind a texture put the earlier binding back, so code that draws around them finds its binding as
 * it left it. The calls need the OpenGL context current on the calling thread.
 */
#include "desktop/platform/gl_textures.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>

namespace tamsel {

namespace {

constexpr unsigned kGlTexture = 0x1702;  // GL_TEXTURE, the object label's kind

// Figures are uploaded premultiplied; the renderer's straight-alpha blending
// would darken every antialiased edge.
void blend_premultiplied(const ImDrawList*, const ImDrawCmd*) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

GlTextureStore::GlTextureStore() {
  // The context is tested first because GLFW can look up an extension only with one current;
  // without the extension object_label_ stays null and create skips the label.
  if (glfwGetCurrentContext() != nullptr && glfwExtensionSupported("GL_KHR_debug") == GLFW_TRUE) {
    object_label_ = reinterpret_cast<LabelFn>(glfwGetProcAddress("glObjectLabel"));
  }
}

ImDrawCallback GlTextureStore::premultiplied_blend() const { return &blend_premultiplied; }

unsigned GlTextureStore::create(std::string_view name, std::uint32_t width, std::uint32_t height,
                                const std::uint8_t* premultiplied) {
  GLuint id = 0;
  glGenTextures(1, &id);
  if (id == 0) return 0;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, premultiplied);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  // The length goes along because a string_view need not end in a zero byte.
  if (object_label_ != nullptr) object_label_(kGlTexture, id, static_cast<int>(name.size()), name.data());
  return id;
}

void GlTextureStore::destroy(unsigned id) {
  const GLuint name = id;
  glDeleteTextures(1, &name);
}

std::vector<std::uint8_t> read_texture_pixels(unsigned id, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return pixels;
}

}  // namespace tamsel
