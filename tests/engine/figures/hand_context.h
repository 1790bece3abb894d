// A figure context built by hand for the kinds that draw from the request
// and the answer alone: outputs read from short JSON texts, request inputs
// that the holder owns (the context borrows them), and descriptors made by
// describe_input from declarations, so that inputs coerce as in use.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/json.h"
#include "engine/core/pack.h"
#include "engine/core/solve.h"
#include "engine/figures/context.h"

namespace ov::fig::testing {

// Kinds with units for the declared inputs: "length" in m, "speed" in m/s.
inline const Package& unit_package() {
  static const Package package = [] {
    auto p = read_package(R"({"kinds": {"length": {"unit": "m", "dim": ["0", "1"]},
                                        "speed": {"unit": "m/s", "dim": ["0", "1", "-1"]}},
                              "relations": [], "procedures": []})");
    if (!p) throw std::runtime_error("unit package: " + p.error());
    return std::move(p).value();
  }();
  return package;
}

inline Json json_of(std::string_view text) {
  JsonParse p = parse_json(text);
  if (!p.ok()) throw std::runtime_error("bad JSON in a test: " + std::string(text));
  return *p.value;
}

class HandContext {
 public:
  HandContext() { context_.headline = "E = 2 J"; }
  HandContext(const HandContext&) = delete;
  HandContext& operator=(const HandContext&) = delete;

  // An output whose value is the JSON text.
  HandContext& output(std::string symbol, std::string_view json, std::string unit = "", std::string meaning = "") {
    context_.outputs.push_back(OutputEntry{std::move(symbol), std::move(unit), std::move(meaning), json_of(json)});
    return *this;
  }
  // A declared input (type by name) without a value in the request.
  HandContext& declare(const std::string& symbol, std::string_view type, std::string kind = "number") {
    InputSpec declared;
    declared.symbol = symbol;
    declared.kind = std::move(kind);
    declared.type = read_input_type(type).value();
    context_.inputs.push_back(describe_input(unit_package(), declared));
    return *this;
  }
  // A declared input with its value in the request.
  HandContext& input(const std::string& symbol, std::string_view type, EngineValue value,
                     std::string kind = "number") {
    declare(symbol, type, std::move(kind));
    return value_only(symbol, std::move(value));
  }
  HandContext& text(const std::string& symbol, std::string_view type, std::string text, std::string kind = "number") {
    return input(symbol, type, EngineValue::text(std::move(text)), std::move(kind));
  }
  // A request value without a declaration.
  HandContext& value_only(const std::string& symbol, EngineValue value) {
    inputs_.emplace_back(symbol, std::move(value));
    return *this;
  }
  HandContext& headline(std::string h) {
    context_.headline = std::move(h);
    return *this;
  }

  const FigureContext& context() {
    context_.request_inputs = inputs_;
    return context_;
  }

 private:
  RequestInputs inputs_;
  FigureContext context_;
};

}  // namespace ov::fig::testing
