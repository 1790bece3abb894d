// bench-deps: ov_figures
// Time of one call of the figure kinds that draw from the request and the
// answer alone, on large inputs: a weighted graph of 60 edges on 32 nodes,
// 400 points with a square set of 20 rows, and three series of 400 values
// drawn against a rising fourth. Each context is built once, outside the
// timed loop; the kinds coerce the request inputs on every call, as in use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/num.h"
#include "engine/core/pack.h"
#include "engine/figures/context.h"
#include "engine/figures/kinds.h"

namespace {

using ov::EngineValue;
using ov::Json;
using ov::fig::FigureContext;

// A context of declared inputs with their request values, and outputs.
struct Bench {
  ov::RequestInputs inputs;
  FigureContext context;

  void input(const std::string& symbol, ov::InputType type, std::string text) {
    ov::InputSpec declared;
    declared.symbol = symbol;
    declared.kind = "number";
    declared.type = type;
    static const ov::Package package;
    context.inputs.push_back(ov::fig::describe_input(package, declared));
    inputs.emplace_back(symbol, EngineValue::text(std::move(text)));
    context.request_inputs = inputs;
  }
  void output(std::string symbol, std::vector<double> values) {
    std::vector<Json> items;
    for (double v : values) items.push_back(Json::number(v));
    context.outputs.push_back(ov::fig::OutputEntry{std::move(symbol), "", "", Json::array(std::move(items))});
  }
};

std::string node(int i) { return "n" + std::to_string(i); }

void BM_NetworkFigure(benchmark::State& state) {
  Bench b;
  std::string edges;
  for (int i = 0; i < 60; ++i) {
    const int from = i < 31 ? i : (i - 31) % 32;
    const int to = i < 31 ? i + 1 : (from + 5) % 32;
    edges += (i ? ", " : "") + node(from) + "-" + node(to) + " " + std::to_string(i + 1);
  }
  b.input("g", ov::InputType::Edges, edges);
  b.output("dist", std::vector<double>(32, 1.5));
  for (auto _ : state) benchmark::DoNotOptimize(ov::fig::network_figure(b.context));
}
BENCHMARK(BM_NetworkFigure)->Unit(benchmark::kMicrosecond);

std::string rows(int n, double scale) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += (i ? "; " : "") + ov::float_repr(std::cos(i * scale)) + " " + ov::float_repr(std::sin(i * 0.7 * scale));
  return text;
}

void BM_PlaneFigure(benchmark::State& state) {
  Bench b;
  b.input("pts", ov::InputType::Matrix, rows(400, 0.1));
  b.input("centres", ov::InputType::Matrix, rows(20, 0.3));
  std::vector<double> labels;
  for (int i = 0; i < 400; ++i) labels.push_back(i % 3);
  b.output("cls", labels);
  for (auto _ : state) benchmark::DoNotOptimize(ov::fig::plane_figure(b.context));
}
BENCHMARK(BM_PlaneFigure)->Unit(benchmark::kMicrosecond);

void BM_SeriesFigure(benchmark::State& state) {
  Bench b;
  std::vector<double> x;
  for (int i = 0; i < 400; ++i) x.push_back(i * 0.01);
  b.output("x", x);
  for (int k = 1; k <= 3; ++k) {
    std::vector<double> y;
    for (double v : x) y.push_back(std::sin(k * v) + 0.25);
    b.output("y" + std::to_string(k), y);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ov::fig::series_figure(b.context));
}
BENCHMARK(BM_SeriesFigure)->Unit(benchmark::kMicrosecond);

}  // namespace
