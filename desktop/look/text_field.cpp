#include "desktop/look/text_field.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <cstring>

#include "desktop/look/look.h"
#include "desktop/look/tab_order.h"

namespace tamsel {

namespace {

// Frames a field that asked for the focus is waited for: it takes it in the
// next one, unless it is not drawn then.
constexpr int kFocusWaitFrames = 4;

struct FieldMemory {
  const ImGuiContext* context = nullptr;  // whose fields these are
  ImGuiID written = 0;                    // the field being edited when the program wrote texts
  ImGuiID wanted = 0;                     // the field that asked for the focus, until it has it
  int wanted_frame = 0;
};

// Of the thread that draws the frames.
FieldMemory& memory() {
  thread_local FieldMemory m;
  if (m.context != ImGui::GetCurrentContext()) m = FieldMemory{.context = ImGui::GetCurrentContext()};
  return m;
}

// The text an edit record holds, in UTF-8.
std::string record_text(const ImGuiInputTextState& state) {
  if (state.CurLenW <= 0 || state.TextW.Size == 0) return {};
  std::string text(static_cast<std::size_t>(state.CurLenW) * 4 + 1, '\0');
  const int length =
      ImTextStrToUtf8(text.data(), static_cast<int>(text.size()), state.TextW.Data, state.TextW.Data + state.CurLenW);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The record of the field being edited, started afresh on its new text: the
// caret at the end, nothing selected, no undo steps; Escape puts this text
// back.
void restart_record(ImGuiInputTextState& state, const std::string& text) {
  const int size = static_cast<int>(text.size()) + 1;
  state.TextW.resize(size);
  const char* end = nullptr;
  state.CurLenW = ImTextStrFromUtf8(state.TextW.Data, state.TextW.Size, text.c_str(), nullptr, &end);
  state.CurLenA = static_cast<int>(end - text.c_str());
  state.TextAIsValid = false;
  state.InitialTextA.resize(size);
  std::memcpy(state.InitialTextA.Data, text.c_str(), static_cast<std::size_t>(size));
  ImStb::StbUndoState& undo = state.Stb.undostate;
  undo.undo_point = 0;
  undo.undo_char_point = 0;
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
  state.Stb.cursor = state.Stb.select_start = state.Stb.select_end = state.CurLenW;
  state.Stb.has_preferred_x = 0;
  state.CursorFollow = true;
}

// Before the field `id` is drawn: the toolkit's record, if it is this
// field's, is kept only while it describes the field's text and the program
// has not written that text since. Otherwise the field being edited
// restarts it, and a field not being edited drops it (its next edit starts
// a record of its own).
void keep_record_true(ImGuiID id, const std::string& text) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiInputTextState& state = g.InputTextState;
  if (state.ID != id) return;
  FieldMemory& m = memory();
  const bool written = m.written == id;
  m.written = 0;
  if (!written && record_text(state) == text) return;
  if (g.ActiveId == id) {
    restart_record(state, text);
  } else {
    state.ID = 0;
  }
}

}  // namespace

bool text_field(const char* label, const char* hint, std::string& text, const TextFieldOptions& options) {
  bool changed = false;
  {
    TabStop stop(label, TabStopKind::Text);
    const ImGuiID id = ImGui::GetID(label);
    if (options.take_focus) take_text_focus(id);
    CaretStyle caret;
    keep_record_true(id, text);
    changed = ImGui::InputTextWithHint(label, hint, &text, options.flags, options.callback, options.callback_data);
    stop.drawn();
  }
  field_outline();
  return changed;
}

void forget_text_edits() {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr || g->InputTextState.ID == 0) return;
  if (g->ActiveId == g->InputTextState.ID) {
    memory().written = g->ActiveId;
  } else {
    g->InputTextState.ID = 0;
  }
}

void take_text_focus(ImGuiID id) {
  ImGui::SetKeyboardFocusHere();
  FieldMemory& m = memory();
  m.wanted = id;
  m.wanted_frame = ImGui::GetFrameCount();
}

bool text_focus_pending() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr) return false;
  FieldMemory& m = memory();
  if (m.wanted == 0) return false;
  const int waited = g->FrameCount - m.wanted_frame;
  if (g->ActiveId == m.wanted || waited < 0 || waited > kFocusWaitFrames) m.wanted = 0;
  return m.wanted != 0;
}

}  // namespace tamsel
