// Rows (with the spacing of operators, punctuation and function names),
// fractions and roots.
#include <algorithm>
#include <optional>
#include <string_view>

#include "desktop/math/box.h"
#include "engine/base/unicode.h"

namespace tamsel::math {
namespace {

// Operators that can also be signs. Others, including the ASCII hyphen, get the wider space in
// layout_row and have no unary form.
constexpr std::u32string_view kBinary = U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";

// Classes after which a function name is set off, and before which it is.
bool operand_like(std::string_view cls) {
  if (cls == "close" || cls == "^_") return true;
  // The length test comes first so that "open" is not matched by a letter. "r" is not listed, so
  // two function names in a row get no gap from each other.
  return cls.size() == 1 && std::string_view("^_adfgikqn").find(cls[0]) != std::string_view::npos;
}

bool is_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || ov::uni::is_alphabetic(c);
}

// A function name such as "sin" or "ln": two or more letters.
bool is_word(std::string_view text) {
  // Any non-letter rejects the text, so "log2" is no word, and neither is an empty text or a
  // single letter.
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (!is_letter(ov::uni::next_char(text, pos))) return false;
    ++count;
  }
  return count >= 2;
}

}  // namespace

MathBox layout_row(std::span<const ov::Json> children, const MathFonts& fonts,
                   const MathStyle& style) {
  const float S = style.size;
  // Full-size inline formulas are spaced like display ones; the 1 percent leaves room for
  // rounding. Scripts, at about 0.71 of the base, fall below it.
  const bool display_like = style.display || S >= 0.99f * style.base_size;
  MathBox row;
  float x = 0;
  std::optional<std::string_view> prev;  // the previous child's class; none at the start
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ov::Json& child = children[i];
    if (!child.is_array() || child.items().empty() || !child.items()[0].is_string())
      continue;  // not a node: adds nothing, keeps the class
    const std::string_view k = child.items()[0].as_string();

    if (k == "o") {
      const std::string_view text = node_text(child, 1);
      // With no operand before it, a sign such as the minus in "(−2" belongs to what follows and
      // gets no space.
      const bool unary =
          !prev || *prev == "open" || *prev == "o" || *prev == "p" || *prev == "s";
      float side = 0.28f;
      if (ov::uni::count_chars(text) == 1) {
        std::size_t pos = 0;
        if (kBinary.find(ov::uni::next_char(text, pos)) != std::u32string_view::npos)
          side = unary ? 0.0f : 0.22f;
      }
      // At size 21 a binary plus gets 4.62 on each side and an equals sign 5.88; below full size
      // these shrink to 0.6 of the value.
      side *= S;
      if (!display_like) side *= 0.6f;
      x += side;
      MathBox op = layout_text_run(fonts, text, "math", S, fonts.math_colour);
      const float w = op.width;
      place_box(row, std::move(op), x, 0);
      x += w + side;
      prev = "o";
      continue;
    }

    const std::string_view text = node_text(child, 1);
    const bool word = k == "r" && is_word(text);
    // In "2 sin x" this adds the gap before the name, and the look-ahead below adds the one after
    // it. In "sin(x)" the bracket is an "r" node, so no gap opens.
    if (word && prev && operand_like(*prev)) x += 0.2f * S;
    MathBox box = layout_math(child, fonts, style);
    const float w = box.width;
    place_box(row, std::move(box), x, 0);
    x += w;
    if (k == "p") x += 0.17f * S;
    if (word && i + 1 < children.size()) {
      const ov::Json& next = children[i + 1];
      if (next.is_array() && !next.items().empty() && next.items()[0].is_string() &&
          operand_like(next.items()[0].as_string()))
        x += 0.2f * S;
    }
    // Recorded after the spacing above, which needs the class of the child before. Brackets arrive
    // as "r" nodes and are reclassed, so that a sign after "(" is unary and one after ")" is
    // binary.
    prev = k;
    if (k == "r") {
      if (text == "(" || text == "[" || text == "{") prev = "open";
      if (text == ")" || text == "]" || text == "}") prev = "close";
    }
  }
  row.width = x;
  return row;
}

MathBox layout_fraction(const ov::Json& numerator, const ov::Json& denominator, bool bar,
                        const MathFonts& fonts, const MathStyle& style) {
  const float S = style.size;
  const bool D = style.display;
  // Display style keeps the parts at full size but is switched off for them, so a fraction inside
  // a fraction drops to script size: 21, 21, then 14.91.
  const MathStyle part{D ? S : script_size(style), style.base_size, false};
  MathBox N = layout_math(numerator, fonts, part);
  MathBox M = layout_math(denominator, fonts, part);
  const float h = 0.12f * S;
  const float W = 2 * h + std::max(N.width, M.width);
  // The bar's centre lies this far above the baseline, and both parts are spaced from it. The
  // thickness never falls below 1, so small fractions keep a visible bar.
  const float m = 0.3f * S;
  const float t = std::max(0.055f * S, 1.0f);
  const float o = t / 2;
  const float gap = (D ? 0.16f : 0.10f) * S;
  MathBox box;
  const float nx = (W - N.width) / 2;
  // The numerator's bottom and the denominator's top each end one gap from the bar's edge. For
  // single digits in display style at size 21, the baselines land at about -10.66 and 13.18.
  const float ny = -(m + o + gap + N.depth);
  const float mx = (W - M.width) / 2;
  const float my = -m + o + gap + M.height;
  place_box(box, std::move(N), nx, ny);
  place_box(box, std::move(M), mx, my);
  // Without a bar the parts keep the same distance. The bar stops half a margin short of each
  // side, so neighbouring fractions do not join.
  if (bar) {
    box.items.push_back(RuleItem{Point{0.5f * h, -m - o}, Point{W - 0.5f * h, -m + o}});
  }
  box.width = W;
  return box;
}

MathBox layout_root(const ov::Json& radicand, const ov::Json* index, const MathFonts& fonts,
                    const MathStyle& style) {
  const float F = style.size;
  MathBox R = layout_math(radicand, fonts, style);
  // E is the height of the roof line above the baseline and w the depth of the sign's lowest
  // point; both follow the radicand, so the sign grows with it.
  const float E = R.height + 0.16f * F;
  const float w = R.depth + 0.04f * F;
  const float v = 0.62f * F;
  MathBox box;
  float H = 0;
  if (index != nullptr) {
    const float once = script_size(style);
    // The index is two script steps down, with the same floor as script_size: 21 gives 14.91 and
    // then 10.59.
    const MathStyle twice{std::max(0.71f * once, 0.5f * style.base_size), style.base_size, false};
    MathBox I = layout_math(*index, fonts, twice);
    // The index may overlap the first 0.35 of the sign's width; only the excess pushes the sign
    // right. At size 21 an index 8 wide gives about 3.44.
    H = std::max(I.width - 0.35f * v, 0.0f);
    const float dy = -(0.1f * F + 0.15f * E + I.depth);
    place_box(box, std::move(I), 0, dy);
  }
  const float r = std::max(0.06f * F, 1.0f);
  const float Rw = R.width;
  // The points run from the short tick down to the foot, up to the roof and along it, ending 0.05
  // em past the radicand.
  PolylineItem sign{{Point{H, -0.3f * E}, Point{H + 0.18f * v, -0.4f * E},
                     Point{H + 0.48f * v, w}, Point{H + v, -E},
                     Point{H + v + Rw + 0.1f * F, -E}},
                    r};
  box.items.push_back(std::move(sign));
  place_box(box, std::move(R), H + v + 0.05f * F, 0);
  // Adding the sign directly does not grow the box, so its extent is set here, with the stroke on
  // top. The maximum keeps the height of an index that rises above the roof.
  box.height = std::max(box.height, E + r);
  box.depth = std::max(box.depth, w);
  box.width = H + v + Rw + 0.16f * F;
  return box;
}

}  // namespace tamsel::math
