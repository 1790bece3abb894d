// bench-deps: ov_numlib
// The multiprecision library's incomplete gamma integral and quadrature at
// the precisions the procedures raise to (26 and 41 digits: 86 and 136 bits).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/numlib/library.h"
#include "engine/mp/mpfloat.h"
#include "engine/script/value.h"

namespace {

using ov::Value;

struct PrecisionFor {
  explicit PrecisionFor(std::uint64_t bits) : saved(ov::get_precision()) { ov::set_precision(bits); }
  ~PrecisionFor() { ov::set_precision(saved); }
  std::uint64_t saved;
};

// gammainc(a, 0, x) over a small and a large upper limit.
void BM_Gammainc(benchmark::State& state) {
  PrecisionFor p(static_cast<std::uint64_t>(state.range(0)));
  const double x = static_cast<double>(state.range(1));
  std::vector<Value> args = {Value::from_float(3.0), Value::from_int(0), Value::from_float(x)};
  for (auto _ : state) {
    ov::PyResult r = ov::mpmath_call("gammainc", args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Gammainc)->Args({86, 1})->Args({86, 30})->Args({86, 1000000})->Args({136, 1})->Args({136, 30})
    ->Args({136, 1000000})->Unit(benchmark::kMicrosecond);

// gammainc of a high order (the oscillator's and hydrogen's n = 60).
void BM_GammaincHighOrder(benchmark::State& state) {
  PrecisionFor p(static_cast<std::uint64_t>(state.range(0)));
  std::vector<Value> args = {Value::from_float(60.5), Value::from_int(0), Value::from_float(40.0)};
  for (auto _ : state) {
    ov::PyResult r = ov::mpmath_call("gammainc", args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_GammaincHighOrder)->Arg(86)->Arg(136)->Unit(benchmark::kMicrosecond);

// The Debye integrand x^4 e^x / (e^x - 1)^2 over [0, 5].
void BM_QuadDebye(benchmark::State& state) {
  PrecisionFor p(static_cast<std::uint64_t>(state.range(0)));
  Value f = ov::function_value([](std::span<const Value> a) -> ov::PyResult {
    double x = a[0].as_float();
    double em1 = std::expm1(x);
    if (em1 == 0.0) return Value::from_float(0.0);
    return Value::from_float(x * x * x * x * std::exp(x) / (em1 * em1));
  });
  std::vector<Value> args = {f, ov::list_from_vec({Value::from_int(0), Value::from_float(5.0)})};
  for (auto _ : state) {
    ov::PyResult r = ov::mpmath_call("quad", args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_QuadDebye)->Arg(53)->Arg(86)->Arg(136)->Unit(benchmark::kMicrosecond);

}  // namespace
