/*
 * Carries a figure's pixels into a texture and the texture's id back to deletion.
 * upload_figure_textures premultiplies each whole image and hands it to the store, whose upload
 * wraps the id from create in a Texture. When that Texture goes, its id lands in the queue it
 * shares with the store, and delete_released empties the queue. Id 0 stands for no texture
 * throughout.
 */
#include "desktop/platform/textures.h"

#include <utility>

#include "desktop/model/records.h"
#include "desktop/platform/heap.h"

namespace tamsel {

// --- Texture ------------------------------------------------------------------------

Texture::Texture(std::shared_ptr<detail::ReleaseQueue> queue, unsigned id, std::uint32_t width, std::uint32_t height)
    : queue_(std::move(queue)), id_(id), width_(width), height_(height) {}

Texture::Texture(Texture&& other) noexcept
    : queue_(std::move(other.queue_)), id_(std::exchange(other.id_, 0)), width_(other.width_), height_(other.height_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
  if (this != &other) {
    // Must come before queue_ changes hands: the old id belongs in the queue of the store that
    // made it.
    release();
    queue_ = std::move(other.queue_);
    id_ = std::exchange(other.id_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

Texture::~Texture() { release(); }

void Texture::release() {
  // A moved-from or already released texture has id 0, so one owner queues an id only once.
  if (queue_ && id_ != 0) queue_->ids.push_back(id_);
  id_ = 0;
}

// --- Store --------------------------------------------------------------------------

std::optional<Texture> TextureStore::upload(std::string_view name, std::uint32_t width, std::uint32_t height,
                                            const std::uint8_t* premultiplied) {
  const unsigned id = create(name, width, height, premultiplied);
  if (id == 0) return std::nullopt;
  uploaded_ = true;
  return Texture(released_, id, width, height);
}

void TextureStore::delete_released() {
  std::vector<unsigned> ids;
  ids.swap(released_->ids);
  for (unsigned id : ids) destroy(id);
  // Trimming follows the deletions so that memory they free counts too, and frames without an
  // upload skip its cost.
  if (uploaded_) {
    uploaded_ = false;
    give_back_free_memory();
  }
}

// --- Figures ------------------------------------------------------------------------

std::vector<std::uint8_t> premultiply(const std::vector<std::uint8_t>& straight) {
  std::vector<std::uint8_t> out(straight.size());
  for (std::size_t i = 0; i + 3 < straight.size(); i += 4) {
    const unsigned a = straight[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      // Adding 127 rounds to nearest: 201 at alpha 128 is 25728, plus 127 is 25855, which divides
      // to 101 where plain truncation gives 100.
      out[i + c] = static_cast<std::uint8_t>((straight[i + c] * a + 127u) / 255u);
    }
    out[i + 3] = static_cast<std::uint8_t>(a);
  }
  return out;
}

namespace {

bool has_whole_image(const Figure& figure) {
  const RasterImage* image = figure.image.get();
  return image != nullptr && image->width > 0 && image->height > 0 &&
         image->pixels.size() == std::size_t{image->width} * image->height * 4;
}

}  // namespace

std::vector<ShownFigure> upload_figure_textures(TextureStore* store, std::vector<Figure> figures) {
  std::vector<ShownFigure> shown;
  shown.reserve(figures.size());
  for (Figure& figure : figures) {
    ShownFigure entry;
    if (store != nullptr && has_whole_image(figure)) {
      const RasterImage& image = *figure.image;
      const std::vector<std::uint8_t> pixels = premultiply(image.pixels);
      entry.texture = store->upload("fig-" + figure.slug, image.width, image.height, pixels.data());
      // A failed upload leaves the image in the figure; `image` refers into it and must not be
      // used after the reset.
      if (entry.texture) figure.image.reset();
    }
    entry.figure = std::move(figure);
    shown.push_back(std::move(entry));
  }
  return shown;
}

}  // namespace tamsel
