// The typesetting on the application's fonts: the probe's figures, and every
// character of every built-in formula drawn from a real glyph.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "data/embedded.h"
#include "desktop/look/app_shaper.h"
#include "desktop/math/tree.h"
#include "desktop/math/widgets.h"
#include "engine/base/json.h"
#include "engine/base/unicode.h"

namespace {

using namespace tamsel::math;

// Built on the first call and kept until the process ends, so the two tests share one atlas and
// the glyph pointers taken from it stay valid.
const ImFontAtlas& app_atlas() {
  static ImFontAtlas* atlas = [] {
    auto* a = new ImFontAtlas();
    tamsel::setup_fonts(*a);
    return a;
  }();
  return *atlas;
}

// Takes the parsed value unchecked, so pass only literals that are valid JSON.
ov::Json J(std::string_view text) { return *ov::parse_json(text).value; }

TEST(AppFonts, ProbeFigures) {
  ASSERT_TRUE(app_atlas().IsBuilt());
  const ImGuiTextShaper shaper = app_text_shaper(app_atlas());
  auto r = typeset_probe(shaper, J(R"j(["i", "x"])j"), 21.0f);
  ASSERT_TRUE(std::holds_alternative<ProbeMetrics>(r));
  EXPECT_GT(std::get<ProbeMetrics>(r).width, 0.0f);
  // Both figures scale with the size: at 21 the height is 0.54 * 21 = 11.34 and the depth 0.02 *
  // 21 = 0.42.
  EXPECT_NEAR(std::get<ProbeMetrics>(r).height, 11.34f, 1e-3);
  EXPECT_NEAR(std::get<ProbeMetrics>(r).depth, 0.42f, 1e-3);
  const MathFonts fonts{shaper, 0xFFFFFFFFu, 0xFFFFFFFFu};
  const MathBox sum =
      layout_math(J(R"j(["L", "∑", ["i", "n"], null])j"), fonts, MathStyle{21, 21, true});
  const auto& glyph = std::get<TextItem>(sum.items[0]);
  // The display style enlarges the sum sign: 1.45 * 21 = 30.45.
  EXPECT_NEAR(glyph.run->size, 1.45f * 21, 1e-3);
  // FindGlyph would hand back the fallback glyph for a missing character; this variant returns
  // null, so a gap in the font shows.
  EXPECT_NE(glyph.run->font->FindGlyphNoFallback(U'∑'), nullptr);
}

// Every formula of the description at the sizes the pages use, its runs at
// every size they are drawn (main formulas also shrunk to 70 %, conditions
// to 75 %).
TEST(AppFonts, EveryBuiltInFormulaHasItsGlyphs) {
  const std::string_view doc = ov::data::file("description.json");
  // Without a built-in description there is nothing to check, and the test passes.
  if (doc.empty()) return;
  ov::JsonParse parsed = ov::parse_json(doc);
  ASSERT_TRUE(parsed.ok());
  const ov::Json* caps = parsed.value->find("caps");
  if (caps == nullptr || !caps->is_object()) return;
  const ImGuiTextShaper shaper = app_text_shaper(app_atlas());
  const MathFonts fonts{shaper, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // An ASSERT inside the lambda leaves only the lambda, so the remaining formulas are still
  // checked after one fails.
  auto check = [&](const ov::Json& tree, MathStyle style, const std::string& where) {
    // A true result means a malformed tree, which must not reach layout_math.
    ASSERT_FALSE(check_math_node(tree)) << where;
    const MathBox box = layout_math(tree, fonts, style);
    for (const MathItem& item : box.items) {
      const auto* t = std::get_if<TextItem>(&item);
      if (t == nullptr) continue;
      ASSERT_NE(t->run->font, nullptr) << where;
      const std::string& text = t->run->text;
      // The loop has no increment of its own: next_char moves pos past the character it decodes.
      for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = ov::uni::next_char(text, pos);
        EXPECT_NE(t->run->font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
            << where << ": U+" << std::hex << static_cast<unsigned>(c) << " at size "
            << t->run->size;
      }
    }
  };
  for (const auto& [key, cap] : caps->members()) {
    if (const ov::Json* math = cap.find("math"); math != nullptr && !math->is_null())
      for (float s : {21.0f, 14.7f}) check(*math, MathStyle{s, s, true}, key);
    // Entries may be null where a condition has no typeset form; those are passed over.
    if (const ov::Json* cond = cap.find("cond_math"); cond != nullptr && cond->is_array())
      for (const ov::Json& c : cond->items())
        if (!c.is_null())
          for (float s : {15.5f, 11.625f}) check(c, MathStyle{s, s, false}, key + " condition");
  }
}

}  // namespace
