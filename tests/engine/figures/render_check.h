// Parses an SVG document with librsvg and renders it to a 520 x 340 image:
// the check that every drawn document is well-formed XML and renders.
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/svg.h"

namespace ov::fig::testing {

struct RenderResult {
  bool parsed = false;
  bool rendered = false;
  std::string error;
  std::size_t painted = 0;  // pixels with any coverage
};

inline RenderResult render_svg(std::string_view svg) {
  RenderResult result;
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    result.error = error != nullptr ? error->message : "no handle";
    if (error != nullptr) g_error_free(error);
    return result;
  }
  result.parsed = true;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 340);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, 520, 340};
  result.rendered = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
  if (!result.rendered) {
    result.error = error != nullptr ? error->message : "render failed";
    if (error != nullptr) g_error_free(error);
  }
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < 340; ++y) {
    for (int x = 0; x < 520; ++x) {
      if (data[y * stride + x * 4 + 3] != 0) ++result.painted;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return result;
}

// The whole document of a body, as push_figure wraps the first figure.
inline std::string document_of(std::string body, std::string title = "Figure", std::string caption = "") {
  std::vector<SvgFigure> list;
  push_figure("", "test", list, DrawnFigure{std::move(title), std::move(body), std::move(caption)});
  return list.at(0).svg;
}

// The body wrapped into its document parses as XML, renders, and paints.
inline ::testing::AssertionResult renders(const std::string& body) {
  const RenderResult r = render_svg(document_of(body));
  if (!r.parsed) return ::testing::AssertionFailure() << "does not parse: " << r.error;
  if (!r.rendered) return ::testing::AssertionFailure() << "does not render: " << r.error;
  if (r.painted == 0) return ::testing::AssertionFailure() << "renders nothing";
  return ::testing::AssertionSuccess();
}

}  // namespace ov::fig::testing
