#include "brellan/body_input.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "brellan/shared/exact_values.h"
#include "brellan/shared/run_state.h"
#include "brellan/shared/turns.h"
#include "engine/core/bridge.h"
#include "engine/core/typed_number.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

namespace {

using ov::CoercedInput;

// A number's double on a run of more bits: its bound scaled to their unit.
double in_units_of_run(double error_of_double) {
  if (error_of_double == 0) return 0;
  return error_of_double * std::ldexp(1.0, static_cast<int>(Route::bits()) - 53);
}

// A number read at the run's bits from its typed text, or its double.
Term exact_number(const std::optional<ov::TypedNumber>& typed, double x, double error_of_double) {
  if (typed) {
    ov::TypedNumber::Read r = typed->read(Route::bits());
    return Term(ov::mpf_value(std::move(r.value)), r.error);
  }
  return Term(ov::mpf_value(ov::MpFloat::from_double(x, Route::bits())), in_units_of_run(error_of_double));
}

// The double of a vector's component typed as `decimal`, and its bound:
// none where the decimal is its double ("1", "0.5": no text is kept), one
// rounding, or none at all where the double is zero, subnormal or infinite
// and the decimal is not.
double component_error(std::string_view decimal, double x) {
  if (decimal.empty()) return 0;
  if (std::isnormal(x)) return 1;
  return ov::TypedNumber::plain(decimal).zero() ? 0 : ov::kNotHeldError;
}

Term vector_argument(const CoercedInput& input) {
  const std::vector<double>& xs = input.as_vector();
  std::vector<ov::Value> items;
  items.reserve(xs.size());
  bound::ListBound e;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const std::string_view decimal = i < input.typed_items.size() ? input.typed_items[i] : std::string_view();
    Term item = Route::exact() ? exact_number(decimal.empty() ? std::nullopt
                                                              : std::optional(ov::TypedNumber::plain(decimal)),
                                              xs[i], 0)
                               : Term(ov::Value::from_float(xs[i]), component_error(decimal, xs[i]));
    e.add(item.value(), item.bound());
    items.push_back(std::move(item).result().value());
  }
  return Term(ov::list_from_vec(std::move(items)), e.bound());
}

// Whether a number typed as zero without an offset ("0 deg", "0 us") is
// zero in SI, exactly: no rounding of its unit's factor reaches it.
bool typed_zero(const CoercedInput& input) {
  return input.as_number() == 0 && input.typed && !input.typed->offset && input.typed->zero();
}

// A number input on multiprecision numbers: its double where that is the
// number itself (as its text would read, at a fraction of the cost), else
// the number read at the run's bits.
Term exact_input(const CoercedInput& input) {
  if (input.error == 0) return Term(ov::mpf_value(ov::MpFloat::from_double(input.as_number(), Route::bits())), 0.0);
  return exact_number(input.typed, input.as_number(), input.error);
}

Term argument(const CoercedInput& input) {
  switch (input.kind()) {
    case CoercedInput::Kind::Number: {
      Term x = Route::exact() ? exact_input(input) : Term(ov::Value::from_float(input.as_number()), input.error);
      if (typed_zero(input)) [[unlikely]] {
        x.set_bound(0);
        x.set_pi_multiple(turns::kZero);
      } else if (input.typed && input.typed->factor.pi.num != 0) [[unlikely]] {
        // An angle typed in degrees or turns is an exact multiple of pi.
        x.set_pi_multiple(turns::of_typed(*input.typed));
      }
      return x;
    }
    case CoercedInput::Kind::Vector: return vector_argument(input);
    default: return Term(ov::input_to_value(input));
  }
}

bool holds_number(const CoercedInput& input) {
  if (input.kind() == CoercedInput::Kind::Number) return input.error < ov::kNotHeldError;
  if (input.kind() != CoercedInput::Kind::Vector) return true;
  const std::vector<double>& xs = input.as_vector();
  for (std::size_t i = 0; i < xs.size() && i < input.typed_items.size(); ++i)
    if (!(component_error(input.typed_items[i], xs[i]) < ov::kNotHeldError)) return false;
  return true;
}

}  // namespace

std::optional<std::size_t> body_arguments(const ProcedureEntry& proc, const ov::ArgMap& args,
                                          BodyArguments& values, bool* held) {
  std::size_t n = 0;
  if (held != nullptr) *held = true;
  exact_values::clear();
  for (const InputDecl& in : proc.declared()) {
    auto found = args.find(in.symbol);
    if (found != args.end()) {
      const CoercedInput& input = found->second;
      if (held != nullptr && !holds_number(input)) *held = false;
      values[n++] = argument(input);
      if (Route::exact() && input.kind() == CoercedInput::Kind::Number && input.typed)
        exact_values::note(values[n - 1].value(), *input.typed);
    } else if (in.optional) {
      values[n++] = Term(ov::value_from_str(in.default_text));
    } else {
      return std::nullopt;  // the values made so far are released by their owner
    }
  }
  if (proc.trailing_false) values[n++] = Term(ov::Value::from_bool(false));
  return n;
}

}  // namespace brellan
