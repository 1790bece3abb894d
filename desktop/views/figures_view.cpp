#include "desktop/views/figures_view.h"

#include <imgui.h>

#include <algorithm>

#include "desktop/look/fonts.h"
#include "desktop/look/widgets.h"

namespace tamsel {

namespace {

// The renderer blends premultiplied pixels while the guard lives, then
// returns to its own state. A callback must never be a window's last draw
// command: Dear ImGui drops a list's empty last command when the frame is
// rendered and may then still draw into the list (the dimming behind a
// window it highlights or a modal window starts with a clip rectangle),
// which it refuses to do after a callback. So the switch back is followed by
// a quad of no area, a command that covers no pixel.
class PremultipliedBlend {
 public:
  explicit PremultipliedBlend(const GuiContext& gui)
      : draw_(ImGui::GetWindowDrawList()),
        blend_(gui.textures != nullptr ? gui.textures->premultiplied_blend() : nullptr) {
    if (blend_ != nullptr) draw_->AddCallback(blend_, nullptr);
  }
  ~PremultipliedBlend() {
    if (blend_ == nullptr) return;
    draw_->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    const ImVec2 corner = draw_->GetClipRectMin();
    draw_->PrimReserve(6, 4);
    draw_->PrimRect(corner, corner, IM_COL32(0, 0, 0, 0));
  }
  PremultipliedBlend(const PremultipliedBlend&) = delete;
  PremultipliedBlend& operator=(const PremultipliedBlend&) = delete;

 private:
  ImDrawList* draw_;
  ImDrawCallback blend_;
};

void figure_image(const Texture& texture, const GuiContext& gui) {
  const float available = ImGui::GetContentRegionAvail().x;
  const ImVec2 size = figure_display_size(available, texture.width(), texture.height());
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((available - size.x) * 0.5f, 0.0f));
  PremultipliedBlend blend(gui);
  ImGui::Image(texture.imgui_id(), size);
}

void figure_card(const ShownFigure& shown, const Palette& p, GuiContext& gui) {
  label(shown.figure.title, FontFamily::Bold, 15.0f, p.text);
  if (shown.texture) {
    figure_image(*shown.texture, gui);
  } else {
    label("This figure could not be drawn.", FontFamily::Proportional, kBodySize, p.bad);
  }
  if (!shown.figure.caption.empty()) label(shown.figure.caption, FontFamily::Proportional, kSmallSize, p.muted);
}

void figure_row(const std::vector<ShownFigure>& figures, std::size_t first, int n, const Palette& p,
                GuiContext& gui) {
  ImGui::PushID(static_cast<int>(first));
  if (ImGui::BeginTable("##figures", n, ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_NoPadOuterX |
                                            ImGuiTableFlags_NoClip)) {
    for (int k = 0; k < n && first + static_cast<std::size_t>(k) < figures.size(); ++k) {
      ImGui::TableNextColumn();
      Card card(p, ImGui::GetContentRegionAvail().x);
      figure_card(figures[first + static_cast<std::size_t>(k)], p, gui);
    }
    ImGui::EndTable();
  }
  ImGui::PopID();
}

}  // namespace

int figure_columns(float available_width) { return available_width >= 900.0f ? 2 : 1; }

ImVec2 figure_display_size(float available_width, std::uint32_t width, std::uint32_t height) {
  const float w = static_cast<float>(width);
  const float d = std::min(available_width, 0.5f * w * 1.6f);
  return ImVec2(d, d * static_cast<float>(height) / w);
}

void figures_section(const std::vector<ShownFigure>& figures, const Palette& p, GuiContext& gui, float width) {
  const ContentRight right(ImGui::GetCursorScreenPos().x + width);
  section_caption("Figures for these inputs", p.muted);
  const int n = figure_columns(width);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(kCardGap / 2.0f, 0.0f));
  for (std::size_t first = 0; first < figures.size(); first += static_cast<std::size_t>(n)) {
    figure_row(figures, first, n, p, gui);
    add_space(8.0f);
  }
  ImGui::PopStyleVar();
}

}  // namespace tamsel
