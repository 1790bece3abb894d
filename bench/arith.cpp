// bench-deps: ov_script
// Two-operand + and * on the scalar fast paths (Int and Float), with the
// allocations each operation makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "engine/script/arith.h"

// Plain long without synchronisation, so the figures hold only while a single thread allocates.
static long g_allocations = 0;
// Replaces the allocator for the whole program; the library's default new[] forwards here too.
// malloc(0) may return null, which would look like failure, so a size of 0 asks for 1 byte.
[[gnu::noinline]] void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the replaced new comes from malloc, so both the plain and the sized delete must hand
// it to free.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

template <ov::PyResult (*Op)(const ov::Value&, const ov::Value&)>
void run(benchmark::State& state, ov::Value a, ov::Value b) {
  // Taken after a and b are built, so their construction is not counted.
  long before = g_allocations;
  for (auto _ : state) {
    // Hides the operands' values, so that the operation cannot be folded into a constant.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    ov::PyResult r = Op(a, b);
    benchmark::DoNotOptimize(r);
  }
  // Divided by the iterations: 2000 allocations over 1000 iterations show as 2.
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(g_allocations - before),
                                                   benchmark::Counter::kAvgIterations);
}

void BM_IntAdd(benchmark::State& s) { run<ov::value_add>(s, ov::Value::from_int(12345), ov::Value::from_int(678)); }
void BM_IntMul(benchmark::State& s) { run<ov::value_mul>(s, ov::Value::from_int(12345), ov::Value::from_int(678)); }
void BM_FloatAdd(benchmark::State& s) { run<ov::value_add>(s, ov::Value::from_float(1.25), ov::Value::from_float(3.5)); }
void BM_FloatMul(benchmark::State& s) { run<ov::value_mul>(s, ov::Value::from_float(1.25), ov::Value::from_float(3.5)); }
// A mixed pair takes the full rule sequence.
void BM_IntFloatMul(benchmark::State& s) { run<ov::value_mul>(s, ov::Value::from_int(3), ov::Value::from_float(3.5)); }
// Overflow into a big integer.
void BM_IntAddOverflow(benchmark::State& s) {
  // 9223372036854775807 + 1 is the smallest sum that no longer fits in 64 signed bits.
  run<ov::value_add>(s, ov::Value::from_int(INT64_MAX), ov::Value::from_int(1));
}

}  // namespace

BENCHMARK(BM_IntAdd);
BENCHMARK(BM_IntMul);
BENCHMARK(BM_FloatAdd);
BENCHMARK(BM_FloatMul);
BENCHMARK(BM_IntFloatMul);
BENCHMARK(BM_IntAddOverflow);
