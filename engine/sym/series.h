// Truncated power series of expressions in double precision: the first
// n + 1 Taylor coefficients of f(p + t*d) in t, where an environment gives
// each symbol its value at the point p and its slope d along the line. One
// recurrence per operation over the expression tree, no symbolic
// differentiation. Every sum of the operations is accumulated in increasing
// index of its left factor, and no product is fused.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/sym/eval.h"
#include "engine/sym/expr.h"

namespace ov {

// Coefficients c0 .. cn of t^0 .. t^n.
using Series = std::vector<double>;

// A Series or an EvalFailure.
class SeriesResult {
 public:
  SeriesResult(Series s) : v_(std::move(s)) {}
  SeriesResult(EvalFailure f) : v_(f) {}
  bool ok() const { return v_.index() == 0; }
  const Series& value() const& { return std::get<0>(v_); }
  Series&& value() && { return std::get<0>(std::move(v_)); }
  EvalFailure failure() const { return std::get<1>(v_); }

 private:
  std::variant<Series, EvalFailure> v_;
};

// A symbol's value and slope along the line: its series is value + slope*t.
struct ValueSlope {
  double value = 0.0;
  double slope = 0.0;
};

// A borrowed callable from a symbol's name to its value and slope (none when
// the symbol has no value here). The callable must outlive the environment.
class SeriesEnv {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, SeriesEnv> &&
             std::is_invocable_r_v<std::optional<ValueSlope>, const F&, std::string_view>)
  SeriesEnv(const F& f)
      : target_(&f), call_([](const void* t, std::string_view name) -> std::optional<ValueSlope> {
          return (*static_cast<const F*>(t))(name);
        }) {}

  std::optional<ValueSlope> operator()(std::string_view name) const { return call_(target_, name); }

 private:
  const void* target_;
  std::optional<ValueSlope> (*call_)(const void*, std::string_view);
};

// The coefficients c0 .. cn of the expression along the environment's line.
// Fails with DivisionByZero (a reciprocal, root or logarithm of a series
// whose constant term is 0), Overflow (an integer power of 2^32 or more),
// Undefined (an unknown symbol, zoo, nan, Abs at 0) or NotReal. No
// finiteness test: coefficients may be infinite or NaN. The caller bounds n.
SeriesResult series_eval(const Expr& e, const SeriesEnv& env, std::uint64_t n);

// ---- The operations series_eval is built from (each returns n + 1 terms) ----

Series series_const(std::uint64_t n, double v);
Series series_zeros(std::uint64_t n);
// The truncated Cauchy product.
Series series_mul(const Series& a, const Series& b, std::uint64_t n);
// 1 / u; DivisionByZero when u0 is 0.
SeriesResult series_recip(const Series& u, std::uint64_t n);
// u^alpha; DivisionByZero when u0 is 0 (whatever alpha is).
SeriesResult series_pow(const Series& u, std::uint64_t n, double alpha);
// r with r0 = c and r' = u' * v.
Series series_integral(const Series& u, const Series& v, std::uint64_t n, double c);
// (sin u, cos u), or (sinh u, cosh u) when hyperbolic.
std::pair<Series, Series> series_sin_cos(const Series& u, std::uint64_t n, bool hyperbolic);
// exp(u).
Series series_exp(const Series& u, std::uint64_t n);

}  // namespace ov
