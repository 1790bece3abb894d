/*
 * Supplies a package with a single procedure, "curve", whose body a test can replace at run time,
 * and the helpers that turn a request to it into the state the figure kinds work on. A test calls
 * set_curve first, then solve_curve, which solves the request and fills a FigureContext from the
 * answer, and curve_sampler for the budgeted solves that follow. These solves go through the
 * figure fixture's dispatcher, which records their arguments in control(). recorded_numbers and
 * recorded_texts read them back in the order of the calls.
 */
#include "tests/engine/figures/range_fixture.h"

#include <stdexcept>

#include "engine/figures/builder.h"
#include "engine/figures/values.h"
#include "engine/script/worklimit.h"

namespace ov::figfix {
namespace {

// No input is required, so a request may pass any subset. The inputs cover each type, and k and w
// carry a minimum that a sweep has to respect. The kinds energy and level have the same dimension
// but different units, J and eV, so outputs can be alike in one and not in the other. The twelve
// plain inputs p1 to p12 give more sweep candidates than a figure list can hold.
constexpr std::string_view kCurvePackage = R"json({
  "distribution": "fixture", "version": "0.1", "model": "curves",
  "kinds": {
    "length": {"unit": "m", "dim": ["0", "1"]},
    "energy": {"unit": "J", "dim": ["1", "2", "-2"]},
    "level": {"unit": "eV", "dim": ["1", "2", "-2"]}
  },
  "relations": [],
  "procedures": [
    {"key": "curve", "name": "Curve", "primary": "y", "native": true, "method": "y = f(x)",
     "inputs": [
       {"symbol": "x", "kind": "number", "meaning": "input x", "type": "number", "required": false},
       {"symbol": "n", "kind": "number", "meaning": "a count", "type": "integer", "required": false},
       {"symbol": "k", "kind": "number", "meaning": "a level", "type": "integer", "required": false, "min": 1},
       {"symbol": "w", "kind": "length", "meaning": "barrier width", "type": "number", "required": false, "min": 5},
       {"symbol": "t", "kind": "number", "meaning": "a formula", "type": "text", "required": false},
       {"symbol": "gates", "kind": "number", "meaning": "gates left to right", "type": "text", "required": false},
       {"symbol": "v", "kind": "length", "meaning": "positions", "type": "vector", "required": false},
       {"symbol": "m", "kind": "number", "meaning": "a matrix", "type": "matrix", "required": false},
       {"symbol": "g", "kind": "number", "meaning": "a graph", "type": "edges", "required": false},
       {"symbol": "p1", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p2", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p3", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p4", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p5", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p6", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p7", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p8", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p9", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p10", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p11", "kind": "number", "meaning": "", "type": "number", "required": false},
       {"symbol": "p12", "kind": "number", "meaning": "", "type": "number", "required": false}
     ],
     "outputs": [
       {"symbol": "y", "kind": "number", "meaning": "square of x"},
       {"symbol": "ok", "kind": "number", "meaning": "Whether it fits"},
       {"symbol": "s", "kind": "number", "meaning": "a word"},
       {"symbol": "E", "kind": "level", "meaning": "the energy levels of the particle in the finite well"},
       {"symbol": "P", "kind": "energy", "meaning": "first energy"},
       {"symbol": "Q", "kind": "energy", "meaning": "second energy"},
       {"symbol": "s2", "kind": "energy", "meaning": "interval s^2 = (c dt)^2 - dx^2"},
       {"symbol": "f", "kind": "number", "meaning": "occupation 1/(e^x + 1)"},
       {"symbol": "age", "kind": "energy", "meaning": "elapsed time (age)"},
       {"symbol": "g1", "kind": "number", "meaning": "gamma - 1 (computed without cancellation)"}
     ],
     "structured_example": "solve('curve')"}
  ]
})json";

// Each thread has its own body: one set by a test is not seen by a solve that runs on another
// thread.
thread_local CurveBody curve_body;

NativeOutcome curve(const ArgMap& args) {
  // Calling an empty std::function throws, so an unset body is reported as an ordinary refusal.
  if (!curve_body) return NativeOutcome::refused("no curve set");
  return curve_body(args);
}

// Registers the procedure during static initialisation, before any test asks for it.
const bool curve_registered = add_procedure("curve", &curve);

// Integers and numbers are both read as double; a text, vector or other kind gives nullopt.
std::optional<double> number_of(const CoercedInput& in) {
  switch (in.kind()) {
    case CoercedInput::Kind::Number: return in.as_number();
    case CoercedInput::Kind::Integer: return static_cast<double>(in.as_integer());
    default: return std::nullopt;
  }
}

}  // namespace

const Package& curve_package() {
  (void)curve_registered;
  // Built once, on the first call, and shared by all tests. If reading the JSON fails, the
  // exception leaves the static uninitialised, and the next call tries again and fails with the
  // same message.
  static const Package pkg = [] {
    auto p = read_package(kCurvePackage);
    if (!p) throw std::runtime_error("curve fixture package: " + p.error());
    Package out = std::move(p).value();
    // Without this line the solves would not pass through the dispatcher behind control(), and its
    // counts and arguments would stay empty.
    out.native = package().native;  // the figure fixture's dispatcher and controls
    return out;
  }();
  return pkg;
}

void set_curve(CurveBody body) { curve_body = std::move(body); }

// Wraps a plain function of x as a curve body. Both a missing x and a nullopt from f become
// refusals, so a test can cut holes in the domain of a curve by returning nullopt there.
CurveBody curve_of_x(std::function<std::optional<std::vector<std::pair<std::string, Json>>>(double x)> f) {
  return [f = std::move(f)](const ArgMap& args) {
    const auto it = args.find("x");
    if (it == args.end()) return NativeOutcome::refused("x is needed");
    auto outputs = f(it->second.as_number());
    if (!outputs) return NativeOutcome::refused("no answer here");
    return NativeOutcome::computed(std::move(*outputs), 0.0);
  };
}

// Spends work until charge_work() returns false, then reports that nothing was computed, as a body
// does that runs out of its allowance. It must run under a work limit, since the loop has no other
// end.
NativeOutcome exhaust_work() {
  while (charge_work()) {
  }
  return NativeOutcome::not_computed();
}

// Calls that lack the symbol or have a value that is no number are skipped, so the result can be
// shorter than control().args and its index is not the call number.
std::vector<double> recorded_numbers(const std::string& symbol) {
  std::vector<double> out;
  for (const ArgMap& args : control().args) {
    const auto it = args.find(symbol);
    if (it == args.end()) continue;
    if (const auto x = number_of(it->second)) out.push_back(*x);
  }
  return out;
}

// Like recorded_numbers, but for text inputs; values of other kinds are skipped.
std::vector<std::string> recorded_texts(const std::string& symbol) {
  std::vector<std::string> out;
  for (const ArgMap& args : control().args) {
    const auto it = args.find(symbol);
    if (it != args.end() && it->second.kind() == CoercedInput::Kind::Text) out.push_back(it->second.as_text());
  }
  return out;
}

CurveRequest solve_curve(RequestInputs inputs) {
  CurveRequest r;
  r.inputs = std::move(inputs);
  // The answer has to come first, since the context below is derived from it. The records of this
  // solve are then cleared, so that counts in a test cover the figure's own solves alone.
  r.answer = solve(curve_package(), "curve", r.inputs, std::nullopt);
  control().calls = 0;
  control().args.clear();
  control().caps.clear();
  fig::FigureContext& c = r.context;
  // The order matters: the primary output selects what is plotted, and the headline needs outputs,
  // primary and selectors together.
  c.outputs = fig::answer_outputs(curve_package(), "curve", r.answer);
  c.primary = fig::primary_symbol(curve_package(), "curve", r.answer);
  c.plot_selectors = fig::plot_selectors(c.outputs, c.primary);
  c.headline = fig::figure_headline(c.outputs, c.primary, c.plot_selectors);
  c.inputs = fig::input_descriptors(curve_package(), "curve");
  c.text_output = fig::text_output(c.outputs);
  c.request_inputs = r.inputs;
  return r;
}

fig::SamplerState curve_sampler(const fig::FigureClock& clock, std::optional<std::uint64_t> budget) {
  fig::SamplerState s = fig::start_sampler(curve_package(), "curve", std::nullopt, budget, std::nullopt, clock);
  // Charges the sampler 10 for the request's own solve, so it can judge from the start what
  // further solves will cost against the budget.
  fig::take_own_estimate(s, 10);
  return s;
}

}  // namespace ov::figfix
