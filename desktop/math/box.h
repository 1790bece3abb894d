// Formula boxes: a laid-out formula is a list of drawing items in box
// coordinates (x to the right, y downwards, the baseline at y = 0) with an
// advance width, a height above the baseline and a depth below it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/json.h"

struct ImFont;

namespace tamsel::math {

struct Point {
  float x = 0;
  float y = 0;
};

// One run of text as the text measurer shaped it: what painting needs to
// draw it again.
struct ShapedRun {
  std::string text;
  ImFont* font = nullptr;  // null: the painter's current font
  float size = 0;          // pixels
  std::uint32_t colour = 0;  // RGBA packed as the GUI toolkit packs colours
  float width = 0;           // advance width of the widest row
  float baseline = 0;        // from the top of the run to the first row's baseline
};

// Measures and shapes runs of text. Families: "math" (upright serif),
// "math-it" (italic serif), "math-bf" (bold serif) and "prose" (the
// proportional text family).
class TextShaper {
 public:
  virtual ~TextShaper() = default;
  virtual std::shared_ptr<const ShapedRun> shape(std::string_view family, float size,
                                                 std::string_view text,
                                                 std::uint32_t colour) const = 0;
};

struct TextItem {
  std::shared_ptr<const ShapedRun> run;
  Point pos;  // top-left corner of the run
};
struct RuleItem {
  Point min, max;
};
struct PolylineItem {
  std::vector<Point> points;
  float stroke = 1;
};
struct DotItem {
  Point centre;
  float radius = 0;
};
struct RingItem {
  Point centre;
  float radius = 0;
  float stroke = 1;
};
using MathItem = std::variant<TextItem, RuleItem, PolylineItem, DotItem, RingItem>;

struct MathBox {
  std::vector<MathItem> items;
  float width = 0;
  float height = 0;
  float depth = 0;
  bool italic_letter = false;  // a single-character identifier
};

struct MathStyle {
  float size = 21;       // font size and the unit (em) of every layout constant
  float base_size = 21;  // size at the top of the formula
  bool display = false;  // display style: the top of a main formula
};

// Size of scripts and of the parts of inline fractions.
float script_size(const MathStyle& style);

struct MathFonts {
  const TextShaper& shaper;
  std::uint32_t math_colour = 0xFFFFFFFF;
  std::uint32_t prose_colour = 0xFFFFFFFF;
};

// Moves the child's items into the container, offset by (dx, dy), and grows
// the container's height and depth to cover it. The width is the caller's.
void place_box(MathBox& container, MathBox&& child, float dx, float dy);

// One run of text on the baseline. Its height and depth come from the
// characters it holds (tall capitals, digits and ascenders; deep descenders
// and brackets), never from the font, so equal-looking runs line up.
MathBox layout_text_run(const MathFonts& fonts, std::string_view text, std::string_view family,
                        float size, std::uint32_t colour);

// Lays out a checked formula tree (see tree.h).
MathBox layout_math(const ov::Json& node, const MathFonts& fonts, const MathStyle& style);

// The composite layouts, each called by layout_math for its kind.
MathBox layout_row(std::span<const ov::Json> children, const MathFonts& fonts,
                   const MathStyle& style);
MathBox layout_fraction(const ov::Json& numerator, const ov::Json& denominator, bool bar,
                        const MathFonts& fonts, const MathStyle& style);
MathBox layout_root(const ov::Json& radicand, const ov::Json* index, const MathFonts& fonts,
                    const MathStyle& style);
MathBox layout_scripts(const ov::Json& base, const ov::Json* subscript,
                       const ov::Json* superscript, const MathFonts& fonts,
                       const MathStyle& style);
MathBox layout_big_operator(std::string_view op, const ov::Json* lower, const ov::Json* upper,
                            const MathFonts& fonts, const MathStyle& style);
MathBox layout_accent(std::string_view name, const ov::Json& body, const MathFonts& fonts,
                      const MathStyle& style);
MathBox layout_delimited(std::string_view left, std::string_view right, MathBox&& body,
                         const MathFonts& fonts, float size);
MathBox draw_delimiter(const MathFonts& fonts, std::uint32_t colour, std::string_view text,
                       float top, float bottom, float size);
MathBox layout_matrix(const ov::Json& rows, std::string_view left, std::string_view right,
                      std::string_view align, const MathFonts& fonts, float size,
                      float base_size);

// Argument access shared by the layouts: argument i of a node (0 is the
// kind), or null when missing.
const ov::Json* node_arg(const ov::Json& node, std::size_t i);
// The argument's text, or the empty text when it is missing or not a text.
std::string_view node_text(const ov::Json& node, std::size_t i);
// The node's kind, or the empty text when it is not a node.
std::string_view node_kind(const ov::Json& node);

}  // namespace tamsel::math
