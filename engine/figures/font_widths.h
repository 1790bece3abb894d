// The advance widths of the faces that figures are drawn with (DejaVu Sans,
// its bold face and DejaVu Sans Mono), for the characters figures write.
#pragma once

#include <array>
#include <cstdint>

namespace ov::fig {

// Widths in units of 1/2048 em; the table is sorted by code point.
struct GlyphAdvance {
  char32_t c;
  std::uint16_t sans;
  std::uint16_t bold;
  std::uint16_t mono;
};

extern const std::array<GlyphAdvance, 368> kGlyphAdvances;

}  // namespace ov::fig
