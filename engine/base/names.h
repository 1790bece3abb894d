// Maps keyed by name: a hash map searched with string views as well as
// strings, and the binding of symbol names to SI values.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ov {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A hash map keyed by name that is searched with string views too.
template <class T>
using NameMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

// Symbol name to SI value.
using Bindings = NameMap<double>;

}  // namespace ov
