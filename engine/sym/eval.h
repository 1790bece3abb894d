// Numeric evaluation of expressions in double precision. A symbol takes its
// value from an environment. expr_eval_f64 insists on a finite result;
// expr_eval_f64_ieee lets infinities and NaN through and names the reason
// when there is no value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "engine/sym/expr.h"
#include "engine/value/error.h"

namespace ov {

// Why an evaluation has no real value.
enum class EvalFailure : std::uint8_t {
  DivisionByZero,  // a division by zero
  Overflow,        // an integer exponent too large to apply
  Undefined,       // a symbol without a value, zoo or nan, a value that does not exist there
  NotReal,         // a root or logarithm of a negative number, asin or acos out of range
};

// A double or an EvalFailure.
class EvalResult {
 public:
  EvalResult(double v) : value_(v) {}
  EvalResult(EvalFailure f) : failure_(f), failed_(true) {}
  bool ok() const { return !failed_; }
  double value() const { return value_; }
  EvalFailure failure() const { return failure_; }

 private:
  double value_ = 0.0;
  EvalFailure failure_ = EvalFailure::Undefined;
  bool failed_ = false;
};

// A borrowed callable from a symbol's name to its value (none when unknown).
// It refers to the callable it was made from, which must outlive it.
class EvalEnv {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, EvalEnv> &&
             std::is_invocable_r_v<std::optional<double>, const F&, std::string_view>)
  constexpr EvalEnv(const F& f)
      : target_(&f), call_([](const void* t, std::string_view name) -> std::optional<double> {
          return (*static_cast<const F*>(t))(name);
        }) {}

  std::optional<double> operator()(std::string_view name) const { return call_(target_, name); }

 private:
  const void* target_;
  std::optional<double> (*call_)(const void*, std::string_view);
};

struct NoSymbols {
  std::optional<double> operator()(std::string_view) const { return std::nullopt; }
};
inline constexpr NoSymbols kNoSymbols{};
// The environment that knows no symbol.
inline constexpr EvalEnv EmptyEnv{kNoSymbols};

// Fails only with Undefined or NotReal; every result but those of integer
// powers and square roots must be finite.
EvalResult expr_eval_f64(const Expr& e, const EvalEnv& env);
// Fails with DivisionByZero, Undefined or NotReal; infinities and NaN are
// values.
EvalResult expr_eval_f64_ieee(const Expr& e, const EvalEnv& env);

// ZeroDivision; Value "the expression is not defined there (OverflowError)"
// or "(ValueError)"; Value "the expression is not real there".
PyError eval_failure_to_error(EvalFailure f);

}  // namespace ov
