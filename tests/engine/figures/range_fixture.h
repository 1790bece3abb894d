// Procedures for the tests of the sweep candidates and the answer over an
// input range: one capability, "curve", whose inputs cover every type a
// candidate can come from and whose outputs the test computes from the
// inputs on its own thread. It is served by the figure fixture's dispatcher,
// so the fixture's controls (recording, charging, refusing) apply.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/core/native.h"
#include "engine/core/pack.h"
#include "engine/figures/builder.h"
#include "engine/figures/context.h"
#include "engine/figures/sampler.h"
#include "tests/engine/figures/fixture.h"

namespace ov::figfix {

// The package of "curve"; its procedures run on the figure fixture's dispatcher.
const Package& curve_package();

// What "curve" computes on this thread from its inputs; refuses when unset.
using CurveBody = std::function<NativeOutcome(const ArgMap& args)>;
void set_curve(CurveBody body);

// A body answering with the outputs f(x) of the number input x; none refuses.
CurveBody curve_of_x(std::function<std::optional<std::vector<std::pair<std::string, Json>>>(double x)> f);
// A body that runs the thread's work limit out (the sample takes too long).
NativeOutcome exhaust_work();

// The values of input `symbol` in the recorded calls, by its coerced form:
// numbers, integers and texts read as numbers (texts: whole text reads).
std::vector<double> recorded_numbers(const std::string& symbol);
std::vector<std::string> recorded_texts(const std::string& symbol);

// The request's own answer, solved on this thread with the calls record
// cleared afterwards, and a figure context of it as make_figures fills it.
struct CurveRequest {
  RequestInputs inputs;
  Answer answer;
  fig::FigureContext context;
};
CurveRequest solve_curve(RequestInputs inputs);
// A sampler with the request's own answer at hand (work 10: estimate 2000).
fig::SamplerState curve_sampler(const fig::FigureClock& clock, std::optional<std::uint64_t> budget = std::nullopt);

}  // namespace ov::figfix
