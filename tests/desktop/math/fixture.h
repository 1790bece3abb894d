// Shared by the formula tests: an atlas of the formula families built once,
// JSON from text, and lookups into laid-out boxes.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "desktop/math/box.h"
#include "desktop/math/imgui_text.h"
#include "engine/base/json.h"

namespace mtest {

using namespace tamsel::math;

inline const HeadlessFormulaFonts& headless() {
  static const HeadlessFormulaFonts* fonts = new HeadlessFormulaFonts({10.5f, 21.0f, 36.75f});
  return *fonts;
}

inline ov::Json J(std::string_view text) {
  ov::JsonParse p = ov::parse_json(text);
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? *p.value : ov::Json();
}

inline constexpr float S = 21.0f;
inline constexpr float kTol = 1e-3f;

class MathLayout : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(headless().built()); }
  const TextShaper& shaper() const { return headless().shaper(); }
  MathFonts fonts(std::uint32_t colour = 0xFF102030u, std::uint32_t prose = 0xFF405060u) const {
    return MathFonts{shaper(), colour, prose};
  }
  MathBox lay(std::string_view tree, MathStyle style = MathStyle{S, S, true}) const {
    return layout_math(J(tree), fonts(), style);
  }
  MathBox lay(std::string_view tree, float size, bool display) const {
    return lay(tree, MathStyle{size, size, display});
  }
  // Width of a run of text in a family at a size.
  float run_width(std::string_view text, std::string_view family = "math", float size = S) const {
    return layout_text_run(fonts(), text, family, size, 0xFFFFFFFFu).width;
  }
};

inline std::vector<const TextItem*> texts(const MathBox& box) {
  std::vector<const TextItem*> out;
  for (const MathItem& i : box.items)
    if (const auto* t = std::get_if<TextItem>(&i)) out.push_back(t);
  return out;
}

template <class T>
std::vector<const T*> items_of(const MathBox& box) {
  std::vector<const T*> out;
  for (const MathItem& i : box.items)
    if (const auto* t = std::get_if<T>(&i)) out.push_back(t);
  return out;
}

// The text item showing exactly this text (the first one), or null.
inline const TextItem* text_item(const MathBox& box, std::string_view text) {
  for (const TextItem* t : texts(box))
    if (t->run->text == text) return t;
  return nullptr;
}

}  // namespace mtest
