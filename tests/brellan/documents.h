// The built-in documents as the model's tests read them: the package the
// model was initialised with, the model description parsed once, the text
// a form sends for an input of a worked example, and a form's inputs with
// one of them changed.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "brellan/model.h"
#include "data/embedded.h"
#include "engine/base/json.h"
#include "engine/core/pack.h"

namespace brellan::testing_documents {

inline const ov::Package& package() { return brellan::get_model().package; }

inline const ov::Json& description() {
  static const ov::Json doc = [] {
    ov::JsonParse p = ov::parse_json(ov::data::file("description.json"));
    if (!p.ok()) throw std::runtime_error("description.json does not read");
    return *p.value;
  }();
  return doc;
}

// The text the form sends for an input of a worked example, given as the
// pair [value, unit]: the value, a space and the unit (the example's own, or
// the kind's when the example names none); a plain number or a choice alone.
inline std::string example_text(const ov::InputSpec& in, const ov::Json& pair) {
  std::string text = pair.items()[0].as_string();
  std::string unit = pair.items()[1].as_string();
  if (unit.empty()) unit = ov::kind_unit(package(), in.kind);
  if (!unit.empty()) text += " " + unit;
  return text;
}

// A form's inputs with `symbol` given `value` instead.
inline ov::Json with_input(const ov::Json& inputs, const std::string& symbol, const ov::Json& value) {
  std::vector<ov::Json::Member> members = inputs.members();
  for (auto& [name, v] : members)
    if (name == symbol) v = value;
  return ov::Json::object(std::move(members));
}

}  // namespace brellan::testing_documents
