// bench-deps: tamsel_views
// The capability page on screen: the time of one frame of rest_energy's page
// with its answer and two figures (a GUI context without a window, textures
// counted), and the time to upload one 1040 x 680 figure as an
// OpenGL texture (a hidden window; skipped without a display).
#include <benchmark/benchmark.h>
#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/app/app.h"
#include "desktop/app/gui.h"
#include "desktop/model/records.h"
#include "desktop/platform/gl_textures.h"
#include "desktop/platform/textures.h"
#include "desktop/views/frame.h"

namespace {

using namespace tamsel;

// Keeps nothing but a count: the frames draw texture ids, never pixels.
class CountingTextures final : public TextureStore {
 public:
  unsigned made = 0;

 protected:
  unsigned create(std::string_view, std::uint32_t, std::uint32_t, const std::uint8_t*) override { return ++made; }
  void destroy(unsigned) override {}
};

// A figure as the window shows them: 1040 x 680 pixels (twice the nominal
// 520 x 340), a transparent background with opaque and half-covered ink.
Figure chart_figure(std::string slug) {
  auto image = std::make_shared<RasterImage>();
  image->width = 1040;
  image->height = 680;
  image->pixels.resize(std::size_t{image->width} * image->height * 4);
  for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
    const std::size_t pixel = i / 4;
    const std::uint8_t alpha = pixel % 7 == 0 ? 255 : pixel % 7 == 1 ? 128 : 0;
    image->pixels[i] = 0xe0;
    image->pixels[i + 1] = 0x30;
    image->pixels[i + 2] = 0x6f;
    image->pixels[i + 3] = alpha;
  }
  Figure f;
  f.slug = std::move(slug);
  f.title = "Energy against mass";
  f.caption = "The rest energy grows in proportion to the mass.";
  f.svg = "<svg/>";
  f.image = std::move(image);
  return f;
}

void run_frame(App& app, GuiContext& gui, TextureStore& store, float height = 860.0f) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1320.0f, height);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  update_frame(app, gui);
  ImGui::Render();
  store.delete_released();
}

void BM_CapabilityPageFrame(benchmark::State& state) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().LogFilename = nullptr;
  {
    CountingTextures store;
    GuiContext gui;
    gui.textures = &store;
    App app = create_app("brellan/rest_energy", "light", std::nullopt, gui);
    for (int i = 0; i < 1000 && app.capability_page() != nullptr && app.capability_page()->busy; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      run_frame(app, gui, store);
    }
    CapabilityPage* page = app.capability_page();
    if (page == nullptr || page->busy || !page->result || !page->result->solved) {
      state.SkipWithError("rest_energy's answer did not come back");
    } else {
      // The answer as computed, with two figures beside it.
      std::vector<Figure> figures;
      figures.push_back(chart_figure("energy_mass"));
      figures.push_back(chart_figure("energy_scale"));
      app.job_sender.send(ComputeOutcome{.result = *page->result,
                                         .request = page->request.value_or("{}"),
                                         .figures = std::move(figures),
                                         .ticket = app.job_ticket,
                                         .dark = app.dark,
                                         .form = page->form});
      const float height = static_cast<float>(state.range(0));
      run_frame(app, gui, store, height);
      for (auto _ : state) run_frame(app, gui, store, height);
      state.counters["figures"] = static_cast<double>(page->figures.size());
      state.counters["values"] = static_cast<double>(page->result->rows.size());
    }
  }
  ImGui::DestroyContext(context);
}
// Window heights: the first screen (the figures below it are clipped), and
// tall enough that the whole page, figures included, is drawn.
BENCHMARK(BM_CapabilityPageFrame)->Arg(860)->Arg(2400)->Unit(benchmark::kMicrosecond);

// A hidden window with an OpenGL 3 context, current while it lives.
class HiddenWindow {
 public:
  HiddenWindow() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || !glfwInit()) return;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(64, 64, "Tamsel textures", nullptr, nullptr);
    if (window_ != nullptr) glfwMakeContextCurrent(window_);
    initialised_ = true;
  }
  ~HiddenWindow() {
    if (window_ != nullptr) glfwDestroyWindow(window_);
    if (initialised_) glfwTerminate();
  }
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;
  bool ok() const { return window_ != nullptr; }

 private:
  GLFWwindow* window_ = nullptr;
  bool initialised_ = false;
};

// One figure from straight-alpha pixels to a finished texture: the
// premultiplying, the upload and the wait for the driver.
void BM_UploadFigureTexture(benchmark::State& state) {
  HiddenWindow window;
  if (!window.ok()) {
    state.SkipWithError("no display for an OpenGL context");
    return;
  }
  {
    GlTextureStore store;
    GuiContext gui;
    gui.textures = &store;
    const Figure figure = chart_figure("energy_mass");
    for (auto _ : state) {
      std::vector<Figure> figures{figure};
      std::vector<ShownFigure> shown = upload_figure_textures(gui.textures, std::move(figures));
      glFinish();
      benchmark::DoNotOptimize(shown.data());
      shown.clear();
      store.delete_released();
    }
  }
}
BENCHMARK(BM_UploadFigureTexture)->Unit(benchmark::kMillisecond);

}  // namespace
