// bench-deps: ov_script
// The re module: a cached compile, a gate list read by anchored matches, and
// an edge list split and matched piece by piece.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/script/re.h"

namespace {

constexpr const char* kGate = "\\s*(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)(?:\\s*\\(([^)]*)\\))?\\s*(?:,|\\s|$)";
constexpr const char* kDashForm =
    "\\s*([^\\s\\-–]+)\\s*[-–]\\s*([^\\s\\-–]+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";

void BM_CompileCached(benchmark::State& state) {
  for (auto _ : state) {
    auto p = ov::re_compile(kGate, 2);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_CompileCached);

// 500 gates "Rz(pi/2), " read left to right with one anchored match each.
void BM_ReadGateList(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "Rz(pi/2), ";
  ov::Value s = ov::value_from_str(text);
  auto p = ov::re_compile(kGate, 2).value();
  for (auto _ : state) {
    std::int64_t pos = 0;
    int gates = 0;
    while (true) {
      ov::PyResult m = ov::re_match(*p, "match", s, pos);
      if (!m.ok() || m.value().is_none()) break;
      pos = ov::match_method(m.value().match(), "end", {}).value().as_int();
      ++gates;
    }
    benchmark::DoNotOptimize(gates);
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ReadGateList);

// 1000 edges "A-B 4; " split, then each piece fully matched.
void BM_ReadEdgeList(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "A-B 4; ";
  ov::Value s = ov::value_from_str(text);
  auto sep = ov::re_compile("[;,]\\s*", 0).value();
  auto dash = ov::re_compile(kDashForm, 0).value();
  for (auto _ : state) {
    ov::PyResult pieces = ov::re_split(*sep, s, 0);
    int edges = 0;
    for (const ov::Value& piece : pieces.value().list_items()) {
      ov::PyResult m = ov::re_match(*dash, "fullmatch", piece, 0);
      if (m.ok() && m.value().is_match()) ++edges;
    }
    benchmark::DoNotOptimize(edges);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadEdgeList);

void BM_SubTemplate(benchmark::State& state) {
  ov::Value s = ov::value_from_str("2x^2+3x-4y+5(z+1) 7t + 2e5 * 3 sin(x)");
  ov::Value repl = ov::value_from_str("\\1*\\2");
  auto p = ov::re_compile("(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])", 0).value();
  for (auto _ : state) {
    ov::PyResult r = ov::re_sub(*p, repl, s);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SubTemplate);

}  // namespace
