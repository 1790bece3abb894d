// bench-deps: ov_figures
// Time of one call of the figure kinds that re-solve most, on small
// procedures written here: the truth table of six names (a Karnaugh map, 63
// solves), the 11 x 11 category grid (121 solves) and the roots swept over
// 31 values. Each call starts a fresh sampler with the real clock.
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/base/json.h"
#include "engine/core/native.h"
#include "engine/core/pack.h"
#include "engine/core/solve.h"
#include "engine/figures/builder.h"
#include "engine/figures/kinds.h"
#include "engine/figures/logic.h"

namespace {

// Times three figure builders against a small package whose procedures are computed by the
// functions below rather than by a real model. The package text is parsed once, and its native
// entry is pointed at dispatch, which picks a function by procedure key. Each benchmark solves its
// own request and fills the figure context before the timed loop; each pass then starts a new
// sampler and draws one figure. The keys and symbols in this text must match the strings used in
// dispatch, in the argument lookups and in the benchmarks.
constexpr std::string_view kPackage = R"json({
  "distribution": "bench", "version": "0.1", "model": "kinds", "kinds": {}, "relations": [],
  "procedures": [
    {"key": "assign", "name": "assign", "primary": "y", "native": true, "method": "?",
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "an assignment", "type": "text"}],
     "outputs": [{"symbol": "y", "kind": "number", "meaning": "conjunction"}],
     "structured_example": "solve('assign')"},
    {"key": "regions", "name": "regions", "primary": "kind", "native": true, "method": "?",
     "inputs": [{"symbol": "a", "kind": "number", "meaning": "the first number", "type": "number"},
                {"symbol": "b", "kind": "number", "meaning": "the second number", "type": "number"}],
     "outputs": [{"symbol": "kind", "kind": "number", "meaning": "the regime"}],
     "structured_example": "solve('regions')"},
    {"key": "roots", "name": "roots", "primary": "z1", "native": true, "method": "?",
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the coupling", "type": "number"}],
     "outputs": [{"symbol": "z1", "kind": "number", "meaning": "a root"},
                 {"symbol": "z2", "kind": "number", "meaning": "a root"}],
     "structured_example": "solve('roots')"}
  ]
})json";

ov::NativeOutcome number_answer(const char* symbol, double y) {
  return ov::NativeOutcome::computed({{symbol, ov::Json::number(y)}}, 0.0);
}

// Expects x to be present as text, since the lookup is dereferenced directly. The answer is 1 when
// every assigned value is true, else 0: "a=1 b=0 c=1" gives 0.
ov::NativeOutcome conjunction(const ov::ArgMap& args) {
  const std::string& x = args.find("x")->second.as_text();
  const auto entries = ov::fig::read_assignment_list(x);
  // Text that cannot be read is refused, which keeps it distinct from a conjunction that is false.
  if (!entries) return ov::NativeOutcome::refused("not an assignment list");
  bool all = true;
  // Entries hold offsets into x, so x must stay alive and unchanged here. After the first false
  // value the remaining ones are no longer evaluated.
  for (const auto& e : *entries)
    all = all && ov::fig::assignment_value(std::string_view(x).substr(e.value_start, e.value_end - e.value_start));
  return number_answer("y", all ? 1 : 0);
}

ov::NativeOutcome regime(const ov::ArgMap& args) {
  const double a = args.find("a")->second.as_number(), b = args.find("b")->second.as_number();
  // The comparisons are strict, so 1 itself belongs to the upper side: a = 1, b = 1 is "stormy",
  // while a = 0.5, b = 1 is "windy".
  const char* kind = a < 1 ? (b < 1 ? "calm" : "windy") : (b < 1 ? "wet" : "stormy");
  return ov::NativeOutcome::computed({{"kind", ov::Json::string(kind)}}, 0.0);
}

ov::Json complex_json(double re, double im) {
  return ov::Json::object({{"re", ov::Json::number(re)}, {"im", ov::Json::number(im)}});
}

ov::NativeOutcome quadratic_roots(const ov::ArgMap& args) {
  const double x = args.find("x")->second.as_number();  // roots of z^2 + z + x
  // The discriminant changes sign at x = 0.25, where both roots are -0.5. For x = 0 the roots are
  // 0 and -1; for x = 1, d is -3 and they are -0.5 ± 0.866i.
  const double d = 1 - 4 * x;
  // Real roots are also written as re and im, with im 0, so z1 and z2 keep one shape across a
  // sweep that crosses 0.25.
  if (d >= 0)
    return ov::NativeOutcome::computed(
        {{"z1", complex_json((-1 + std::sqrt(d)) / 2, 0)}, {"z2", complex_json((-1 - std::sqrt(d)) / 2, 0)}}, 0.0);
  return ov::NativeOutcome::computed(
      {{"z1", complex_json(-0.5, std::sqrt(-d) / 2)}, {"z2", complex_json(-0.5, -std::sqrt(-d) / 2)}}, 0.0);
}

ov::NativeOutcome dispatch(std::string_view key, const ov::ArgMap& args) {
  if (key == "assign") return conjunction(args);
  if (key == "regions") return regime(args);
  if (key == "roots") return quadratic_roots(args);
  return ov::NativeOutcome::not_computed();
}

const ov::Package& bench_package() {
  // Built on the first call and shared afterwards. If parsing throws, the static stays
  // uninitialised and the next call tries again.
  static const ov::Package package = [] {
    auto p = ov::read_package(kPackage);
    if (!p) throw std::runtime_error("bench package: " + p.error());
    ov::Package out = std::move(p).value();
    out.native = &dispatch;
    return out;
  }();
  return package;
}

// The request's own answer and its figure context.
struct Request {
  std::string key;
  ov::RequestInputs inputs;
  ov::fig::FigureContext context;
};

Request solved(std::string key, ov::RequestInputs inputs) {
  const ov::Package& package = bench_package();
  // The parameters are moved from here, so the rest of the function reads r.key and r.inputs.
  Request r{std::move(key), std::move(inputs), {}};
  const ov::Answer answer = ov::solve(package, r.key, r.inputs, std::nullopt);
  ov::fig::FigureContext& c = r.context;
  // The order matters: the primary symbol and the outputs feed the plot selectors, and all three
  // feed the headline. The context's request_inputs is left for each benchmark to set.
  c.outputs = ov::fig::answer_outputs(package, r.key, answer);
  c.primary = ov::fig::primary_symbol(package, r.key, answer);
  c.plot_selectors = ov::fig::plot_selectors(c.outputs, c.primary);
  c.headline = ov::fig::figure_headline(c.outputs, c.primary, c.plot_selectors);
  c.inputs = ov::fig::input_descriptors(package, r.key);
  c.text_output = ov::fig::text_output(c.outputs);
  return r;
}

// Called inside the timed loops, so its cost is part of the measurement and no pass inherits the
// solve count of the one before.
ov::fig::SamplerState sampler(const Request& r) {
  ov::fig::SamplerState s = ov::fig::start_sampler(bench_package(), r.key, std::nullopt, std::nullopt, std::nullopt,
                                                   ov::fig::steady_figure_clock());
  ov::fig::take_own_estimate(s, 10);
  return s;
}

ov::fig::SweepCandidate candidate(const char* symbol, double value) {
  ov::fig::SweepCandidate c;
  c.symbol = symbol;
  c.label = symbol;
  c.value = value;
  return c;
}

// The solve count comes from the last pass alone, because s is replaced on every pass; drawn
// covers all passes, so one missing figure marks the benchmark as an error.
void report(benchmark::State& state, const ov::fig::SamplerState& s, bool drawn) {
  state.counters["solves"] = static_cast<double>(s.solves_started);
  if (!drawn) state.SkipWithError("no figure");
}

void truth_table_six_names(benchmark::State& state) {
  // Six names span 2^6 = 64 combinations. This one has b and e at 0, so its own answer is y = 0.
  Request r = solved("assign", {{"x", ov::EngineValue::text("a=1 b=0 c=1 d=1 e=0 f=1")}});
  r.context.request_inputs = r.inputs;
  ov::fig::SamplerState s;
  bool drawn = true;
  for (auto _ : state) {
    s = sampler(r);
    auto figure = ov::fig::truth_table_figure(s, r.context);
    drawn = drawn && figure.has_value();
    benchmark::DoNotOptimize(figure);
  }
  report(state, s, drawn);
}

void category_grid_11x11(benchmark::State& state) {
  // The request sits on both thresholds of regime, so lowering either input below 1 changes the
  // category.
  Request r = solved("regions", {{"a", ov::EngineValue::floating(1)}, {"b", ov::EngineValue::floating(1)}});
  r.context.request_inputs = r.inputs;
  ov::fig::SweepCandidate a = candidate("a", 1);
  // Names the text output that classifies a grid cell; it is set on the first candidate only.
  a.category_output = "kind";
  const ov::fig::SweepCandidate b = candidate("b", 1);
  ov::fig::SamplerState s;
  bool drawn = true;
  for (auto _ : state) {
    s = sampler(r);
    auto figure = ov::fig::category_grid_figure(s, r.context, a, b);
    drawn = drawn && figure.has_value();
    benchmark::DoNotOptimize(figure);
  }
  report(state, s, drawn);
}

void roots_sweep_31(benchmark::State& state) {
  // At x = 1 the request's own roots are a complex pair.
  Request r = solved("roots", {{"x", ov::EngineValue::floating(1)}});
  r.context.request_inputs = r.inputs;
  const ov::fig::SweepCandidate x = candidate("x", 1);
  ov::fig::SamplerState s;
  bool drawn = true;
  for (auto _ : state) {
    s = sampler(r);
    auto figure = ov::fig::roots_figure(s, r.context, &x);
    drawn = drawn && figure.has_value();
    benchmark::DoNotOptimize(figure);
  }
  report(state, s, drawn);
}

// Registration only records the function; the package is parsed when a benchmark first runs.
BENCHMARK(truth_table_six_names)->Unit(benchmark::kMicrosecond);
BENCHMARK(category_grid_11x11)->Unit(benchmark::kMicrosecond);
BENCHMARK(roots_sweep_31)->Unit(benchmark::kMicrosecond);

}  // namespace
