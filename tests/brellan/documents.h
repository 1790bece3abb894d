// The built-in documents as the model's tests read them: the package the
// model was initialised with, the model description parsed once, and a
// form's inputs with one of them changed.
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

// A form's inputs with `symbol` given `value` instead.
inline ov::Json with_input(const ov::Json& inputs, const std::string& symbol, const ov::Json& value) {
  std::vector<ov::Json::Member> members = inputs.members();
  for (auto& [name, v] : members)
    if (name == symbol) v = value;
  return ov::Json::object(std::move(members));
}

}  // namespace brellan::testing_documents
