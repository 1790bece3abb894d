// Text measurement for formulas on the GUI toolkit's fonts: runs are measured
// with ImFont::CalcTextSizeA, so layout needs a built font atlas but no
// window. FormulaFontBook bakes the formula families from the built-in
// DejaVu fonts into an atlas, for the tests, the benchmark and any context
// that has no font registry of its own.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "desktop/math/box.h"

struct ImFontAtlas;

namespace tamsel::math {

// The font to draw a family at a size with ("math", "math-it", "math-bf",
// "prose"); it may be baked at another size and is then scaled.
using FontLookup = std::function<ImFont*(std::string_view family, float size)>;

class ImGuiTextShaper final : public TextShaper {
 public:
  explicit ImGuiTextShaper(FontLookup lookup);
  std::shared_ptr<const ShapedRun> shape(std::string_view family, float size,
                                         std::string_view text,
                                         std::uint32_t colour) const override;

 private:
  FontLookup lookup_;
};

// The glyph ranges formulas need: Latin, Greek, punctuation, letterlike
// symbols, arrows, mathematical operators, technical brackets and angle
// brackets (zero-terminated pairs, as the toolkit wants them).
const unsigned short* formula_glyph_ranges();

// Adds the four formula families at each of the given sizes to an atlas that
// is not built yet: "math" (DejaVu Serif, then DejaVu Sans for missing
// glyphs), "math-it" (Serif Italic, Serif, Sans), "math-bf" (Serif Bold,
// Serif, Sans) and "prose" (Sans). The atlas must outlive the book.
class FormulaFontBook {
 public:
  FormulaFontBook(ImFontAtlas& atlas, std::vector<float> sizes, int oversample = 1);
  // The font baked nearest to the size (by ratio); null for an unknown family.
  ImFont* font(std::string_view family, float size) const;
  FontLookup lookup() const;

 private:
  struct Baked {
    float size;
    ImFont* font;
  };
  const std::vector<Baked>* family(std::string_view name) const;
  std::vector<Baked> math_, math_it_, math_bf_, prose_;
};

// An atlas of its own with the formula families, built at once; for headless
// layout (tests, the benchmark) without any GUI context.
class HeadlessFormulaFonts {
 public:
  explicit HeadlessFormulaFonts(std::vector<float> sizes = {21.0f});
  ~HeadlessFormulaFonts();
  HeadlessFormulaFonts(const HeadlessFormulaFonts&) = delete;
  HeadlessFormulaFonts& operator=(const HeadlessFormulaFonts&) = delete;

  const TextShaper& shaper() const { return *shaper_; }
  const FormulaFontBook& book() const { return *book_; }
  bool built() const { return built_; }

 private:
  std::unique_ptr<ImFontAtlas> atlas_;
  std::unique_ptr<FormulaFontBook> book_;
  std::unique_ptr<ImGuiTextShaper> shaper_;
  bool built_ = false;
};

}  // namespace tamsel::math
