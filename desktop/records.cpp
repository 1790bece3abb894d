#include "desktop/records.h"

#include <GL/gl.h>

#include <utility>

namespace tamsel {

Texture::Texture(unsigned id, std::uint32_t width, std::uint32_t height) : id_(id), width_(width), height_(height) {}

Texture::Texture(Texture&& other) noexcept
    : id_(std::exchange(other.id_, 0)), width_(other.width_), height_(other.height_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) {
      const GLuint id = id_;
      glDeleteTextures(1, &id);
    }
    id_ = std::exchange(other.id_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

Texture::~Texture() {
  if (id_ != 0) {
    const GLuint id = id_;
    glDeleteTextures(1, &id);
  }
}

std::vector<ShownFigure> upload_figure_textures(std::vector<Figure> figures) {
  std::vector<ShownFigure> shown;
  shown.reserve(figures.size());
  for (Figure& figure : figures) {
    ShownFigure entry;
    if (figure.image && figure.image->width > 0 && figure.image->height > 0 &&
        figure.image->pixels.size() == std::size_t{figure.image->width} * figure.image->height * 4) {
      GLuint id = 0;
      glGenTextures(1, &id);
      if (id != 0) {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(figure.image->width),
                     static_cast<GLsizei>(figure.image->height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     figure.image->pixels.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        entry.texture.emplace(id, figure.image->width, figure.image->height);
      }
    }
    entry.figure = std::move(figure);
    shown.push_back(std::move(entry));
  }
  return shown;
}

}  // namespace tamsel
