// A random sequence of editing keys, clicks and typed texts, drawn from a
// fixed start, over every kind of field of the window: the search box, the ask box, and the form
// fields of the capabilities it opens on the way (by the search box and by
// questions asked). After every step the program still runs, the field being
// edited shows the App's text, every other field keeps its text, and the
// edited one holds what the keys make of its text; an undo or a redo gives a
// text the field showed since the program last wrote it, never one written
// over.
//
// Run on its own by CTest (test_desktop_window_random_keys); a failure names
// the start of the draws, the step and the steps before it.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/desktop/editing_fixture.h"
#include "tests/xorshift.h"

namespace tamsel {
namespace {

enum class Act {
  Type,
  BackSpace,
  Delete,
  Home,
  End,
  Left,
  Right,
  ShiftHome,
  ShiftEnd,
  SelectAll,
  Copy,
  Cut,
  Paste,
  Undo,
  Redo,
  Escape,
  Enter,
  AltEnter,
  CtrlEnter,
  Space,
  Tab,
  TabBack,
  CtrlK,
  PageUp,
  F1,
  Up,
  Down,
  ClickField,
  ClickPage,
  ClickAsk,
  Open,
  Ask
};

struct Weighted {
  Act act;
  int weight;
  const char* name;
};

constexpr Weighted kActs[] = {
    {Act::Type, 22, "type"},
    {Act::BackSpace, 8, "BackSpace"},
    {Act::Delete, 6, "Delete"},
    {Act::Home, 3, "Home"},
    {Act::End, 3, "End"},
    {Act::Left, 3, "Left"},
    {Act::Right, 3, "Right"},
    {Act::ShiftHome, 2, "Shift+Home"},
    {Act::ShiftEnd, 2, "Shift+End"},
    {Act::SelectAll, 4, "Ctrl+A"},
    {Act::Copy, 3, "Ctrl+C"},
    {Act::Cut, 3, "Ctrl+X"},
    {Act::Paste, 4, "Ctrl+V"},
    {Act::Undo, 8, "Ctrl+Z"},
    {Act::Redo, 4, "Ctrl+Y"},
    {Act::Escape, 4, "Escape"},
    {Act::Enter, 3, "Enter"},
    {Act::AltEnter, 1, "Alt+Enter"},
    {Act::CtrlEnter, 2, "Ctrl+Enter"},
    {Act::Space, 2, "Space"},
    {Act::Tab, 5, "Tab"},
    {Act::TabBack, 2, "Shift+Tab"},
    {Act::CtrlK, 4, "Ctrl+K"},
    {Act::PageUp, 1, "PageUp"},
    {Act::F1, 1, "F1"},
    {Act::Up, 1, "Up"},
    {Act::Down, 1, "Down"},
    {Act::ClickField, 6, "click a field"},
    {Act::ClickPage, 2, "click the page"},
    {Act::Open, 1, "open"},
    {Act::Ask, 1, "ask"},
};

// The moves that take a field.
constexpr Act kTakeField[] = {Act::ClickField, Act::ClickField, Act::ClickField, Act::Tab, Act::Tab, Act::CtrlK};

// Queries that open a capability from the search box, and questions for the
// ask box (answered, or lacking an input that the page then points to).
constexpr const char* kQueries[] = {"semi-empirical mass",  "thermal de broglie", "doppler",      "photon energy",
                                    "barrier transmission", "lorentz factor",     "nuclide decay"};
constexpr const char* kQuestions[] = {"Thermal de Broglie wavelength: T = 300 K", "Semi-empirical mass formula: Z = 26",
                                      "Photon energy: lam = 404 nm", "Time dilation: t0 = 1 s, v = 0.6 c"};
// What random typing draws from: digits and letters (with their keys, some
// with Shift), signs, and characters of other layouts.
constexpr const char* kPieces[] = {"0", "1", "2", "7", "9", ".",      "e",      "E",      "-",   " ",  "c", "m",
                                   "s", "K", "n", "x", "Z", "\u00b5", "\u00b0", "\u2212", "deg", "nm", "eV"};

struct Move {
  Act act;
  std::string text;  // what is typed
};

// --- The editor, as the toolkit's edits a single line ------------------------------------

std::u16string to_utf16(const std::string& text) {
  std::u16string out;
  for (const char* s = text.c_str(); *s != '\0';) {
    unsigned int c = 0;
    s += ImTextCharFromUtf8(&c, s, nullptr);
    out.push_back(static_cast<char16_t>(c));
  }
  return out;
}

std::string to_utf8(const std::u16string& text) {
  std::string out;
  char buffer[5];
  for (const char16_t c : text) out += ImTextCharToUtf8(buffer, c);
  return out;
}

// One field's text, caret and selection, with the texts it shows on the way
// (each of which an undo step may bring back).
struct Editor {
  std::u16string text;
  std::size_t cursor, from, to;
  std::vector<std::string> shown;

  std::string described;  // the caret and selection it started from

  explicit Editor(const EditRecord& r)
      : text(to_utf16(r.text)),
        cursor(static_cast<std::size_t>(r.cursor)),
        from(static_cast<std::size_t>(r.select_start)),
        to(static_cast<std::size_t>(r.select_end)),
        described("caret " + std::to_string(cursor) + ", selected " + std::to_string(from) + " to " +
                  std::to_string(to)) {}

  std::u16string selected() const { return from < to ? text.substr(from, to - from) : text; }
  void erase(std::size_t at, std::size_t n) {
    text.erase(at, n);
    cursor = from = to = at;
    shown.push_back(to_utf8(text));
  }
  void erase_selection() {
    if (from < to) erase(from, to - from);
  }
  void insert(const std::u16string& piece) {
    erase_selection();
    for (const char16_t c : piece) {
      text.insert(cursor++, 1, c);
      shown.push_back(to_utf8(text));
    }
  }
  void back_space() {
    if (from < to) return erase_selection();
    if (cursor > 0) erase(cursor - 1, 1);
  }
  void forward_delete() {
    if (from < to) return erase_selection();
    if (cursor < text.size()) erase(cursor, 1);
  }
};

// The text an edit makes of the field being edited, when the keys decide it
// (not an undo, a redo or Escape); what a copy or cut puts on the clipboard.
std::optional<std::string> edited_text(Act act, const std::string& typed, const std::string& clipboard, Editor& e,
                                       std::optional<std::string>& copied) {
  switch (act) {
    case Act::Type: e.insert(to_utf16(typed)); break;
    case Act::Space: e.insert(u" "); break;
    case Act::BackSpace: e.back_space(); break;
    case Act::Delete: e.forward_delete(); break;
    case Act::Copy: copied = to_utf8(e.selected()); break;
    case Act::Cut:
      copied = to_utf8(e.selected());
      if (e.from < e.to) {
        e.erase_selection();
      } else {
        e.erase(0, e.text.size());
      }
      break;
    case Act::Paste:
      if (!clipboard.empty()) e.insert(to_utf16(clipboard));
      break;
    case Act::Undo:
    case Act::Redo:
    case Act::Escape: return std::nullopt;
    default: break;
  }
  return to_utf8(e.text);
}

// --- The run ------------------------------------------------------------------------------

class RandomKeys : public EditingWindow {
 protected:
  static constexpr std::uint64_t kFirstDraw = 0x7a3e5c2b19d04f61u;
  static constexpr int kSteps = 5200;

  // The next move: a planned one, else one drawn by the weights; with no
  // field being edited, every second one takes a field.
  Move draw(bool editing) {
    if (!planned_.empty()) {
      Move m = planned_.front();
      planned_.pop_front();
      return m;
    }
    const Act act = !editing && random_() % 2 == 0 ? kTakeField[random_() % std::size(kTakeField)] : drawn_act();
    if (act == Act::Open) plan({Act::CtrlK, ""}, pick_of(kQueries));
    if (act == Act::Ask) plan({Act::ClickAsk, ""}, pick_of(kQuestions));
    if (act == Act::Open || act == Act::Ask) return draw(editing);
    Move m{act, {}};
    if (m.act == Act::Type) {
      const std::uint64_t pieces = 1 + random_() % 4;
      for (std::uint64_t i = 0; i < pieces; ++i) m.text += kPieces[random_() % std::size(kPieces)];
    }
    return m;
  }

  Act drawn_act() {
    int total = 0;
    for (const Weighted& w : kActs) total += w.weight;
    int pick = static_cast<int>(random_() % static_cast<std::uint64_t>(total));
    for (const Weighted& w : kActs) {
      if (pick < w.weight) return w.act;
      pick -= w.weight;
    }
    return Act::Type;
  }

  template <std::size_t N>
  const char* pick_of(const char* const (&list)[N]) {
    return list[random_() % N];
  }

  // A field taken, everything in it selected, a text typed, and Enter.
  void plan(Move take, const char* text) {
    planned_.push_back(take);
    planned_.push_back({Act::SelectAll, ""});
    planned_.push_back({Act::Type, text});
    planned_.push_back({Act::Enter, ""});
  }

  static const char* name(Act act) {
    for (const Weighted& w : kActs) {
      if (w.act == act) return w.name;
    }
    return act == Act::ClickAsk ? "click the ask box" : "?";
  }

  // A key with modifiers as a busy machine may bring it: the modifiers in
  // a frame of their own, or let go before the key.
  void chord(App& app, int key, int mods) {
    const std::uint64_t way = random_() % 4;
    const bool modifiers_first = (way & 1) != 0;
    press_modifiers(mods);
    if ((way & 2) != 0) queued_frame(app);
    queue_.key(key, GLFW_PRESS, mods);
    if (!modifiers_first) queue_.key(key, GLFW_RELEASE, mods);
    release_modifiers(mods);
    if (modifiers_first) queue_.key(key, GLFW_RELEASE, 0);
  }

  // The keys of a move, handed over.
  void perform(App& app, const Move& m) {
    switch (m.act) {
      case Act::Type: type(m.text); break;
      case Act::BackSpace: tap(GLFW_KEY_BACKSPACE); break;
      case Act::Delete: tap(GLFW_KEY_DELETE); break;
      case Act::Home: tap(GLFW_KEY_HOME); break;
      case Act::End: tap(GLFW_KEY_END); break;
      case Act::Left: tap(GLFW_KEY_LEFT); break;
      case Act::Right: tap(GLFW_KEY_RIGHT); break;
      case Act::ShiftHome: chord(app, GLFW_KEY_HOME, GLFW_MOD_SHIFT); break;
      case Act::ShiftEnd: chord(app, GLFW_KEY_END, GLFW_MOD_SHIFT); break;
      case Act::SelectAll: chord(app, GLFW_KEY_A, GLFW_MOD_CONTROL); break;
      case Act::Copy: chord(app, GLFW_KEY_C, GLFW_MOD_CONTROL); break;
      case Act::Cut: chord(app, GLFW_KEY_X, GLFW_MOD_CONTROL); break;
      case Act::Paste: chord(app, GLFW_KEY_V, GLFW_MOD_CONTROL); break;
      case Act::Undo: chord(app, GLFW_KEY_Z, GLFW_MOD_CONTROL); break;
      case Act::Redo: chord(app, GLFW_KEY_Y, GLFW_MOD_CONTROL); break;
      case Act::Escape: tap(GLFW_KEY_ESCAPE); break;
      case Act::Enter: tap(GLFW_KEY_ENTER); break;
      case Act::AltEnter: chord(app, GLFW_KEY_ENTER, GLFW_MOD_ALT); break;
      case Act::CtrlEnter: chord(app, GLFW_KEY_ENTER, GLFW_MOD_CONTROL); break;
      case Act::Space: type(" "); break;
      case Act::Tab: tap(GLFW_KEY_TAB); break;
      case Act::TabBack: chord(app, GLFW_KEY_TAB, GLFW_MOD_SHIFT); break;
      case Act::CtrlK: chord(app, GLFW_KEY_K, GLFW_MOD_CONTROL); break;
      case Act::PageUp: tap(GLFW_KEY_PAGE_UP); break;
      case Act::F1: tap(GLFW_KEY_F1); break;
      case Act::Up: tap(GLFW_KEY_UP); break;
      case Act::Down: tap(GLFW_KEY_DOWN); break;
      case Act::ClickField: click_at(field_point(app)); break;
      case Act::ClickPage: click_at(page_margin()); break;
      case Act::ClickAsk: click_at(ask_at_); break;
      case Act::Open:
      case Act::Ask: break;
    }
    run(app);
  }

  // A field whose place is known and which the pointer finds there, else
  // the page's margin.
  ImVec2 field_point(App& app) {
    if (places_.empty()) return page_margin();
    auto it = places_.begin();
    std::advance(it, static_cast<long>(random_() % places_.size()));
    const auto [id, at] = *it;
    ImGui::GetIO().MousePos = at;
    frame(app);
    if (ImGui::GetCurrentContext()->HoveredId == id) return at;
    places_.erase(id);
    return page_margin();
  }

  // Whether the move may have the program write texts: Enter or Space
  // pressing what has the focus (a search hit, a question, Reset, a link;
  // typed text holds the Space key).
  static bool program_writes(const Move& m, const Field* edited_before) {
    const bool enter = m.act == Act::Enter || m.act == Act::AltEnter;
    if (edited_before == nullptr) return enter || m.text.find(' ') != std::string::npos || m.act == Act::Space;
    return enter && (edited_before->name == "search" || edited_before->name == "ask");
  }

  // One step with its checks.
  void step(App& app, const Move& m) {
    const std::vector<Field> before = fields(app);
    std::map<ImGuiID, std::string> texts;
    for (const Field& f : before) texts[f.id] = *f.text;
    const Field* was = edited(before);
    const ImGuiID was_id = was != nullptr ? was->id : 0;
    const std::string was_name = was != nullptr ? was->name : "";
    std::optional<Editor> editor;
    if (was != nullptr) editor.emplace(edit_record());
    const char* clipboard = ImGui::GetClipboardText();
    const std::string pasted = clipboard != nullptr ? clipboard : "";
    const bool program = program_writes(m, was);

    perform(app, m);
    const std::vector<Field> after = fields(app);
    const Field* now = edited(after);
    if (now != nullptr) {
      ASSERT_EQ(edit_record().text, *now->text) << "the field being edited shows the App's text";
    }
    if (program) {
      places_.clear();
      for (const Field& f : after) {
        if (texts.count(f.id) == 0 || texts[f.id] != *f.text) seen_[f.id] = {*f.text};
      }
    } else {
      ASSERT_NO_FATAL_FAILURE(check_user_step(m, after, texts, was_id, was_name, editor, pasted));
    }
    if (now != nullptr && now->id != was_id) started_[now->id] = *now->text;
    if (now != nullptr) places_[now->id] = caret_point();
  }

  void check_user_step(const Move& m, const std::vector<Field>& after, std::map<ImGuiID, std::string>& texts,
                       ImGuiID was_id, const std::string& was_name, std::optional<Editor>& editor,
                       const std::string& pasted) {
    for (const Field& f : after) {
      if (f.id != was_id) {
        ASSERT_EQ(*f.text, texts[f.id]) << f.name << " keeps its text";
      }
    }
    if (!editor) return;
    const Field* f = field_with(after, was_id);
    ASSERT_NE(f, nullptr) << was_name << " is still there";
    std::set<std::string>& seen = seen_[was_id];
    seen.insert(texts[was_id]);
    std::optional<std::string> copied;
    const std::optional<std::string> expected = edited_text(m.act, m.text, pasted, *editor, copied);
    if (expected) {
      ASSERT_EQ(*f->text, *expected) << was_name << " held [" << texts[was_id] << "], " << editor->described;
    } else if (m.act == Act::Escape) {
      ASSERT_EQ(*f->text, was_name == "search" ? std::string() : started_[was_id]) << was_name;
    } else {
      ASSERT_EQ(seen.count(*f->text), 1u) << was_name << ": " << name(m.act) << " gave a text it never showed";
    }
    if (copied) {
      const char* clipboard = ImGui::GetClipboardText();
      ASSERT_EQ(clipboard != nullptr ? clipboard : "", *copied) << "on the clipboard";
    }
    if (m.act == Act::Escape && was_name == "search") seen.clear();
    seen.insert(editor->shown.begin(), editor->shown.end());
    seen.insert(*f->text);
  }

  std::string trail() const {
    std::string out;
    for (const std::string& s : trail_) out += "\n  " + s;
    return out;
  }

  ov::testing_random::Xorshift64 random_{kFirstDraw};
  std::deque<Move> planned_;
  std::map<ImGuiID, ImVec2> places_;               // where a click reaches a field
  std::map<ImGuiID, std::set<std::string>> seen_;  // texts each field showed
  std::map<ImGuiID, std::string> started_;         // each field's text when it took the focus
  std::deque<std::string> trail_;                  // the last steps
  ImVec2 ask_at_{-FLT_MAX, -FLT_MAX};
};

TEST_F(RandomKeys, EveryFieldKeepsWhatWasTypedAndTheProgramGoesOn) {
  App app = create("brellan/semi_empirical_mass_formula");
  settle(app);
  ask_at_ = ask_point(app);
  int keys = 0;
  for (int i = 0; i < kSteps; ++i) {
    const Move m = draw(edited(fields(app)) != nullptr);
    trail_.push_back(std::to_string(i) + ": " + name(m.act) + (m.text.empty() ? "" : " \"" + m.text + "\""));
    if (trail_.size() > 24) trail_.pop_front();
    step(app, m);
    ASSERT_FALSE(HasFatalFailure()) << "draws from " << kFirstDraw << ", after:" << trail();
    keys += m.act == Act::Type ? static_cast<int>(to_utf16(m.text).size()) : 1;
  }
  EXPECT_GE(keys, 5000);
}

}  // namespace
}  // namespace tamsel
