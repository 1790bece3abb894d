/*
 * Checks the font atlas and the colours of the interface. The font tests share one atlas baked in
 * full, look fonts up by family and size, and compare glyph metrics to tell which face a character
 * came from. A second atlas that bakes on demand goes through lookup, request and bake, and is
 * then held against the shared one. The colour tests need no atlas: they compute contrast ratios,
 * undo premultiplied alpha and apply the styles repeatedly to see that nothing is left over from
 * the theme before.
 */
#include "desktop/look/fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "desktop/look/visuals.h"

namespace tamsel {
namespace {

// The atlas is static, built once before the first test of the suite and deleted after the last.
// Tests must leave it unchanged, because the others read the same fonts.
class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    atlas_ = new ImFontAtlas();
    setup_fonts(*atlas_);
  }
  static void TearDownTestSuite() {
    delete atlas_;
    atlas_ = nullptr;
  }
  static ImFont* font(FontFamily family, float size) { return find_font(*atlas_, family, size); }
  static const ImFontGlyph* glyph(FontFamily family, float size, char32_t c) {
    // The lookup without fallback gives null for a character that isn't baked. The ordinary lookup
    // would return the replacement glyph and hide the gap.
    return font(family, size)->FindGlyphNoFallback(static_cast<ImWchar>(c));
  }
  static inline ImFontAtlas* atlas_ = nullptr;
};

TEST_F(Fonts, EveryFamilyAndSizeIsBaked) {
  ASSERT_TRUE(atlas_->IsBuilt());
  for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace, FontFamily::Bold, FontFamily::Math,
                            FontFamily::MathIt, FontFamily::MathBf}) {
    for (float size : baked_sizes(family)) {
      ImFont* f = font(family, size);
      ASSERT_NE(f, nullptr);
      // Comparing floats exactly is fine here, as the size asked for comes from the same list the
      // fonts are baked from.
      EXPECT_EQ(f->FontSize, size);
    }
  }
  // The sizes the views ask for.
  for (float size : {kHeadingSize, 11.5f, 15.0f, 17.0f, 19.0f, 24.0f, 26.0f}) {
    // A lookup rounds up to the next baked size, so an equal size proves that this very size is
    // baked and the text isn't scaled.
    EXPECT_EQ(font(FontFamily::Bold, size)->FontSize, size);
  }
  for (float size : {kBodySize, kButtonSize, kSmallSize, 13.5f, 16.0f, 20.0f, 13.2f}) {
    EXPECT_EQ(font(FontFamily::Proportional, size)->FontSize, size);
  }
  for (float size : {kMonospaceSize, 17.0f}) EXPECT_EQ(font(FontFamily::Monospace, size)->FontSize, size);
  for (float size : {21.0f, 15.5f}) EXPECT_EQ(font(FontFamily::MathIt, size)->FontSize, size);
}

TEST_F(Fonts, LookupTakesTheNextLargerSizeElseTheLargest) {
  // 15.5 is baked but smaller than 16, so the lookup moves on to 18: scaling a font down looks
  // better than enlarging it.
  EXPECT_EQ(font(FontFamily::MathIt, 16.0f)->FontSize, 18.0f);
  // Taking front as the smallest and back as the largest relies on baked_sizes being in ascending
  // order.
  EXPECT_EQ(font(FontFamily::MathIt, 1.0f)->FontSize, baked_sizes(FontFamily::MathIt).front());
  EXPECT_EQ(font(FontFamily::MathIt, 500.0f)->FontSize, baked_sizes(FontFamily::MathIt).back());
  EXPECT_NE(font(FontFamily::MathIt, 21.0f), font(FontFamily::Math, 21.0f));
  ImFontAtlas empty;
  EXPECT_EQ(find_font(empty, FontFamily::Bold, 24.0f), nullptr);
}

TEST_F(Fonts, FamiliesFallBackInOrder) {
  // DejaVu Sans Mono has no ℓ: the monospace family takes DejaVu Sans's.
  const ImFontGlyph* mono_ell = glyph(FontFamily::Monospace, 14.0f, U'ℓ');
  const ImFontGlyph* sans_ell = glyph(FontFamily::Proportional, 14.0f, U'ℓ');
  ASSERT_TRUE(mono_ell && sans_ell);
  // The advance width serves as a fingerprint of the face: equal widths at the same size point to
  // the same source. The next check shows that an ordinary letter still differs between the two
  // families, so the fallback fills gaps without replacing the main face.
  EXPECT_EQ(mono_ell->AdvanceX, sans_ell->AdvanceX);
  EXPECT_NE(glyph(FontFamily::Monospace, 14.0f, U'x')->AdvanceX, glyph(FontFamily::Proportional, 14.0f, U'x')->AdvanceX);
  // The serif faces lack ∮: math-it falls through DejaVu Serif to DejaVu Sans.
  const ImFontGlyph* it_contour = glyph(FontFamily::MathIt, 21.0f, U'∮');
  ASSERT_NE(it_contour, nullptr);
  EXPECT_EQ(it_contour->AdvanceX, glyph(FontFamily::Proportional, 21.0f, U'∮')->AdvanceX);
  // Greek letters of the formulas come from the serif face itself.
  EXPECT_NE(glyph(FontFamily::MathIt, 21.0f, U'γ')->AdvanceX, glyph(FontFamily::Proportional, 21.0f, U'γ')->AdvanceX);
}

TEST_F(Fonts, TheInterfaceAndDocumentCharactersAreBaked) {
  for (char32_t c : std::u32string(U"☀☾·↑↓•′″‖ℏℓ⌈⌉⌊⌋⟨⟩γβΔθλ₀²−≤≥√é°")) {
    EXPECT_NE(glyph(FontFamily::Proportional, kBodySize, c), nullptr) << static_cast<unsigned>(c);
    EXPECT_NE(glyph(FontFamily::Bold, 24.0f, c), nullptr) << static_cast<unsigned>(c);
    EXPECT_NE(glyph(FontFamily::MathIt, 21.0f, c), nullptr) << static_cast<unsigned>(c);
  }
  // The large formula size is checked for a big operator, an integral sign, a letter and a
  // bracket.
  for (char32_t c : std::u32string(U"∑∫x(")) EXPECT_NE(glyph(FontFamily::Math, 37.0f, c), nullptr);
}

// An atlas that bakes on first use ends up with the fonts, glyphs and
// lookups of one baked at once, and the fonts handed out stay valid.
TEST_F(Fonts, BakingOnFirstUseMatchesBakingAtOnce) {
  ImFontAtlas lazy;
  // The mode has to be chosen before setup_fonts, which otherwise bakes every family and size at
  // once.
  bake_fonts_on_first_use(lazy);
  setup_fonts(lazy);
  ASSERT_TRUE(lazy.IsBuilt());
  EXPECT_FALSE(fonts_requested(lazy));
  ImFont* body = find_font(lazy, FontFamily::Proportional, kBodySize);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->FontSize, kBodySize);
  EXPECT_EQ(lazy.Fonts.Size, 1) << "only the default font at first";

  // Not baked yet: a stand-in now, the exact pair after the next bake.
  struct Case {
    FontFamily family;
    float asked, baked;
  };
  // The four cases cover an exact size, rounding up from 16 to 18, capping 500 at the largest size
  // 37, and raising 1 to the smallest size 9.
  const Case cases[] = {{FontFamily::Bold, kHeadingSize, kHeadingSize},
                        {FontFamily::MathIt, 16.0f, 18.0f},
                        {FontFamily::Math, 500.0f, 37.0f},
                        {FontFamily::Proportional, 1.0f, 9.0f}};
  // Each lookup returns a usable font at once and also records the wanted pair, which is what
  // fonts_requested reports next.
  for (const Case& c : cases) EXPECT_NE(find_font(lazy, c.family, c.asked), nullptr);
  EXPECT_TRUE(fonts_requested(lazy));
  // The result tells whether anything was baked. Baking empties the list of requests, so a second
  // call has nothing to do and returns false.
  EXPECT_TRUE(bake_requested_fonts(lazy));
  EXPECT_FALSE(fonts_requested(lazy));
  EXPECT_FALSE(bake_requested_fonts(lazy));
  // The pointer must survive the bake, since callers may still hold a font they were given
  // earlier.
  EXPECT_EQ(find_font(lazy, FontFamily::Proportional, kBodySize), body);
  for (const Case& c : cases) {
    ImFont* f = find_font(lazy, c.family, c.asked);
    ASSERT_EQ(f->FontSize, c.baked);
    // The asked size and the baked size must lead to the same font object, so rounding creates no
    // duplicate.
    EXPECT_EQ(f, find_font(lazy, c.family, c.baked));
    for (char32_t ch : std::u32string(U"xγ∮ℓ")) {
      const ImFontGlyph* mine = f->FindGlyphNoFallback(static_cast<ImWchar>(ch));
      const ImFontGlyph* eager = glyph(c.family, c.baked, ch);
      ASSERT_TRUE(mine && eager);
      EXPECT_EQ(mine->AdvanceX, eager->AdvanceX);
      // Comparing box widths as well as advances shows that the glyphs themselves have the same
      // extent, not merely the same spacing.
      EXPECT_EQ(mine->X1 - mine->X0, eager->X1 - eager->X0);
    }
  }
  EXPECT_FALSE(fonts_requested(lazy)) << "every lookup above is baked";

  // Every size of every family asked for in one frame: the bake adds many
  // sources at once, and each comes out at its exact size.
  const FontFamily families[] = {FontFamily::Proportional, FontFamily::Monospace, FontFamily::Bold,
                                 FontFamily::Math,         FontFamily::MathIt,    FontFamily::MathBf};
  for (FontFamily family : families) {
    for (float size : baked_sizes(family)) (void)find_font(lazy, family, size);
  }
  EXPECT_TRUE(bake_requested_fonts(lazy));
  for (FontFamily family : families) {
    for (float size : baked_sizes(family)) EXPECT_EQ(find_font(lazy, family, size)->FontSize, size);
  }
  EXPECT_FALSE(fonts_requested(lazy));
  // setup_fonts starts the atlas over from the default font.
  setup_fonts(lazy);
  // One font again shows that the atlas is still in on-demand mode. Pointers taken from it earlier
  // must not be used past this point.
  EXPECT_EQ(lazy.Fonts.Size, 1);
}

TEST(FontFamilyNames, AsTheFormulasNameThem) {
  EXPECT_EQ(font_family_named("prose"), FontFamily::Proportional);
  EXPECT_EQ(font_family_named("proportional"), FontFamily::Proportional);
  EXPECT_EQ(font_family_named("monospace"), FontFamily::Monospace);
  EXPECT_EQ(font_family_named("bold"), FontFamily::Bold);
  EXPECT_EQ(font_family_named("math"), FontFamily::Math);
  EXPECT_EQ(font_family_named("math-it"), FontFamily::MathIt);
  EXPECT_EQ(font_family_named("math-bf"), FontFamily::MathBf);
  // Names are matched with their case, and an unknown or empty name gives no value instead of a
  // default family.
  EXPECT_EQ(font_family_named("Math"), std::nullopt);
  EXPECT_EQ(font_family_named(""), std::nullopt);
}

// --- Visuals ---------------------------------------------------------------------------

TEST(Visuals, SelectionFillsAndTheirStraightForm) {
  EXPECT_EQ(selection_fill_premultiplied(false), IM_COL32(56, 12, 28, 64));
  EXPECT_EQ(selection_fill_premultiplied(true), IM_COL32(115, 41, 66, 115));
  // Each channel is multiplied by 255 / alpha and rounded: with alpha 64, 56 becomes 223.1 and so
  // 223, 12 becomes 47.8 and so 48, and 28 becomes 111.6 and so 112. Alpha itself stays as it is.
  EXPECT_EQ(unpremultiply(IM_COL32(56, 12, 28, 64)), IM_COL32(223, 48, 112, 64));
  EXPECT_EQ(unpremultiply(IM_COL32(115, 41, 66, 115)), IM_COL32(255, 91, 146, 115));
  // Zero alpha would mean dividing by zero, so full transparency has to come back as plain 0.
  EXPECT_EQ(unpremultiply(0), 0u);
}

// WCAG contrast ratio of two opaque colours.
double contrast(ImU32 a, ImU32 b) {
  // Red sits in the lowest byte, so shifting by 8 * i visits R, G and B in the order of the
  // weights. Each channel is turned from sRGB into linear light before it is weighted; alpha is
  // ignored, hence the need for opaque colours.
  auto luminance = [](ImU32 c) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};  // R, G, B
    for (int i = 0; i < 3; ++i) {
      const double x = static_cast<double>((c >> (8 * i)) & 0xFF) / 255.0;
      sum += weights[i] * (x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  const double la = luminance(a), lb = luminance(b);
  // Dividing the lighter by the darker makes the order of the arguments irrelevant. The result
  // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Visuals, PalettesAreOpaqueAndReadable) {
  for (const bool dark : {false, true}) {
    const Palette& p = palette(dark);
    for (ImU32 c : {p.page_bg, p.panel_bg, p.surface, p.border, p.text, p.muted, p.accent, p.good, p.bad,
                    p.field_bg})
      EXPECT_EQ(c >> IM_COL32_A_SHIFT, 0xFFu) << "dark " << dark;
    // 7 is the WCAG threshold for enhanced contrast of body text. The coloured inks below are held
    // to 3, the minimum for large text and interface parts.
    for (ImU32 ground : {p.page_bg, p.panel_bg, p.surface, p.field_bg})
      EXPECT_GE(contrast(p.text, ground), 7.0) << "dark " << dark;
    for (ImU32 ink : {p.muted, p.accent, p.good, p.bad}) EXPECT_GE(contrast(ink, p.surface), 3.0) << "dark " << dark;
    // The style draws text in the palette's colour.
    ImGuiStyle style;
    apply_visuals(style, dark);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]), p.text);
  }
  EXPECT_GT(contrast(palette(false).page_bg, palette(true).page_bg), 10.0) << "the themes are light and dark";
}

TEST(Visuals, TheSelectionIsTheAccentSeeThrough) {
  for (const bool dark : {false, true}) {
    // The fill is stored premultiplied, so its channels are darkened by alpha and can be compared
    // with the accent only after that is undone. A difference of 1 is allowed for rounding.
    const ImU32 fill = unpremultiply(selection_fill_premultiplied(dark));
    const ImU32 accent = palette(dark).accent;
    for (int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
      const int got = static_cast<int>((fill >> shift) & 0xFF);
      const int want = static_cast<int>((accent >> shift) & 0xFF);
      EXPECT_LE(std::abs(got - want), 1) << "dark " << dark << " channel " << shift;
    }
    // The limit is 127 in integer division; the fills' alphas are 64 and 115, so the text beneath
    // a selection stays visible.
    EXPECT_LT(fill >> IM_COL32_A_SHIFT, 0xFFu / 2) << "dark " << dark;
  }
}

TEST(Visuals, SwitchingBackRestoresTheTheme) {
  ImGuiStyle dark_once;
  apply_visuals(dark_once, true);
  ImGuiStyle switched;
  apply_visuals(switched, true);
  apply_visuals(switched, false);
  apply_visuals(switched, true);
  apply_visuals(switched, true);
  // Comparing all bytes catches any field that one theme sets and the other leaves alone. Applying
  // dark twice in a row also catches changes that add up, such as a size scaled on every call.
  EXPECT_EQ(std::memcmp(&dark_once, &switched, sizeof(ImGuiStyle)), 0);
  ImGuiStyle light;
  apply_visuals(light, false);
  EXPECT_NE(std::memcmp(&dark_once, &light, sizeof(ImGuiStyle)), 0);
  EXPECT_EQ(light.ItemSpacing.x, 8.0f);
  EXPECT_EQ(light.ItemSpacing.y, 7.0f);
  EXPECT_EQ(light.WindowRounding, 10.0f);
  EXPECT_EQ(light.PopupRounding, 6.0f);
  EXPECT_GE(kButtonSize + 2.0f * light.FramePadding.y, 26.0f) << "interactive widgets are at least 26 high";
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(light.Colors[ImGuiCol_FrameBg]), rgb(0xfaf9fc));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(dark_once.Colors[ImGuiCol_Button]), rgb(0x3c3c3c));
}

}  // namespace
}  // namespace tamsel
