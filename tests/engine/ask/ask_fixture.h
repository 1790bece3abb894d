// Fixture packages with a test dispatcher for the outcome, terms-reader,
// formula-reading and question tests.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/native.h"
#include "engine/core/pack.h"

namespace ov::ask::fixture {

// How often the test dispatcher ran on this thread.
inline thread_local int dispatch_calls = 0;

// Refuses the key "refuse"; computes E = 2.5 for every other key.
inline NativeOutcome test_dispatch(std::string_view key, const ArgMap& /*args*/) {
  ++dispatch_calls;
  if (key == "refuse") return NativeOutcome::refused("the mass must be positive");
  return NativeOutcome::computed({{"E", Json::number(2.5)}}, 0.0);
}

// The parts of a fixture package's JSON text.
struct PackageText {
  std::string labels = "{}";
  std::string terms = "{}";
  std::string relations = "[]";
  std::string procedures = "[]";
  std::string forms = "[]";
};

// The package with the kinds mass, speed, length, time, energy,
// acceleration and the pure "ratio", and the test dispatcher. Every package
// gets its own version, so that a cached ask index is never taken for
// another package built at the same address.
inline Package fixture_package(const PackageText& t) {
  static int made = 0;
  const std::string text = R"({"distribution": "fx", "model": "fx", "version": ")" + std::to_string(++made) +
                           R"(", "kinds": {
      "mass": {"unit": "kg", "dim": ["1"]},
      "speed": {"unit": "m/s", "dim": ["0", "1", "-1"]},
      "length": {"unit": "m", "dim": ["0", "1"]},
      "time": {"unit": "s", "dim": ["0", "0", "1"]},
      "energy": {"unit": "J", "dim": ["1", "2", "-2"]},
      "acceleration": {"unit": "m/s^2", "dim": ["0", "1", "-2"]},
      "ratio": {"unit": "1", "dim": []}},
    "labels": )" + t.labels + R"(, "terms": )" + t.terms + R"(, "relations": )" + t.relations +
                           R"(, "procedures": )" + t.procedures + R"(, "forms": )" + t.forms + "}";
  auto read = read_package(text);
  if (!read) throw std::runtime_error("fixture package: " + read.error());
  Package out = std::move(read).value();
  out.native = &test_dispatch;
  return out;
}

// A native procedure record with inputs of (symbol, kind, meaning) and one
// output E of kind energy.
inline std::string procedure_json(std::string_view key, std::string_view name, std::string_view inputs,
                                  std::string_view output_meaning = "the energy", std::string_view output = "E") {
  return R"({"key": ")" + std::string(key) + R"(", "name": ")" + std::string(name) + R"(", "primary": ")" +
         std::string(output) + R"(", "native": true, "inputs": [)" + std::string(inputs) +
         R"(], "outputs": [{"symbol": ")" + std::string(output) + R"(", "kind": "energy", "meaning": ")" +
         std::string(output_meaning) + R"("}]})";
}

// A relation record named `name` (the key when empty) with its symbols as
// JSON members, in `order`, and `extra` members (", \"requires\": [...]").
inline std::string relation_json(std::string_view key, std::string_view order, std::string_view symbols,
                                 std::string_view extra = "", std::string_view name = "") {
  return R"({"key": ")" + std::string(key) + R"(", "name": ")" + std::string(name.empty() ? key : name) +
         R"(", "order": [)" + std::string(order) + R"(], "symbols": {)" + std::string(symbols) +
         R"(}, "forms": {}, "residual_terms": [], "residual_bounded": [])" + std::string(extra) + "}";
}

}  // namespace ov::ask::fixture
