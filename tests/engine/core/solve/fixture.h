// A small package, a test dispatcher and request texts for the solve tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/native.h"
#include "engine/mp/mpfloat.h"
#include "engine/core/solve_json.h"

namespace ov::fixture {

inline constexpr std::string_view kPackage = R"json({
  "distribution": "fixture", "version": "0.1", "model": "fx",
  "kinds": {
    "length": {"unit": "m", "dim": ["0", "1"]},
    "area": {"unit": "m^2", "dim": ["0", "2"]},
    "energy": {"unit": "eV", "dim": ["1", "2", "-2"]},
    "temperature": {"unit": "K", "dim": ["0", "0", "0", "0", "1"]},
    "temperature_difference": {"unit": "K", "dim": ["0", "0", "0", "0", "1"], "difference": true},
    "ratio": {"unit": "1", "dim": []},
    "angle": {"unit": "rad", "dim": ["0", "0", "0", "0", "0", "0", "0", "1"]}
  },
  "relations": [],
  "procedures": [
    {"key": "k", "name": "N", "topic": "tests / fixture", "method": "y = 2 x", "primary": "y",
     "native": true,
     "inputs": [
       {"symbol": "x", "kind": "length", "meaning": "a length", "type": "number", "required": false},
       {"symbol": "E", "kind": "energy", "meaning": "the energy", "type": "number"},
       {"symbol": "V0", "kind": "energy", "meaning": "the barrier height"},
       {"symbol": "T", "kind": "temperature", "meaning": "a temperature", "required": false},
       {"symbol": "dT", "kind": "temperature_difference", "meaning": "a change", "required": false},
       {"symbol": "n", "kind": "number", "meaning": "a count", "type": "integer", "required": false,
        "min": 1, "max": 10},
       {"symbol": "el", "kind": "number", "meaning": "an element", "type": "choice",
        "choices": ["H", "He"], "required": false},
       {"symbol": "v", "kind": "number", "meaning": "a vector", "type": "vector", "required": false},
       {"symbol": "q", "kind": "number", "meaning": "a plain number", "required": false},
       {"symbol": "w", "kind": "integer", "meaning": "a whole number", "required": false},
       {"symbol": "r", "kind": "ratio", "meaning": "a ratio", "required": false},
       {"symbol": "label", "kind": "number", "meaning": "a label", "type": "text", "required": false}
     ],
     "outputs": [
       {"symbol": "y", "kind": "length", "meaning": "twice the length"},
       {"symbol": "z", "kind": "number", "meaning": "a list"}
     ],
     "assumptions": ["nothing is assumed"],
     "structured_example": "solve('k', E='2 eV', V0='3 eV')"},
    {"key": "cond", "name": "C", "primary": "y", "native": true,
     "inputs": [{"symbol": "x", "kind": "length", "meaning": "a length"}],
     "conditions": [{"text": "x = 1", "diff": {"+": [{"s": "x"}, {"n": -1}]}, "op": "="}],
     "outputs": [{"symbol": "y", "kind": "length", "meaning": "y"}]},
    {"key": "f", "name": "F", "primary": "area", "native": false, "method": "area = a b",
     "inputs": [
       {"symbol": "a", "kind": "length", "meaning": "the width"},
       {"symbol": "b", "kind": "length", "meaning": "the height"},
       {"symbol": "t", "kind": "number", "meaning": "a note", "type": "text", "required": false}
     ],
     "conditions": [{"text": "a > 0", "diff": {"s": "a"}, "op": ">"}],
     "outputs": [
       {"symbol": "area", "kind": "area", "meaning": "the area", "expr": {"*": [{"s": "a"}, {"s": "b"}]}},
       {"symbol": "root", "kind": "ratio", "meaning": "a root",
        "expr": {"^": [{"+": [{"s": "b"}, {"n": -1}]}, {"n": 0.5}]}}
     ],
     "equations": [{"lhs": {"s": "area"}, "rhs": {"*": [{"s": "a"}, {"s": "b"}]}}]},
    {"key": "turns", "name": "A", "primary": "y", "native": true,
     "inputs": [
       {"symbol": "theta", "kind": "angle", "meaning": "an angle", "required": false},
       {"symbol": "m1", "kind": "number", "meaning": "beam particle mass (GeV/c^2)", "required": false}
     ],
     "outputs": [{"symbol": "y", "kind": "length", "meaning": "y"}, {"symbol": "z", "kind": "number", "meaning": "z"}]},
    {"key": "bad", "name": "B", "primary": "y", "native": false,
     "inputs": [{"symbol": "a", "kind": "length", "meaning": "a"}],
     "outputs": [{"symbol": "y", "kind": "length", "meaning": "y", "expr": {"*": [{"s": "a"}, {"n": 2}]}}],
     "equations": [{"lhs": {"s": "y"}, "rhs": {"s": "a"}}]}
  ]
})json";

// What the test dispatcher does on its next call; by default it computes
// y = 2 x (x = 1 m when absent) and z = [1, 2], and charges three work units.
inline thread_local std::optional<NativeOutcome> next_outcome;
inline thread_local ArgMap last_args;
// The number inputs the test dispatcher last received as typed, read while
// the request lived (a typed number is a view of the request's text): the
// text, whether the bridge gives the input as that number, and the number.
struct TypedSeen {
  std::string text;
  bool replaced = false;
  MpFloat exact;
};
inline thread_local std::map<std::string, TypedSeen, std::less<>> last_typed;

NativeOutcome dispatch(std::string_view key, const ArgMap& args);

// The fixture package with the test dispatcher in its native slot.
const Package& package();

// The request text of procedure `key` with the inputs object `inputs`.
inline std::string request(std::string_view key, std::string_view inputs) {
  return R"({"key":")" + std::string(key) + R"(","inputs":)" + std::string(inputs) + "}";
}

// Clears the answer texts that reading a package prepares, as records built
// by hand have none; the answers must not change.
void clear_prepared_texts(Package& package);

}  // namespace ov::fixture
