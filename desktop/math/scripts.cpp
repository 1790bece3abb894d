// Subscripts, superscripts, primes and big operators.
#include <algorithm>
#include <string_view>

#include "desktop/math/box.h"
#include "engine/base/unicode.h"

namespace tamsel::math {
namespace {

bool is_prime_text(std::string_view t) { return t == "′" || t == "″" || t == "‴"; }

// The prime text of an "r" node that holds one, else the empty text.
std::string_view prime_of(const ov::Json& node) {
  if (node_kind(node) != "r") return {};
  const std::string_view t = node_text(node, 1);
  return is_prime_text(t) ? t : std::string_view{};
}

// The built-in serif's primes are small ticks set high (their ink spans 0.55
// to 0.73 em): at 0.92 em they shrink to a low dot in scripts and in the
// smaller type of conditions. They are drawn 1.6 times as large, lowered so
// that their ink still starts where a 0.92 em prime raised 0.06 em would
// start; their box holds only the ink, so that lines keep their height.
constexpr float kPrimeSize = 0.92f * 1.6f;
constexpr float kPrimeInkBottom = 0.547f;
constexpr float kPrimeInkTop = 0.75f;
constexpr float kPrimeShift = -0.06f + kPrimeInkBottom * (kPrimeSize - 0.92f);

MathStyle scripts_style(const MathStyle& style) {
  return MathStyle{script_size(style), style.base_size, false};
}

}  // namespace

MathBox layout_scripts(const ov::Json& base, const ov::Json* subscript,
                       const ov::Json* superscript, const MathFonts& fonts,
                       const MathStyle& style) {
  if (node_kind(base) == "L")
    return layout_big_operator(node_text(base, 1), subscript, superscript, fonts, style);

  const float S = style.size;
  MathBox bx = layout_math(base, fonts, style);
  bool f = bx.italic_letter;

  // A prime, alone or at the front of a group, follows the base closely and
  // raised a little; the rest of the group stays a superscript.
  std::span<const ov::Json> rest;
  bool rest_is_row = false;
  std::string_view prime;
  if (superscript != nullptr) {
    prime = prime_of(*superscript);
    if (prime.empty() && node_kind(*superscript) == "g") {
      const ov::Json* list = node_arg(*superscript, 1);
      if (list != nullptr && list->is_array() && !list->items().empty()) {
        prime = prime_of(list->items()[0]);
        if (!prime.empty() && list->items().size() > 1) {
          rest = std::span<const ov::Json>(list->items()).subspan(1);
          rest_is_row = true;
        }
      }
    }
  }
  if (!prime.empty()) {
    MathBox p = layout_text_run(fonts, prime, "math", kPrimeSize * S, fonts.math_colour);
    // The box spans the ink only: from the baseline it is lowered to, up to
    // the ink's top.
    p.height = std::min(p.height, kPrimeInkTop * kPrimeSize * S);
    p.depth = -kPrimeShift * S;
    const float px = bx.width + (f ? 0.17f : 0.04f) * S;
    const float pw = p.width;
    place_box(bx, std::move(p), px, kPrimeShift * S);
    bx.width = px + pw;
    f = false;
    if (!rest_is_row) superscript = nullptr;
    if (superscript == nullptr && subscript == nullptr) {
      bx.italic_letter = false;
      return bx;
    }
  }

  const MathStyle ss = scripts_style(style);
  MathBox P, Q;
  const bool has_p = superscript != nullptr;
  const bool has_q = subscript != nullptr;
  if (has_p) P = rest_is_row ? layout_row(rest, fonts, ss) : layout_math(*superscript, fonts, ss);
  if (has_q) Q = layout_math(*subscript, fonts, ss);

  float up = 0;
  float down = 0;
  if (has_p) up = std::max({0.42f * S, bx.height - 0.3f * S, P.depth + 0.25f * S});
  if (has_q) down = std::max({0.18f * S, bx.depth + 0.06f * S, Q.height - 0.55f * S});
  if (has_p && has_q) {
    down = std::max(down, 0.25f * S);
    const float gap = (up - P.depth) - (Q.height - down);
    if (gap < 0.12f * S) down += 0.12f * S - gap;
  }
  const float j = (f ? 0.06f : 0.02f) * S;
  float extent = 0;
  if (has_p) extent = std::max(extent, j + P.width);
  if (has_q) extent = std::max(extent, 0.02f * S + Q.width);
  const float bw = bx.width;
  MathBox box;
  place_box(box, std::move(bx), 0, 0);
  if (has_p) place_box(box, std::move(P), bw + j, -up);
  if (has_q) place_box(box, std::move(Q), bw + 0.02f * S, down);
  box.width = bw + extent + 0.04f * S;
  return box;
}

MathBox layout_big_operator(std::string_view op, const ov::Json* lower, const ov::Json* upper,
                            const MathFonts& fonts, const MathStyle& style) {
  const float S = style.size;
  const bool D = style.display;
  const MathStyle ss = scripts_style(style);
  MathBox Lo, Up;
  const bool has_lo = lower != nullptr;
  const bool has_up = upper != nullptr;
  if (has_lo) Lo = layout_math(*lower, fonts, ss);
  if (has_up) Up = layout_math(*upper, fonts, ss);

  const bool integral = op == "∫" || op == "∬" || op == "∭" || op == "∮" || op == "∯";
  const bool text_op = ov::uni::count_chars(op) > 1;
  MathBox O;
  if (text_op) {
    O = layout_text_run(fonts, op, "math", S, fonts.math_colour);
  } else {
    const float k = integral ? (D ? 1.75f : 1.25f) : (D ? 1.45f : 1.1f);
    MathBox glyph = layout_text_run(fonts, op, "math", S * k, fonts.math_colour);
    const float a = (integral ? 0.93f : 0.77f) * S * k;
    const float b = (integral ? 0.26f : 0.25f) * S * k;
    const float y0 = -0.3f * S + (a - b) / 2;
    const float gw = glyph.width;
    place_box(O, std::move(glyph), 0, y0);
    O.width = gw;
    O.height = a - y0;
    O.depth = b + y0;
  }

  MathBox box;
  const bool stacked = text_op || (!integral && D);
  const float ow = O.width;
  const float oh = O.height;
  const float od = O.depth;
  if (stacked) {
    const float g = 0.12f * S;
    const float W = std::max({ow, has_lo ? Lo.width : 0.0f, has_up ? Up.width : 0.0f});
    place_box(box, std::move(O), (W - ow) / 2, 0);
    if (has_up) {
      const float uw = Up.width;
      const float ud = Up.depth;
      place_box(box, std::move(Up), (W - uw) / 2, -(oh + g + ud));
    }
    if (has_lo) {
      const float lw = Lo.width;
      const float lh = Lo.height;
      place_box(box, std::move(Lo), (W - lw) / 2, od + g + lh);
    }
    box.width = W + 0.1f * S;
  } else {
    place_box(box, std::move(O), 0, 0);
    float extent = 0;
    if (has_up) {
      const float rise = std::min(Up.depth, 0.1f * S) + oh - 0.35f * S;
      const float u = integral ? 0.0f : 0.04f * S;
      extent = std::max(extent, Up.width);
      place_box(box, std::move(Up), ow + u, -rise);
    }
    if (has_lo) {
      const float drop = 0.5f * Lo.height + od - 0.1f * S;
      const float l = integral ? 0.18f * S : 0.0f;
      extent = std::max(extent, Lo.width);
      place_box(box, std::move(Lo), ow - l, drop);
    }
    box.width = ow + extent + 0.12f * S;
  }
  return box;
}

}  // namespace tamsel::math
