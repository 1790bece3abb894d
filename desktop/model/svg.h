// Figure SVG made ready for the window: extreme coordinates that plots of
// steep or diverging functions produce are clipped or clamped before the
// renderer sees them, three grey tones are lightened for the dark theme, and
// the document is rasterised into straight-alpha RGBA pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/records.h"

namespace tamsel {

// The prepared text and its picture at the scale (the document's size times
// the scale, rounded up, each side 1 to 4096 pixels). None when the text is
// empty, not XML, or not an SVG document the renderer accepts. Several
// threads may call it at once.
std::optional<RasterImage> prepare_svg(std::string_view svg, bool dark, float scale);

// The text the renderer is given: geometric attributes clipped or clamped,
// and in the dark theme the three grey tones replaced.
std::string prepare_svg_text(std::string_view svg, bool dark);

// A path's d value: a polyline of absolute moves and lines with a coordinate
// beyond 3000 is clipped to the box around the canvas; any other path has its
// numbers clamped; a path within the threshold comes back unchanged.
std::string clip_path_value(std::string_view d);

// The value with every number token passed through clamp_svg_number.
std::string clamp_attribute_numbers(std::string_view value);

// Appends a collected number token to out: unchanged when it does not read as
// a number or lies within +-100000, "0" when it reads as an infinity, else
// limited to +-100000. Empties the token.
void clamp_svg_number(std::string& token, std::string& out);

// Fixed notation with two decimals, trailing zeros and then a trailing point
// removed: 4520 -> "4520", 3.14159 -> "3.14", -0.001 -> "-0".
std::string format_coordinate(double x);

// Draws an already prepared SVG text; none as for prepare_svg.
std::optional<RasterImage> rasterise_svg(std::string_view svg, float scale);

}  // namespace tamsel
