// bench-deps: ov_script
// Cost of copying and dropping script values: a scalar copy is a plain
// 24-byte copy, a shared payload one non-atomic count update each way.
#include <benchmark/benchmark.h>

#include "engine/script/value.h"

using namespace ov;

namespace {

void copy_loop(benchmark::State& state, const Value& v) {
  for (auto _ : state) {
    Value c = v;
    benchmark::DoNotOptimize(c);
  }
}

void BM_CopyInt(benchmark::State& s) { copy_loop(s, Value::from_int(42)); }
void BM_CopyFloat(benchmark::State& s) { copy_loop(s, Value::from_float(2.5)); }
void BM_CopyComplex(benchmark::State& s) { copy_loop(s, Value::from_complex(1.0, -2.0)); }
void BM_CopyStr(benchmark::State& s) { copy_loop(s, value_from_str("a text of some length")); }
void BM_CopyMillionList(benchmark::State& s) {
  std::vector<Value> items(1000000, Value::from_int(1));
  copy_loop(s, list_from_vec(std::move(items)));
}

// 64 copies of a vector of mixed values per iteration (counts per item).
void BM_CopyVectorMixed(benchmark::State& state) {
  std::vector<Value> src;
  for (int i = 0; i < 64; ++i)
    src.push_back(i % 2 ? Value::from_int(i) : value_from_str("x"));
  for (auto _ : state) {
    std::vector<Value> c = src;
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations() * 64);
}

void BM_ValueEqIntFloat(benchmark::State& state) {
  Value a = Value::from_int(3), b = Value::from_float(3.0);
  for (auto _ : state) benchmark::DoNotOptimize(value_eq(a, b));
}

void BM_ReprList(benchmark::State& state) {
  Value l = list_from_vec({Value::from_int(1), Value::from_float(0.1), value_from_str("a")});
  for (auto _ : state) benchmark::DoNotOptimize(value_repr(l));
}

}  // namespace

BENCHMARK(BM_CopyInt);
BENCHMARK(BM_CopyFloat);
BENCHMARK(BM_CopyComplex);
BENCHMARK(BM_CopyStr);
BENCHMARK(BM_CopyMillionList);
BENCHMARK(BM_CopyVectorMixed);
BENCHMARK(BM_ValueEqIntFloat);
BENCHMARK(BM_ReprList);
