/*
 * Adds to what the toolkit draws by reading the item or window it has just handled and appending
 * shapes to its draw lists, so each outline, caret or tooltip call depends on running right after
 * its widget. A per-thread frame record holds the theme, the shortest wake-up asked for and the
 * queue of shadows. begin_look_frame resets that record, the widgets' code reads and fills it
 * during layout, and end_look_frame paints the queue. Tooltips keep a second per-thread record,
 * which outlives the frame so that a delay can be measured.
 */
#include "desktop/look/look.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/look/tab_order.h"
#include "desktop/look/visuals.h"
#include "engine/base/unicode.h"

namespace tamsel {

namespace {

constexpr char kShadowLayerId[] = "##shadow layer";
// Must stay at least 2, because draw_shadow divides by one less than this.
constexpr int kShadowLayers = 8;
// Frames asked for after a tooltip first shows: a new tooltip is sized in a
// frame it is hidden in, and shows in the next. Counted in frames, not in
// seconds, so that a slow machine (whose frames come seconds apart) still
// draws the frame that shows it.
constexpr int kTooltipSettleFrames = 3;

struct PendingShadow {
  ImVec2 min, max;
  float rounding;
  Shadow shadow;
};

struct LookFrame {
  // Any negative value means that no frame was asked for; zero means at once.
  double wake = -1.0;
  bool dark = false;
  std::vector<PendingShadow> shadows;  // drawn when the frame ends
};

// Of the thread that draws the frames.
LookFrame& frame_state() {
  thread_local LookFrame state;
  return state;
}

// The item whose tooltip waits for its delay, since when, and the frame its
// tooltip first showed in (-1 while it waits).
struct TooltipWait {
  ImGuiID id = 0;
  // Part of the item's identity: an item that moves on the screen starts its wait again.
  ImVec2 min;
  double since = 0.0;
  // The last frame the item was hovered in; a gap in these numbers shows that the pointer had
  // left.
  int frame = -1;
  int shown_from = -1;
};

TooltipWait& tooltip_wait() {
  thread_local TooltipWait wait;
  return wait;
}

// Alpha of one of n layers so that n of them over each other give `total`.
float layer_alpha(unsigned total, int n) {
  // What shows through n layers is the product of what shows through each, so one layer lets the
  // n-th root of 1 - t through. For a total of 96 and 8 layers, t is about 0.376 and each layer
  // gets about 0.057, more than an eighth of t.
  const double t = std::clamp(static_cast<double>(total) / 255.0, 0.0, 1.0);
  return static_cast<float>(1.0 - std::pow(1.0 - t, 1.0 / n));
}

ImU32 black(float alpha) { return ImGui::GetColorU32(ImVec4(0.0f, 0.0f, 0.0f, alpha)); }

}  // namespace

// --- Per frame ----------------------------------------------------------------------

void begin_look_frame(bool dark) {
  LookFrame& f = frame_state();
  f.wake = -1.0;
  f.dark = dark;
  f.shadows.clear();
}

void want_frame_within(double seconds) {
  LookFrame& f = frame_state();
  // A negative request would read as "none asked for", so it becomes zero.
  seconds = std::max(seconds, 0.0);
  if (f.wake < 0.0 || seconds < f.wake) f.wake = seconds;
}

double frame_wanted_within() { return frame_state().wake; }

void end_look_frame() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  // Without inputs the layer, which covers the whole viewport, leaves hovering and clicks to the
  // windows beneath it. Not taking focus on appearing keeps it from coming to the front.
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                     ImGuiWindowFlags_NoMove;
  ImGui::Begin(kShadowLayerId, nullptr, flags);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  for (const PendingShadow& s : frame_state().shadows) draw_shadow(draw, s.min, s.max, s.rounding, s.shadow);
  ImGui::End();
  frame_state().shadows.clear();
}

// --- Shadows ------------------------------------------------------------------------

Shadow window_shadow(bool dark) { return {ImVec2(10.0f, 20.0f), 15.0f, dark ? 96u : 25u}; }
Shadow popup_shadow(bool dark) { return {ImVec2(6.0f, 10.0f), 8.0f, dark ? 96u : 25u}; }

void draw_shadow(ImDrawList& draw, ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow) {
  const ImU32 layer = black(layer_alpha(shadow.alpha, kShadowLayers));
  const ImVec2 a(min.x + shadow.offset.x, min.y + shadow.offset.y);
  const ImVec2 b(max.x + shadow.offset.x, max.y + shadow.offset.y);
  // The shadow reaches past the window that owns the draw list, whose clip rectangle would cut it
  // off.
  draw.PushClipRectFullScreen();
  // The layers shrink in equal steps and overlap, so the darkness builds up towards the inside.
  // With a blur of 8, grow runs from 4 down to -4 in steps of about 1.14.
  for (int i = 0; i < kShadowLayers; ++i) {
    // From half the blur outside the edge to half the blur inside it.
    const float grow = shadow.blur * (0.5f - static_cast<float>(i) / (kShadowLayers - 1));
    // A small rectangle can shrink to nothing in the inner layers; those are left out rather than
    // drawn inside out.
    if (b.x - a.x + 2.0f * grow <= 0.0f || b.y - a.y + 2.0f * grow <= 0.0f) continue;
    draw.AddRectFilled(ImVec2(a.x - grow, a.y - grow), ImVec2(b.x + grow, b.y + grow), layer,
                       std::max(rounding + grow, 0.0f));
  }
  draw.PopClipRect();
}

void draw_shadow(ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow) {
  frame_state().shadows.push_back({min, max, rounding, shadow});
}

void current_popup_shadow() {
  const bool dark = frame_state().dark;
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  draw_shadow(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y),
              window->WindowRounding, popup_shadow(dark));
}

// --- Widget states -------------------------------------------------------------------

StateOutline hovered_outline(bool dark) { return {dark ? rgb(0x969696) : rgb(0x696969), 1.0f, 1.0f}; }
StateOutline pressed_outline(bool dark) { return {dark ? rgb(0xffffff) : rgb(0x000000), 1.0f, 1.0f}; }

void state_outline(ImU32 fill, float rounding) {
  const bool dark = frame_state().dark;
  // Being active is not enough: a text field stays active while it is edited, long after the
  // button was released, and must not look pressed all that time.
  const bool pressed = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  if (!pressed && !ImGui::IsItemHovered()) return;
  const StateOutline o = pressed ? pressed_outline(dark) : hovered_outline(dark);
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float e = o.expansion;
  // The widget's own hairline becomes fill; the grown shape takes the outline.
  draw->AddRect(min, max, fill, rounding, 0, 1.0f);
  // The corners move out by the expansion and back in by half the stroke. With both expansion and
  // width at 1, they are passed half a pixel outside the item's rectangle.
  const float half = o.width * 0.5f;
  draw->AddRect(ImVec2(min.x - e + half, min.y - e + half), ImVec2(max.x + e - half, max.y + e - half), o.colour,
                rounding + e, 0, o.width);
}

void field_outline() { state_outline(ImGui::GetColorU32(ImGuiCol_FrameBg), ImGui::GetStyle().FrameRounding); }

void button_outline() { button_outline(ImGui::GetStyle().FrameRounding); }

void button_outline(float rounding) {
  state_outline(ImGui::GetColorU32(ImGui::IsItemActive() ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered), rounding);
}

StateOutline open_outline(bool dark) { return {dark ? rgb(0x3c3c3c) : rgb(0xa0a0a0), 1.0f, 0.0f}; }

void open_combo_outline(ImVec2 min, ImVec2 max) {
  const StateOutline o = open_outline(frame_state().dark);
  ImGui::GetWindowDrawList()->AddRect(min, max, o.colour, kOpenRadius, 0, o.width);
}

ImU32 hovered_text(bool dark) { return dark ? rgb(0xf0f0f0) : rgb(0x000000); }
ImU32 pressed_text(bool dark) { return dark ? rgb(0xffffff) : rgb(0x000000); }

StateText::StateText(const char* label) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // The id depends on the id stack as well as the label, so this object must be made under the
  // same stack as its widget, or neither state ever matches.
  const ImGuiID id = ImGui::GetID(label);
  const bool dark = frame_state().dark;
  if (g.ActiveId == id) {
    ImGui::PushStyleColor(ImGuiCol_Text, pressed_text(dark));
  } else if (g.HoveredIdPreviousFrame == id) {
    ImGui::PushStyleColor(ImGuiCol_Text, hovered_text(dark));
  } else {
    return;
  }
  pushed_ = true;
}

StateText::~StateText() {
  // The toolkit's colour stack must stay balanced, and the idle state pushed nothing.
  if (pushed_) ImGui::PopStyleColor();
}

bool state_button(const char* label, ImVec2 size) {
  bool clicked = false;
  {
    StateText state(label);
    clicked = ImGui::Button(label, size);
  }
  button_outline();
  return clicked;
}

StateCombo::StateCombo(const char* label, const char* preview, float width)
    : at_(ImGui::GetCursorScreenPos()), width_(width) {
  ImGui::SetNextItemWidth(width);
  {
    // Both helpers end with this inner scope, before the caller lists the entries, so the box's
    // text colour does not carry over to them. drawn() comes straight after BeginCombo because it
    // reads the last item's rectangle.
    TabStop stop(label, TabStopKind::Combo);
    StateText state(label);
    open_ = ImGui::BeginCombo(label, preview);
    stop.drawn(open_);
  }
  if (!open_) {
    field_outline();
    return;
  }
  // With the list open, the current window is the list itself, so the shadow takes the list's
  // rectangle and not the box's.
  current_popup_shadow();
}

StateCombo::~StateCombo() {
  if (!open_) return;
  // EndCombo may only follow a BeginCombo that returned true. It also makes the box's own window
  // current again, so the outline lands in that draw list.
  ImGui::EndCombo();
  open_combo_outline(at_, ImVec2(at_.x + width_, at_.y + ImGui::GetFrameHeight()));
}

// --- Text caret ----------------------------------------------------------------------

CaretLook caret_look(bool dark) { return {dark ? rgb(0xc0deff) : rgb(0x00537d), 2.0f}; }

// The vertex count before the field is drawn bounds the later search, so nothing drawn earlier can
// be taken for the caret.
CaretStyle::CaretStyle()
    : dark_(frame_state().dark), draw_(ImGui::GetWindowDrawList()), first_vertex_(draw_->VtxBuffer.Size) {}

namespace {

// The toolkit's caret is the last shape an active single-line field draws:
// a thin vertical line in the text colour. Its vertices, or none.
bool find_toolkit_caret(const ImDrawList& draw, int first, int* begin) {
  // Alpha is left out of the comparison because the soft edges of an antialiased line have the
  // text colour with alpha 0.
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text) & ~IM_COL32_A_MASK;
  const int size = draw.VtxBuffer.Size;
  // A textured line has 4 vertices, an untextured thin one 6.
  for (int n : {4, 6}) {
    if (size - n < first) continue;
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    bool same = true;
    for (int k = size - n; k < size && same; ++k) {
      same = (draw.VtxBuffer[k].col & ~IM_COL32_A_MASK) == text;
      lo = std::min(lo, draw.VtxBuffer[k].pos.x);
      hi = std::max(hi, draw.VtxBuffer[k].pos.x);
    }
    // The width limit turns down broader shapes in the text colour, such as a wide glyph.
    if (same && hi - lo <= 4.0f) {
      *begin = size - n;
      return true;
    }
  }
  return false;
}

bool caret_shown(ImGuiID id) {
  const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  // The toolkit sets its timer below zero after typing or moving, which keeps the caret visible
  // while the user works.
  if (state == nullptr || state->CursorAnim <= 0.0f) return true;
  // One cycle lasts 1 second: a timer of 1.3 leaves 0.3 and shows the caret, while 1.7 leaves 0.7
  // and hides it.
  return std::fmod(static_cast<double>(state->CursorAnim), 2.0 * kCaretBlinkHalf) < kCaretBlinkHalf;
}

}  // namespace

CaretStyle::~CaretStyle() {
  // Tests the last item, so this object must go out of scope before another item follows the
  // field.
  if (!ImGui::IsItemActive()) return;
  int begin = 0;
  if (!find_toolkit_caret(*draw_, first_vertex_, &begin)) return;
  ImVec2 min(FLT_MAX, FLT_MAX);
  ImVec2 max(-FLT_MAX, -FLT_MAX);
  for (int k = begin; k < draw_->VtxBuffer.Size; ++k) {
    ImDrawVert& v = draw_->VtxBuffer[k];
    min = ImMin(min, v.pos);
    max = ImMax(max, v.pos);
    v.col &= ~IM_COL32_A_MASK;  // hidden: ours replaces it
  }
  // Asked for before the hidden half returns below; otherwise, without input, nothing would bring
  // the caret back.
  want_frame_within(kCaretBlinkHalf);
  if (!caret_shown(ImGui::GetItemID())) return;
  const CaretLook look = caret_look(dark_);
  // A whole-number centre puts the sides of a 2-pixel caret on pixel edges: a line from 100 to 101
  // gives 100, and the caret spans 99 to 101.
  const float x = std::floor((min.x + max.x) * 0.5f);
  draw_->AddRectFilled(ImVec2(x - look.width * 0.5f, min.y + 0.5f), ImVec2(x + look.width * 0.5f, max.y - 0.5f),
                       look.colour);
}

// --- Tooltips and names that do not fit ----------------------------------------------

void item_tooltip(std::string_view text) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  TooltipWait& wait = tooltip_wait();
  const ImGuiID id = ImGui::GetItemID();
  const ImVec2 min = ImGui::GetItemRectMin();
  const double now = ImGui::GetTime();
  const int frame = ImGui::GetFrameCount();
  // Another item, or the same one after the pointer left it: the wait starts.
  if (wait.id != id || wait.min.x != min.x || wait.min.y != min.y || wait.frame < frame - 1) {
    wait = TooltipWait{id, min, now, frame, -1};
  }
  wait.frame = frame;
  // If the wait began at 10.0 and it is now 10.2, 0.3 seconds are left, and a frame is asked for
  // in that time even if the pointer never moves.
  const double left = kTooltipDelay - (now - wait.since);
  if (left > 0.0) {
    want_frame_within(left);
    return;
  }
  if (wait.shown_from < 0) wait.shown_from = frame;
  // If it first showed in frame 100, frames 100, 101 and 102 each ask for another, and 103 does
  // not.
  if (frame - wait.shown_from < kTooltipSettleFrames) want_frame_within(1.0 / 60.0);
  ImGui::BeginTooltip();
  // The end is passed because a string_view need not be null-terminated.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  // Must come before EndTooltip, while the tooltip is still the current window.
  current_popup_shadow();
  ImGui::EndTooltip();
}

std::string fit_with_ellipsis(std::string_view text, float width, bool* fits) {
  if (fits != nullptr) *fits = true;
  if (ImGui::CalcTextSize(text.data(), text.data() + text.size()).x <= width) return std::string(text);
  if (fits != nullptr) *fits = false;
  constexpr std::string_view kEllipsis = "\u2026";
  // Can be negative when the width is less than the ellipsis; then no character is kept and the
  // ellipsis alone is returned, wider than asked.
  const float room = width - ImGui::CalcTextSize(kEllipsis.data(), kEllipsis.data() + kEllipsis.size()).x;
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t next = pos;
    ov::uni::next_char(text, next);
    // Measures the whole prefix each time, not single characters, and accepts an exact fit. With a
    // width of 100 and an ellipsis of 10, prefixes up to 90 are kept.
    if (ImGui::CalcTextSize(text.data(), text.data() + next).x > room) break;
    // Only positions returned by next_char become the cut, so the text is not split at an
    // arbitrary byte.
    end = pos = next;
  }
  std::string out(ov::uni::trim_end(text.substr(0, end)));
  return out + std::string(kEllipsis);
}

}  // namespace tamsel
