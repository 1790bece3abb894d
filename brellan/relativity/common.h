// Small helpers of the special-relativity bodies: script literals, the
// refusal, and the tidied output Dict.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "brellan/tidy.h"
#include "engine/script/value.h"

// Ends the enclosing body with the error of expr (a PyResult), if any.
#define BRELLAN_CHECK(expr)                                 \
  do {                                                      \
    auto brellan_check_ = (expr);                           \
    if (!brellan_check_.ok()) return std::move(brellan_check_).error(); \
  } while (0)

namespace brellan::rel {

inline ov::Value I(std::int64_t i) { return ov::Value::from_int(i); }
inline ov::Value F(double x) { return ov::Value::from_float(x); }

// The Dict of the outputs in the given order, passed through tidy_outputs.
inline ov::PyResult outputs(std::initializer_list<std::pair<const char*, ov::Value>> items) {
  std::vector<ov::DictPair> pairs;
  pairs.reserve(items.size());
  for (const auto& [k, v] : items) pairs.emplace_back(ov::value_from_str(k), v);
  return tidy_outputs(ov::dict_from_pairs(std::move(pairs)));
}

}  // namespace brellan::rel
