// bench-deps: tamsel_model
// The desktop's compute road: one run_capability of rest_energy's worked
// example (form to result, explanation included), and one prepare_svg of a
// 520 x 340 line chart at the window's and the self-test's raster scales.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <string>

#include "brellan/model.h"
#include "desktop/model/compute.h"
#include "desktop/model/form.h"
#include "desktop/model/svg.h"
#include "engine/base/num.h"

namespace {

void BM_RunCapabilityRestEnergy(benchmark::State& state) {
  (void)brellan::get_model();
  const std::optional<tamsel::CapabilityForm> form = tamsel::build_form("rest_energy");
  if (!form) {
    state.SkipWithError("rest_energy has no form");
    return;
  }
  for (auto _ : state) {
    tamsel::ComputeRun run = tamsel::run_capability(tamsel::models()[0], *form);
    benchmark::DoNotOptimize(run);
  }
}
BENCHMARK(BM_RunCapabilityRestEnergy)->Unit(benchmark::kMicrosecond);

// A line chart as the figures draw them: frame, grid, tick labels, axis
// titles and a polyline of 240 points, with the figures' grey tones.
std::string line_chart() {
  std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340" viewBox="0 0 520 340">)"
      R"(<style>.ovp-grid{stroke:#7f7c8a;stroke-width:0.5}.ovp-axis{stroke:#85828f})"
      R"(.ovp-label{font-family:sans-serif;font-size:11px;fill:#8a8794}</style>)"
      R"(<rect x="60" y="20" width="440" height="270" fill="none" class="ovp-axis"/>)";
  for (int i = 0; i <= 8; ++i) {
    const std::string x = ov::float_repr(60 + 55.0 * i);
    svg += R"(<line x1=")" + x + R"(" y1="20" x2=")" + x + R"(" y2="290" class="ovp-grid"/>)";
    svg += R"(<text x=")" + x + R"(" y="306" class="ovp-label">)" + std::to_string(i) + "</text>";
  }
  svg += R"(<path d="M60,290)";
  for (int i = 1; i < 240; ++i) {
    const double x = 60 + 440.0 * i / 239;
    const double y = 290 - 250 * (1 - std::exp(-i / 60.0));
    svg += " L" + ov::float_repr(x) + "," + ov::float_repr(y);
  }
  svg += R"(" fill="none" stroke="#e0306f" stroke-width="2"/>)";
  svg += R"(<text x="280" y="332" class="ovp-label">velocity (m/s)</text></svg>)";
  return svg;
}

void BM_PrepareSvgLineChart(benchmark::State& state) {
  const std::string svg = line_chart();
  const float scale = static_cast<float>(state.range(0));
  for (auto _ : state) {
    std::optional<tamsel::RasterImage> image = tamsel::prepare_svg(svg, false, scale);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_PrepareSvgLineChart)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
