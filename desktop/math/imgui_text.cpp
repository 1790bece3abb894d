/*
 * Measures formula text with ImGui fonts and bakes those fonts into an atlas. FormulaFontBook adds
 * each family at each size, and its lookup picks the baked font closest to a wanted size.
 * ImGuiTextShaper asks that lookup for a font and records the run's width and baseline scaled to
 * the wanted size. Fonts must be added first, then the atlas built, and only then text shaped;
 * HeadlessFormulaFonts carries out these steps in its constructor.
 */
#include "desktop/math/imgui_text.h"

#include <cfloat>
#include <cmath>

#include <imgui.h>

#include "data/embedded.h"

namespace tamsel::math {

ImGuiTextShaper::ImGuiTextShaper(FontLookup lookup) : lookup_(std::move(lookup)) {}

std::shared_ptr<const ShapedRun> ImGuiTextShaper::shape(std::string_view family, float size,
                                                        std::string_view text,
                                                        std::uint32_t colour) const {
  auto run = std::make_shared<ShapedRun>();
  run->text.assign(text);
  run->size = size;
  run->colour = colour;
  // Calling an empty std::function would throw, so a shaper without a lookup behaves as if no font
  // was found.
  run->font = lookup_ ? lookup_(family, size) : nullptr;
  // FontSize is the divisor below and is 0 until the atlas is built. In that case, or without a
  // font, the width stays 0 and the baseline is estimated.
  if (run->font != nullptr && run->font->FontSize > 0) {
    const char* begin = run->text.data();
    // FLT_MAX and a wrap width of 0 turn off clipping and wrapping. The end pointer is passed so
    // that the length, not a terminator, ends the text.
    run->width = run->font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, begin + run->text.size()).x;
    // Ascent belongs to the baked size: an ascent of 19 in a font baked at 21 gives a baseline of
    // 38 at size 42.
    run->baseline = run->font->Ascent * size / run->font->FontSize;
  } else {
    run->baseline = 0.93f * size;
  }
  return run;
}

const unsigned short* formula_glyph_ranges() {
  // Static because the atlas keeps the pointer and reads the ranges when it is built. Each pair is
  // inclusive and the final 0 ends the list.
  static const ImWchar ranges[] = {
      0x0020, 0x024F,  // Basic Latin, Latin-1, Latin Extended-A and -B
      0x0300, 0x036F,  // combining diacritical marks
      0x0370, 0x03FF,  // Greek
      0x2000, 0x209F,  // general punctuation (primes, ‖), super- and subscripts
      0x20AC, 0x20AC,  // euro sign
      0x2100, 0x214F,  // letterlike symbols (ℏ, ℓ)
      0x2190, 0x21FF,  // arrows
      0x2200, 0x22FF,  // mathematical operators
      0x2300, 0x23FF,  // miscellaneous technical (⌈ ⌉ ⌊ ⌋)
      0x25A0, 0x25FF,  // geometric shapes
      0x27E8, 0x27EB,  // angle brackets
      0x27F5, 0x27FF,  // long arrows
      0,
  };
  return ranges;
}

namespace {

ImFont* add_face(ImFontAtlas& atlas, std::string_view file, float size, bool merge,
                 int oversample) {
  const std::string_view data = ov::data::file(file);
  if (data.empty()) return nullptr;
  ImFontConfig cfg;
  // Otherwise the atlas would try to free memory it did not allocate.
  cfg.FontDataOwnedByAtlas = false;  // the bytes are built into the program
  // A merged face goes into the font added last, so the faces of one family must be added directly
  // after each other.
  cfg.MergeMode = merge;
  cfg.OversampleH = oversample;
  cfg.OversampleV = 1;
  return atlas.AddFontFromMemoryTTF(const_cast<char*>(data.data()), static_cast<int>(data.size()),
                                    size, &cfg, formula_glyph_ranges());
}

// The first face gives the font; the others fill in glyphs it lacks.
ImFont* add_family(ImFontAtlas& atlas, std::initializer_list<std::string_view> files, float size,
                   int oversample) {
  ImFont* font = nullptr;
  for (std::string_view f : files) {
    // Merging starts only once a font exists. If the first file is missing, the next one becomes
    // the family's font instead of being merged into the previous family.
    ImFont* added = add_face(atlas, f, size, font != nullptr, oversample);
    if (font == nullptr) font = added;
  }
  return font;
}

}  // namespace

FormulaFontBook::FormulaFontBook(ImFontAtlas& atlas, std::vector<float> sizes, int oversample) {
  constexpr std::string_view kSerif = "fonts/DejaVuSerif.ttf";
  constexpr std::string_view kItalic = "fonts/DejaVuSerif-Italic.ttf";
  constexpr std::string_view kBold = "fonts/DejaVuSerif-Bold.ttf";
  constexpr std::string_view kSans = "fonts/DejaVuSans.ttf";
  // With all files present, each size adds four fonts from nine faces. A family that yields no
  // font is left out, so the lists hold no null fonts.
  for (float s : sizes) {
    if (ImFont* f = add_family(atlas, {kSerif, kSans}, s, oversample)) math_.push_back({s, f});
    if (ImFont* f = add_family(atlas, {kItalic, kSerif, kSans}, s, oversample))
      math_it_.push_back({s, f});
    if (ImFont* f = add_family(atlas, {kBold, kSerif, kSans}, s, oversample))
      math_bf_.push_back({s, f});
    if (ImFont* f = add_family(atlas, {kSans}, s, oversample)) prose_.push_back({s, f});
  }
}

const std::vector<FormulaFontBook::Baked>* FormulaFontBook::family(std::string_view name) const {
  if (name == "math") return &math_;
  if (name == "math-it") return &math_it_;
  if (name == "math-bf") return &math_bf_;
  if (name == "prose") return &prose_;
  return nullptr;
}

ImFont* FormulaFontBook::font(std::string_view name, float size) const {
  const std::vector<Baked>* list = family(name);
  if (list == nullptr) return nullptr;
  ImFont* best = nullptr;
  float best_distance = FLT_MAX;
  for (const Baked& b : *list) {
    // The logarithm compares ratios: for size 15 with 10 and 21 baked, 21 wins (factor 1.4 against
    // 1.5) although 10 is nearer by difference.
    const float distance = std::fabs(std::log(size / b.size));
    // The null test makes the first font win even when the distance is infinite or NaN, as for a
    // size of 0 or less. On a tie the earlier size stays.
    if (best == nullptr || distance < best_distance) {
      best = b.font;
      best_distance = distance;
    }
  }
  return best;
}

FontLookup FormulaFontBook::lookup() const {
  // The function holds a bare pointer to the book, so the book must outlive it and must not move.
  return [this](std::string_view family, float size) { return font(family, size); };
}

HeadlessFormulaFonts::HeadlessFormulaFonts(std::vector<float> sizes)
    : atlas_(std::make_unique<ImFontAtlas>()) {
  book_ = std::make_unique<FormulaFontBook>(*atlas_, std::move(sizes));
  // Building has to follow the book's constructor, which adds the fonts, and come before any
  // shaping, which needs their metrics.
  built_ = atlas_->Build();
  shaper_ = std::make_unique<ImGuiTextShaper>(book_->lookup());
}

// Defined here because the header only declares ImFontAtlas, and unique_ptr needs the full type to
// delete it.
HeadlessFormulaFonts::~HeadlessFormulaFonts() = default;

}  // namespace tamsel::math
