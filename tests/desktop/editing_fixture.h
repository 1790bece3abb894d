// The window's text fields driven as the window drives them: keys,
// characters and clicks as GLFW reports them go through the window's input
// queue, which hands them to frames of a GUI context without a window that
// has the key map and keyboard navigation of the window.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/program/input_queue.h"
#include "desktop/views/input_form.h"
#include "tests/desktop/page_fixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace tamsel {

// A text field of the window and the App's text that it edits.
struct Field {
  ImGuiID id;
  std::string* text;
  std::string name;  // "search", "ask", an input's symbol, or the symbol and " unit"
};

// What the toolkit's edit record holds: the text, the caret and the selection.
struct EditRecord {
  std::string text;
  int cursor;
  int select_start, select_end;
};

class EditingWindow : public HeadlessPage {
 protected:
  // A GUI context of its own for every test, so that no edit record, focus
  // or key held down carries over from another test.
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {
    if (editing_context_ != nullptr) ImGui::DestroyContext(editing_context_);
    editing_context_ = nullptr;
  }

  void SetUp() override {
    HeadlessPage::SetUp();
    if (editing_context_ != nullptr) ImGui::DestroyContext(editing_context_);
    editing_context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.ConfigInputTextCursorBlink = false;
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    // The key map of the window's platform backend.
    const std::pair<ImGuiKey_, int> keys[] = {
        {ImGuiKey_Tab, GLFW_KEY_TAB},
        {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
        {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
        {ImGuiKey_UpArrow, GLFW_KEY_UP},
        {ImGuiKey_DownArrow, GLFW_KEY_DOWN},
        {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
        {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN},
        {ImGuiKey_Home, GLFW_KEY_HOME},
        {ImGuiKey_End, GLFW_KEY_END},
        {ImGuiKey_Insert, GLFW_KEY_INSERT},
        {ImGuiKey_Delete, GLFW_KEY_DELETE},
        {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
        {ImGuiKey_Space, GLFW_KEY_SPACE},
        {ImGuiKey_Enter, GLFW_KEY_ENTER},
        {ImGuiKey_Escape, GLFW_KEY_ESCAPE},
        {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER},
        {ImGuiKey_A, GLFW_KEY_A},
        {ImGuiKey_C, GLFW_KEY_C},
        {ImGuiKey_V, GLFW_KEY_V},
        {ImGuiKey_X, GLFW_KEY_X},
        {ImGuiKey_Y, GLFW_KEY_Y},
        {ImGuiKey_Z, GLFW_KEY_Z},
    };
    for (const auto& [imgui_key, glfw_key] : keys) io.KeyMap[imgui_key] = glfw_key;
  }

  // --- Input as the window's callbacks report it ---------------------------------------

  // A key pressed and let go, with modifiers (GLFW_MOD_*) held around it.
  void tap(int key, int mods = 0) {
    press_modifiers(mods);
    queue_.key(key, GLFW_PRESS, mods);
    queue_.key(key, GLFW_RELEASE, mods);
    release_modifiers(mods);
  }

  void press_modifiers(int mods) {
    int held = 0;
    for (const auto& [mod, modifier_key] : kModifiers) {
      if ((mods & mod) == 0) continue;
      queue_.key(modifier_key, GLFW_PRESS, held);
      held |= mod;
    }
  }

  void release_modifiers(int mods) {
    int held = mods;
    for (const auto& [mod, modifier_key] : kModifiers) {
      if ((mods & mod) == 0) continue;
      queue_.key(modifier_key, GLFW_RELEASE, held);
      held &= ~mod;
    }
  }

  // Text typed: each letter, digit and space with its key (and Shift for a
  // capital), every other character as a character alone (a key of another
  // layout).
  void type(std::string_view text) {
    for (const char* s = text.data(); s < text.data() + text.size();) {
      unsigned int c = 0;
      s += ImTextCharFromUtf8(&c, s, text.data() + text.size());
      const int key = key_of(c);
      const int mods = c >= 'A' && c <= 'Z' ? GLFW_MOD_SHIFT : 0;
      if (mods != 0) queue_.key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS, 0);
      if (key != 0) queue_.key(key, GLFW_PRESS, mods);
      queue_.character(c);
      if (key != 0) queue_.key(key, GLFW_RELEASE, mods);
      if (mods != 0) queue_.key(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE, mods);
    }
  }

  // The primary button pressed and let go at a point.
  void click_at(ImVec2 at) {
    queue_.button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, at);
    queue_.button(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, at);
  }

  // One frame, with what the queue hands it.
  void queued_frame(App& app) {
    ImGuiIO& io = ImGui::GetIO();
    queue_.deliver(io, gui_);
    queue_.apply_mouse(io);
    frame(app);
  }

  // Frames until the queue has handed everything over, and two more.
  void run(App& app) {
    int idle = 0;
    for (int i = 0; i < 400 && idle < 2; ++i) {
      queued_frame(app);
      idle = queue_.empty() ? idle + 1 : 0;
    }
    ASSERT_TRUE(queue_.empty()) << "the queue was handed over";
  }

  // --- The fields --------------------------------------------------------------------

  // The search box, the ask box and the text fields of the form, as the last
  // frame drew them.
  std::vector<Field> fields(App& app) {
    std::vector<Field> out;
    if (const ImGuiWindow* side = ImGui::FindWindowByName("##side panel")) {
      out.push_back({ImHashStr("##search", 0, side->ID), &app.search_text, "search"});
    }
    if (const ImGuiWindow* top = ImGui::FindWindowByName("##top panel")) {
      out.push_back({ImHashStr("##ask", 0, top->ID), &app.ask_text, "ask"});
    }
    CapabilityPage* page = app.capability_page();
    const ImGuiTable* first_line = page != nullptr ? grid_line(0) : nullptr;
    if (first_line == nullptr) return out;
    const std::size_t columns = static_cast<std::size_t>(first_line->ColumnsCount);
    const std::vector<std::size_t> rows = visible_rows(page->form);
    for (std::size_t at = 0; at < rows.size(); ++at) {
      FormRow& row = page->form.rows[rows[at]];
      const int first = static_cast<int>(at / columns * columns);
      const int index = static_cast<int>(rows[at]);
      if (row.type != "choice" && row.type != "boolean") {
        out.push_back({grid_item(first, index, row.symbol, "##value"), &row.value, row.symbol});
      }
      if (field_widths(row.kind_unit, 1000.0f).unit > 0.0f) {
        out.push_back({grid_item(first, index, row.symbol, "##unit"), &row.unit, row.symbol + " unit"});
      }
    }
    return out;
  }

  static const Field* field_with(const std::vector<Field>& fields, ImGuiID id) {
    for (const Field& f : fields) {
      if (id != 0 && f.id == id) return &f;
    }
    return nullptr;
  }

  // The field being edited, if any.
  static const Field* edited(const std::vector<Field>& fields) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return g.ActiveId == g.InputTextState.ID ? field_with(fields, g.ActiveId) : nullptr;
  }

  static EditRecord edit_record() {
    const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
    std::string text(static_cast<std::size_t>(std::max(state.CurLenW, 0)) * 4 + 1, '\0');
    int length = 0;
    if (state.CurLenW > 0) {
      length = ImTextStrToUtf8(text.data(), static_cast<int>(text.size()), state.TextW.Data,
                               state.TextW.Data + state.CurLenW);
    }
    text.resize(static_cast<std::size_t>(length));
    return {text, state.Stb.cursor, std::min(state.Stb.select_start, state.Stb.select_end),
            std::max(state.Stb.select_start, state.Stb.select_end)};
  }

  // Where a click reaches the field being edited: its caret.
  static ImVec2 caret_point() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return ImVec2(g.PlatformImePos.x + 1.0f, g.PlatformImePos.y + g.FontSize * 0.5f);
  }

  // A point of the ask box, which the top bar shows at the same place on
  // every page.
  ImVec2 ask_point(App& app) {
    const ImVec2 at(600.0f, 23.0f);
    EXPECT_EQ(hover(app, at), ImHashStr("##ask", 0, ImGui::FindWindowByName("##top panel")->ID));
    return at;
  }

  // A point of the page with nothing under it: the central panel's margin.
  static ImVec2 page_margin() { return ImVec2(central_window()->Pos.x + 12.0f, 600.0f); }

  InputQueue queue_;

 private:
  static int key_of(unsigned int c) {
    if (c >= 'a' && c <= 'z') return GLFW_KEY_A + static_cast<int>(c - 'a');
    if (c >= 'A' && c <= 'Z') return GLFW_KEY_A + static_cast<int>(c - 'A');
    if (c >= '0' && c <= '9') return GLFW_KEY_0 + static_cast<int>(c - '0');
    return c == ' ' ? GLFW_KEY_SPACE : 0;
  }

  static constexpr std::pair<int, int> kModifiers[] = {{GLFW_MOD_CONTROL, GLFW_KEY_LEFT_CONTROL},
                                                       {GLFW_MOD_SHIFT, GLFW_KEY_LEFT_SHIFT},
                                                       {GLFW_MOD_ALT, GLFW_KEY_LEFT_ALT}};
  static inline ImGuiContext* editing_context_ = nullptr;
};

}  // namespace tamsel
