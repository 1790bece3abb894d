// Formulas on the screen: painting a laid-out box, the capability's formula
// block, one condition row, and the typesetting probe of the self-test.
// The widgets draw into the current ImGui window at the cursor.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/math/box.h"
#include "desktop/math/tree.h"
#include "engine/base/json.h"

struct ImDrawList;

namespace tamsel::math {

inline constexpr float kFormulaSize = 21.0f;    // the main formula
inline constexpr float kConditionSize = 15.5f;  // each condition's formula

// One run of the plain-text formula line ("eq"): style 0 on the baseline,
// 1 raised, 2 lowered.
struct EqRun {
  std::string_view text;
  int style = 0;
};

// Draws the items with the box's point (0, 0) at the origin. Text runs keep
// the colour they were laid out with; shapes take `colour`.
void paint_math_items(ImDrawList& painter, Point origin, std::span<const MathItem> items,
                      std::uint32_t colour);

// The capability's main formula, typeset from its tree when the tree passes
// the check, else its "eq" runs as wrapped rich text.
void show_formula_block(const TextShaper& shaper, const ov::Json* math,
                        std::span<const EqRun> eq, std::uint32_t formula_colour);

// The same for any list of pieces with `text` and `style` members (the
// description's own records); the pieces are read only when the tree is not
// shown.
template <class Pieces>
  requires requires(const Pieces& pieces) {
    std::begin(pieces)->text;
    std::begin(pieces)->style;
  }
void show_formula_block(const TextShaper& shaper, const ov::Json* math, const Pieces& eq,
                        std::uint32_t formula_colour) {
  std::vector<EqRun> runs;
  if (math == nullptr || check_math_node(*math))
    for (const auto& piece : eq) runs.push_back(EqRun{piece.text, static_cast<int>(piece.style)});
  show_formula_block(shaper, math, std::span<const EqRun>(runs), formula_colour);
}

// One condition: a bullet, then the condition's formula (a checked tree) or,
// without one, the condition as plain text (a JSON text's text, any other
// value its compact JSON).
void show_condition_formula(const TextShaper& shaper, std::uint32_t formula_colour,
                            std::uint32_t bullet_colour, const ov::Json* formula,
                            const ov::Json& condition);

struct ProbeMetrics {
  float width = 0;
  float height = 0;
  float depth = 0;
};

// Checks and lays out a tree at the size in display style: its metrics, the
// check's message, or "empty or not finite: {w} x {h}+{d}".
std::variant<ProbeMetrics, std::string> typeset_probe(const TextShaper& shaper,
                                                      const ov::Json& tree, float size);

// --- The layout behind the widgets (no GUI context needed) -------------------

// The lines of the main formula for an area `available` pixels wide: the
// whole tree when it fits; else the pieces between top-level spaces of at
// least 0.99 em, packed greedily into lines one em apart, each line shrunk
// to fit but never below 70 %.
std::vector<MathBox> formula_lines(const TextShaper& shaper, const ov::Json& math,
                                   std::uint32_t colour, float available);

// A condition's formula for an area `available` pixels wide, shrunk to fit
// but never below 75 %.
MathBox condition_box(const TextShaper& shaper, const ov::Json& formula, std::uint32_t colour,
                      float available);

// The "eq" runs wrapped at `wrap_width`: normal runs at 20 px centred on
// their line, raised runs at 13.2 px at its top, lowered runs at 13.2 px at
// its bottom. Items are placed from the block's top-left corner.
struct EqText {
  std::vector<MathItem> items;
  float width = 0;
  float height = 0;
  int lines = 0;
};
EqText layout_eq_text(const TextShaper& shaper, std::span<const EqRun> runs,
                      std::uint32_t colour, float wrap_width);

}  // namespace tamsel::math
