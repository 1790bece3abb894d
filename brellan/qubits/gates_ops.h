// Small steps of the gate code in the body notation: method calls, 2x2
// matrices and the chopping of rounding noise. Each runs only while the
// running body has not failed, and a failure becomes the body's.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "brellan/shared/body.h"
#include "brellan/shared/body_ops.h"
#include "brellan/shared/checks.h"
#include "engine/script/builtins.h"
#include "engine/script/methods.h"
#include "engine/script/value.h"

namespace brellan::gates {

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

// The Float 0.0 when |x| <= 1e-12, else x.
inline Term chop(const Term& x) { return brellan::chop(x, 1.0); }

// Whether |v| is at most 1e-12 and at most 2 eps |reach| (eps = 2^-52):
// within two units of the last place of `reach`, where reach is x f'(x) of
// the value f(x) and its input x (or a sum of the sizes of the terms whose
// difference v is). Moving x by four units of its last place moves the value
// at least as far, so a value that passes is what the rounding of a double
// input alone could make of a zero (180 degrees is not a double) and is
// shown as 0. `reach` is a Term, or a function that forms it (only for a v
// of at most 1e-12).
template <class Reach>
bool within_rounding(const Term& v, Reach&& reach) {
  // Most values stop at the first test.
  if (!v.ok() || !holds(abs(v) <= 1e-12)) return false;
  const Term r = [&] {
    if constexpr (std::is_invocable_v<Reach&>) {
      return Term(reach());
    } else {
      return Term(std::forward<Reach>(reach));
    }
  }();
  return holds(abs(v) <= Term(4.440892098500626e-16) * abs(r));
}

// v, or 0.0 where it lies within the rounding of its inputs.
template <class Reach>
Term zero_within_rounding(const Term& v, Reach&& reach) {
  return within_rounding(v, std::forward<Reach>(reach)) ? Term(0.0) : v;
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
