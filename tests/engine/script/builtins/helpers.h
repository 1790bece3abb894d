// Value builders and a one-line text of a result, shared by the built-in,
// method, format and precision tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/script/value.h"

namespace ov::testing {

inline Value I(std::int64_t v) { return Value::from_int(v); }
inline Value B(bool v) { return Value::from_bool(v); }
inline Value F(double v) { return Value::from_float(v); }
inline Value C(double re, double im) { return Value::from_complex(re, im); }
inline Value S(std::string_view s) { return value_from_str(s); }
inline Value N() { return Value(); }
inline Value Big(const char* decimal) { return bigint_to_value(mpz_class(decimal)); }
inline Value Q(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return fraction_value(q);
}
inline Value L(std::vector<Value> v) { return list_from_vec(std::move(v)); }
inline Value T(std::vector<Value> v) { return tuple_from_vec(std::move(v)); }
inline Value D(std::vector<DictPair> v) { return dict_from_pairs(std::move(v)); }
inline Value Set(std::vector<Value> v) { return set_from_vec(set_from_items(std::move(v))); }
inline Value Sym(const char* name) { return expr_to_value(Expr::symbol(name)); }

// "int 5", "list [1, 2]", or the error's debug text: Type("...").
inline std::string show(const PyResult& r) {
  if (r.ok()) return std::string(value_type_name(*r)) + " " + value_repr(*r);
  return error_kind_name(r.error());
}
inline std::string show(const std::optional<PyError>& e) { return e ? error_kind_name(*e) : "ok"; }

}  // namespace ov::testing
