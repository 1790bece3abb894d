/*
 * Turns a parsed formula tree into a flat list of positioned drawing items. layout_math reads a
 * node's kind from element 0, takes the arguments that kind needs and passes them to a composite
 * layout. The composites call layout_math again for their parts and merge the results with
 * place_box. At the leaves, layout_text_run has the shaper measure the text and puts it on a
 * baseline at y = 0, which is what lets finished boxes be combined by a plain offset. Malformed
 * nodes become empty boxes instead of errors, so a bad part does not stop the rest.
 */
#include "desktop/math/box.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

#include "engine/base/unicode.h"

namespace tamsel::math {
namespace {

// Membership decides a run's height or depth in layout_text_run. Brackets and the integral stand
// in both lists because they reach up and down; ASCII capitals and digits are handled in is_tall.
constexpr std::u32string_view kTall = U"bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
constexpr std::u32string_view kDeep = U"gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋";

bool is_tall(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) return true;
  return kTall.find(c) != std::u32string_view::npos || ov::uni::is_uppercase(c);
}

bool is_deep(char32_t c) { return kDeep.find(c) != std::u32string_view::npos; }

// Lets layouts that take a reference accept a missing argument. The shared null is static, so the
// reference stays valid, and layout_math turns it into an empty box.
const ov::Json& or_null(const ov::Json* value) {
  static const ov::Json null;
  return value != nullptr ? *value : null;
}

// A candidate that is NaN leaves the value as it is.
void grow(float& value, float candidate) {
  // Comparisons with NaN are false, which is what keeps a NaN out; swapping the test around would
  // let it in.
  if (candidate > value) value = candidate;
}

}  // namespace

// The floor stops nested scripts from shrinking without end: with base 21 the sizes go 21, 14.91,
// 10.59 and then stay at 10.5.
float script_size(const MathStyle& style) {
  return std::max(0.71f * style.size, 0.5f * style.base_size);
}

// Since y points down, a negative dy raises the child: height 10 and depth 2 placed at dy = -5
// need height 15 and depth -3 in the container. The extents only grow, so a part placed inside
// them changes nothing.
void place_box(MathBox& container, MathBox&& child, float dx, float dy) {
  container.items.reserve(container.items.size() + child.items.size());
  for (MathItem& item : child.items) {
    std::visit(
        [&](auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, TextItem>) {
            it.pos.x += dx;
            it.pos.y += dy;
          } else if constexpr (std::is_same_v<T, RuleItem>) {
            it.min.x += dx;
            it.min.y += dy;
            it.max.x += dx;
            it.max.y += dy;
          } else if constexpr (std::is_same_v<T, PolylineItem>) {
            for (Point& p : it.points) {
              p.x += dx;
              p.y += dy;
            }
          } else {
            // Dots and rings share this branch through their centre; a new item type without one
            // will not compile until it gets its own branch.
            it.centre.x += dx;
            it.centre.y += dy;
          }
        },
        item);
    container.items.push_back(std::move(item));
  }
  grow(container.height, child.height - dy);
  grow(container.depth, child.depth + dy);
}

MathBox layout_text_run(const MathFonts& fonts, std::string_view text, std::string_view family,
                        float size, std::uint32_t colour) {
  std::shared_ptr<const ShapedRun> run = fonts.shaper.shape(family, size, text, colour);
  // An empty run takes a fixed baseline in proportion to its size, whatever the shaper reports.
  const float baseline = text.empty() ? 0.93f * size : run->baseline;
  MathBox box;
  box.width = run->width;
  bool tall = false;
  bool deep = false;
  // One tall or deep character settles the whole run: at size 20, "x" gets height 10.8 and depth
  // 0.4, while "bg" gets 14.8 and 4.4.
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = ov::uni::next_char(text, pos);
    tall = tall || is_tall(c);
    deep = deep || is_deep(c);
  }
  box.height = (tall ? 0.74f : 0.54f) * size;
  box.depth = (deep ? 0.22f : 0.02f) * size;
  // A text item is placed by its top-left corner, so moving it up by the baseline puts the first
  // row's baseline at y = 0. The run is moved away here, so its width must be read before.
  box.items.push_back(TextItem{std::move(run), Point{0, -baseline}});
  return box;
}

// The pointer leads into the node's own array and lasts only as long as the node is alive and
// unchanged.
const ov::Json* node_arg(const ov::Json& node, std::size_t i) {
  if (!node.is_array()) return nullptr;
  const auto& a = node.items();
  return i < a.size() ? &a[i] : nullptr;
}

std::string_view node_text(const ov::Json& node, std::size_t i) {
  const ov::Json* a = node_arg(node, i);
  if (a == nullptr || !a->is_string()) return {};
  return a->as_string();
}

std::string_view node_kind(const ov::Json& node) {
  if (!node.is_array() || node.items().empty() || !node.items()[0].is_string()) return {};
  return node.items()[0].as_string();
}

MathBox layout_math(const ov::Json& node, const MathFonts& fonts, const MathStyle& style) {
  if (!node.is_array() || node.items().empty() || !node.items()[0].is_string()) return {};
  const std::string& k = node.items()[0].as_string();
  const float S = style.size;
  // The one-character kinds go through the switch; "^_" is longer and is compared below.
  if (k.size() == 1) {
    switch (k[0]) {
      case 'i': {
        const std::string_view text = node_text(node, 1);
        MathBox box = layout_text_run(fonts, text, "math-it", S, fonts.math_colour);
        // layout_scripts reads this flag to set a superscript or prime further from a single
        // slanted letter than from other bases.
        box.italic_letter = ov::uni::count_chars(text) == 1;
        return box;
      }
      // These kinds look the same here; their differing side spaces are added by layout_row, so an
      // operator laid out on its own has none.
      case 'n':
      case 'o':
      case 'p':
      case 'r':
        return layout_text_run(fonts, node_text(node, 1), "math", S, fonts.math_colour);
      case 'k':
        return layout_text_run(fonts, node_text(node, 1), "math-bf", S, fonts.math_colour);
      case 't':
        return layout_text_run(fonts, node_text(node, 1), "prose", 0.94f * S,
                               fonts.prose_colour);
      // An empty box whose width is given in ems: 0.5 at size 21 is 10.5. An infinite or NaN value
      // would spoil every position after it, so the width stays 0. Negative values pass and pull
      // the next part back.
      case 's': {
        MathBox box;
        const ov::Json* em = node_arg(node, 1);
        std::optional<double> d = em != nullptr ? em->to_double() : std::nullopt;
        if (d && std::isfinite(*d)) box.width = static_cast<float>(*d) * S;
        return box;
      }
      case 'g': {
        const ov::Json* row = node_arg(node, 1);
        if (row == nullptr || !row->is_array()) return layout_row({}, fonts, style);
        return layout_row(row->items(), fonts, style);
      }
      case 'f': {
        const ov::Json* num = node_arg(node, 1);
        const ov::Json* den = node_arg(node, 2);
        const ov::Json* flag = node_arg(node, 3);
        // Only the integer 0 takes the bar away; 0.0, 1 and texts keep it.
        const bool bar = !(flag != nullptr && flag->is_number() && flag->to_int64() == 0);
        return layout_fraction(or_null(num), or_null(den), bar, fonts, style);
      }
      case 'q': {
        const ov::Json* radicand = node_arg(node, 1);
        const ov::Json* index = node_arg(node, 2);
        // layout_root tests only the pointer, so a JSON null must become a null pointer to count
        // as no index.
        if (index != nullptr && index->is_null()) index = nullptr;
        return layout_root(or_null(radicand), index, fonts, style);
      }
      case '_':
      case '^': {
        const ov::Json* base = node_arg(node, 1);
        const ov::Json* script = node_arg(node, 2);
        // Left as a JSON null, the script would be laid out as an empty box and still widen the
        // result.
        if (script != nullptr && script->is_null()) script = nullptr;
        return k[0] == '_' ? layout_scripts(or_null(base), script, nullptr, fonts, style)
                           : layout_scripts(or_null(base), nullptr, script, fonts, style);
      }
      // An operator that is the base of a script node does not come this way: layout_scripts calls
      // layout_big_operator itself, with the scripts as limits.
      case 'L': {
        const ov::Json* lower = node_arg(node, 2);
        const ov::Json* upper = node_arg(node, 3);
        if (lower != nullptr && lower->is_null()) lower = nullptr;
        if (upper != nullptr && upper->is_null()) upper = nullptr;
        return layout_big_operator(node_text(node, 1), lower, upper, fonts, style);
      }
      case 'a': {
        const ov::Json* body = node_arg(node, 2);
        return layout_accent(node_text(node, 1), or_null(body), fonts, style);
      }
      case 'd': {
        const ov::Json* body = node_arg(node, 3);
        // The body is laid out first because layout_delimited takes a finished box, not a node.
        MathBox inner = layout_math(or_null(body), fonts, style);
        return layout_delimited(node_text(node, 1), node_text(node, 2), std::move(inner), fonts,
                                S);
      }
      case 'm': {
        const ov::Json* rows = node_arg(node, 1);
        const ov::Json* align = node_arg(node, 4);
        const std::string_view a =
            align != nullptr && align->is_string() ? std::string_view(align->as_string()) : "c";
        return layout_matrix(or_null(rows), node_text(node, 2), node_text(node, 3), a,
                             fonts, S, style.base_size);
      }
      // The empty box has width 0, but layout_row still remembers the unknown kind as the previous
      // class.
      default:
        return {};
    }
  }
  if (k == "^_") {
    // The subscript is argument 2 and the superscript argument 3, the reverse of the order in the
    // kind's name.
    const ov::Json* base = node_arg(node, 1);
    const ov::Json* sub = node_arg(node, 2);
    const ov::Json* sup = node_arg(node, 3);
    if (sub != nullptr && sub->is_null()) sub = nullptr;
    if (sup != nullptr && sup->is_null()) sup = nullptr;
    return layout_scripts(or_null(base), sub, sup, fonts, style);
  }
  return {};
}

}  // namespace tamsel::math
