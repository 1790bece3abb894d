// Truth of every kind of value, and the dictionary and set helpers.
#include "engine/script/value.h"

#include <cstddef>
#include <utility>

namespace ov {

// --- Truth -------------------------------------------------------------------------------

bool truth_value(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None: return false;
    case ValueKind::Bool: return v.as_bool();
    case ValueKind::Int: return v.as_int() != 0;
    // True without looking at the digits, which is right only as long as a zero is held as Int and
    // not as BigInt.
    case ValueKind::BigInt: return true;
    case ValueKind::Float: return v.as_float() != 0.0;  // NaN != 0
    case ValueKind::Complex: return v.complex_re() != 0.0 || v.complex_im() != 0.0;
    case ValueKind::Fraction: return sgn(v.as_fraction()) != 0;
    case ValueKind::Str: return !v.as_str().empty();
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Set: return !v.seq_items().empty();
    case ValueKind::Dict: return !v.dict_items().empty();
    case ValueKind::Function:
    case ValueKind::Pattern:
    case ValueKind::Match: return true;
    case ValueKind::Expr: {
      // Only a node that is the number 0 is false. A symbolic expression counts as true even if it
      // would equal zero for some values of its symbols.
      const Expr::Node& n = v.expr_node();
      return n.kind != ExprKind::Number || sgn(n.num) != 0;
    }
    case ValueKind::Poly: {
      const Poly& p = v.poly();
      // Coefficients may sit in either of two places, and expr_coeffs may be null, so it is tested
      // before its items are read.
      return !p.coeffs.empty() || (p.expr_coeffs && !p.expr_coeffs->items.empty());
    }
    case ValueKind::Mpf: return !v.mpf().is_zero();
  }
  return false;
}

// --- Container helpers ----------------------------------------------------------------

std::ptrdiff_t dict_find(const Value& dict, const Value& key) {
  const auto& items = dict.dict_items();
  // A dict's keys are distinct: a stored key that is the very Str looked for
  // is the only match, found by its address before any comparison.
  if (key.is_str())
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].first.same_payload(key)) return static_cast<std::ptrdiff_t>(i);
  // A Str that missed the address pass may still equal a key held in another payload, so a miss
  // there proves nothing and the values are compared.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (value_eq(items[i].first, key)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

const Value* dict_get(const Value& dict, const Value& key) {
  std::ptrdiff_t i = dict_find(dict, key);
  // The pointer leads into the dictionary's own items, so do not keep it across a dict_set, which
  // may append to them.
  return i < 0 ? nullptr : &dict.dict_items()[static_cast<std::size_t>(i)].second;
}

// The const reference does not protect the dictionary: the change is made in the items that
// dict_items() hands out.
void dict_set(const Value& dict, Value key, Value val) {
  std::ptrdiff_t i = dict_find(dict, key);
  if (i >= 0) {
    dict.dict_items()[static_cast<std::size_t>(i)].second = std::move(val);
  } else {
    dict.dict_items().emplace_back(std::move(key), std::move(val));
  }
}

bool set_add(const Value& set, Value item) {
  for (const Value& x : set.set_items())
    if (value_eq(x, item)) return false;
  set.set_items().push_back(std::move(item));
  return true;
}

}  // namespace ov
