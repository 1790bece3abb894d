// bench-deps: brellan
// The cost of the body notation's steps on doubles: a formula of a dozen
// steps (gamma - 1 of a speed, as the relativity bodies form it), with the
// bounds every run on doubles carries, and again as the self-check's replay
// computes it, without them.
#include <benchmark/benchmark.h>

#include "brellan/shared/body.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/lorentz.h"
#include "brellan/shared/run_state.h"

namespace {

void gamma_minus_one_steps(benchmark::State& state, bool replay) {
  const brellan::Route::Run run(false, 53, replay);
  const brellan::Term v(ov::Value::from_float(179875474.8), 1.0);
  for (auto _ : state) {
    brellan::Body body;
    brellan::Term beta = brellan::beta_of(v);
    brellan::Term g = brellan::gamma_minus_one(beta);
    benchmark::DoNotOptimize(g.bound());
  }
}

BENCHMARK_CAPTURE(gamma_minus_one_steps, bounded, false)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(gamma_minus_one_steps, replay, true)->Unit(benchmark::kNanosecond);

}  // namespace
