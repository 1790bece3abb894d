// bench-deps: ov_base
// The number routes of an answer: values tidied to 12 digits, their shortest
// text, and request numbers read back; small SI values (1e-13 J, 1e-22 kg m/s)
// beside ordinary ones, and values that need 16 or 17 digits.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string_view>

#include "engine/base/num.h"

namespace {

// Raw results of a computation, before the tidy.
constexpr double kRaw[] = {2.0481934008412345e-22, 1.0233882235012345e-13, 2.0467764469912345e-14,
                           8.1871057879712345e-14, 1.25,                   0.63874868836512345,
                           5.29177210903e-11,      -1.360569312e-18};

// Tidied results: 12 digits at most.
constexpr double kTidy[] = {2.04819340084e-22, 1.0233882235e-13, 2.04677644699e-14, 8.18710578797e-14,
                            1.25,              0.638748688365,   -2.17987236110e-18, 9.1093837139e-31};

// Values whose shortest text has 16 or 17 digits.
constexpr double kLong[] = {179875474.79999998, 0.30000000000000004, 1.0000000000000002, 2.718281828459045,
                            6.02214076e23 / 3,  1.602176634e-19 / 7, 3.141592653589793e-20, 0.1 * 3};

constexpr std::string_view kTexts[] = {"9.1093837139e-31", "179875474.79999998", "2",       "0.5",
                                       "1.25e-10",         "6.62607015e-34",     "299792458", "1.380649e-23"};

template <const auto& values>
void run_repr(benchmark::State& state) {
  char text[ov::kMaxFloatReprSize];
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = ov::write_float_repr(text, values[i++ & 7]);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

void BM_RoundToDigits12(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ov::round_to_digits(kRaw[i++ & 7], 12));
}
BENCHMARK(BM_RoundToDigits12);

void BM_WriteFloatReprTidy(benchmark::State& state) { run_repr<kTidy>(state); }
BENCHMARK(BM_WriteFloatReprTidy);

void BM_WriteFloatReprLong(benchmark::State& state) { run_repr<kLong>(state); }
BENCHMARK(BM_WriteFloatReprLong);

void BM_ParseDecimal(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ov::parse_decimal(kTexts[i++ & 7]));
}
BENCHMARK(BM_ParseDecimal);

}  // namespace
