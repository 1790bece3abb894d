// Figure textures: created only on the GUI thread through a small interface
// that the window fills with OpenGL and tests with a recording fake. A
// released texture is queued and deleted only after the frame that may
// still draw it has been rendered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "desktop/model/records.h"

namespace tamsel {


namespace detail {
// Texture ids whose owners have gone, waiting for the end of the frame.
struct ReleaseQueue {
  std::vector<unsigned> ids;
};
}  // namespace detail

// A GUI texture owned by the figure it shows. Dropping it queues the id for
// deletion by its store; it never deletes at once.
class Texture {
 public:
  Texture() = default;
  Texture(std::shared_ptr<detail::ReleaseQueue> queue, unsigned id, std::uint32_t width, std::uint32_t height);
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  unsigned id() const { return id_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  ImTextureID imgui_id() const { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id_)); }

 private:
  void release();
  std::shared_ptr<detail::ReleaseQueue> queue_;
  unsigned id_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

// Where textures are made: RGBA8 with premultiplied alpha, linear filtering
// both ways, clamped to the edge, no mipmaps. GUI thread only.
class TextureStore {
 public:
  TextureStore() : released_(std::make_shared<detail::ReleaseQueue>()) {}
  virtual ~TextureStore() = default;
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  // Uploads premultiplied RGBA pixels (width x height x 4 bytes) under a
  // debug name; none when the store cannot make the texture.
  std::optional<Texture> upload(std::string_view name, std::uint32_t width, std::uint32_t height,
                                const std::uint8_t* premultiplied);

  // Deletes every texture released so far. Called once the frame's draw
  // data has been rendered, and at exit while the drawing context is current.
  // After a frame that uploaded, the heaps' free memory (the figures' pixels,
  // the replaced textures) goes back to the system.
  void delete_released();
  std::size_t released_count() const { return released_->ids.size(); }

  // The draw callback that switches the renderer to premultiplied blending
  // for the images that follow; null when the store draws nothing.
  virtual ImDrawCallback premultiplied_blend() const { return nullptr; }

 protected:
  // Returns the new texture's id, 0 on failure.
  virtual unsigned create(std::string_view name, std::uint32_t width, std::uint32_t height,
                          const std::uint8_t* premultiplied) = 0;
  virtual void destroy(unsigned id) = 0;

 private:
  std::shared_ptr<detail::ReleaseQueue> released_;
  bool uploaded_ = false;  // since the last delete_released
};

// Straight-alpha RGBA to premultiplied RGBA: alpha 0 gives transparent
// black, alpha 255 keeps the colour, any other alpha multiplies (rounded).
std::vector<std::uint8_t> premultiply(const std::vector<std::uint8_t>& straight);

// One entry of a capability page's figure list.
struct ShownFigure {
  std::optional<Texture> texture;  // none when the figure has no image
  Figure figure;
};

// Turns figures into textures named "fig-{slug}", in order; a figure without
// an image (or without a texture store) gets none. The texture is the one
// copy of a figure's pixels that is kept: the figure's image is let go once
// uploaded (its SVG text stays, for a re-render in the other theme).
std::vector<ShownFigure> upload_figure_textures(TextureStore* store, std::vector<Figure> figures);

}  // namespace tamsel
