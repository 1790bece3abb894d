// bench-deps: tamsel_platform
// The figures of one answer as the window gets them: run_capability of a
// capability's worked example, then build_figures at the window's raster
// scale (2, light theme), built and rasterised. One row per capability; the
// slowest is the row to watch.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "brellan/model.h"
#include "desktop/model/compute.h"
#include "desktop/model/form.h"
#include "desktop/model/model_data.h"
#include "desktop/platform/heap.h"

namespace {

void BM_FiguresOfAnswer(benchmark::State& state, const std::string& key) {
  const std::optional<tamsel::CapabilityForm> form = tamsel::build_form(key);
  if (!form) {
    state.SkipWithError("no form");
    return;
  }
  const tamsel::ModelEntry& entry = tamsel::models()[0];
  // The first drawing on a thread sets up the figures' fonts: not timed.
  {
    tamsel::ComputeRun first = tamsel::run_capability(entry, *form);
    if (first.result.solved) (void)tamsel::build_figures(entry, first.request, false, 2.0f);
  }
  std::size_t figures = 0;
  double pixels = 0.0;
  for (auto _ : state) {
    tamsel::ComputeRun run = tamsel::run_capability(entry, *form);
    std::vector<tamsel::Figure> drawn;
    if (run.result.solved) drawn = tamsel::build_figures(entry, run.request, false, 2.0f);
    figures = drawn.size();
    pixels = 0.0;
    for (const tamsel::Figure& f : drawn) {
      if (f.image) pixels += static_cast<double>(f.image->width) * f.image->height;
    }
    benchmark::DoNotOptimize(drawn);
  }
  state.counters["figures"] = static_cast<double>(figures);
  state.counters["megapixels"] = pixels * 1e-6;
}

const bool registered = [] {
  tamsel::keep_figure_buffers_in_heap();  // as the program's main does
  (void)brellan::get_model();
  for (const tamsel::IndexModel& model : tamsel::model_index()) {
    if (model.id != tamsel::kModelId) continue;
    for (const tamsel::IndexTopic& topic : model.topics) {
      for (const tamsel::IndexCap& cap : topic.caps) {
        benchmark::RegisterBenchmark(("BM_FiguresOfAnswer/" + cap.id).c_str(), BM_FiguresOfAnswer, cap.id)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05);
      }
    }
  }
  return true;
}();

}  // namespace
