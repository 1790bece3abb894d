// Fixture packages and step runners for the capability-matching tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/index.h"
#include "engine/ask/reading.h"
#include "engine/ask/tokens.h"
#include "engine/base/num.h"
#include "engine/core/pack.h"
#include "engine/core/units.h"
#include "tests/engine/ask/package_fixture.h"

namespace ov::ask::fixture {

inline Kind kind_of(std::string name, std::string unit) {
  Kind k;
  k.name = std::move(name);
  k.unit = unit;
  if (!unit.empty()) k.dim = read_unit(unit).value().dim;
  return k;
}

// A package whose kinds are mass (kg), speed (m/s), energy (J), length (m),
// time (s) and the pure kind "ratio".
inline Package kinds_package() {
  Package p;
  for (Kind k : {kind_of("mass", "kg"), kind_of("speed", "m/s"), kind_of("energy", "J"), kind_of("length", "m"),
                 kind_of("time", "s"), kind_of("ratio", "")})
    p.kinds.emplace(k.name, k);
  return p;
}

inline OutputSpec output(std::string symbol, std::string meaning) {
  OutputSpec o;
  o.symbol = std::move(symbol);
  o.meaning = std::move(meaning);
  return o;
}

inline InputSpec choice_input(std::string symbol, std::vector<std::string> choices, bool required = true,
                              std::string meaning = "") {
  InputSpec in = input(std::move(symbol), "", "choice", required, std::move(meaning));
  in.choices = std::move(choices);
  return in;
}

// A package of the kinds above and these procedures.
inline Package package_of(std::vector<Procedure> procedures) {
  Package p = kinds_package();
  p.procedures = std::move(procedures);
  return p;
}

// A short text of a value: "Text:3 kg", "Float:0.5", "Int:3", "Json:[1, 2]".
inline std::string describe(const EngineValue& v) {
  switch (v.kind()) {
    case EngineValue::Kind::Json: return "Json:" + v.as_json().dump();
    case EngineValue::Kind::Text: return "Text:" + v.as_text();
    case EngineValue::Kind::Int: return "Int:" + std::to_string(v.as_int());
    case EngineValue::Kind::Float: return "Float:" + float_repr(v.as_float());
  }
  return "?";
}

// The values of a state as "symbol=value" in input order; "" for none.
inline std::vector<std::string> placed(const Procedure& proc, const MatchState& s) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < proc.inputs.size(); ++k)
    if (s.values[k]) out.push_back(proc.inputs[k].symbol + "=" + describe(*s.values[k]));
  return out;
}

// Runs the given steps on a fresh state of the package's first procedure (or
// the one of `key`) and the question.
struct StepRun {
  Package package;
  AskIndex index;
  std::vector<WordToken> tokens;
  const Procedure* procedure = nullptr;
  MatchState state;

  StepRun(Package p, std::string_view question, std::string_view key = "")
      : package(std::move(p)), index(build_ask_index(package)), tokens(tokenize_words(question)) {
    procedure = key.empty() ? &package.procedures.front() : find_procedure(package, key);
    state = start_match(*procedure, tokens.size());
  }
  MatchContext context() const { return MatchContext{package, index, *procedure, tokens}; }
  template <class... Steps>
  StepRun& run(Steps... steps) {
    const MatchContext ctx = context();
    (steps(ctx, state), ...);
    return *this;
  }
  std::vector<std::string> values() const { return placed(*procedure, state); }
  std::vector<std::string> used() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (state.used[i]) out.push_back(tokens[i].text);
    return out;
  }
};

}  // namespace ov::ask::fixture
