// Editing in the window's text fields with keys as GLFW reports them: the
// input queue's frames, undo after the program has written a field's text,
// the key sequences that once stopped the program, and keys typed in the
// frame of a click or before a field has taken the focus.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <variant>
#include <vector>

#include "desktop/app/actions.h"
#include "desktop/program/input_queue.h"
#include "tests/desktop/editing_fixture.h"

namespace tamsel {
namespace {

// --- The input queue's frames ---------------------------------------------------------

// What each frame is handed, written as the keys held down (of those the
// cases use), the characters typed, the window's own keys counted, and the
// pointer of a button.
class QueueFrames : public EditingWindow {
 protected:
  std::vector<std::string> frames_handed(int count) {
    std::vector<std::string> out;
    ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < count; ++i) {
      queue_.deliver(io, gui_);
      queue_.apply_mouse(io);
      std::string shown;
      for (const auto& [key, name] : kNamed) {
        if (io.KeysDown[key]) shown += std::string(name) + " ";
      }
      if (io.KeyCtrl) shown += "(ctrl) ";
      for (const ImWchar c : io.InputQueueCharacters) shown += static_cast<char>(c);
      io.InputQueueCharacters.resize(0);
      if (gui_.ctrl_k_presses > 0) shown += "ctrl+k ";
      gui_.ctrl_k_presses = 0;
      if (io.MouseDown[0]) {
        shown += "button@" + std::to_string(static_cast<int>(io.MousePos.x)) + "," +
                 std::to_string(static_cast<int>(io.MousePos.y));
      }
      out.push_back(shown);
    }
    return out;
  }

  static constexpr std::pair<int, const char*> kNamed[] = {{GLFW_KEY_LEFT_CONTROL, "ctrl"},
                                                           {GLFW_KEY_A, "a"},
                                                           {GLFW_KEY_V, "v"},
                                                           {GLFW_KEY_HOME, "home"},
                                                           {GLFW_KEY_ENTER, "enter"}};
};

TEST_F(QueueFrames, EachFrameTakesWhatItCanTellApart) {
  // Ctrl+A, then "Pho" typed before the next frame: the A is seen with Ctrl
  // held, the letters without it.
  queue_.key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS, 0);
  queue_.key(GLFW_KEY_A, GLFW_PRESS, GLFW_MOD_CONTROL);
  queue_.key(GLFW_KEY_A, GLFW_RELEASE, GLFW_MOD_CONTROL);
  queue_.key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE, GLFW_MOD_CONTROL);
  for (const char c : std::string("Pho")) queue_.character(static_cast<unsigned char>(c));
  EXPECT_EQ(frames_handed(3), (std::vector<std::string>{"ctrl a (ctrl) ", "Pho", ""}));
  EXPECT_TRUE(queue_.empty());

  // Letters typed with their keys: one frame.
  for (const char c : std::string("qqz")) {
    const int key = GLFW_KEY_A + (c - 'a');
    queue_.key(key, GLFW_PRESS, 0);
    queue_.character(static_cast<unsigned char>(c));
    queue_.key(key, GLFW_RELEASE, 0);
  }
  EXPECT_EQ(frames_handed(2), (std::vector<std::string>{"qqz", ""}));

  // Ctrl held in a frame of its own, then V pressed and Ctrl let go before
  // V: V is seen with Ctrl held (a paste).
  queue_.key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS, 0);
  EXPECT_EQ(frames_handed(1), (std::vector<std::string>{"ctrl (ctrl) "}));
  queue_.key(GLFW_KEY_V, GLFW_PRESS, GLFW_MOD_CONTROL);
  queue_.key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE, GLFW_MOD_CONTROL);
  queue_.key(GLFW_KEY_V, GLFW_RELEASE, 0);
  EXPECT_EQ(frames_handed(2), (std::vector<std::string>{"ctrl v (ctrl) ", ""}));

  // Characters, then Home, then a character: Home acts between them (the
  // toolkit reads a frame's characters before its keys).
  queue_.character('a');
  queue_.character('b');
  queue_.key(GLFW_KEY_HOME, GLFW_PRESS, 0);
  queue_.key(GLFW_KEY_HOME, GLFW_RELEASE, 0);
  queue_.character('c');
  EXPECT_EQ(frames_handed(3), (std::vector<std::string>{"home ab", "c", ""}));

  // A click stands alone; what was typed in its frame follows it, after the
  // frame that may open a page from the released button.
  queue_.button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, ImVec2(10.0f, 20.0f));
  queue_.button(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, ImVec2(10.0f, 20.0f));
  queue_.character('x');
  EXPECT_EQ(frames_handed(4), (std::vector<std::string>{"button@10,20", "", "", "x"}));

  // Ctrl+K is the window's own key, in order with the others; so is Enter's
  // frame followed by one that waits.
  queue_.key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS, 0);
  queue_.key(GLFW_KEY_K, GLFW_PRESS, GLFW_MOD_CONTROL);
  queue_.key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE, GLFW_MOD_CONTROL);
  queue_.key(GLFW_KEY_ENTER, GLFW_PRESS, 0);
  queue_.key(GLFW_KEY_ENTER, GLFW_RELEASE, 0);
  queue_.character('y');
  EXPECT_EQ(frames_handed(6),
            (std::vector<std::string>{"ctrl (ctrl) ", "ctrl (ctrl) ctrl+k ", "enter ", "enter ", "y", ""}));
  EXPECT_TRUE(queue_.empty());
}

// --- Undo after the program wrote the text ---------------------------------------------

// Keys of a sequence: a key with modifiers, a text typed, or a click on the
// page's margin.
struct KeyStep {
  int key;
  int mods = 0;
};
struct TextStep {
  const char* text;
};
struct ClickStep {};
using EditStep = std::variant<KeyStep, TextStep, ClickStep>;

class Editing : public EditingWindow {
 protected:
  void send(App& app, const EditStep& step) {
    if (const auto* k = std::get_if<KeyStep>(&step)) tap(k->key, k->mods);
    if (const auto* t = std::get_if<TextStep>(&step)) type(t->text);
    if (std::holds_alternative<ClickStep>(step)) click_at(page_margin());
    run(app);
  }

  // Replays the steps one by one; after each, the field being edited shows
  // the App's text.
  void replay(App& app, const std::vector<EditStep>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      send(app, steps[i]);
      const std::vector<Field> all = fields(app);
      if (const Field* f = edited(all)) {
        ASSERT_EQ(edit_record().text, *f->text) << f->name << " after step " << i;
      }
    }
  }

  static constexpr int kCtrl = GLFW_MOD_CONTROL;
  static constexpr int kShift = GLFW_MOD_SHIFT;
  static constexpr int kAlt = GLFW_MOD_ALT;
};

// Ctrl+K, "abcdefghij", Escape (the box empties), "xy", a click on the page,
// Ctrl+K, Delete, Ctrl+Z: the undo brings back no text written over, whatever
// the box held when it took the focus.
TEST_F(Editing, UndoNeverBringsBackTheTextEscapeEmptied) {
  for (const char* held : {"", "ener"}) {
    App app = create(std::nullopt);
    app.search_text = held;
    frame(app);
    send(app, KeyStep{GLFW_KEY_K, kCtrl});
    send(app, TextStep{"abcdefghij"});
    EXPECT_EQ(app.search_text, std::string(held) + "abcdefghij") << "every letter reached the box";
    replay(app, {KeyStep{GLFW_KEY_ESCAPE}, TextStep{"xy"}, ClickStep{}, KeyStep{GLFW_KEY_K, kCtrl},
                 KeyStep{GLFW_KEY_DELETE}, KeyStep{GLFW_KEY_Z, kCtrl}});
    EXPECT_TRUE(app.search_text.empty() || app.search_text == "xy") << "[" << held << "]: " << app.search_text;
    // Redo has nothing to bring back either, and the box edits its own text.
    replay(app, {KeyStep{GLFW_KEY_Y, kCtrl}, TextStep{"q"}, KeyStep{GLFW_KEY_Z, kCtrl}, KeyStep{GLFW_KEY_Z, kCtrl}});
    EXPECT_TRUE(app.search_text.empty() || app.search_text == "xy") << "[" << held << "]: " << app.search_text;
  }
}

// The two sequences that stopped the program, each after keys that the
// report leaves out ("…"), as a student might have typed them on that page:
// a query that opened the page, then the search box taken again.
TEST_F(Editing, TheRecordedSequencesLeaveTheProgramEditing) {
  {
    App app = create(std::nullopt);
    frame(app);
    replay(app, {KeyStep{GLFW_KEY_K, kCtrl}, TextStep{"semi-empirical"}, KeyStep{GLFW_KEY_ENTER},
                 KeyStep{GLFW_KEY_K, kCtrl}, TextStep{" mass"}});
    ASSERT_NE(app.capability_page(), nullptr);
    EXPECT_EQ(app.capability_page()->key, "semi_empirical_mass_formula");
    replay(app, {KeyStep{GLFW_KEY_ESCAPE}, KeyStep{GLFW_KEY_PAGE_UP}, KeyStep{GLFW_KEY_HOME, kShift},
                 TextStep{"CNOT01"}, KeyStep{GLFW_KEY_ENTER, kAlt}, KeyStep{GLFW_KEY_F1}, KeyStep{GLFW_KEY_V, kCtrl},
                 KeyStep{GLFW_KEY_ENTER, kAlt}, KeyStep{GLFW_KEY_HOME, kShift}, ClickStep{}, KeyStep{GLFW_KEY_DOWN},
                 KeyStep{GLFW_KEY_PAGE_UP}, KeyStep{GLFW_KEY_Z, kCtrl}, KeyStep{GLFW_KEY_DELETE},
                 KeyStep{GLFW_KEY_ENTER, kAlt}, KeyStep{GLFW_KEY_K, kCtrl}, KeyStep{GLFW_KEY_DELETE},
                 KeyStep{GLFW_KEY_Z, kCtrl}});
    EXPECT_EQ(app.search_text, "") << "Escape emptied it; nothing typed since";
  }
  {
    App app = create(std::nullopt);
    frame(app);
    replay(app, {KeyStep{GLFW_KEY_K, kCtrl}, TextStep{"thermal de broglie wavelength"}, KeyStep{GLFW_KEY_ENTER}});
    ASSERT_NE(app.capability_page(), nullptr);
    EXPECT_EQ(app.capability_page()->key, "thermal_de_broglie_wavelength");
    replay(app, {KeyStep{GLFW_KEY_K, kCtrl},     KeyStep{GLFW_KEY_ESCAPE},     KeyStep{GLFW_KEY_END},
                 KeyStep{GLFW_KEY_A, kCtrl},     TextStep{"wavelength"},       KeyStep{GLFW_KEY_F1},
                 KeyStep{GLFW_KEY_ENTER, kAlt},  KeyStep{GLFW_KEY_PAGE_UP},    KeyStep{GLFW_KEY_ENTER, kCtrl},
                 KeyStep{GLFW_KEY_X, kCtrl},     TextStep{"-273.149999 degC"}, KeyStep{GLFW_KEY_K, kCtrl},
                 KeyStep{GLFW_KEY_ENTER, kCtrl}, KeyStep{GLFW_KEY_DELETE},     KeyStep{GLFW_KEY_SPACE},
                 KeyStep{GLFW_KEY_C, kCtrl},     KeyStep{GLFW_KEY_Z, kCtrl},   KeyStep{GLFW_KEY_Z, kCtrl},
                 KeyStep{GLFW_KEY_DELETE},       KeyStep{GLFW_KEY_SPACE},      KeyStep{GLFW_KEY_K, kCtrl},
                 KeyStep{GLFW_KEY_BACKSPACE},    KeyStep{GLFW_KEY_Z, kCtrl},   KeyStep{GLFW_KEY_K, kCtrl}});
    EXPECT_TRUE(app.search_text.empty() || app.search_text == " ") << app.search_text;
  }
}

// A field being edited whose text the program writes goes on from the new
// text: its undo holds nothing from before, typing goes on at its end, and
// Escape puts it back.
TEST_F(Editing, AFieldWhoseTextTheProgramWritesEditsTheNewText) {
  App app = create("brellan/lorentz_factor");
  settle(app);
  replay(app, {KeyStep{GLFW_KEY_K, kCtrl}, KeyStep{GLFW_KEY_TAB}, TextStep{"abc"}});
  std::string& v = app.capability_page()->form.rows[0].value;
  ASSERT_EQ(edited(fields(app))->name, "v");
  ASSERT_EQ(v, "abc");
  v = "0.6 c";  // as the program would, between two frames
  replay(app, {KeyStep{GLFW_KEY_Z, kCtrl}, KeyStep{GLFW_KEY_Z, kCtrl}});
  EXPECT_EQ(v, "0.6 c");
  send(app, TextStep{"x"});
  EXPECT_EQ(v, "0.6 cx");
  send(app, KeyStep{GLFW_KEY_Z, kCtrl});
  EXPECT_EQ(v, "0.6 c") << "the user's own edit is undone";
  replay(app, {TextStep{"yz"}, KeyStep{GLFW_KEY_ESCAPE}});
  EXPECT_EQ(v, "0.6 c");
}

// Reset, and a page opened over another whose first field has the same
// place and symbol (and the same worked example): the field's undo brings
// back none of the texts written over (an undo step past the end of the new
// page's text once stopped the program).
TEST_F(Editing, UndoAfterResetOrANewPageKeepsTheTextShown) {
  App app = create("brellan/rest_energy");
  settle(app);
  std::string* m = &app.capability_page()->form.rows[0].value;
  const std::string example = *m;
  replay(app, {KeyStep{GLFW_KEY_K, kCtrl}, KeyStep{GLFW_KEY_TAB}, TextStep{"2 kg"}});
  ASSERT_EQ(edited(fields(app))->name, "m");
  const ImVec2 m_at = caret_point();
  EXPECT_EQ(*m, "2 kg") << "Tab selected the example";
  // Reset, reached by Tab from the field; then the field again and undo.
  for (int i = 0; i < 8 && *m != example; ++i) {
    send(app, KeyStep{GLFW_KEY_TAB});
    if (ImGui::GetCurrentContext()->NavId == central_item("Reset")) send(app, KeyStep{GLFW_KEY_ENTER});
  }
  ASSERT_EQ(*m, example) << "Reset was reached";
  click_at(m_at);
  run(app);
  ASSERT_NE(edited(fields(app)), nullptr);
  ASSERT_EQ(edited(fields(app))->name, "m");
  replay(app, {KeyStep{GLFW_KEY_Z, kCtrl}, KeyStep{GLFW_KEY_Z, kCtrl}, KeyStep{GLFW_KEY_Y, kCtrl}});
  EXPECT_EQ(*m, example);

  // The field is left with edits of its own past the end of the new page's
  // text; the new page's field is clicked (no other field is edited in
  // between).
  const ImGuiID m_id = edited(fields(app))->id;
  replay(app, {KeyStep{GLFW_KEY_END}, TextStep{" and a tail of twenty"}, ClickStep{}});
  open_capability(app, gui_, kModelId, "relativistic_momentum_energy", false);
  frame(app);
  m = &app.capability_page()->form.rows[0].value;
  ASSERT_EQ(app.capability_page()->form.rows[0].symbol, "m");
  ASSERT_EQ(fields(app)[2].id, m_id) << "the same field's place";
  const std::string shown = *m;
  const std::optional<ImVec2> at = find_on_line(app, m_id, m_at.x, 100.0f, 840.0f);
  ASSERT_TRUE(at.has_value());
  click_at(*at);
  replay(app, {KeyStep{GLFW_KEY_Z, kCtrl}, KeyStep{GLFW_KEY_Z, kCtrl}});
  ASSERT_EQ(edited(fields(app))->name, "m");
  EXPECT_EQ(*m, shown);
}

// --- Keys typed ahead of the focus ---------------------------------------------------

// All of it queued before one frame, as a busy machine delivers it: a click
// on the ask box, Ctrl+A and a new question; Ctrl+K and a query; Tab from
// the search box into the form and a value; a question that lacks an input,
// asked with Enter, and the value for the field it points to (the field
// takes the focus a frame after the page opens).
TEST_F(Editing, KeysTypedInTheFrameOfAClickOrBeforeTheFocusReachTheField) {
  App app = create(std::nullopt, "light", "Photon energy: lam = 404 nm");
  settle(app);
  const ImVec2 ask_at = ask_point(app);

  click_at(ask_at);
  tap(GLFW_KEY_A, kCtrl);
  type("Photon energy: lam = 405 nm");
  run(app);
  EXPECT_EQ(app.ask_text, "Photon energy: lam = 405 nm");

  tap(GLFW_KEY_K, kCtrl);
  type("doppler");
  run(app);
  EXPECT_EQ(app.search_text, "doppler");

  // (Tab's release never reaches the queue, and "." comes without a key.)
  tap(GLFW_KEY_TAB);
  type(".25");
  run(app);
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->form.rows[0].value, ".25");

  click_at(ask_at);
  tap(GLFW_KEY_A, kCtrl);
  type("probability that a particle in the ground state of a box is found between 0.25 L and 0.75 L");
  tap(GLFW_KEY_ENTER);
  type("2e-30");
  run(app);
  ASSERT_NE(app.capability_page(), nullptr);
  const std::vector<Field> all = fields(app);
  const Field* f = edited(all);
  ASSERT_NE(f, nullptr) << "the page points to the missing input";
  EXPECT_EQ(*f->text, "2e-30") << f->name;
}

}  // namespace
}  // namespace tamsel
