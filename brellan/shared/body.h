// The notation the model's procedure bodies are written in: script-value
// formulas that read like the formulas they compute.
//
//   ov::PyResult invariant_mass_body(Term E1, ...) {
//     Body body;
//     ...
//     Term M2 = (E - P) * (E + P);
//     refuse_when(M2 <= 0, "the pair has no rest frame (zero invariant mass)");
//     return outputs({{"M", sqrt(M2)}, {"P", P}, ...});
//   }
//
// A Term holds the result of a runtime operation: a Value or an error. The
// operators + - * / and the functions below build a formula that runs when it
// becomes a Term or is tested, from the left: the left operand, then the
// right one, then the runtime operation itself (value_add, value_mul,
// math_fn ...); the first error ends the formula and is its result. There is
// no > and no >=: x > 0 is written 0 < x. == is the runtime's equality. && and
// || are the script's `and` and `or`: the right operand runs only when the
// left one does not decide, and the deciding operand is the result; ! is
// `not`.
//
// Literals keep the script's kinds: a C++ int is an Int, a double a Float, a
// text a Str, and each use of a model constant (brellan/constants.h) a new
// Float. Two constants have no operation of their own, so H_PLANCK * C_LIGHT
// does not compile; an operation of two literals would be C++ arithmetic,
// done by the compiler and counted nowhere. Make the left operand a Term, as
// in Term(1) - 1e-12 or Term(C_LIGHT) * C_LIGHT.
//
// Each function written in the notation opens a Body first. From the body's
// first error on (a runtime operation's, or a refusal) no runtime operation
// runs any more: every later step holds a stand-in error, and the body's
// result (result(), outputs()) is that first error. A body thus reads as
// straight steps and still ends where its first error occurs, with nothing
// charged to the work limit after it. A helper that returns a Term or a
// PyResult runs where C++ calls it, before the formula around it: give its
// call a step of its own, or let no operation of the formula come before it
// (L0 * gamma_minus_one(beta) * s is fine), so that the order stays the
// formula's. A helper that calls the runtime directly begins with
// `if (Body::halted()) return Body::first_error();`; a step on plain values
// that can fail (a machine integer, a multiprecision routine) is a
// plain_step, whose failure is the body's.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "brellan/shared/constants.h"
#include "engine/mp/mpfloat.h"
#include "engine/script/arith.h"
#include "engine/script/builtins.h"
#include "engine/script/cmath.h"
#include "engine/script/math.h"
#include "engine/script/order.h"
#include "engine/script/pow.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"

namespace brellan {

// The run of one body on this thread: it keeps the body's first error. Bodies
// called from a body (shared checks and formulas) run in the outermost one.
class Body {
 public:
  Body() noexcept : outer_(current_) {
    if (!outer_) {
      current_ = this;
      failed_ = false;
      failing_function_.reset();
    }
  }
  ~Body() {
    if (!outer_) {
      current_ = nullptr;
      failed_ = false;
    }
  }
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  // Whether the running body has had its first error.
  static bool halted() noexcept { return failed_; }
  // Makes e the running body's first error, unless it has one. Out of line:
  // every step of every formula tests for it, and it is rare.
  [[gnu::cold]] static void fail(const ov::PyError& e);
  // The running body's first error (it has one).
  static ov::PyError first_error() { return *current_->first_; }

  // The math function whose failure is about to become the running body's
  // first error (a domain error, or an overflow), noted before the error is.
  [[gnu::cold]] static void note_failing_function(ov::MathFn f) noexcept {
    if (current_ && !failed_) failing_function_ = f;
  }
  // The math function whose failure ended the last body run on this thread,
  // if one did: it is kept until the next body starts, so that the wrapper
  // can name it in the refusal.
  static std::optional<ov::MathFn> failing_function() noexcept { return failing_function_; }

  // A run inside the running body whose failure can be undone, so that
  // another run decides (a formula's run on doubles, before its rerun).
  class Trial {
   public:
    Trial() noexcept : failed_before_(failed_) {}
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;
    // Whether the body failed during the trial.
    bool failed() const noexcept { return failed_ && !failed_before_; }
    // Forgets the failure the trial met, if it met one.
    void undo() noexcept {
      if (!failed()) return;
      current_->first_.reset();
      failed_ = false;
      failing_function_.reset();
    }

   private:
    bool failed_before_;
  };

 private:
  Body* outer_;
  std::optional<ov::PyError> first_;
  static thread_local constinit Body* current_;
  // Whether the running body has its first error: tested before every step.
  static thread_local constinit bool failed_;
  static thread_local constinit std::optional<ov::MathFn> failing_function_;
};

// The Str of a text literal of the bodies (an output's symbol, a dict key, a
// choice): one Str per literal on each thread, shared by every run.
ov::Value literal_str(const char* text);

// The result of a runtime operation: a Value, or an error.
class Term {
 public:
  Term(ov::Value v) noexcept : r_(std::move(v)) {}  // NOLINT: an input or a runtime value
  Term(ov::PyResult r) : r_(std::move(r)) {         // NOLINT: a runtime operation's result
    if (!r_.ok()) Body::fail(r_.error());
  }
  Term(int i) noexcept : r_(ov::Value::from_int(i)) {}      // NOLINT: an Int literal
  Term(double x) noexcept : r_(ov::Value::from_float(x)) {}  // NOLINT: a Float literal
  Term(Constant c) noexcept : Term(c.value) {}                // NOLINT: a model constant, a Float
  Term(const char* s) : r_(literal_str(s)) {}                // NOLINT: a Str literal
  // The result of op() (a PyResult or a Value), made in place.
  template <class Op>
  Term(std::in_place_t, Op&& op) : r_(op()) {
    if (!r_.ok()) Body::fail(r_.error());
  }
  // A formula, run now.
  template <class N>
    requires requires(N&& n) { std::move(n).eval(); } && (!std::is_lvalue_reference_v<N>)
  Term(N&& formula) : Term(std::move(formula).eval()) {}  // NOLINT

  bool ok() const noexcept { return r_.ok(); }
  const ov::Value& value() const& { return r_.value(); }
  const ov::PyError& error() const& { return r_.error(); }
  ov::PyResult&& result() && { return std::move(r_); }

  // What a step holds once its body has failed.
  static Term stand_in() { return Term(Halted{}); }

 private:
  struct Halted {};
  explicit Term(Halted) : r_(ov::PyError{}) {}
  ov::PyResult r_;
};

namespace notation {

// The truth of a value; a Bool (what comparisons give) without the call.
inline bool truth(const ov::Value& v) { return v.is_bool() ? v.as_bool() : ov::truth_value(v); }

template <class T>
concept Formula = requires { typename std::remove_cvref_t<T>::is_formula; };
template <class T>
concept TermLike = Formula<T> || std::same_as<std::remove_cvref_t<T>, Term> ||
                   std::same_as<std::remove_cvref_t<T>, ov::PyResult>;
template <class T>
concept Literal = std::same_as<std::remove_cvref_t<T>, int> || std::same_as<std::remove_cvref_t<T>, double> ||
                  std::same_as<std::remove_cvref_t<T>, Constant> || std::same_as<std::decay_t<T>, const char*>;
template <class T>
concept Operand = TermLike<T> || Literal<T>;

// How a formula keeps an operand: a named Term by reference, a literal, a
// temporary Term or an inner formula by value, a helper's result as a Term.
template <class T>
using Held = std::conditional_t<
    std::same_as<std::remove_cvref_t<T>, ov::PyResult>, Term,
    std::conditional_t<std::is_lvalue_reference_v<T> && std::same_as<std::remove_cvref_t<T>, Term>, const Term&,
                       std::decay_t<T>>>;

inline const Term& run(const Term& t) { return t; }
inline Term run(int i) { return Term(i); }
inline Term run(double x) { return Term(x); }
inline Term run(Constant c) { return Term(c); }
inline Term run(const char* s) { return Term(s); }
template <Formula F>
Term run(F& f) {
  return std::move(f).eval();
}

// Runs op unless the body has failed.
template <class Op>
Term apply(Op op) {
  if (Body::halted()) return Term::stand_in();
  return Term(std::in_place, op);
}

// A runtime operation of one operand; Fn::call(const Value&) -> PyResult.
template <class Fn, class A>
struct Unary {
  using is_formula = void;
  A a;
  Term eval() && {
    decltype(auto) x = run(a);
    if (!x.ok()) return x;
    return apply([&] { return Fn::call(x.value()); });
  }
};

// A runtime operation of two operands, the left one first.
template <class Fn, class A, class B>
struct Binary {
  using is_formula = void;
  A a;
  B b;
  Term eval() && {
    decltype(auto) x = run(a);
    if (!x.ok()) return x;
    decltype(auto) y = run(b);
    if (!y.ok()) return y;
    return apply([&] { return Fn::call(x.value(), y.value()); });
  }
};

// The script's `and` (IsAnd) or `or`.
template <bool IsAnd, class A, class B>
struct Logic {
  using is_formula = void;
  A a;
  B b;
  Term eval() && {
    decltype(auto) x = run(a);
    if (!x.ok() || truth(x.value()) != IsAnd) return x;
    return run(b);
  }
};

template <class Fn, class A>
Unary<Fn, Held<A>> unary(A&& a) {
  return {std::forward<A>(a)};
}
template <class Fn, class A, class B>
Binary<Fn, Held<A>, Held<B>> binary(A&& a, B&& b) {
  return {std::forward<A>(a), std::forward<B>(b)};
}

// A runtime function as an operation of a formula.
template <auto F>
struct Call {
  template <class... V>
  static ov::PyResult call(const V&... v) {
    return F(v...);
  }
};
// math.<F>(x), noting F when it fails. The square root of a Float that is
// not negative (NaN included) is taken as math_fn takes it, without the call.
template <ov::MathFn F>
struct Math {
  static ov::PyResult call(const ov::Value& x) {
    if constexpr (F == ov::MathFn::Sqrt) {
      if (x.is_float() && !(x.as_float() < 0.0)) return ov::Value::from_float(std::sqrt(x.as_float()));
    }
    ov::PyResult r = ov::math_fn(F, x);
    if (!r.ok()) [[unlikely]]
      Body::note_failing_function(F);
    return r;
  }
};
template <ov::CMathFn F>
struct CMath {
  static ov::PyResult call(const ov::Value& x) { return ov::cmath_fn(F, x); }
};
// Whether a and b are real numbers (a Bool, an Int, a Float or an Mpf) and
// one of them is a multiprecision number: the pairs the notation compares
// exactly.
inline bool mpf_and_real(const ov::Value& a, const ov::Value& b) {
  const auto real = [](const ov::Value& x) {
    return x.is_mpf() || x.is_float() || x.is_int() || x.is_bigint() || x.is_bool();
  };
  return (a.is_mpf() || b.is_mpf()) && real(a) && real(b);
}
// a == b; of a multiprecision number and a real number exactly, where the
// runtime compares an Mpf on the left as a double (1e-400 == 0).
struct Eq {
  [[gnu::cold, gnu::noinline]] static ov::PyResult exactly(const ov::Value& a, const ov::Value& b);
  static ov::PyResult call(const ov::Value& a, const ov::Value& b);
};
// a <= b; of a multiprecision number and a real number exactly, as <
// compares one, where the runtime's <= compares it as a double (a positive
// 1e-400 as zero). One unit of work either way.
struct Le {
  [[gnu::cold, gnu::noinline]] static ov::PyResult exactly(const ov::Value& a, const ov::Value& b);
  static ov::PyResult call(const ov::Value& a, const ov::Value& b) {
    if (mpf_and_real(a, b)) [[unlikely]]
      return exactly(a, b);
    return ov::value_le(a, b);
  }
};
inline ov::PyResult Eq::call(const ov::Value& a, const ov::Value& b) {
  if (mpf_and_real(a, b)) [[unlikely]]
    return exactly(a, b);
  return ov::Value::from_bool(ov::value_eq(a, b));
}
// math.isfinite, isinf and isnan; of a multiprecision number its own
// finiteness, where math's would test its double (1e400 as infinite).
template <ov::MathFn F>
struct FiniteTest {
  [[gnu::cold, gnu::noinline]] static ov::PyResult of_mpf(const ov::Value& x);
  static ov::PyResult call(const ov::Value& x) {
    if (x.is_mpf()) [[unlikely]]
      return of_mpf(x);
    return Math<F>::call(x);
  }
};
// abs(x); of a multiprecision number exact, at its own precision, where
// the runtime's rounds it to the working precision (a typed speed just below
// c to c itself).
struct Abs {
  [[gnu::cold, gnu::noinline]] static ov::PyResult of_mpf(const ov::Value& x);
  static ov::PyResult call(const ov::Value& x) {
    if (x.is_mpf()) [[unlikely]]
      return of_mpf(x);
    return ov::builtin_abs(x);
  }
};
struct Not {
  static ov::PyResult call(const ov::Value& a) { return ov::Value::from_bool(!truth(a)); }
};
template <bool WantMax>
struct MinMax {
  static ov::PyResult call(const ov::Value& a, const ov::Value& b) {
    if (a.is_float() && b.is_float()) {
      // The one comparison of max(a, b) (a < b) or min(a, b) (b < a), its
      // unit charged; the first operand wins a tie or a NaN.
      if (!ov::charge_work()) [[unlikely]]
        return ov::work_limit_error();
      const bool second = WantMax ? a.as_float() < b.as_float() : b.as_float() < a.as_float();
      return second ? b : a;
    }
    const ov::Value both[2] = {a, b};
    return ov::builtin_min_max(both, WantMax);
  }
};

template <class A, class B>
concept Pair = Operand<A> && Operand<B> && (TermLike<A> || TermLike<B>);

ov::PyResult mpf_of(const ov::Value& x);
inline ov::PyResult int_of_one(const ov::Value& x) { return ov::builtin_int(x); }

}  // namespace notation

// ---- Operators ------------------------------------------------------------------

#define BRELLAN_BINARY_OPERATOR(OP, FN)                                       \
  template <class A, class B>                                                 \
    requires notation::Pair<A, B>                                             \
  auto operator OP(A&& a, B&& b) {                                            \
    return notation::binary<FN>(std::forward<A>(a), std::forward<B>(b));      \
  }
BRELLAN_BINARY_OPERATOR(+, notation::Call<&ov::value_add>)
BRELLAN_BINARY_OPERATOR(-, notation::Call<&ov::value_sub>)
BRELLAN_BINARY_OPERATOR(*, notation::Call<&ov::value_mul>)
BRELLAN_BINARY_OPERATOR(/, notation::Call<&ov::value_truediv>)
BRELLAN_BINARY_OPERATOR(<, notation::Call<&ov::value_lt>)
BRELLAN_BINARY_OPERATOR(<=, notation::Le)
BRELLAN_BINARY_OPERATOR(==, notation::Eq)
#undef BRELLAN_BINARY_OPERATOR

template <class A, class B>
  requires notation::Pair<A, B>
auto operator&&(A&& a, B&& b) {
  return notation::Logic<true, notation::Held<A>, notation::Held<B>>{std::forward<A>(a), std::forward<B>(b)};
}
template <class A, class B>
  requires notation::Pair<A, B>
auto operator||(A&& a, B&& b) {
  return notation::Logic<false, notation::Held<A>, notation::Held<B>>{std::forward<A>(a), std::forward<B>(b)};
}

template <notation::TermLike A>
auto operator-(A&& a) {
  return notation::unary<notation::Call<&ov::unary_minus>>(std::forward<A>(a));
}
template <notation::TermLike A>
auto operator!(A&& a) {
  return notation::unary<notation::Not>(std::forward<A>(a));
}

// ---- Functions --------------------------------------------------------------------

#define BRELLAN_FUNCTION(NAME, FN)                       \
  template <notation::TermLike A>                        \
  auto NAME(A&& a) {                                     \
    return notation::unary<FN>(std::forward<A>(a));      \
  }
#define BRELLAN_MATH(NAME, FN) BRELLAN_FUNCTION(NAME, notation::Math<ov::MathFn::FN>)
BRELLAN_MATH(sqrt, Sqrt)
BRELLAN_MATH(exp, Exp)
BRELLAN_MATH(expm1, Expm1)
BRELLAN_MATH(log, Log)
BRELLAN_MATH(log1p, Log1p)
BRELLAN_MATH(log10, Log10)
BRELLAN_MATH(log2, Log2)
BRELLAN_MATH(sin, Sin)
BRELLAN_MATH(cos, Cos)
BRELLAN_MATH(tan, Tan)
BRELLAN_MATH(asin, Asin)
BRELLAN_MATH(acos, Acos)
BRELLAN_MATH(atan, Atan)
BRELLAN_MATH(sinh, Sinh)
BRELLAN_MATH(cosh, Cosh)
BRELLAN_MATH(tanh, Tanh)
BRELLAN_MATH(fabs, Fabs)
BRELLAN_MATH(erf, Erf)
BRELLAN_MATH(erfc, Erfc)
BRELLAN_MATH(gamma, Gamma)
BRELLAN_MATH(lgamma, Lgamma)
BRELLAN_MATH(floor, Floor)
BRELLAN_MATH(ceil, Ceil)
BRELLAN_MATH(trunc, Trunc)
BRELLAN_MATH(degrees, Degrees)
BRELLAN_MATH(radians, Radians)
#undef BRELLAN_MATH
BRELLAN_FUNCTION(isfinite, notation::FiniteTest<ov::MathFn::Isfinite>)
BRELLAN_FUNCTION(isnan, notation::FiniteTest<ov::MathFn::Isnan>)
BRELLAN_FUNCTION(isinf, notation::FiniteTest<ov::MathFn::Isinf>)
// The cmath module's functions.
BRELLAN_FUNCTION(cexp, notation::CMath<ov::CMathFn::Exp>)
BRELLAN_FUNCTION(csqrt, notation::CMath<ov::CMathFn::Sqrt>)
BRELLAN_FUNCTION(phase, notation::CMath<ov::CMathFn::Phase>)
// Built-ins: abs(x), math.factorial(x), float(x) (the nearest double of an
// Int, a Fraction, an Mpf ...) and int(x) (a Float or a Fraction truncated).
BRELLAN_FUNCTION(abs, notation::Abs)
BRELLAN_FUNCTION(factorial, notation::Call<&ov::math_factorial>)
BRELLAN_FUNCTION(to_float, notation::Call<&ov::builtin_float>)
BRELLAN_FUNCTION(int_of, notation::Call<&notation::int_of_one>)
// mpmath.mpf(x), at the working precision.
BRELLAN_FUNCTION(mpf, notation::Call<&notation::mpf_of>)
#undef BRELLAN_FUNCTION

#define BRELLAN_FUNCTION2(NAME, FN)                                       \
  template <class A, class B>                                             \
    requires notation::Pair<A, B>                                         \
  auto NAME(A&& a, B&& b) {                                               \
    return notation::binary<FN>(std::forward<A>(a), std::forward<B>(b));  \
  }
BRELLAN_FUNCTION2(pow, notation::Call<&ov::value_pow>)
BRELLAN_FUNCTION2(mod, notation::Call<&ov::value_mod>)  // a % b
BRELLAN_FUNCTION2(atan2, notation::Call<&ov::math_atan2>)
BRELLAN_FUNCTION2(hypot, notation::Call<&ov::math_hypot>)
BRELLAN_FUNCTION2(comb, notation::Call<&ov::math_comb>)
BRELLAN_FUNCTION2(max, notation::MinMax<true>)
BRELLAN_FUNCTION2(min, notation::MinMax<false>)
#undef BRELLAN_FUNCTION2

namespace notation {
struct Sum {
  static ov::PyResult call(const ov::Value& items) { return ov::builtin_sum(items); }
};

// The items of a List as they are, or a snapshot of another iterable.
template <class F>
Term over_items(const Term& items, F each) {
  if (items.value().is_list()) return each(items.value().list_items());
  ov::PyResultOf<std::vector<ov::Value>> xs = ov::value_iter(items.value());
  if (!xs.ok()) return Term(ov::PyResult(std::move(xs).error()));
  return each(xs.value());
}
}  // namespace notation

// sum(items), from the Int 0.
template <notation::TermLike A>
auto sum(A&& items) {
  return notation::unary<notation::Sum>(std::forward<A>(items));
}

// [f(x) for x in items], a new List; f takes a const Term& and returns a
// Term. The first error ends it.
template <class F>
Term list_of(const Term& items, F f) {
  if (!items.ok()) return items;
  return notation::over_items(items, [&](const std::vector<ov::Value>& xs) -> Term {
    std::vector<ov::Value> out = ov::item_buffers::take(xs.size());
    for (const ov::Value& x : xs) {
      Term y = f(Term(x));
      if (!y.ok()) return y;
      out.push_back(std::move(y).result().value());
    }
    return Term(ov::list_from_vec(std::move(out)));
  });
}

// [f(x, y) for x, y in zip(a, b)], a new List as long as the shorter one.
template <class F>
Term pairwise(const Term& a, const Term& b, F f) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  return notation::over_items(a, [&](const std::vector<ov::Value>& xs) -> Term {
    return notation::over_items(b, [&](const std::vector<ov::Value>& ys) -> Term {
      const std::size_t n = xs.size() < ys.size() ? xs.size() : ys.size();
      std::vector<ov::Value> out = ov::item_buffers::take(n);
      for (std::size_t i = 0; i < n; ++i) {
        Term z = f(Term(xs[i]), Term(ys[i]));
        if (!z.ok()) return z;
        out.push_back(std::move(z).result().value());
      }
      return Term(ov::list_from_vec(std::move(out)));
    });
  });
}

// A step on plain values beside the runtime's (a conversion to a machine
// number, a multiprecision routine): op() gives a PyResultOf<T>. None once
// the body has failed; none as well when the step fails, its error then
// becoming the body's.
template <class Op>
auto plain_step(Op op) -> std::optional<std::remove_cvref_t<decltype(op().value())>> {
  if (Body::halted()) return std::nullopt;
  auto r = op();
  if (!r.ok()) {
    Body::fail(r.error());
    return std::nullopt;
  }
  return std::move(r).value();
}

// n as a machine integer (a loop's bound, a count for plain code), by the
// runtime's conversion as a plain step.
std::optional<std::int64_t> machine_int(const Term& n);

// The truth of a condition: false when it fails (the body has then failed).
inline bool holds(const Term& condition) { return condition.ok() && notation::truth(condition.value()); }

// Whether a step's value is a finite Float, looked at without a runtime
// operation (a check of plain code, counted nowhere).
inline bool finite_float(const Term& x) { return x.ok() && x.value().is_float() && std::isfinite(x.value().as_float()); }

// A condition's refusal: when it holds (or unless it holds), the running
// body fails with the Value error of the message; a condition that fails
// is the body's error instead. Nothing happens once the body has failed.
void refuse_when(const Term& condition, std::string_view message);
void refuse_unless(const Term& condition, std::string_view message);

// The running body's result: its first error, or v.
ov::PyResult result(Term v);

// Charges `units` units of work one at a time, as that many two-operand
// operations of the script would, for a step a body takes on plain numbers;
// the first unit past the limit fails the body with the work-limit error.
// False when the body has failed.
bool charge_operations(std::uint64_t units);

// The symbol of an output: a text literal, so that its text never changes
// at its address and the Str made for it can be found by the address alone.
struct OutputSymbol {
  const char* text;
  consteval OutputSymbol(const char* literal) : text(literal) {}  // NOLINT: a text literal
};

// The Str of an output's symbol: one per symbol on each thread, shared by
// every run.
ov::Value symbol_str(OutputSymbol symbol);

// One output of a body: its symbol and its value.
struct Output {
  OutputSymbol symbol;
  Term value;
};
// The running body's result: its first error, or the Dict of the outputs in
// the given order (the package's output order), tidied.
ov::PyResult outputs(std::span<const Output> items);
inline ov::PyResult outputs(std::initializer_list<Output> items) {
  return outputs(std::span(items.begin(), items.size()));
}

// A region of extended precision: sets the working precision by keyword
// ("workdps" and a count of decimal digits ...) and restores the one it
// found on every way out. A value enter_precision refuses is the body's
// error, and the precision stays as it was.
class PrecisionRegion {
 public:
  PrecisionRegion(std::string_view keyword, const Term& value);
  PrecisionRegion(const PrecisionRegion&) = delete;
  PrecisionRegion& operator=(const PrecisionRegion&) = delete;

 private:
  ov::PrecisionScope restore_;
};

}  // namespace brellan
