// The window's texture store: OpenGL textures in the current context.
#pragma once

#include "desktop/platform/textures.h"

namespace tamsel {

class GlTextureStore final : public TextureStore {
 public:
  // Needs the window's OpenGL context to be current.
  GlTextureStore();
  ImDrawCallback premultiplied_blend() const override;

 protected:
  unsigned create(std::string_view name, std::uint32_t width, std::uint32_t height,
                  const std::uint8_t* premultiplied) override;
  void destroy(unsigned id) override;

 private:
  using LabelFn = void (*)(unsigned identifier, unsigned name, int length, const char* label);
  LabelFn object_label_ = nullptr;  // present when the context offers object labels
};

// Reads a texture's pixels back as RGBA (tests of the window).
std::vector<std::uint8_t> read_texture_pixels(unsigned id, std::uint32_t width, std::uint32_t height);

}  // namespace tamsel
