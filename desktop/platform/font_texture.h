// The texture that holds the baked fonts.
//
// Dear ImGui's OpenGL backend uploads the font atlas as RGBA texels, white
// with the glyph's coverage as alpha: four bytes where one carries
// everything. Where the context can swizzle a texture's channels (OpenGL
// 3.3, or the extension before it), the atlas goes up in one channel that
// the sampler reads as (1, 1, 1, coverage): the shader sees the same colours
// and the driver keeps a quarter of the bytes, about 4 MB less once the
// formula fonts are baked. Elsewhere the atlas goes up as RGBA, as the
// backend would.
#pragma once

struct ImFontAtlas;

namespace tamsel {

class FontTexture {
 public:
  // Needs the window's OpenGL context current, and Dear ImGui's OpenGL
  // backend initialised: makes the backend's shader and buffers now, without
  // the RGBA font texture it would make with them.
  FontTexture();
  // Deletes the texture; the context must still be current.
  ~FontTexture();
  FontTexture(const FontTexture&) = delete;
  FontTexture& operator=(const FontTexture&) = delete;

  // Uploads the atlas's pixels (the atlas is built), replacing the texture
  // uploaded before, points the atlas at the texture and drops the atlas's
  // own copies of the pixels.
  void upload(ImFontAtlas& atlas);

  bool one_channel() const { return one_channel_; }
  unsigned id() const { return id_; }

 private:
  unsigned id_ = 0;
  bool one_channel_ = false;
};

}  // namespace tamsel
