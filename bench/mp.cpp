// bench-deps: ov_script
// The fixed-point exponential and sine against MPFR's own functions at the
// precisions the procedures use (25, 40 and 50 digits), with a full-width
// argument in each kernel's ordinary range.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/mp/kernels.h"
#include "engine/mp/mpfloat.h"

namespace {

// 1.2345... (exp) or 2.7182... (sin) with every bit of the precision set.
ov::MpFloat argument(std::uint64_t p, bool for_sin) {
  ov::MpFloat x = ov::mp_const_e(p);
  if (!for_sin) mpfr_sub_d(x.raw(), x.raw(), 1.48, MPFR_RNDN);
  return x;
}

void kernel_exp(benchmark::State& state) {
  auto p = static_cast<std::uint64_t>(state.range(0));
  ov::MpFloat x = argument(p, false);
  for (auto _ : state) {
    ov::MpFloat r = ov::mp_exp(x, p);
    benchmark::DoNotOptimize(r.raw());
  }
}

void mpfr_exp_plain(benchmark::State& state) {
  auto p = static_cast<std::uint64_t>(state.range(0));
  ov::MpFloat x = argument(p, false);
  for (auto _ : state) {
    ov::MpFloat r(p);
    mpfr_exp(r.raw(), x.raw(), MPFR_RNDN);
    benchmark::DoNotOptimize(r.raw());
  }
}

void kernel_sin(benchmark::State& state) {
  auto p = static_cast<std::uint64_t>(state.range(0));
  ov::MpFloat x = argument(p, true);
  for (auto _ : state) {
    ov::MpFloat r = ov::mp_sin(x, p);
    benchmark::DoNotOptimize(r.raw());
  }
}

void mpfr_sin_plain(benchmark::State& state) {
  auto p = static_cast<std::uint64_t>(state.range(0));
  ov::MpFloat x = argument(p, true);
  for (auto _ : state) {
    ov::MpFloat r(p);
    mpfr_sin(r.raw(), x.raw(), MPFR_RNDN);
    benchmark::DoNotOptimize(r.raw());
  }
}

}  // namespace

BENCHMARK(kernel_exp)->Arg(86)->Arg(136)->Arg(169);
BENCHMARK(mpfr_exp_plain)->Arg(86)->Arg(136)->Arg(169);
BENCHMARK(kernel_sin)->Arg(86)->Arg(136)->Arg(169);
BENCHMARK(mpfr_sin_plain)->Arg(86)->Arg(136)->Arg(169);
