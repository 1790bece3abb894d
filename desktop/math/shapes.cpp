// Accents, delimiters and matrices: the layouts that draw shapes of their own.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "desktop/math/box.h"

namespace tamsel::math {

// Builds boxes of drawing items for accents, delimiters and matrices, with the baseline at y = 0
// and y growing downwards, so a box reaches from -height to depth. An accent is added to the box
// of its own laid-out body, above the top. draw_delimiter turns a delimiter into strokes of a
// given extent; layout_delimited calls it only for tall bodies, layout_matrix for a side that is
// not empty. Both then join their parts from left to right with place_box, reading a part's width
// before the part is moved away.
MathBox layout_accent(std::string_view name, const ov::Json& body, const MathFonts& fonts,
                      const MathStyle& style) {
  const float g = style.size;
  MathBox box = layout_math(body, fonts, style);
  const bool f = box.italic_letter;
  // The accent is centred on the body, moved right by 0.08 em over a single slanted letter, whose
  // top leans that way.
  const float u = 0.5f * box.width + (f ? 0.08f * g : 0.0f);
  const float o = 0.1f * g + box.height;
  // Half the accent's width. A body 0.2 em wide still gets 0.18 em to either side, so the accent
  // may overhang the box, whose width stays that of the body.
  const float hw = std::clamp(0.45f * box.width, 0.18f * g, 2.0f * g);
  const float r = std::max(0.05f * g, 1.0f);
  const float t = 0.08f * g;
  const float v = -0.06f * g - o;
  auto& items = box.items;
  if (name == "hat") {
    items.push_back(PolylineItem{{{u - hw, -o}, {u, -o - 0.16f * g}, {u + hw, -o}}, r});
  } else if (name == "bar") {
    items.push_back(RuleItem{{u - hw, -o - r}, {u + hw, -o}});
  } else if (name == "vec") {
    items.push_back(PolylineItem{{{u - hw, -o - t}, {u + hw, -o - t}}, r});
    items.push_back(PolylineItem{
        {{u + hw - 0.12f * g, -o - 2 * t}, {u + hw, -o - t}, {u + hw - 0.12f * g, -o}}, r});
  } else if (name == "dot") {
    items.push_back(DotItem{{u, v}, 0.055f * g});
  } else if (name == "ddot") {
    items.push_back(DotItem{{u - 0.12f * g, v}, 0.055f * g});
    items.push_back(DotItem{{u + 0.12f * g, v}, 0.055f * g});
  } else if (name == "ring") {
    items.push_back(RingItem{{u, -0.09f * g - o}, t, 0.8f * r});
  } else {
    // Any name not matched above gets the wave: one full sine period in 13 points, 30 degrees
    // apart. The sine is subtracted, so the left half bulges upwards.
    PolylineItem wave;
    wave.stroke = r;
    wave.points.reserve(13);
    for (int k = 0; k <= 12; ++k) {
      const double angle = k * 30.0 * std::numbers::pi / 180.0;
      wave.points.push_back(Point{u - hw + 2 * hw * static_cast<float>(k) / 12,
                                  -o - t - 0.06f * g * static_cast<float>(std::sin(angle))});
    }
    items.push_back(std::move(wave));
  }
  // 0.22 em leaves room for the tallest mark, the ring, whose outline reaches about 0.19 em above
  // o when the stroke is not held at its 1 pixel minimum.
  box.height = std::max(box.height, o + 0.22f * g);
  box.italic_letter = false;
  return box;
}

// top and bottom are distances from the baseline, both counted as positive. A drawn delimiter is
// 0.45 of size wide whatever its extent, so a taller one does not get wider.
MathBox draw_delimiter(const MathFonts& fonts, std::uint32_t colour, std::string_view text,
                       float top, float bottom, float size) {
  const float z = size;
  const float a = top;
  const float c = bottom;
  const float w = 0.45f * z;
  const float s = std::max(0.075f * z, 1.3f);
  // The y halfway between the two ends, not the baseline: with top 14 and bottom 6 it is -4.
  const float mid = (c - a) / 2;
  const float T = -a;
  const float D = c;
  MathBox box;
  auto line = [&](std::vector<Point> pts) { box.items.push_back(PolylineItem{std::move(pts), s}); };
  if (text == "(" || text == ")") {
    std::vector<Point> pts;
    pts.reserve(17);
    // Half a sine period bends the stroke: "(" starts at 0.7 w, reaches 0.25 w halfway down and
    // returns to 0.7 w. ")" mirrors it, from 0.3 w to 0.75 w.
    for (int i = 0; i <= 16; ++i) {
      const float sn = static_cast<float>(std::sin(std::numbers::pi * i / 16.0));
      const float x = text == "(" ? 0.7f * w - 0.45f * w * sn : 0.3f * w + 0.45f * w * sn;
      pts.push_back(Point{x, T + (static_cast<float>(i) / 16) * (D - T)});
    }
    line(std::move(pts));
  } else if (text == "[") {
    line({{0.8f * w, T}, {0.35f * w, T}, {0.35f * w, D}, {0.8f * w, D}});
  } else if (text == "⌈") {
    line({{0.8f * w, T}, {0.35f * w, T}, {0.35f * w, D}});
  } else if (text == "⌊") {
    line({{0.35f * w, T}, {0.35f * w, D}, {0.8f * w, D}});
  } else if (text == "]") {
    line({{0.2f * w, T}, {0.65f * w, T}, {0.65f * w, D}, {0.2f * w, D}});
  } else if (text == "⌉") {
    line({{0.2f * w, T}, {0.65f * w, T}, {0.65f * w, D}});
  } else if (text == "⌋") {
    line({{0.65f * w, T}, {0.65f * w, D}, {0.2f * w, D}});
  } else if (text == "⟨") {
    line({{0.8f * w, T}, {0.25f * w, mid}, {0.8f * w, D}});
  } else if (text == "⟩") {
    line({{0.2f * w, T}, {0.75f * w, mid}, {0.2f * w, D}});
  } else if (text == "‖") {
    line({{0.35f * w, T}, {0.35f * w, D}});
    line({{0.65f * w, T}, {0.65f * w, D}});
  } else if (text == "|") {
    line({{0.5f * w, T}, {0.5f * w, D}});
  } else if (text == "{" || text == "}") {
    // Smoothstep: runs from 0 to 1 with zero slope at both ends, so the bends of the brace join
    // its straight parts without a corner.
    auto q = [](float x) { return x * x * (3 - 2 * x); };
    std::vector<Point> pts;
    pts.reserve(49);
    for (int i = 0; i <= 48; ++i) {
      const float y = (static_cast<float>(i) / 48) * (a + c) - a;
      // M is the distance from the middle, 0 there and 1 at either end. The stroke stays at 0.45 w
      // between 0.18 and 0.82, curls out to 0.82 w at the ends and in to 0.08 w at the middle tip;
      // "}" uses 1 - p.
      const float M = std::min(std::fabs(y - mid) / (0.5f * (a + c)), 1.0f);
      float p = 0.45f;
      if (M > 0.82f)
        p = 0.45f + 0.37f * q((M - 0.82f) / 0.18f);
      else if (M < 0.18f)
        p = 0.45f - 0.37f * q((0.18f - M) / 0.18f);
      pts.push_back(Point{(text == "{" ? p : 1 - p) * w, y});
    }
    line(std::move(pts));
  } else {
    // Text without a shape here is set as an ordinary run, which keeps its own height and depth
    // and ignores top and bottom.
    return layout_text_run(fonts, text, "math", z, colour);
  }
  box.width = w;
  box.height = a;
  box.depth = c;
  return box;
}

MathBox layout_delimited(std::string_view left, std::string_view right, MathBox&& body,
                         const MathFonts& fonts, float size) {
  const float S = size;
  const float e = std::max(body.height, 0.74f * S);
  const float f = std::max(body.depth, 0.22f * S);
  // Measured on the body's own extent, before the minimums in e and f. At size 20 the limit is 23:
  // a body of 12 + 4 keeps text delimiters, while one of 18 + 8 gets strokes reaching 19.6 up and
  // 9.6 down.
  const bool stretched = body.height + body.depth > 1.15f * S;
  auto side = [&](std::string_view text) {
    if (text.empty()) {
      // An absent delimiter still takes a sliver of width, so the body does not touch its
      // neighbour.
      MathBox empty;
      empty.width = 0.05f * S;
      return empty;
    }
    if (stretched)
      return draw_delimiter(fonts, fonts.math_colour, text, e + 0.08f * S, f + 0.08f * S, S);
    return layout_text_run(fonts, text, "math", S, fonts.math_colour);
  };
  const float gap = (stretched ? 0.1f : 0.04f) * S;
  MathBox box;
  float x = 0;
  auto put = [&](MathBox&& part) {
    const float w = part.width;
    place_box(box, std::move(part), x, 0);
    x += w;
  };
  put(side(left));
  x += gap;
  put(std::move(body));
  x += gap;
  put(side(right));
  box.width = x;
  return box;
}

MathBox layout_matrix(const ov::Json& rows, std::string_view left, std::string_view right,
                      std::string_view align, const MathFonts& fonts, float size,
                      float base_size) {
  const float S = size;
  const MathStyle cell_style{S, base_size, false};
  static const std::vector<ov::Json> kNoItems;
  // Rows that are not an array are laid out like a matrix without rows.
  const std::vector<ov::Json>& row_values = rows.is_array() ? rows.items() : kNoItems;

  std::vector<std::vector<MathBox>> cells(row_values.size());
  std::size_t ncols = 0;
  for (std::size_t i = 0; i < row_values.size(); ++i) {
    // A row that is not an array keeps its place as an empty row and still takes the minimum row
    // height below.
    if (!row_values[i].is_array()) continue;
    for (const ov::Json& cell : row_values[i].items())
      cells[i].push_back(layout_math(cell, fonts, cell_style));
    ncols = std::max(ncols, cells[i].size());
  }
  std::vector<float> colw(ncols, 0.0f);
  for (const auto& row : cells)
    for (std::size_t j = 0; j < row.size(); ++j) colw[j] = std::max(colw[j], row[j].width);

  const std::size_t nrows = cells.size();
  std::vector<float> rh(nrows), rd(nrows);
  float total = 0;
  for (std::size_t i = 0; i < nrows; ++i) {
    rh[i] = 0.7f * S;
    rd[i] = 0.2f * S;
    for (const MathBox& c : cells[i]) {
      rh[i] = std::max(rh[i], c.height);
      rd[i] = std::max(rd[i], c.depth);
    }
    total += rh[i] + rd[i];
  }
  // The test keeps nrows - 1 from wrapping round when there are no rows.
  if (nrows > 1) total += static_cast<float>(nrows - 1) * 0.28f * S;
  // Puts the middle of the block 0.3 em above the baseline. At size 20, two plain rows give 2 * 18
  // + 5.6 = 41.6, so the block reaches 26.8 up and 14.8 down.
  const float top = total / 2 + 0.3f * S;

  // Column positions by alignment: "l" left with an em between columns;
  // "rl" pairs of a right-aligned and a left-aligned column that meet
  // directly, an em between pairs; anything else centred.
  const int mode = align == "l" ? 1 : align == "rl" ? 2 : 0;
  std::vector<float> colx(ncols, 0.0f);
  float width = 0;
  for (std::size_t j = 0; j < ncols; ++j) {
    colx[j] = width;
    width += colw[j];
    // No gap follows the last column. With "rl", size 20 and widths 10, 20, 10, 20, the columns
    // start at 0, 10, 50 and 60 and the width is 80.
    if (j + 1 < ncols) {
      if (mode == 1)
        width += S;
      else if (mode == 2)
        width += j % 2 == 0 ? 0.0f : S;
      else
        width += 0.8f * S;
    }
  }

  MathBox body;
  float y = -top;
  for (std::size_t i = 0; i < nrows; ++i) {
    const float baseline = y + rh[i];
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      MathBox& c = cells[i][j];
      float dx = (colw[j] - c.width) / 2;
      if (mode == 1) dx = 0;
      if (mode == 2) dx = j % 2 == 0 ? colw[j] - c.width : 0.0f;
      place_box(body, std::move(c), colx[j] + dx, baseline);
    }
    y += rh[i] + rd[i] + 0.28f * S;
  }
  body.width = width;
  // Counts the full row extents, so empty or low rows still hold their space and the delimiters
  // cover them.
  body.height = std::max(body.height, top);
  body.depth = std::max(body.depth, total - top);
  if (left.empty() && right.empty()) return body;

  MathBox box;
  float x = 0;
  const float bh = body.height + 0.06f * S;
  const float bd = body.depth + 0.06f * S;
  // With no left delimiter l stays a default box, but the 0.18 em gap beside the body is added on
  // both sides all the same.
  MathBox l;
  if (!left.empty()) l = draw_delimiter(fonts, fonts.math_colour, left, bh, bd, S);
  const float lw = l.width;
  place_box(box, std::move(l), x, 0);
  x += lw + 0.18f * S;
  const float bw = body.width;
  place_box(box, std::move(body), x, 0);
  x += bw + 0.18f * S;
  if (!right.empty()) {
    MathBox r = draw_delimiter(fonts, fonts.math_colour, right, bh, bd, S);
    const float rw = r.width;
    place_box(box, std::move(r), x, 0);
    x += rw;
  }
  box.width = x;
  return box;
}

}  // namespace tamsel::math
