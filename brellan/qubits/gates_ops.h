// Small steps of the gate code in the body notation: subscripts, method
// calls, 2x2 matrices and the chopping of rounding noise. Each runs only
// while the running body has not failed, and a failure becomes the body's.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "brellan/body.h"
#include "brellan/checks.h"
#include "engine/script/builtins.h"
#include "engine/script/methods.h"
#include "engine/script/value.h"

namespace brellan::gates {

// x[i] and x[i][j].
inline Term item(const Term& x, const Term& i) {
  return notation::apply([&] { return ov::value_getitem(x.value(), i.value()); });
}
inline Term item(const Term& x, int i, int j) { return item(item(x, i), j); }

// f(values) of the Terms' values, side by side on the stack when there are
// a few of them (the common call).
template <class F>
ov::PyResult with_values(std::initializer_list<Term> xs, F f) {
  constexpr std::size_t kFew = 4;
  if (xs.size() <= kFew) {
    ov::Value few[kFew];
    std::size_t n = 0;
    for (const Term& x : xs) few[n++] = x.value();
    return f(std::span<const ov::Value>(few, n));
  }
  std::vector<ov::Value> values;
  values.reserve(xs.size());
  for (const Term& x : xs) values.push_back(x.value());
  return f(std::span<const ov::Value>(values));
}

// obj.name(args...).
inline Term call(const Term& obj, std::string_view name, std::initializer_list<Term> args) {
  return notation::apply([&] {
    return with_values(args, [&](std::span<const ov::Value> values) { return ov::method_call(obj.value(), name, values); });
  });
}

// x.real.
inline Term real(const Term& x) {
  return notation::apply([&] { return ov::attr_real(x.value()); });
}

// The Float 0.0 when |x| <= 1e-12, else x.
inline Term chop(const Term& x) {
  return notation::apply([&] { return chop_small(x.value(), ov::Value::from_float(1.0)); });
}

// Whether x is None (false once the body has failed).
inline bool is_none(const Term& x) { return x.ok() && x.value().is_none(); }

// A new Tuple or List of the values.
inline Term tuple_of(std::initializer_list<Term> xs) {
  return notation::apply([&] {
    std::vector<ov::Value> values = ov::item_buffers::take(xs.size());
    for (const Term& x : xs) values.push_back(x.value());
    return ov::PyResult(ov::tuple_from_vec(std::move(values)));
  });
}
inline Term list_from(std::initializer_list<Term> xs) {
  return notation::apply([&] {
    std::vector<ov::Value> values = ov::item_buffers::take(xs.size());
    for (const Term& x : xs) values.push_back(x.value());
    return ov::PyResult(ov::list_from_vec(std::move(values)));
  });
}

// The 2x2 matrix ((a, b), (c, d)).
inline Term matrix(const Term& a, const Term& b, const Term& c, const Term& d) {
  return tuple_of({tuple_of({a, b}), tuple_of({c, d})});
}

// The Complex re + im i.
inline Term complex_number(double re, double im) { return Term(ov::Value::from_complex(re, im)); }

}  // namespace brellan::gates
