// The built-in documents as the model's tests read them: the package the
// model was initialised with, and the model description parsed once.
#pragma once

#include <stdexcept>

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

}  // namespace brellan::testing_documents
