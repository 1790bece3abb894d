// The window's single-line text fields, over texts that the program writes
// too: Escape empties the search box, Reset and a question read into a form
// fill the form, a page opened over another brings fields of its own.
//
// Dear ImGui keeps one edit record (the text, caret, selection and undo
// steps) for the field edited last, and when that field takes the keyboard
// focus again it goes on with the record as it stands, taking only the text
// afresh. Undo steps recorded on a text that the program has replaced since
// would edit past the end of the new one, which stops the program. Here a
// field whose record no longer describes its text, or whose text the program
// says it wrote, starts a fresh record: it edits the text shown, and undo
// never brings back a text that was written over. A field that only the
// user edits keeps its undo steps.
#pragma once

#include <imgui.h>

#include <string>

namespace tamsel {

struct TextFieldOptions {
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_None;
  ImGuiInputTextCallback callback = nullptr;
  void* callback_data = nullptr;
  bool take_focus = false;  // the field asks for the keyboard focus in this frame
};

// A text field with its hint (none when empty) editing `text`: a stop of the
// tab order with the theme's caret and outline. True when the user changed
// the text in this frame.
bool text_field(const char* label, const char* hint, std::string& text, const TextFieldOptions& options = {});

// The program has written texts of fields (emptied, reset or filled them):
// every field's edit record starts afresh, even where the new text equals
// the old one; the field being edited goes on from its new text.
void forget_text_edits();

// Asks that the next item, the text field `id`, take the keyboard focus: it
// starts editing in the next frame.
void take_text_focus(ImGuiID id);

// Whether a text field has asked for the keyboard focus and not taken it
// yet, for a few frames at most: what is typed meanwhile waits for it.
bool text_focus_pending();

}  // namespace tamsel
