// The expression reader's vocabulary: the function names it knows, with the
// function each stands for, and the symbol names it accepts. Together with
// the constants pi and e these are the only names a read expression holds.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/sym/expr.h"

namespace ov {

struct ReaderFunction {
  std::string_view name;
  std::optional<FuncKind> kind;  // none: the square root
};

// Longest names first: the pre-pass joins them in this order into one
// alternation, so a longer name is tried before its prefix.
inline constexpr std::array<ReaderFunction, 19> READER_FUNCTIONS{{
    {"arcsin", FuncKind::asin}, {"arccos", FuncKind::acos}, {"arctan", FuncKind::atan},
    {"sinh", FuncKind::sinh},   {"cosh", FuncKind::cosh},   {"tanh", FuncKind::tanh},
    {"asin", FuncKind::asin},   {"acos", FuncKind::acos},   {"atan", FuncKind::atan},
    {"sqrt", std::nullopt},     {"sin", FuncKind::sin},     {"cos", FuncKind::cos},
    {"tan", FuncKind::tan},     {"sec", FuncKind::sec},     {"csc", FuncKind::csc},
    {"cot", FuncKind::cot},     {"exp", FuncKind::exp},     {"log", FuncKind::log},
    {"ln", FuncKind::log},
}};

inline constexpr std::array<std::string_view, 4> READER_SYMBOLS{"x", "y", "z", "t"};

// The row of READER_FUNCTIONS with this name, or nullptr.
inline const ReaderFunction* reader_function(std::string_view name) {
  for (const ReaderFunction& f : READER_FUNCTIONS)
    if (f.name == name) return &f;
  return nullptr;
}

inline bool is_reader_symbol(std::string_view name) {
  for (std::string_view s : READER_SYMBOLS)
    if (s == name) return true;
  return false;
}

}  // namespace ov
