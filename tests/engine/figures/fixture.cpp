/*
 * Provides the packages the figure tests solve against, and a native dispatcher whose behaviour a
 * test can script. Each native call enters dispatch, which first runs the shared controls and then
 * looks up the procedure by key. The controls belong to the calling thread, while the table of
 * procedures is shared by the whole program and is filled during static initialisation, by this
 * and by other fixtures. Tests should call reset between cases, as settings and records otherwise
 * carry over.
 */
#include "tests/engine/figures/fixture.h"

#include <map>
#include <stdexcept>

#include "engine/script/worklimit.h"

namespace ov::figfix {
namespace {

// Kinds with units; "scripted" procedures answer with Control::outputs and
// take every declared input type.
constexpr std::string_view kPackage = R"json({
  "distribution": "fixture", "version": "0.1", "model": "figs",
  "kinds": {
    "length": {"unit": "m", "dim": ["0", "1"]},
    "area": {"unit": "m^2", "dim": ["0", "2"]},
    "energy": {"unit": "J", "dim": ["1", "2", "-2"]},
    "speed": {"unit": "m/s", "dim": ["0", "1", "-1"]},
    "ratio": {"unit": "1", "dim": []}
  },
  "relations": [],
  "procedures": [
    {"key": "square", "name": "Square", "primary": "y", "native": true, "method": "y = x^2",
     "inputs": [{"symbol": "x", "kind": "length", "meaning": "the side", "type": "number", "min": 0, "max": 1000}],
     "outputs": [{"symbol": "y", "kind": "area", "meaning": "the square of the side"}],
     "structured_example": "solve('square', x='2 m')"},
    {"key": "scripted", "name": "Scripted", "primary": "E", "native": true, "method": "E = ...",
     "inputs": [
       {"symbol": "x", "kind": "length", "meaning": "a length", "type": "number", "required": false,
        "min": 0.5, "max": 10},
       {"symbol": "n", "kind": "number", "meaning": "a count", "type": "integer", "required": false,
        "min": 1, "max": 10},
       {"symbol": "flag", "kind": "number", "meaning": "a switch", "type": "boolean", "required": false},
       {"symbol": "mode", "kind": "number", "meaning": "a mode", "type": "choice", "choices": ["slow", "fast"],
        "required": false},
       {"symbol": "label", "kind": "number", "meaning": "a label", "type": "text", "required": false},
       {"symbol": "v", "kind": "number", "meaning": "a vector", "type": "vector", "required": false},
       {"symbol": "m", "kind": "number", "meaning": "a matrix", "type": "matrix", "required": false},
       {"symbol": "g", "kind": "number", "meaning": "a graph", "type": "edges", "required": false},
       {"symbol": "a1", "kind": "number", "meaning": "a text", "type": "text", "required": false},
       {"symbol": "a2", "kind": "number", "meaning": "a text", "type": "text", "required": false}
     ],
     "outputs": [
       {"symbol": "E", "kind": "energy", "meaning": "the energy"},
       {"symbol": "E_kin", "kind": "energy", "meaning": "kinetic energy"},
       {"symbol": "E_big", "kind": "energy", "meaning": "a large energy"},
       {"symbol": "vel", "kind": "speed", "meaning": "speed"},
       {"symbol": "ok", "kind": "number", "meaning": "verdict"},
       {"symbol": "s", "kind": "number", "meaning": "a short text"},
       {"symbol": "lst", "kind": "length", "meaning": "lengths"},
       {"symbol": "r", "kind": "ratio", "meaning": "a ratio"}
     ],
     "structured_example": "solve('scripted')"},
    {"key": "unserved", "name": "Unserved", "primary": "y", "native": true, "method": "y = ?",
     "inputs": [], "outputs": [{"symbol": "y", "kind": "length", "meaning": "nothing"}],
     "structured_example": "solve('unserved')"},
    {"key": "kinetic_energy", "name": "Kinetic energy", "primary": "E", "native": true, "method": "E = ...",
     "inputs": [{"symbol": "x", "kind": "length", "meaning": "a length", "type": "number", "required": false}],
     "outputs": [{"symbol": "E", "kind": "energy", "meaning": "kinetic energy"}],
     "structured_example": "solve('kinetic_energy')"}
  ]
})json";

// A single relation, c = a + b, with no procedures. Its residual terms add up to c - a - b, so a =
// 2, b = 3, c = 5 leaves 0. The symbol k is listed but occurs in no term, and b has no
// description.
constexpr std::string_view kRelationPackage = R"json({
  "distribution": "fixture", "version": "0.1", "model": "figrel",
  "kinds": {"length": {"unit": "m", "dim": ["0", "1"]}, "count": {"unit": "1", "dim": []}},
  "relations": [
    {"key": "sum", "name": "Sum", "equation": "c = a + b", "lhs": "c",
     "order": ["c", "a", "b", "k"],
     "symbols": {"c": {"kind": "length", "desc": "the total length"},
                 "a": {"kind": "length", "sign": "positive", "desc": "the first part"},
                 "b": {"kind": "length", "sign": "nonnegative"},
                 "k": {"kind": "count", "role": "positive", "desc": "a spare"}},
     "dimensions_consistent": true,
     "residual_terms": [{"s": "c"}, {"*": [{"n": -1}, {"s": "a"}]}, {"*": [{"n": -1}, {"s": "b"}]}],
     "residual_bounded": [],
     "forms": {
       "c": [{"form": {"+": [{"s": "a"}, {"s": "b"}]}, "terms": [], "bounded_terms": []}]
     }}
  ],
  "procedures": []
})json";

// One per thread, so a solve on another thread neither sees these settings nor adds to these
// records.
thread_local Control thread_control;

// A local static is built on first use, so add_procedure works from the static initialisers of
// other source files, whatever their order. std::less<> lets find take a string_view without
// making a string. No lock guards the table, so register before threads start to solve.
std::map<std::string, FixtureProcedure, std::less<>>& table() {
  static std::map<std::string, FixtureProcedure, std::less<>> t;
  return t;
}

// Needs x among the arguments. The input 2 m gives 4, in the m^2 of the area kind.
NativeOutcome square(const ArgMap& args) {
  const double x = args.find("x")->second.as_number();
  return NativeOutcome::computed({{"y", Json::number(x * x)}}, 0.0);
}

NativeOutcome scripted(const ArgMap&) {
  // With nothing scripted the answer is E = 2, so a test that does not care about values need not
  // set any.
  if (thread_control.outputs.empty()) return NativeOutcome::computed({{"E", Json::number(std::int64_t{2})}}, 0.0);
  return NativeOutcome::computed(thread_control.outputs, 0.0);
}

// kinetic_energy shares the scripted body, so Control::outputs sets its answer too. The package's
// "unserved" is left out on purpose of the table, which makes its calls end as not_computed.
const bool registered = add_procedure("square", &square) && add_procedure("scripted", &scripted) &&
                        add_procedure("kinetic_energy", &scripted);

// The shared controls: record, advance the clock, charge, throw, refuse.
std::optional<NativeOutcome> run_controls(const ArgMap& args) {
  // Returns an outcome when the call is to end here, or nullopt when the procedure should run.
  // Recording comes first, so calls that later throw, refuse or run out of work are counted as
  // well.
  Control& c = thread_control;
  ++c.calls;
  c.args.push_back(args);
  // The work still allowed, taken before the charges below lower it.
  c.caps.push_back(WORK_LIMIT - WORK_COUNT);
  if (c.clock) c.clock->advance(c.advance);
  if (c.throws) {
    // Cleared before the throw, so one setting fails one call and the next call goes on normally.
    c.throws = false;
    // The work is charged even though the call fails, and the result of charge_work is ignored, so
    // the exception comes whether or not the limit is reached.
    for (std::uint64_t i = 0; i < c.charge; ++i) charge_work();
    throw std::runtime_error("fixture procedure failed");
  }
  // Stops at the first charge that is denied; a charge of 0 skips the loop.
  for (std::uint64_t i = 0; i < c.charge; ++i)
    if (!charge_work()) return NativeOutcome::not_computed();
  // Unlike throws, this setting stays on until it is changed or reset.
  if (c.refuse) return NativeOutcome::refused("the input is refused");
  return std::nullopt;
}

NativeOutcome dispatch(std::string_view key, const ArgMap& args) {
  if (std::optional<NativeOutcome> early = run_controls(args)) return std::move(*early);
  const auto it = table().find(key);
  // A key that is declared but not registered ends here, after the controls have already counted
  // the call.
  if (it == table().end()) return NativeOutcome::not_computed();
  return it->second(args);
}

Package read_fixture(std::string_view text) {
  auto p = read_package(text);
  if (!p) throw std::runtime_error("figure fixture package: " + p.error());
  Package out = std::move(p).value();
  // The JSON text cannot name a function, so the dispatcher is attached after reading.
  out.native = &dispatch;
  return out;
}

}  // namespace

Control& control() { return thread_control; }

// Replaces the whole Control of this thread, so recorded calls, args and caps go along with the
// settings.
void reset() { thread_control = Control{}; }

// Copies the key, and a second registration under the same key replaces the first. Returns true so
// that a namespace-scope constant can be initialised by the call, which is how procedures get
// registered before any test runs.
bool add_procedure(std::string_view key, FixtureProcedure procedure) {
  table().insert_or_assign(std::string(key), procedure);
  return true;
}

const Package& package() {
  (void)registered;
  // Read on the first call and shared by later ones, so references to it stay valid between tests.
  static const Package pkg = read_fixture(kPackage);
  return pkg;
}

// Gets the same dispatcher as the other package, though it declares no procedure to call.
const Package& relation_package() {
  static const Package pkg = read_fixture(kRelationPackage);
  return pkg;
}

}  // namespace ov::figfix
