// What the window draws of its look beyond Dear ImGui's own widgets: soft
// shadows behind windows and pop-ups, the outline each widget state has
// (colour, width and growth), the text caret's width, colour and blink, the
// delay before a tooltip shows, and names shortened with "…" to fit.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>

namespace tamsel {

// Seconds the pointer rests on an item before its tooltip shows.
inline constexpr double kTooltipDelay = 0.5;
// Seconds the caret is shown, then hidden, while a text field has the focus.
inline constexpr double kCaretBlinkHalf = 0.5;

// --- Per frame ----------------------------------------------------------------------

// Starts the look's share of a frame in a theme: forgets the wake-up the
// last frame asked for. Called after ImGui::NewFrame.
void begin_look_frame(bool dark);

// Asks for a frame within `seconds` even without input (a tooltip's delay
// running out, a spinner turning). The shortest request of a frame holds.
void want_frame_within(double seconds);
// The wait the frame asked for; a negative value when it asked for none.
double frame_wanted_within();

// Ends the frame's share: draws the shadows asked for into a full-window
// layer above the panels and below every floating window and pop-up (the
// layer is made in the first frame, after the panels, and keeps that place).
// Called once a frame after everything else is laid out.
void end_look_frame();

// --- Shadows ------------------------------------------------------------------------

struct Shadow {
  ImVec2 offset;
  float blur;
  unsigned alpha;  // of black, 0..255
};

// The shadow of a window (the About window) and of a pop-up (menus, combo
// lists, tooltips) in a theme.
Shadow window_shadow(bool dark);
Shadow popup_shadow(bool dark);

// Draws a soft shadow of a rounded rectangle as layered translucent
// rectangles: `blur` wide from its edge outwards and inwards, so that the
// layers add up to `alpha` inside. Into the shadow layer, when the frame ends.
void draw_shadow(ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow);
// The same into a given draw list (tests).
void draw_shadow(ImDrawList& draw, ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow);

// The shadow of the current window (between Begin and End), as a pop-up of
// the frame's theme.
void current_popup_shadow();

// --- Widget states -------------------------------------------------------------------

// Outline of a widget state: colour, width and how far the shape grows.
struct StateOutline {
  ImU32 colour;
  float width;
  float expansion;
};

// The outline of the hovered and of the pressed state in a theme.
StateOutline hovered_outline(bool dark);
StateOutline pressed_outline(bool dark);

// After a framed widget (button, text field, combo box): while it is hovered
// or pressed, its shape grows by the state's expansion in `fill` and takes
// the state's outline (of the frame's theme). `fill` is the widget's fill in
// that state.
void state_outline(ImU32 fill, float rounding);

// state_outline with the toolkit's own fill: after a text field or combo box
// (its frame background), and after a button (its pressed colour while it is
// held, else its hovered one). The corner radius is the style's frame
// rounding unless given.
void field_outline();
void button_outline();
void button_outline(float rounding);

// The outline of an open combo box (its list is shown) in a theme: no
// growth, corner radius 2.
StateOutline open_outline(bool dark);
inline constexpr float kOpenRadius = 2.0f;

// Around the frame of a combo box whose list is open, drawn after EndCombo
// in the frame's theme.
void open_combo_outline(ImVec2 min, ImVec2 max);

// The text colour of a hovered and of a pressed widget in a theme.
ImU32 hovered_text(bool dark);
ImU32 pressed_text(bool dark);

// Around a button or combo box whose label is `label`: its text takes the
// hovered or pressed colour of the frame's theme while the pointer was on it
// or pressed it in the frame before (the toolkit tells the state only after
// the widget is drawn).
class StateText {
 public:
  explicit StateText(const char* label);
  ~StateText();
  StateText(const StateText&) = delete;
  StateText& operator=(const StateText&) = delete;

 private:
  bool pushed_ = false;
};

// A button of the toolkit with its states' text colour (StateText) and
// outline (button_outline).
bool state_button(const char* label, ImVec2 size = ImVec2(0.0f, 0.0f));

// A combo box of the toolkit, `width` wide at the cursor, with its states'
// text colour (StateText) and outline (field_outline) while its list is
// closed, and a stop of the tab order. While the list is open (open() is
// true; the entries are listed then), the list has a pop-up's shadow, and on
// leaving the scope the list ends and the box takes the open outline.
class StateCombo {
 public:
  StateCombo(const char* label, const char* preview, float width);
  ~StateCombo();
  StateCombo(const StateCombo&) = delete;
  StateCombo& operator=(const StateCombo&) = delete;
  bool open() const { return open_; }

 private:
  ImVec2 at_;
  float width_;
  bool open_ = false;
};

// --- Text caret ----------------------------------------------------------------------

// Around one text field: replaces the toolkit's 1-pixel caret with one of
// the theme's width and colour that blinks 0.5 s on, 0.5 s off. The toolkit
// must draw its caret without blinking (io.ConfigInputTextCursorBlink off).
class CaretStyle {
 public:
  CaretStyle();  // in the frame's theme
  ~CaretStyle();
  CaretStyle(const CaretStyle&) = delete;
  CaretStyle& operator=(const CaretStyle&) = delete;

 private:
  bool dark_;
  ImDrawList* draw_;
  int first_vertex_;
};

struct CaretLook {
  ImU32 colour;
  float width;
};
CaretLook caret_look(bool dark);

// --- Tooltips and names that do not fit ----------------------------------------------

// Shows `text` as the last item's tooltip once the pointer has rested on it
// for kTooltipDelay seconds (a frame is asked for when the delay runs out).
void item_tooltip(std::string_view text);

// `text` as it fits in `width` at the current font: whole when it fits, else
// cut after as many characters as fit with "…" and fits set to false.
std::string fit_with_ellipsis(std::string_view text, float width, bool* fits = nullptr);

}  // namespace tamsel
