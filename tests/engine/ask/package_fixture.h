// Small builders for fixture packages of the ask-index tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/pack.h"

namespace ov::ask::fixture {

inline InputSpec input(std::string symbol, std::string kind, std::string type = "", bool required = true,
                       std::string meaning = "") {
  InputSpec in;
  in.symbol = std::move(symbol);
  in.kind = std::move(kind);
  // A type text that read_input_type does not accept becomes Number without an error, so a
  // misspelt type in a test goes unnoticed.
  in.type = read_input_type(type).value_or(InputType::Number);
  in.required = required;
  in.meaning = std::move(meaning);
  return in;
}

// Sets no outputs; a test that needs them assigns the field afterwards.
inline Procedure procedure(std::string key, std::string name, std::string topic = "", std::string method = "",
                           std::vector<InputSpec> inputs = {}) {
  Procedure p;
  p.key = std::move(key);
  p.name = std::move(name);
  p.topic = std::move(topic);
  p.method = std::move(method);
  p.inputs = std::move(inputs);
  return p;
}

// Fills the three text fields and leaves the rest of the relation as constructed.
inline Relation relation(std::string key, std::string name, std::string family = "") {
  Relation r;
  r.key = std::move(key);
  r.name = std::move(name);
  r.family = std::move(family);
  return r;
}

}  // namespace ov::ask::fixture
