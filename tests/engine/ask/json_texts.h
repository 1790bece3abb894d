// Json read from a text and read back as texts, for the ask tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"

namespace ov::ask::fixture {

// The Json of a text that must parse (null, and a failure, when it does not).
inline Json j(std::string_view text) {
  JsonParse p = parse_json(text);
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? *p.value : Json();
}

// The member names of an object, in order.
inline std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> out;
  for (const auto& m : object.members()) out.push_back(m.first);
  return out;
}

// A string member of an object; "<absent>" when it is missing and "<its JSON>"
// when it is no string.
inline std::string text(const Json& object, std::string_view key) {
  const Json* v = object.find(key);
  return v != nullptr && v->is_string() ? v->as_string() : "<" + (v ? v->dump() : std::string("absent")) + ">";
}

}  // namespace ov::ask::fixture
