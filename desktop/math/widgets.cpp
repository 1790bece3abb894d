/*
 * Breaks formulas into lines, paints them through ImGui and measures them for a probe.
 * show_formula_block prefers a well-formed tree, which formula_lines lays out and paint_box draws;
 * otherwise EqWrapper breaks the plain-text runs and place_eq_lines positions them. Both ways end
 * in paint_math_items, which takes an origin: the baseline for a math box, the top left corner for
 * plain text. show_condition_formula follows a bullet with one formula line or wrapped text, and
 * typeset_probe lays out a tree without painting.
 */
#include "desktop/math/widgets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "desktop/math/tree.h"
#include "engine/base/unicode.h"

namespace tamsel::math {
namespace {

// Least width that formulas are broken or shrunk to, so a very narrow area clips a formula instead
// of splitting it further.
constexpr float kMinArea = 80.0f;
constexpr float kEqSize = 20.0f;
constexpr float kEqScriptSize = 13.2f;

// Writes the shortest digits that read back as the same float, whatever the locale. The second
// call lets to_chars choose a shorter notation if the fixed one does not fit. Infinity and NaN
// come out as text, which typeset_probe relies on for its message.
std::string float_text(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The elements of a top-level group cut at spaces of at least 0.99 em; such a
// space ends a piece that is not empty and is dropped.
std::vector<ov::Json> formula_pieces(const ov::Json& math) {
  const ov::Json* list = node_arg(math, 1);
  // Only a group can be cut; anything else is returned as a single piece.
  if (node_kind(math) != "g" || list == nullptr || !list->is_array()) return {math};
  std::vector<ov::Json> pieces;
  std::vector<ov::Json> current;
  // Wraps the elements in a group of their own, so that a piece can be laid out like a whole
  // formula. The clear brings the moved-from vector back to a known state.
  auto close = [&] {
    pieces.push_back(ov::Json::array({ov::Json::string("g"), ov::Json::array(std::move(current))}));
    current.clear();
  };
  for (const ov::Json& element : list->items()) {
    bool wide_space = false;
    if (node_kind(element) == "s") {
      const ov::Json* em = node_arg(element, 1);
      std::optional<double> d = em != nullptr ? em->to_double() : std::nullopt;
      wide_space = d && *d >= 0.99;
    }
    // A wide space at the start of a piece is kept: in x, space, space, y the first space ends the
    // piece x and the second opens the piece that holds y.
    if (wide_space && !current.empty()) {
      close();
      continue;
    }
    current.push_back(element);
  }
  if (!current.empty()) close();
  return pieces;
}

void paint_box(const MathBox& box, float avail, float pad, float baseline_gap,
               std::uint32_t colour) {
  // Takes the space even when nothing is painted, so scrolling does not change the layout. A box
  // wider than avail takes only avail and is clipped there.
  ImGui::Dummy(ImVec2(std::min(box.width, avail), box.height + box.depth + pad));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  if (!ImGui::IsRectVisible(min, max)) return;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The 2 pixel margin keeps strokes that reach slightly past the box from being cut off.
  painter->PushClipRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2), true);
  paint_math_items(*painter, Point{min.x, min.y + baseline_gap + box.height}, box.items, colour);
  painter->PopClipRect();
}

// --- Plain-text formula lines ---------------------------------------------------

struct EqFrag {
  // Index into the runs; place_eq_lines uses it to join neighbouring fragments and to find their
  // size and style.
  std::size_t run;
  std::string text;
  float x;
};

struct EqLine {
  std::vector<EqFrag> frags;
  float size = 0;  // tallest section on the line
  float width = 0;
};

float eq_run_size(const EqRun& run) { return run.style == 1 || run.style == 2 ? kEqScriptSize : kEqSize; }

// The token at pos (a word with the white space after it; lines break
// between tokens, and trailing white space may hang past the edge) and its
// word; pos moves past the token. Stops at a line break.
std::pair<std::string_view, std::string_view> next_token(std::string_view text, std::size_t& pos) {
  // From the start of "ab  cd" the token is "ab  ", the word "ab" and pos becomes 4. Leading white
  // space is a token of its own with an empty word. At a line break pos would not move, so the
  // caller must handle the break first.
  std::size_t end = pos;
  std::size_t word_end = pos;
  bool in_space = false;
  while (end < text.size() && text[end] != '\n') {
    std::size_t next = end;
    const bool space = ov::uni::is_white_space(ov::uni::next_char(text, next));
    if (!space && in_space) break;
    in_space = in_space || space;
    end = next;
    if (!in_space) word_end = end;
  }
  const std::string_view token = text.substr(pos, end - pos);
  const std::string_view word = text.substr(pos, word_end - pos);
  pos = end;
  return {token, word};
}

// The runs broken into lines no wider than the wrap width, except for
// hanging white space.
class EqWrapper {
 public:
  // Keeps a reference to the shaper and a view of the runs, so both must outlive the wrapper.
  EqWrapper(const TextShaper& shaper, std::span<const EqRun> runs, std::uint32_t colour, float wrap_width)
      : shaper_(shaper), runs_(runs), colour_(colour), wrap_width_(wrap_width) {}

  // Can be called only on a temporary or moved wrapper, because it gives its lines away. The pen
  // position carries over from run to run, so a line may mix runs.
  std::vector<EqLine> wrap() && {
    for (std::size_t r = 0; r < runs_.size(); ++r) wrap_run(r);
    lines_.back().width = x_;
    // Drops the empty line that a final line break opens: "a\n" gives one line. The very first
    // line is kept even if nothing was put on it.
    if (lines_.back().frags.empty() && lines_.size() > 1 && lines_.back().size == 0) lines_.pop_back();
    return std::move(lines_);
  }

 private:
  float measure(std::size_t r, std::string_view text) const {
    return shaper_.shape("prose", eq_run_size(runs_[r]), text, colour_)->width;
  }

  void new_line() {
    // Includes white space hanging at the end, so a line's width can exceed the wrap width.
    lines_.back().width = x_;
    lines_.emplace_back();
    x_ = 0;
  }

  void put(std::size_t r, std::string_view text, float w) {
    EqLine& line = lines_.back();
    line.frags.push_back(EqFrag{r, std::string(text), x_});
    line.size = std::max(line.size, eq_run_size(runs_[r]));
    x_ += w;
  }

  void wrap_run(std::size_t r) {
    const std::string_view text = runs_[r].text;
    std::size_t pos = 0;
    while (pos < text.size()) {
      if (text[pos] == '\n') {
        // Gives a blank line the height of the run that holds the break; otherwise its size would
        // stay 0 and place_eq_lines would skip it.
        lines_.back().size = std::max(lines_.back().size, eq_run_size(runs_[r]));
        new_line();
        ++pos;
        continue;
      }
      const auto [token, word] = next_token(text, pos);
      const float word_w = measure(r, word);
      // Only the word has to fit. With the pen at 90 and a limit of 100, a word of 10 stays
      // although the space after it hangs over. An empty line is never left behind, since that
      // would only add a blank one.
      if (!lines_.back().frags.empty() && x_ + word_w > wrap_width_) new_line();
      // Looks at the last line again, because the step above may just have started a new one.
      if (lines_.back().frags.empty() && word_w > wrap_width_)
        cut_token(r, token);
      else
        put(r, token, measure(r, token));
    }
  }

  // A word longer than the line is cut between characters.
  void cut_token(std::size_t r, std::string_view token) {
    while (!token.empty()) {
      std::size_t cut = 0;
      std::size_t p = 0;
      while (p < token.size()) {
        std::size_t q = p;
        ov::uni::next_char(token, q);
        // The first character is taken even if it is too wide, so every pass removes something and
        // the loop ends. The whole prefix is measured anew instead of adding up character widths.
        if (cut > 0 && x_ + measure(r, token.substr(0, q)) > wrap_width_) break;
        cut = q;
        p = q;
      }
      put(r, token.substr(0, cut), measure(r, token.substr(0, cut)));
      token.remove_prefix(cut);
      // No new line follows the last part, so the next token can continue beside it.
      if (!token.empty()) new_line();
    }
  }

  const TextShaper& shaper_;
  std::span<const EqRun> runs_;
  std::uint32_t colour_;
  float wrap_width_;
  // Starts with one line and never becomes empty while wrapping, so back() is valid throughout.
  std::vector<EqLine> lines_ = std::vector<EqLine>(1);
  float x_ = 0;
};

// The lines stacked from the top. Adjacent pieces of one run on a line are
// drawn as one text run: centred on the line, raised to its top or lowered
// to its bottom.
EqText place_eq_lines(const TextShaper& shaper, std::span<const EqRun> runs, std::uint32_t colour,
                      const std::vector<EqLine>& lines) {
  EqText out;
  float top = 0;
  for (const EqLine& line : lines) {
    // Skips a line that got neither text nor a break, so empty runs give 0 lines and height 0.
    if (line.frags.empty() && line.size == 0) continue;
    const float h = line.size;
    for (std::size_t i = 0; i < line.frags.size();) {
      std::size_t j = i + 1;
      std::string text = line.frags[i].text;
      while (j < line.frags.size() && line.frags[j].run == line.frags[i].run) text += line.frags[j++].text;
      const std::size_t r = line.frags[i].run;
      const float s = eq_run_size(runs[r]);
      float y = top + (h - s) / 2;
      if (runs[r].style == 1) y = top;
      if (runs[r].style == 2) y = top + h - s;
      out.items.push_back(TextItem{shaper.shape("prose", s, text, colour), Point{line.frags[i].x, y}});
      i = j;
    }
    out.width = std::max(out.width, line.width);
    top += h;
    ++out.lines;
  }
  out.height = top;
  return out;
}

}  // namespace

// Text is drawn in the colour stored in its run; the colour argument applies to rules, polylines,
// dots and rings.
void paint_math_items(ImDrawList& painter, Point origin, std::span<const MathItem> items,
                      std::uint32_t colour) {
  const bool transparent = (colour & IM_COL32_A_MASK) == 0;
  auto at = [&](Point p) { return ImVec2(origin.x + p.x, origin.y + p.y); };
  for (const MathItem& item : items) {
    if (const auto* t = std::get_if<TextItem>(&item)) {
      if (!t->run || t->run->text.empty()) continue;
      const std::string& s = t->run->text;
      painter.AddText(t->run->font, t->run->size, at(t->pos), t->run->colour, s.data(),
                      s.data() + s.size());
    } else if (const auto* r = std::get_if<RuleItem>(&item)) {
      painter.AddRectFilled(at(r->min), at(r->max), colour, 0.0f);
    } else if (const auto* p = std::get_if<PolylineItem>(&item)) {
      if (p->stroke <= 0 || transparent || p->points.size() < 2) continue;
      // Spares a heap allocation for up to 64 points, enough for the curly brace with its 49. heap
      // is declared beside it so that pts stays valid until the polyline is added.
      ImVec2 buf[64];
      std::vector<ImVec2> heap;
      ImVec2* pts = buf;
      if (p->points.size() > std::size(buf)) {
        heap.resize(p->points.size());
        pts = heap.data();
      }
      for (std::size_t i = 0; i < p->points.size(); ++i) pts[i] = at(p->points[i]);
      painter.AddPolyline(pts, static_cast<int>(p->points.size()), colour, ImDrawFlags_None,
                          p->stroke);
    } else if (const auto* d = std::get_if<DotItem>(&item)) {
      painter.AddCircleFilled(at(d->centre), d->radius, colour);
    } else if (const auto* g = std::get_if<RingItem>(&item)) {
      // Zero segments lets ImGui choose the number from the radius.
      painter.AddCircle(at(g->centre), g->radius, colour, 0, g->stroke);
    }
  }
}

std::vector<MathBox> formula_lines(const TextShaper& shaper, const ov::Json& math,
                                   std::uint32_t colour, float available) {
  const MathFonts fonts{shaper, colour, colour};
  const MathStyle style{kFormulaSize, kFormulaSize, true};
  const float avail = std::max(available, kMinArea);
  std::vector<MathBox> lines;
  MathBox whole = layout_math(math, fonts, style);
  if (whole.width <= avail) {
    lines.push_back(std::move(whole));
    return lines;
  }

  std::vector<std::vector<ov::Json>> packed;
  std::vector<ov::Json> line;
  float acc = 0;
  for (ov::Json& piece : formula_pieces(math)) {
    const float w = layout_math(piece, fonts, style).width;
    // Fills lines greedily, counting the space of one em before the new piece. With 20 em
    // available and pieces of 8, 7 and 6 em, the first two take 16; the third would need 23 and
    // starts a new line.
    if (!line.empty() && kFormulaSize + acc + w > avail) {
      packed.push_back(std::move(line));
      line.clear();
      acc = 0;
    }
    if (!line.empty()) {
      // Puts back a space for the one that formula_pieces dropped at the cut.
      line.push_back(ov::Json::array({ov::Json::string("s"), ov::Json::number(1.0)}));
      acc += kFormulaSize;
    }
    line.push_back(std::move(piece));
    acc += w;
  }
  packed.push_back(std::move(line));

  for (std::vector<ov::Json>& items : packed) {
    const ov::Json node = ov::Json::array({ov::Json::string("g"), ov::Json::array(std::move(items))});
    MathBox box = layout_math(node, fonts, style);
    if (box.width > avail) {
      // Shrinks a line that holds one overlong piece: 300 available for 400 gives a factor of
      // 0.75. For 600 the factor stops at 0.7, and paint_box clips the rest.
      const float s = std::max(avail / box.width, 0.7f) * kFormulaSize;
      box = layout_math(node, fonts, MathStyle{s, s, true});
    }
    lines.push_back(std::move(box));
  }
  return lines;
}

// Unlike formula_lines this never splits the formula; it lays it out a second time at a smaller
// size, down to 0.75 of the normal one.
MathBox condition_box(const TextShaper& shaper, const ov::Json& formula, std::uint32_t colour,
                      float available) {
  const MathFonts fonts{shaper, colour, colour};
  const float avail = std::max(available, kMinArea);
  MathBox box = layout_math(formula, fonts, MathStyle{kConditionSize, kConditionSize, false});
  if (box.width > avail) {
    const float s = std::max(kConditionSize * avail / box.width, 0.75f * kConditionSize);
    box = layout_math(formula, fonts, MathStyle{s, s, false});
  }
  return box;
}

EqText layout_eq_text(const TextShaper& shaper, std::span<const EqRun> runs,
                      std::uint32_t colour, float wrap_width) {
  const std::vector<EqLine> lines = EqWrapper(shaper, runs, colour, wrap_width).wrap();
  return place_eq_lines(shaper, runs, colour, lines);
}

std::variant<ProbeMetrics, std::string> typeset_probe(const TextShaper& shaper,
                                                      const ov::Json& tree, float size) {
  // The check comes first so that layout sees only well-formed trees and a defect is reported by
  // its own message.
  if (std::optional<std::string> message = check_math_node(tree)) return std::move(*message);
  const MathFonts fonts{shaper, 0xFFFFFFFFu, 0xFFFFFFFFu};
  const MathBox box = layout_math(tree, fonts, MathStyle{size, size, true});
  if (!std::isfinite(box.width) || !std::isfinite(box.height) || !std::isfinite(box.depth) ||
      !(box.width > 0)) {
    return "empty or not finite: " + float_text(box.width) + " x " + float_text(box.height) +
           "+" + float_text(box.depth);
  }
  return ProbeMetrics{box.width, box.height, box.depth};
}

void show_formula_block(const TextShaper& shaper, const ov::Json* math,
                        std::span<const EqRun> eq, std::uint32_t formula_colour) {
  const float available = ImGui::GetContentRegionAvail().x;
  // The block takes the whole width of its area.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Raises the window's content extent by hand, as a short formula would otherwise report only its
  // own width.
  window->DC.CursorMaxPos.x =
      std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x + available);

  // An empty result means the tree is well formed. A malformed tree falls through to the
  // plain-text runs.
  if (math != nullptr && !check_math_node(*math)) {
    const float avail = std::max(available, kMinArea);
    for (const MathBox& line : formula_lines(shaper, *math, formula_colour, avail))
      paint_box(line, avail, 4, 2, formula_colour);
    return;
  }
  if (eq.empty()) return;
  // Plain text wraps at the real width, with a floor of 1 pixel instead of kMinArea.
  const EqText text = layout_eq_text(shaper, eq, formula_colour, std::max(available, 1.0f));
  ImGui::Dummy(ImVec2(std::min(text.width, std::max(available, 1.0f)), text.height));
  const ImVec2 min = ImGui::GetItemRectMin();
  if (ImGui::IsRectVisible(min, ImGui::GetItemRectMax()))
    paint_math_items(*ImGui::GetWindowDrawList(), Point{min.x, min.y}, text.items,
                     formula_colour);
}

void show_condition_formula(const TextShaper& shaper, std::uint32_t formula_colour,
                            std::uint32_t bullet_colour, const ov::Json* formula,
                            const ov::Json& condition) {
  ImGui::PushStyleColor(ImGuiCol_Text, bullet_colour);
  ImGui::TextUnformatted("•");
  ImGui::PopStyleColor();
  ImGui::SameLine();
  if (formula != nullptr) {
    // Read after SameLine, so the width taken by the bullet is already left out.
    const float avail = std::max(ImGui::GetContentRegionAvail().x, kMinArea);
    const MathBox box = condition_box(shaper, *formula, formula_colour, avail);
    paint_box(box, avail, 2, 1, formula_colour);
    return;
  }
  // A condition that is not a string is shown as its JSON text.
  const std::string text = condition.is_string() ? condition.as_string() : condition.dump();
  // Zero makes ImGui wrap at the right edge of the content area.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

}  // namespace tamsel::math
