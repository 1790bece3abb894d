/*
 * Supplies the relation tests with one small package and a short way to question it. The package
 * is JSON text held in this file; it is parsed on first use and then shared, read-only, by every
 * later request. A request goes as text through solve_json, its answer is parsed back into Json,
 * and two small readers pick the outcome and the message out of that answer. Tests therefore
 * exercise the same text-in, text-out path from end to end, and depend on the keys, kinds and
 * defaults written in the package.
 */
#include "tests/engine/core/relations/fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/solve_json.h"

namespace ov::relfix {
namespace {

// Expression shorthands: symbols, numbers, sums, products, powers.
// {"s":"a"}, {"n":2}, {"+":[...]}, {"*":[...]}, {"^":[base, exponent]}.
constexpr std::string_view kPackage = R"json({
  "distribution": "fixture", "version": "0.1", "model": "rel",
  "kinds": {
    "length": {"unit": "m", "dim": ["0", "1"]},
    "speed": {"unit": "m/s", "dim": ["0", "1", "-1"]},
    "mass": {"unit": "kg", "dim": ["1"]},
    "volume": {"unit": "m^3", "dim": ["0", "3"]},
    "density": {"unit": "kg/m^3", "dim": ["1", "-3"]},
    "ratio": {"unit": "1", "dim": []},
    "temperature": {"unit": "K", "dim": ["0", "0", "0", "0", "1"]},
    "temperature_difference": {"unit": "K", "dim": ["0", "0", "0", "0", "1"], "difference": true},
    "kinetic_energy": {"unit": "J", "dim": ["1", "2", "-2"]}
  },
  "labels": {
    "launch speed": ["speed", "initial"],
    "final speed": ["speed", "final"],
    "motion energy": ["kinetic_energy", "plain"],
    "heft": ["weight", "plain"]
  },
  "relations": [
    {"key": "k", "name": "Sum", "equation": "c = a + b", "lhs": "c",
     "order": ["a", "b", "c"],
     "symbols": {"a": {"kind": "length"}, "b": {"kind": "length"}, "c": {"kind": "length"}},
     "assumptions": ["lengths add"], "dimensions_consistent": true,
     "residual_terms": [{"s": "c"}, {"*": [{"n": -1}, {"s": "a"}]}, {"*": [{"n": -1}, {"s": "b"}]}],
     "residual_bounded": [],
     "forms": {
       "c": [{"form": {"+": [{"s": "a"}, {"s": "b"}]}, "terms": [], "bounded_terms": []}],
       "a": [{"form": {"+": [{"s": "c"}, {"*": [{"n": -1}, {"s": "b"}]}]}, "terms": [], "bounded_terms": []}],
       "b": [{"form": {"+": [{"s": "c"}, {"*": [{"n": -1}, {"s": "a"}]}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "motion", "name": "Motion", "equation": "v = 2 u", "lhs": "v",
     "order": ["v", "u"],
     "symbols": {"v": {"kind": "speed"}, "u": {"kind": "speed", "role": "initial", "desc": "starting pace"}},
     "dimensions_consistent": true,
     "residual_terms": [{"s": "v"}, {"*": [{"n": -2}, {"s": "u"}]}], "residual_bounded": [],
     "forms": {
       "v": [{"form": {"*": [{"n": 2}, {"s": "u"}]}, "terms": [], "bounded_terms": []}],
       "u": [{"form": {"*": [{"q": [1, 2]}, {"s": "v"}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "sq", "name": "Square", "equation": "y = x^2", "lhs": "x",
     "order": ["x", "y"],
     "symbols": {"x": {"kind": "ratio", "desc": "the root"}, "y": {"kind": "ratio"}},
     "dimensions_consistent": true,
     "residual_terms": [{"^": [{"s": "x"}, {"n": 2}]}, {"*": [{"n": -1}, {"s": "y"}]}], "residual_bounded": [],
     "forms": {
       "x": [{"form": {"^": [{"s": "y"}, {"q": [1, 2]}]}, "terms": [], "bounded_terms": []},
             {"form": {"*": [{"n": -1}, {"^": [{"s": "y"}, {"q": [1, 2]}]}]}, "terms": [], "bounded_terms": []}],
       "y": [{"form": {"^": [{"s": "x"}, {"n": 2}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "sqp", "name": "Square root", "equation": "y = x^2", "lhs": "x",
     "order": ["x", "y"],
     "symbols": {"x": {"kind": "ratio", "desc": "the root", "sign": "nonnegative"}, "y": {"kind": "ratio"}},
     "dimensions_consistent": true,
     "residual_terms": [{"^": [{"s": "x"}, {"n": 2}]}, {"*": [{"n": -1}, {"s": "y"}]}], "residual_bounded": [],
     "forms": {
       "x": [{"form": {"^": [{"s": "y"}, {"q": [1, 2]}]}, "terms": [], "bounded_terms": []},
             {"form": {"*": [{"n": -1}, {"^": [{"s": "y"}, {"q": [1, 2]}]}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "dens", "name": "Density", "equation": "rho = m / V", "lhs": "rho",
     "order": ["rho", "m", "V"],
     "symbols": {"rho": {"kind": "density"}, "m": {"kind": "mass", "sign": "positive", "desc": "the mass"},
                 "V": {"kind": "volume", "sign": "positive"}},
     "dimensions_consistent": true,
     "residual_terms": [{"*": [{"s": "rho"}, {"s": "V"}]}, {"*": [{"n": -1}, {"s": "m"}]}], "residual_bounded": [],
     "forms": {
       "rho": [{"form": {"*": [{"s": "m"}, {"^": [{"s": "V"}, {"n": -1}]}]}, "terms": [], "bounded_terms": []}],
       "m": [{"form": {"*": [{"s": "rho"}, {"s": "V"}]}, "terms": [], "bounded_terms": []}],
       "V": [{"form": {"*": [{"s": "m"}, {"^": [{"s": "rho"}, {"n": -1}]}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "diff", "name": "Difference", "equation": "x = a - b", "lhs": "x",
     "order": ["x", "a", "b"],
     "symbols": {"x": {"kind": "length", "desc": "the gap"}, "a": {"kind": "length"}, "b": {"kind": "length"}},
     "assumptions": ["straight line"], "requires": ["flat_ground", "no_wind"], "dimensions_consistent": true,
     "residual_terms": [{"s": "x"}, {"*": [{"n": -1}, {"s": "a"}]}, {"s": "b"}], "residual_bounded": [],
     "forms": {
       "x": [{"form": {"+": [{"s": "a"}, {"*": [{"n": -1}, {"s": "b"}]}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "diffbad", "name": "Loose difference", "equation": "x = a - b", "lhs": "x",
     "order": ["x", "a", "b"],
     "symbols": {"x": {"kind": "length", "desc": "the gap"}, "a": {"kind": "length"}, "b": {"kind": "length"}},
     "assumptions": ["straight line"], "requires": ["flat_ground"], "dimensions_consistent": false,
     "residual_terms": [{"s": "x"}, {"*": [{"n": -1}, {"s": "a"}]}, {"s": "b"}], "residual_bounded": [],
     "forms": {
       "x": [{"form": {"+": [{"s": "a"}, {"*": [{"n": -1}, {"s": "b"}]}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "lw", "name": "Lambert", "equation": "x = w e^w", "lhs": "w",
     "order": ["w", "x"],
     "symbols": {"w": {"kind": "ratio"}, "x": {"kind": "ratio"}},
     "dimensions_consistent": true,
     "residual_terms": [{"*": [{"s": "w"}, {"f": "exp", "a": [{"s": "w"}]}]}, {"*": [{"n": -1}, {"s": "x"}]}],
     "residual_bounded": [],
     "forms": {
       "w": [{"form": {"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "broken", "name": "Broken", "equation": "p = q", "lhs": "p",
     "order": ["p", "q"],
     "symbols": {"p": {"kind": "pressure"}, "q": {"kind": "length"}},
     "dimensions_consistent": true, "residual_terms": [], "residual_bounded": [],
     "forms": {"p": [{"form": {"s": "q"}, "terms": [], "bounded_terms": []}]}},
    {"key": "heat", "name": "Warming", "equation": "T2 = T + dT", "lhs": "T2",
     "order": ["T2", "T", "dT"],
     "symbols": {"T2": {"kind": "temperature", "desc": "final temperature"},
                 "T": {"kind": "temperature", "default": {"value": 20, "unit": "degC", "assumption": "room temperature"}},
                 "dT": {"kind": "temperature_difference", "default": {"value": "1", "unit": "no_such_unit"}}},
     "dimensions_consistent": true,
     "residual_terms": [{"s": "T2"}, {"*": [{"n": -1}, {"s": "T"}]}, {"*": [{"n": -1}, {"s": "dT"}]}],
     "residual_bounded": [],
     "forms": {
       "T2": [{"form": {"+": [{"s": "T"}, {"s": "dT"}]}, "terms": [], "bounded_terms": []}],
       "T": [{"form": {"+": [{"s": "T2"}, {"*": [{"n": -1}, {"s": "dT"}]}]}, "terms": [], "bounded_terms": []}]
     }},
    {"key": "ke", "name": "Kinetic energy", "equation": "E = m v^2 / 2", "lhs": "E",
     "order": ["E", "m", "v"],
     "symbols": {"E": {"kind": "kinetic_energy"}, "m": {"kind": "mass", "default": {"value": 2, "unit": "kg"}},
                 "v": {"kind": "speed", "desc": "Initial Speed", "sign": "positive",
                       "default": {"value": -3, "unit": "m/s", "assumption": "a brisk walk backwards"}}},
     "dimensions_consistent": true, "residual_terms": [], "residual_bounded": [],
     "forms": {}},
    {"key": "empty", "name": "Nothing", "equation": "", "lhs": "",
     "order": [], "symbols": {}, "dimensions_consistent": true, "residual_terms": [], "residual_bounded": [],
     "forms": {}}
  ]
})json";

}  // namespace

// Entries come in near pairs, so changing one can blur a contrast. "sq" and "sqp" share the
// equation y = x^2 and both root forms (y = 9 gives 3 and -3), but only "sqp" marks x nonnegative.
// "diff" and "diffbad" differ in dimensions_consistent and in what they require. Other entries are
// odd on purpose of contrast with the kinds table: "broken" uses the kind "pressure" and the label
// "heft" the kind "weight", neither of which is listed there.
const Package& package() {
  // A function-local static is built on the first call, once even if several threads arrive
  // together, and avoids any dependence on initialization order between source files. The returned
  // reference stays valid until static destruction at exit.
  static const Package pkg = [] {
    auto p = read_package(kPackage);
    // A package that cannot be read stops the calling test with the reader's own message. The
    // static then stays uninitialized, so the next call tries again and throws again, instead of
    // handing out a half-built package.
    if (!p) throw std::runtime_error("relation fixture package: " + p.error());
    // p is a local that is not used again, so value() is called on it as an rvalue.
    return std::move(p).value();
  }();
  return pkg;
}

// Sends one request to the fixture package and returns the parsed answer. For instance, a request
// about "k" works with c = a + b, whose residual is c - a - b: lengths 2 and 3 give 5, and 5 - 2 -
// 3 = 0. The answer text itself must be valid JSON whatever the request was, because anything else
// is recorded as a test failure here.
Json ask(std::string_view request) {
  std::string out = solve_json(package(), request);
  auto p = parse_json(out);
  // EXPECT is needed rather than ASSERT: a fatal assertion returns without a value, which does not
  // compile in a function returning Json. The raw text is printed, as there is no parsed form to
  // show.
  EXPECT_TRUE(p.ok()) << out;
  // After a failed parse the test goes on, so value must not be dereferenced; a default Json is
  // returned in its place.
  return p.ok() ? *p.value : Json();
}

// Gives an empty string both when "outcome" is absent and when it is not a string, so a comparison
// with an expected outcome fails normally instead of reading through a null pointer.
std::string outcome_of(const Json& answer) {
  const Json* o = answer.find("outcome");
  // The order matters: the pointer is tested first, then the type, and only then is the string
  // read. The result is a copy, so it may outlive the answer, even a temporary one as in
  // outcome_of(ask(...)).
  return o && o->is_string() ? o->as_string() : std::string();
}

// Follows the same rule as outcome_of for "message". An empty result does not tell an absent
// message from an empty one; a test that cares must look at the answer itself.
std::string message_of(const Json& answer) {
  const Json* m = answer.find("message");
  return m && m->is_string() ? m->as_string() : std::string();
}

}  // namespace ov::relfix
