// bench-deps: tamsel_views
// One frame of the search panel while the user does not type: the query is
// the one the cache holds, so the frame costs the copy of the cached hits and
// their drawing. In a GUI context without a window, with the program's fonts.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

#include "brellan/model.h"
#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/app/jobs.h"
#include "desktop/look/fonts.h"
#include "desktop/look/visuals.h"
#include "desktop/model/search_glue.h"
#include "desktop/views/search_panel.h"

namespace {

void BM_SearchPanelFrameCachedQuery(benchmark::State& state, const char* query) {
  (void)brellan::get_model();
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(1320.0f, 860.0f);
  io.DeltaTime = 1.0f / 60.0f;
  tamsel::setup_fonts(*io.Fonts);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  io.FontDefault = tamsel::find_font(tamsel::FontFamily::Proportional, tamsel::kBodySize);
  tamsel::apply_visuals(false);

  tamsel::JobChannel channel = tamsel::make_job_channel();
  tamsel::App app(std::move(channel.sender), std::move(channel.receiver), false);
  app.search_text = query;
  tamsel::GuiContext gui;
  const tamsel::Palette& p = tamsel::palette(false);
  const std::size_t hits = tamsel::search(app.search_text, tamsel::kHitLimit).size();

  auto one_frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 50.0f));
    ImGui::SetNextWindowSize(ImVec2(330.0f, 810.0f));
    ImGui::Begin("##side panel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
    tamsel::search_box(app, gui, p);
    ImGui::End();
    ImGui::Render();
  };
  one_frame();
  for (auto _ : state) one_frame();
  state.counters["hits"] = static_cast<double>(hits);
  ImGui::DestroyContext(context);
}
BENCHMARK_CAPTURE(BM_SearchPanelFrameCachedQuery, energy, "energy")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchPanelFrameCachedQuery, blank_tree, "")->Unit(benchmark::kMicrosecond);

}  // namespace
