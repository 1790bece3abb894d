#include "desktop/platform/font_texture.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>

#include <cstdint>

namespace tamsel {

namespace {

bool context_swizzles() {
  GLFWwindow* context = glfwGetCurrentContext();
  if (context == nullptr) return false;
  const int major = glfwGetWindowAttrib(context, GLFW_CONTEXT_VERSION_MAJOR);
  const int minor = glfwGetWindowAttrib(context, GLFW_CONTEXT_VERSION_MINOR);
  return major > 3 || (major == 3 && minor >= 3) || glfwExtensionSupported("GL_ARB_texture_swizzle") == GLFW_TRUE;
}

// The backend makes its shader and buffers together with a font texture
// from the context's atlas. While it does, the context's atlas is a stand-in
// of one white texel, whose texture goes again at once: the real atlas is
// neither converted to RGBA nor uploaded twice.
void create_backend_objects_without_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* fonts = io.Fonts;
  ImFontAtlas stand_in;
  stand_in.TexWidth = 1;
  stand_in.TexHeight = 1;
  stand_in.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
  *stand_in.TexPixelsRGBA32 = 0xFFFFFFFFu;
  io.Fonts = &stand_in;
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts = fonts;
}

// Binds the texture for the lifetime of the scope, and the one bound before
// again afterwards; rows of any length unpack.
class BoundForUpload {
 public:
  explicit BoundForUpload(GLuint id) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length_);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  ~BoundForUpload() {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_));
  }
  BoundForUpload(const BoundForUpload&) = delete;
  BoundForUpload& operator=(const BoundForUpload&) = delete;

 private:
  GLint previous_ = 0;
  GLint alignment_ = 4;
  GLint row_length_ = 0;
};

}  // namespace

FontTexture::FontTexture() : one_channel_(context_swizzles()) {
  create_backend_objects_without_fonts();
  GLuint id = 0;
  glGenTextures(1, &id);
  id_ = id;
}

FontTexture::~FontTexture() {
  const GLuint id = id_;
  if (id != 0) glDeleteTextures(1, &id);
}

void FontTexture::upload(ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  if (one_channel_) {
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  } else {
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  {
    const BoundForUpload bound(id_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (one_channel_) {
      const GLint white_with_coverage[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_coverage);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
  }
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id_)));
  atlas.ClearTexData();
}

}  // namespace tamsel
