#include "desktop/look/fonts.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "engine/base/json.h"
#include "engine/base/unicode.h"

namespace tamsel {

namespace {

// The built-in faces, by the names the families use.
enum class Face : unsigned char { Sans, Bold, Mono, Serif, SerifIt, SerifBf };

std::string_view face_file(Face face) {
  switch (face) {
    case Face::Sans: return ov::data::file("fonts/DejaVuSans.ttf");
    case Face::Bold: return ov::data::file("fonts/DejaVuSans-Bold.ttf");
    case Face::Mono: return ov::data::file("fonts/DejaVuSansMono.ttf");
    case Face::Serif: return ov::data::file("fonts/DejaVuSerif.ttf");
    case Face::SerifIt: return ov::data::file("fonts/DejaVuSerif-Italic.ttf");
    case Face::SerifBf: return ov::data::file("fonts/DejaVuSerif-Bold.ttf");
  }
  return {};
}

// The fallback list of each family. Dear ImGui's own font (ProggyClean) holds
// only characters that DejaVu Sans has too, so it adds nothing to any list.
std::vector<Face> family_faces(FontFamily family) {
  switch (family) {
    case FontFamily::Proportional: return {Face::Sans};
    case FontFamily::Monospace: return {Face::Mono, Face::Sans};
    case FontFamily::Bold: return {Face::Bold, Face::Sans};
    case FontFamily::Math: return {Face::Serif, Face::Sans};
    case FontFamily::MathIt: return {Face::SerifIt, Face::Serif, Face::Sans};
    case FontFamily::MathBf: return {Face::SerifBf, Face::Serif, Face::Sans};
  }
  return {Face::Sans};
}

// Sizes in use. The interface sizes are the text styles and the explicit
// sizes of the views. The formula families get a ladder that covers formulas
// (21, shrunk to 70 % at least), conditions (15.5 down to 11.625), scripts
// (about half size) and big operators (up to 1.75 x 21); the proportional
// family adds the formulas' prose (0.94 of the formula size) and the styled
// formula text (20 and 13.2).
constexpr float kProportionalSizes[] = {9.0f,  11.0f, 12.0f, 13.2f, 13.5f, 14.0f,
                                        14.5f, 16.0f, 18.0f, 20.0f, 21.0f};
constexpr float kMonospaceSizes[] = {14.0f, 17.0f};
constexpr float kBoldSizes[] = {11.5f, 14.0f, 14.5f, 15.0f, 17.0f, 19.0f, 22.0f, 24.0f, 26.0f};
constexpr float kMathSizes[] = {9.0f, 11.0f, 13.0f, 15.5f, 18.0f, 21.0f, 28.0f, 37.0f};

constexpr std::array<FontFamily, 6> kFamilies = {FontFamily::Proportional, FontFamily::Monospace,
                                                 FontFamily::Bold,         FontFamily::Math,
                                                 FontFamily::MathIt,       FontFamily::MathBf};

// The name a baked font carries in its configuration: "tamsel:<family>".
constexpr char kNamePrefix[] = "tamsel:";

// Pixels per point of the fonts baked from now on (the monitor's content
// scale): glyphs are rasterised at size x scale and measured in points.
float g_pixel_scale = 1.0f;

float pixels(float size) { return size * g_pixel_scale; }

char family_code(FontFamily family) { return static_cast<char>('0' + static_cast<int>(family)); }

// Characters of the interface texts beyond ASCII, and characters that the
// formula typesetting draws on its own.
constexpr std::string_view kInterfaceChars =
    "·•…–—‘’“”′″‴‖−×÷±∓≤≥≠≈≡∼∝√∞∂∇∑∏∫∬∭∮∯∈∉⊗⊕†ℏℓÅ°µ⟨⟩⌈⌉⌊⌋"
    "←↑→↓↔⇒⇔☀☾✓✗";

// The set of characters to bake, one bit per character of the Basic
// Multilingual Plane (ImGui keeps characters in 16 bits).
using CharSet = std::vector<bool>;

void add_char(CharSet& chars, char32_t c) {
  if (c <= 0xFFFF) chars[c] = true;
}

void add_text(CharSet& chars, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) add_char(chars, ov::uni::next_char(text, pos));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Collects every character of the texts and keys of a JSON document straight
// from its text: outside strings a document holds ASCII only (all of which
// is baked anyway), so the characters beyond ASCII, written out or as \uXXXX
// escapes, are those of its strings. Parsing the documents is not needed.
void add_json_texts(CharSet& chars, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80) {
      add_char(chars, ov::uni::next_char(text, pos));
      continue;
    }
    if (byte == '\\' && pos + 1 < text.size()) {
      if (text[pos + 1] == 'u' && pos + 6 <= text.size()) {
        char32_t c = 0;
        bool ok = true;
        for (std::size_t i = pos + 2; i < pos + 6; ++i) {
          const int d = hex_digit(text[i]);
          ok = ok && d >= 0;
          c = c * 16 + static_cast<char32_t>(d < 0 ? 0 : d);
        }
        if (ok) add_char(chars, c);
        pos += ok ? 6 : 2;
        continue;
      }
      pos += 2;  // an escaped character: \\ must not start another escape
      continue;
    }
    ++pos;
  }
}

// A set of characters as ImGui's zero-terminated list of ranges.
std::vector<ImWchar>* to_ranges(const CharSet& chars) {
  auto* out = new std::vector<ImWchar>();
  for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
    // Control characters draw nothing; lone surrogates are no characters.
    if (!chars[c] || (c >= 0xD800 && c <= 0xDFFF)) continue;
    const auto w = static_cast<ImWchar>(c);
    if (!out->empty() && out->back() + 1 == w) {
      out->back() = w;
    } else {
      out->push_back(w);
      out->push_back(w);
    }
  }
  out->push_back(0);
  return out;
}

// The characters of every baked font: Basic Latin, Latin-1, the Greek block,
// super- and subscripts, the interface characters and every character of the
// built-in documents. Built once; the array lives for the process.
const ImWchar* glyph_ranges() {
  static const std::vector<ImWchar>* ranges = [] {
    CharSet chars(0x10000, false);
    for (char32_t c = 0x20; c <= 0x7E; ++c) chars[c] = true;
    for (char32_t c = 0xA0; c <= 0xFF; ++c) chars[c] = true;
    for (char32_t c = 0x370; c <= 0x3FF; ++c) chars[c] = true;
    for (char32_t c = 0x2070; c <= 0x209F; ++c) chars[c] = true;
    add_text(chars, kInterfaceChars);
    for (std::string_view doc : {"package.json", "description.json", "catalogue.json"}) {
      add_json_texts(chars, ov::data::file(doc));
    }
    return to_ranges(chars);
  }();
  return ranges->data();
}

// Adds a font source to the atlas without copying its bytes: the faces are
// part of the program and outlive every atlas. (ImFontAtlas::AddFont copies
// data it does not own, which for some fifty sources of several hundred
// kilobytes each is most of the start-up time.) This does what AddFont does
// for a new or merged source, minus the copy.
ImFont* add_font_source(ImFontAtlas& atlas, const ImFontConfig& cfg) {
  if (!cfg.MergeMode) atlas.Fonts.push_back(IM_NEW(ImFont));
  atlas.ConfigData.push_back(cfg);
  ImFontConfig& added = atlas.ConfigData.back();
  if (added.DstFont == nullptr) added.DstFont = atlas.Fonts.back();
  added.FontDataOwnedByAtlas = false;
  if (added.DstFont->EllipsisChar == static_cast<ImWchar>(-1)) added.DstFont->EllipsisChar = cfg.EllipsisChar;
  atlas.ClearTexData();
  return added.DstFont;
}

bool is_ours(const ImFont* font, FontFamily family) {
  const ImFontConfig* cfg = font->ConfigData;
  if (cfg == nullptr) return false;
  const std::size_t n = sizeof(kNamePrefix) - 1;
  return std::strncmp(cfg->Name, kNamePrefix, n) == 0 && cfg->Name[n] == family_code(family);
}

// Bakes one (family, size) pair: the family's faces merged into one ImFont.
void add_family_font(ImFontAtlas& atlas, FontFamily family, float size) {
  const ImWchar* ranges = glyph_ranges();
  ImFont* font = nullptr;
  for (Face face : family_faces(family)) {
    const std::string_view bytes = face_file(face);
    if (bytes.empty()) continue;
    ImFontConfig cfg;
    cfg.FontData = const_cast<char*>(bytes.data());
    cfg.FontDataSize = static_cast<int>(bytes.size());
    cfg.FontDataOwnedByAtlas = false;
    cfg.FontNo = 0;
    cfg.SizePixels = pixels(size);
    // Sub-pixel positioning matters less as glyphs grow; this keeps the
    // atlas small.
    cfg.OversampleH = cfg.SizePixels < 20.0f ? 2 : 1;
    cfg.OversampleV = 1;
    cfg.GlyphRanges = ranges;
    cfg.MergeMode = font != nullptr;
    std::memcpy(cfg.Name, kNamePrefix, sizeof(kNamePrefix) - 1);
    cfg.Name[sizeof(kNamePrefix) - 1] = family_code(family);
    cfg.Name[sizeof(kNamePrefix)] = '\0';
    ImFont* added = add_font_source(atlas, cfg);
    // Measured in points: the toolkit's font size is the baked size times this.
    added->Scale = 1.0f / g_pixel_scale;
    if (font == nullptr) font = added;
  }
}

// The exact pair when it is baked, else the smallest baked size above it,
// else the largest baked size; null when the family has no font.
ImFont* find_baked_font(const ImFontAtlas& atlas, FontFamily family, float points) {
  const float size = pixels(points);
  ImFont* above = nullptr;
  ImFont* largest = nullptr;
  for (ImFont* font : atlas.Fonts) {
    if (!is_ours(font, family)) continue;
    if (font->FontSize == size) return font;
    if (font->FontSize > size && (above == nullptr || font->FontSize < above->FontSize)) above = font;
    if (largest == nullptr || font->FontSize > largest->FontSize) largest = font;
  }
  return above != nullptr ? above : largest;
}

// The size find_font settles on once every size of the family is baked.
float size_to_bake(FontFamily family, float size) {
  const std::span<const float> sizes = baked_sizes(family);
  const auto above = std::lower_bound(sizes.begin(), sizes.end(), size);
  return above != sizes.end() ? *above : sizes.back();
}

struct FontPair {
  FontFamily family;
  float size;
  bool operator==(const FontPair&) const = default;
};

// An atlas that bakes on first use, with the pairs asked for since its last
// build. Touched on the thread that owns the atlas only.
struct LazyAtlas {
  const ImFontAtlas* atlas;
  std::vector<FontPair> requested;
};

std::vector<LazyAtlas>& lazy_atlases() {
  static auto* atlases = new std::vector<LazyAtlas>();
  return *atlases;
}

LazyAtlas* lazy_state(const ImFontAtlas& atlas) {
  for (LazyAtlas& lazy : lazy_atlases()) {
    if (lazy.atlas == &atlas) return &lazy;
  }
  return nullptr;
}

}  // namespace

std::optional<FontFamily> font_family_named(std::string_view name) {
  if (name == "proportional" || name == "prose") return FontFamily::Proportional;
  if (name == "monospace") return FontFamily::Monospace;
  if (name == "bold") return FontFamily::Bold;
  if (name == "math") return FontFamily::Math;
  if (name == "math-it") return FontFamily::MathIt;
  if (name == "math-bf") return FontFamily::MathBf;
  return std::nullopt;
}

void set_font_pixel_scale(float scale) { g_pixel_scale = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

float font_pixel_scale() { return g_pixel_scale; }

std::span<const float> baked_sizes(FontFamily family) {
  switch (family) {
    case FontFamily::Proportional: return kProportionalSizes;
    case FontFamily::Monospace: return kMonospaceSizes;
    case FontFamily::Bold: return kBoldSizes;
    case FontFamily::Math:
    case FontFamily::MathIt:
    case FontFamily::MathBf: return kMathSizes;
  }
  return {};
}

void setup_fonts(ImFontAtlas& atlas) {
  atlas.Clear();
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  if (LazyAtlas* lazy = lazy_state(atlas)) {
    lazy->requested.clear();
    add_family_font(atlas, FontFamily::Proportional, kBodySize);
  } else {
    for (FontFamily family : kFamilies) {
      for (float size : baked_sizes(family)) add_family_font(atlas, family, size);
    }
  }
  atlas.Build();
}

ImFont* find_font(const ImFontAtlas& atlas, FontFamily family, float size) {
  ImFont* found = find_baked_font(atlas, family, size);
  LazyAtlas* lazy = lazy_state(atlas);
  if (lazy == nullptr || atlas.Fonts.empty()) return found;
  const float wanted = size_to_bake(family, size);
  if (found != nullptr && found->FontSize == pixels(wanted)) return found;
  const FontPair pair{family, wanted};
  if (std::find(lazy->requested.begin(), lazy->requested.end(), pair) == lazy->requested.end()) {
    lazy->requested.push_back(pair);
  }
  return found != nullptr ? found : atlas.Fonts.front();
}

void bake_fonts_on_first_use(ImFontAtlas& atlas) {
  lazy_atlases().push_back(LazyAtlas{&atlas, {}});
}

bool fonts_requested(const ImFontAtlas& atlas) {
  const LazyAtlas* lazy = lazy_state(atlas);
  return lazy != nullptr && !lazy->requested.empty();
}

bool bake_requested_fonts(ImFontAtlas& atlas) {
  LazyAtlas* lazy = lazy_state(atlas);
  if (lazy == nullptr || lazy->requested.empty()) return false;
  // Adding a source may move the atlas's configurations, which the baked
  // fonts point into until the next build: look everything up first.
  std::vector<FontPair> missing;
  for (const FontPair& pair : lazy->requested) {
    const ImFont* baked = find_baked_font(atlas, pair.family, pair.size);
    if (baked == nullptr || baked->FontSize != pixels(pair.size)) missing.push_back(pair);
  }
  lazy->requested.clear();
  for (const FontPair& pair : missing) add_family_font(atlas, pair.family, pair.size);
  atlas.Build();
  return true;
}

ImFont* find_font(FontFamily family, float size) {
  return find_font(*ImGui::GetIO().Fonts, family, size);
}

}  // namespace tamsel
