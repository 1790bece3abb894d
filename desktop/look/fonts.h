// The window's fonts: the six built-in DejaVu faces registered with Dear ImGui
// and the font families the views and the formula typesetting ask for.
//
// Dear ImGui bakes every font at one pixel size, so each family is baked as a
// set of merged ImFonts, one per size the views use (and a ladder of sizes
// for the formula families). A family is an ordered fallback list of faces:
// a character missing from the first face is taken from the next one.
//
//   family        faces, in order
//   Proportional  DejaVu Sans                        ("prose" of the formulas)
//   Monospace     DejaVu Sans Mono, DejaVu Sans
//   Bold          DejaVu Sans Bold, DejaVu Sans
//   Math          DejaVu Serif, DejaVu Sans
//   MathIt        DejaVu Serif Italic, DejaVu Serif, DejaVu Sans
//   MathBf        DejaVu Serif Bold, DejaVu Serif, DejaVu Sans
//
// Drawing or measuring at any size: take find_font(family, size) and pass the
// wanted size explicitly (ImDrawList::AddText(font, size, ...),
// ImFont::CalcTextSizeA(size, ...)); ImGui scales the baked glyphs, and the
// advances scale exactly (they are kept unrounded). Sizes are in points, one
// point per pixel, with ImGui's convention that a font of size S has an
// ascent minus descent of S.
//
// Only characters of the Basic Multilingual Plane can be drawn (ImGui keeps
// characters in 16 bits); the baked set covers every character of the
// built-in documents and of the interface texts, in every baked font.
#pragma once

#include <optional>
#include <span>
#include <string_view>

struct ImFont;
struct ImFontAtlas;

namespace tamsel {

enum class FontFamily : unsigned char { Proportional, Monospace, Bold, Math, MathIt, MathBf };

// The family named "proportional" (also "prose"), "monospace", "bold",
// "math", "math-it" or "math-bf"; none for any other name.
std::optional<FontFamily> font_family_named(std::string_view name);

// Text styles of both themes, in points.
inline constexpr float kHeadingSize = 22.0f;  // family Bold
inline constexpr float kBodySize = 14.5f;     // Proportional; the default font
inline constexpr float kButtonSize = 14.0f;   // Proportional
inline constexpr float kSmallSize = 12.0f;    // Proportional
inline constexpr float kMonospaceSize = 14.0f;

// Registers the six faces in the atlas (without copying their bytes) and
// bakes every (family, size) pair; the atlas is cleared first and built at
// the end (the atlas's pixels are then ready; no window or GPU is needed).
// Runs on the thread that owns the atlas.
void setup_fonts(ImFontAtlas& atlas);

// The font of the atlas for (family, size): the exact pair when it is baked,
// else the smallest baked size above it, else the largest baked size. Null
// when setup_fonts has not run on the atlas.
//
// On an atlas that bakes on first use, a pair that is not baked yet is
// noted for bake_requested_fonts and the nearest font baked so far stands in.
ImFont* find_font(const ImFontAtlas& atlas, FontFamily family, float size);

// The same in the current ImGui context's atlas (ImGui::GetIO().Fonts).
ImFont* find_font(FontFamily family, float size);

// Makes the atlas bake on first use: the next setup_fonts on it bakes only
// the default font, and every other (family, size) pair is baked when
// find_font first asks for it, by bake_requested_fonts between frames. For
// the window's atlas, so that start-up bakes what the first frame shows.
void bake_fonts_on_first_use(ImFontAtlas& atlas);

// Whether find_font asked for pairs that the atlas has not baked yet.
bool fonts_requested(const ImFontAtlas& atlas);

// Bakes the pairs find_font asked for and rebuilds the atlas (the fonts
// already handed out stay valid; the texture must be uploaded again).
// Between frames only. False when nothing was asked for.
bool bake_requested_fonts(ImFontAtlas& atlas);

// Pixels per point for the fonts that setup_fonts bakes next: the monitor's
// content scale, so that text is sharp on a high-density screen. Fonts are
// still found and measured in points (an ImFont's FontSize times its Scale).
// A scale that is not a positive finite number counts as 1.
void set_font_pixel_scale(float scale);
float font_pixel_scale();

// The sizes baked for a family, ascending.
std::span<const float> baked_sizes(FontFamily family);

}  // namespace tamsel
