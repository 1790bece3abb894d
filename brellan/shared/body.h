// The notation the model's procedure bodies are written in: script-value
// formulas that read like the formulas they compute.
//
//   ov::PyResult invariant_mass_body(const Term& E1, ...) {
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
// Every Term carries a bound of its error (brellan/shared/bound.h), which
// each operation of the notation carries on by its rule: an answer's digits
// and a body's decisions are certain only where the bounds show it, and the
// route (brellan/route.h) runs the body again on more digits where
// they are not. A body says the physics alone: the same formula runs on
// doubles and on multiprecision numbers, and a comparison reads the numbers
// as they are.
//
// Literals keep the script's kinds: a C++ int is an Int, a double a Float, a
// text a Str, and each use of a model constant (brellan/constants.h) a new
// Float (on multiprecision numbers, the constant's defining value at their
// precision). Two constants have no operation of their own, so H_PLANCK * C_LIGHT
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

#include "brellan/shared/bound.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/exact_values.h"
#include "brellan/shared/run_state.h"
#include "brellan/shared/turns.h"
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

// A model constant at the run's precision: its double on doubles, its
// defining value on multiprecision numbers (brellan/constants.h).
ov::Value constant_value(Constant c);

// The result of a runtime operation: a Value, or an error; and the bound of
// the value's error (bound.h). A value that no rule bounded (an input given
// without one, a runtime function's number) has an unknown bound where it
// may have been rounded.
class Term {
 public:
  Term() noexcept : r_(ov::Value()) {}  // None
  Term(ov::Value v) noexcept : r_(std::move(v)), e_(bound::untracked(r_.value())) {}  // NOLINT: a runtime value
  Term(ov::Value v, double error) noexcept : r_(std::move(v)), e_(error) {}
  Term(ov::Value v, bound::Radius error) noexcept : r_(std::move(v)), e_(kept(error)) {}
  Term(ov::PyResult r) : r_(std::move(r)) {  // NOLINT: a runtime operation's result
    if (!r_.ok()) Body::fail(r_.error());
    else e_ = bound::untracked(r_.value());
  }
  Term(ov::PyResult r, double error) : r_(std::move(r)), e_(error) {
    if (!r_.ok()) Body::fail(r_.error());
  }
  Term(ov::PyResult r, bound::Radius error) : r_(std::move(r)), e_(kept(error)) {
    if (!r_.ok()) Body::fail(r_.error());
  }
  Term(int i) noexcept : r_(ov::Value::from_int(i)) {}      // NOLINT: an Int literal
  Term(double x) noexcept : r_(ov::Value::from_float(x)) {}  // NOLINT: a Float literal
  // A constant whose double is its defining value (c) is exact on every run.
  Term(Constant c)  // NOLINT: a model constant
      : r_(Route::exact() ? constant_value(c) : ov::Value::from_float(c.value)),
        e_(Route::exact() && c.error != 0 ? 1.0 : c.error) {}
  Term(const char* s) : r_(literal_str(s)) {}                // NOLINT: a Str literal
  // The result of op() (a PyResult or a Value), made in place; its bound is
  // unknown where its number may be rounded.
  template <class Op>
  Term(std::in_place_t, Op&& op) : r_(op()) {
    if (!r_.ok()) Body::fail(r_.error());
    else e_ = bound::untracked(r_.value());
  }
  // The same, its bound unknown until the caller sets it.
  struct Unbounded {};
  template <class Op>
  Term(Unbounded, Op&& op) : r_(op()), e_(bound::kUnknown) {
    if (!r_.ok()) [[unlikely]]
      Body::fail(r_.error());
  }
  // A formula, run now.
  template <class N>
    requires requires(N&& n) { std::move(n).eval(); } && (!std::is_lvalue_reference_v<N>)
  Term(N&& formula) : Term(std::move(formula).eval()) {}  // NOLINT

  bool ok() const noexcept { return r_.ok(); }
  const ov::Value& value() const& { return r_.value(); }
  const ov::PyError& error() const& { return r_.error(); }
  ov::PyResult&& result() && { return std::move(r_); }
  // The bound of the value's error (bound.h).
  bound::Radius radius() const noexcept { return e_; }
  void set_bound(bound::Radius e) noexcept { e_ = kept(e); }
  void set_bound(double e) noexcept { e_ = e; }
  // The same as a double, rounded up (infinite beyond the doubles), for code
  // that reckons its bounds on doubles.
  double bound() const noexcept { return e_.to_double(); }
  // The bound on a run on doubles, where it is a double.
  double bound_on_doubles() const noexcept { return e_.plain(); }

  // What a step holds once its body has failed.
  static Term stand_in() { return Term(Halted{}); }

  // ---- An exact multiple of pi (brellan/shared/turns.h) ----
  // q where the value is a rounding of exactly q pi (an angle typed in
  // degrees or turns, a sum or a whole fraction of such angles); none for
  // any other. A step keeps it only where the block "Angles that are exact
  // fractions of a turn" below says.
  turns::PiMultiple pi_multiple() const noexcept { return pi_; }
  void set_pi_multiple(turns::PiMultiple q) noexcept { pi_ = q; }

 private:
  struct Halted {};
  explicit Term(Halted) : r_(ov::PyError{}) {}
  // A bound as the run keeps it: a double on doubles (whose bounds take no
  // exponent), with its exponent on multiprecision numbers.
  [[gnu::always_inline]] static bound::Radius kept(bound::Radius e) noexcept {
    return e.is_plain() || Route::exact() ? e : bound::Radius(e.to_double());
  }
  ov::PyResult r_;
  bound::Radius e_;
  turns::PiMultiple pi_;
};
static_assert(sizeof(Term) <= 48, "a step is its result, its bound and its multiple of pi, and no more");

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
// A formula is made in the body that runs it, its evaluations inline (as
// are Unary's, Binary's and Logic's below) down to the steps' own out-of-line
// parts: a formula left out of line returns each Term through memory, and
// the worked examples solve about 1 % faster with them inline, for all the
// larger code.
template <Formula F>
[[gnu::always_inline]] inline Term run(F& f) {
  return std::move(f).eval();
}

// Runs op unless the body has failed.
template <class Op>
Term apply(Op op) {
  if (Body::halted()) return Term::stand_in();
  return Term(std::in_place, op);
}

// How an operation bounds its result (bound.h), and whether on
// multiprecision numbers it takes a double or a whole number as one of the
// run's precision first (so that the arithmetic of literals and doubles
// keeps the run's digits too). An operation without a rule of its own is
// exact where its operands and result are, unknown otherwise.
template <class Fn>
struct Rule {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand x, const ov::Value& r) { return bound::unknown(x, r); }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::unknown(a, b, r); }
};

// The bound of Fn's result r by its rule. A rule may still reckon on doubles
// (of(bound::Arg ...) giving a double): its operands' bounds are then
// rounded up to doubles, and its result taken as a radius.
template <class Fn>
bound::Radius rule_bound(bound::Operand x, const ov::Value& r) {
  if constexpr (requires { { Rule<Fn>::of(x, r) } -> std::same_as<bound::Radius>; }) return Rule<Fn>::of(x, r);
  else return Rule<Fn>::of(bound::Arg{x.v, x.e.to_double()}, r);
}
template <class Fn>
bound::Radius rule_bound(bound::Operand a, bound::Operand b, const ov::Value& r) {
  if constexpr (requires { { Rule<Fn>::of(a, b, r) } -> std::same_as<bound::Radius>; }) return Rule<Fn>::of(a, b, r);
  else return Rule<Fn>::of(bound::Arg{a.v, a.e.to_double()}, bound::Arg{b.v, b.e.to_double()}, r);
}

// The kinds of real numbers a multiprecision number can take the place of.
inline bool real_number(const ov::Value& x) {
  return x.is_float() || x.is_int() || x.is_bigint() || x.is_fraction() || x.is_bool();
}
inline bool whole_number(const ov::Value& x) { return x.is_int() || x.is_bigint() || x.is_bool(); }
// Whether an operation of two numbers would round to a double: one of them
// is a double, the other a real number.
inline bool with_double(const ov::Value& a, const ov::Value& b) {
  return (a.is_float() && real_number(b)) || (b.is_float() && real_number(a));
}
// Whether a function would read x as a double.
inline bool read_as_double(const ov::Value& x) { return real_number(x); }

// x as a multiprecision number of the run's precision; x itself where it is
// no real number or is one already.
ov::Value widened_operand(const ov::Value& x);
inline const ov::Value& operand(const ov::Value& x, ov::Value& kept) {
  if (x.is_mpf() || !real_number(x)) return x;
  kept = widened_operand(x);
  return kept;
}

// The step's failure where an operand was not exact may not be the exact
// inputs' failure: the run does not stand.
inline Term failed_step(ov::PyResult r, bool inexact_operand) {
  if (inexact_operand && !(r.error().kind == ov::PyErrorKind::Unsupported)) Route::doubt_failure();
  return Term(std::move(r));
}

// The rounding of an exact number (a whole number beyond 2^53, a big one or
// a fraction) that an operation read as the number of its result r (a
// Float, or an Mpf): one unit, and none of its digits kept where a double
// of it is not a normal double.
[[gnu::cold, gnu::noinline]] bound::Radius read_rounding(const ov::Value& x, const ov::Value& r);

// The bound of an operand as the operation takes it: a whole number or a
// fraction taken as a multiprecision number is rounded once, and so is one
// the runtime reads as a double or a multiprecision number itself.
[[gnu::always_inline]] inline bound::Radius operand_bound(const Term& x, const ov::Value& taken,
                                                           const ov::Value& r) {
  const ov::Value& v = x.value();
  if (v.is_float()) [[likely]]
    return x.radius();
  if (!(v.is_bigint() || v.is_fraction() || (v.is_int() && (v.as_int() > (1LL << 53) || v.as_int() < -(1LL << 53)))))
    return x.radius();
  if (&taken != &v) return x.radius() + 1.0;
  return r.is_float() || r.is_mpf() ? x.radius() + read_rounding(v, r) : x.radius();
}

// Whether a sine or cosine of x says nothing: x a multiprecision number
// whose error spans more than a turn (the library would reduce it at the
// cost of its exponent's bits, a million for a phase of 1e300000).
[[gnu::cold, gnu::noinline]] bool turns_lost(const ov::Value& x, bound::Radius e);
// The bits a sine or cosine of a multiprecision x within e units of the run
// is worth: those its absolute error |x| e 2^-bits leaves, and 64 more, at
// least kLeastPhaseBits, and no more than Route::periodic_bits(); 0 where
// that is not at most half the run's bits (the run's own bits then serve).
// The library reduces a long phase at the cost of its exponent's bits and
// the result's: a phase of 1e19000 rad known to 2^-83 rad takes 0.4 ms to a
// result of 147 bits, and 29 ms to one of 63,232.
[[gnu::noinline]] std::uint64_t phase_worth(const ov::Value& x, bound::Radius e);
inline constexpr std::uint64_t kLeastPhaseBits = 128;
template <class Fn>
concept Periodic = requires { requires Rule<Fn>::periodic; };

// A sine or cosine of x made on `bits` bits, fewer than the run's: its bound
// is the rule's and the result's own rounding to those bits, 2 2^-bits of
// itself at most. A run that keeps no bounds makes it so too, at the bits an
// exact x, or one within a unit of the run, would take: the value of the run
// that stood, within the rounding of those bits.
template <class Fn>
[[gnu::noinline]] Term periodic_on_fewer_bits(const Term& x, std::uint64_t bits) {
  ov::PyResult r = [&] {
    const ov::PrecisionScope precision;
    ov::set_precision(bits);
    return Fn::call(x.value());
  }();
  if (!r.ok()) [[unlikely]]
    return failed_step(std::move(r), !x.radius().zero());
  if (!Route::bounded()) return Term(std::move(r), bound::kUnknown);
  const std::int64_t fewer = static_cast<std::int64_t>(Route::bits()) - static_cast<std::int64_t>(bits);
  const bound::Radius e = rule_bound<Fn>({x.value(), x.radius()}, r.value()) + bound::Radius::pow2(fewer + 1);
  return Term(std::move(r), e);
}

template <auto F>
struct Call;

// A step on multiprecision numbers, its operands widened first where the
// operation asks for it.
template <class Fn>
[[gnu::noinline]] Term step_widening(const Term& x) {
  if constexpr (Periodic<Fn>) {
    if (x.value().is_mpf()) {
      // (A run that keeps no bounds computes the value a run that does
      // computed: one whose turns were lost did not stand.)
      if (!x.radius().zero() && Route::bounded() && turns_lost(x.value(), x.radius())) [[unlikely]] {
        // Any value within [-1, 1]: 1, its bound relative to it spanning
        // them all (a zero's absolute bound would vanish beside a long
        // phase it is divided by).
        const ov::Value one = ov::Value::from_float(1.0);
        return Term(one, rule_bound<Fn>({x.value(), x.radius()}, one));
      }
      const bound::Radius e = Route::bounded() || x.radius().zero() ? x.radius() : bound::Radius(1.0);
      if (const std::uint64_t bits = phase_worth(x.value(), e)) [[unlikely]]
        return periodic_on_fewer_bits<Fn>(x, bits);
    }
  }
  ov::Value kept;
  const ov::Value& a = Rule<Fn>::widens(x.value()) ? operand(x.value(), kept) : x.value();
  ov::PyResult r = Fn::call(a);
  if (!r.ok()) [[unlikely]]
    return failed_step(std::move(r), !x.radius().zero());
  // (The negation of a number known exactly is known exactly.)
  if constexpr (std::same_as<Fn, Call<&ov::unary_minus>>)
    if (!x.radius().zero() && exact_values::any_noted()) exact_values::negated(x.value(), x.radius(), r.value());
  if (!Route::bounded()) return Term(std::move(r), bound::kUnknown);
  const bound::Radius e = rule_bound<Fn>({a, operand_bound(x, a, r.value())}, r.value());
  return Term(std::move(r), e);
}

// The four rational steps and the comparisons: on more bits, where both
// operands are known exactly (brellan/shared/exact_values.h), the result is
// the exact one, rounded once, and a comparison's its exact truth.
template <class Fn>
struct ExactStep {
  static constexpr bool known = false;
};
template <class Fn>
[[gnu::noinline]] void settle_exactly(Term& t, const Term& x, const Term& y);

template <class Fn>
[[gnu::noinline]] Term step_widening(const Term& x, const Term& y) {
  ov::Value kept_a, kept_b;
  // An operation that would round to a double takes its operands at the
  // run's precision instead.
  const bool widen = !x.value().is_mpf() && !y.value().is_mpf() && Rule<Fn>::widens(x.value(), y.value());
  const ov::Value& a = widen ? operand(x.value(), kept_a) : x.value();
  const ov::Value& b = widen ? operand(y.value(), kept_b) : y.value();
  ov::PyResult r = Fn::call(a, b);
  if (!r.ok()) [[unlikely]]
    return failed_step(std::move(r), !x.radius().zero() || !y.radius().zero());
  const bound::Radius e =
      Route::bounded()
          ? rule_bound<Fn>({a, operand_bound(x, a, r.value())}, {b, operand_bound(y, b, r.value())}, r.value())
          : bound::kUnknown;
  Term t(std::move(r), e);
  // (A run that keeps no bounds settles them as the run that did.)
  if constexpr (ExactStep<Fn>::known)
    if (!e.zero() && exact_values::may_know(x.radius(), y.radius())) settle_exactly<Fn>(t, x, y);
  return t;
}

// The doubt of a step that failed with an operand not known exactly.
[[gnu::cold, gnu::noinline]] void doubt_failure(const Term& failed);

// The four operations of two doubles as the runtime makes them (a division
// by zero aside, which it refuses): a step of two doubles on a run on
// doubles makes them in place, charging the unit of work the runtime
// charges.
template <class Fn>
struct OfTwoDoubles {
  static constexpr bool known = false;
};
// What a step holds when it passes the work limit.
[[gnu::cold, gnu::noinline]] Term work_limit_step();

// Each way of making a step below returns one named Term, so that it is
// made in the place of the formula's result rather than moved there.

// A step made in place, as the runtime would make it: its result r =
// result(), and its bound bound_of(r) where the run keeps bounds.
template <class Result, class BoundOf>
[[gnu::always_inline]] inline Term made_in_place(Result result, BoundOf bound_of) {
  Term t(result(), bound::kUnknown);
  if (Route::bounded()) [[likely]]
    t.set_bound(bound_of(t.value()));
  return t;
}
// The same, charging first the unit of work the runtime charges.
template <class Result, class BoundOf>
[[gnu::always_inline]] inline Term in_place_step(Result result, BoundOf bound_of) {
  if (!ov::charge_work()) [[unlikely]]
    return work_limit_step();
  return made_in_place(result, bound_of);
}

// The step of two doubles a and b in place, of bounds ea and eb.
template <class Fn>
[[gnu::always_inline]] inline Term double_step(double a, double ea, double b, double eb) {
  return in_place_step([a, b] { return ov::Value::from_float(OfTwoDoubles<Fn>::apply(a, b)); },
                       [a, b, ea, eb](const ov::Value& r) { return OfTwoDoubles<Fn>::bound(a, ea, b, eb, r); });
}
template <class Fn>
[[gnu::always_inline]] inline Term double_step(const Term& x, const Term& y) {
  return double_step<Fn>(x.value().as_float(), x.bound_on_doubles(), y.value().as_float(), y.bound_on_doubles());
}

// The runtime's +, - and * of two Ints whose result a machine integer
// holds (the runtime makes a big integer of the others): a step makes them
// in place, on any run, as whole numbers are the same on every run.
template <class Fn>
struct OfTwoInts {
  static constexpr bool known = false;
};
// The step of two such Ints, r their result.
template <class Fn>
[[gnu::always_inline]] inline Term int_step(const ov::Value& a, double ea, const ov::Value& b, double eb,
                                            std::int64_t r) {
  return in_place_step([r] { return ov::Value::from_int(r); },
                       [&](const ov::Value& v) { return Rule<Fn>::of({a, ea}, {b, eb}, v); });
}
template <class Fn>
[[gnu::always_inline]] inline Term int_step(const Term& x, const Term& y, std::int64_t r) {
  return int_step<Fn>(x.value(), x.bound_on_doubles(), y.value(), y.bound_on_doubles(), r);
}

// A double and a whole number a double holds, as the runtime reads the pair
// for its four operations, and two such whole numbers for a quotient, which
// the runtime divides as their doubles: a step on doubles makes them in
// place too, each whole number read as the double it is.
template <class Fn>
inline bool read_as_doubles(const ov::Value& x, const ov::Value& y, double& a, double& b) {
  const bool whole_quotient = std::same_as<Fn, Call<&ov::value_truediv>> && x.is_int() && y.is_int();
  return (x.is_float() || y.is_float() || whole_quotient) && bound::detail::plain_number(x, a) &&
         bound::detail::plain_number(y, b);
}

// A step of the four operations on doubles whose operands are not two
// doubles: two Ints and a double with a whole number in place, the others
// the runtime's. Out of line, to keep the steps of two doubles short.
template <class Fn>
[[gnu::noinline]] Term step_of_other_numbers(const Term& x, const Term& y);

// The runtime's < and <= of two numbers read as doubles (two doubles, or a
// double and a whole number, which the runtime reads as a double too): a
// step on doubles makes them in place.
template <class Fn>
struct OrderOfDoubles {
  static constexpr bool known = false;
};
template <class Fn>
[[gnu::always_inline]] inline Term order_step(const Term& x, const Term& y, double a, double b) {
  return in_place_step([a, b] { return ov::Value::from_bool(OrderOfDoubles<Fn>::apply(a, b)); },
                       [&](const ov::Value& r) -> bound::Radius {
                         // Numbers the bounds read as doubles, as the rule reads them.
                         double p, q;
                         if (bound::detail::plain_number(x.value(), p) && bound::detail::plain_number(y.value(), q))
                           return bound::decision_of_doubles(p, x.bound_on_doubles(), q, y.bound_on_doubles());
                         return Rule<Fn>::of({x.value(), x.radius()}, {y.value(), y.radius()}, r);
                       });
}

// A step the runtime makes, its bound where the run keeps bounds; its
// failure with an operand not known exactly is doubted.
template <class Fn>
[[gnu::always_inline]] inline Term runtime_step(const Term& x) {
  Term t(Term::Unbounded{}, [&] { return Fn::call(x.value()); });
  if (Route::bounded()) [[likely]] {
    if (t.ok()) [[likely]]
      t.set_bound(rule_bound<Fn>({x.value(), operand_bound(x, x.value(), t.value())}, t.value()));
    else if (!x.radius().zero())
      doubt_failure(t);
  }
  return t;
}
template <class Fn>
[[gnu::always_inline]] inline Term runtime_step(const Term& x, const Term& y) {
  Term t(Term::Unbounded{}, [&] { return Fn::call(x.value(), y.value()); });
  if (Route::bounded()) [[likely]] {
    if (t.ok()) [[likely]]
      t.set_bound(rule_bound<Fn>({x.value(), operand_bound(x, x.value(), t.value())},
                                 {y.value(), operand_bound(y, y.value(), t.value())}, t.value()));
    else if (!x.radius().zero() || !y.radius().zero())
      doubt_failure(t);
  }
  return t;
}

template <class Fn>
Term step_of_other_numbers(const Term& x, const Term& y) {
  if constexpr (OfTwoInts<Fn>::known) {
    std::int64_t r;
    if (x.value().is_int() && y.value().is_int() && OfTwoInts<Fn>::apply(x.value().as_int(), y.value().as_int(), r))
      return int_step<Fn>(x, y, r);
  }
  double a, b;
  if (read_as_doubles<Fn>(x.value(), y.value(), a, b) && OfTwoDoubles<Fn>::defined(b))
    return double_step<Fn>(a, x.bound_on_doubles(), b, y.bound_on_doubles());
  return runtime_step<Fn>(x, y);
}

// The runtime's abs and - of a double, which round nothing and charge no
// work: a step on doubles makes them in place, its bound the operand's.
template <class Fn>
struct OfOneDouble {
  static constexpr bool known = false;
};

// A step on doubles, made in place; its bound where the run keeps bounds.
template <class Fn>
[[gnu::always_inline]] inline Term step(const Term& x) {
  if (Body::halted()) [[unlikely]]
    return Term::stand_in();
  if (Route::exact()) [[unlikely]]
    return step_widening<Fn>(x);
  if constexpr (OfOneDouble<Fn>::known) {
    if (x.value().is_float()) [[likely]]
      return made_in_place([&] { return ov::Value::from_float(OfOneDouble<Fn>::apply(x.value().as_float())); },
                           [&](const ov::Value&) { return x.bound_on_doubles(); });
  }
  return runtime_step<Fn>(x);
}

template <class Fn>
[[gnu::always_inline]] inline Term step(const Term& x, const Term& y) {
  if (Body::halted()) [[unlikely]]
    return Term::stand_in();
  if (Route::exact()) [[unlikely]]
    return step_widening<Fn>(x, y);
  if constexpr (OfTwoDoubles<Fn>::known) {
    if (x.value().is_float() && y.value().is_float() && OfTwoDoubles<Fn>::defined(y.value().as_float())) [[likely]]
      return double_step<Fn>(x, y);
    return step_of_other_numbers<Fn>(x, y);
  }
  if constexpr (OrderOfDoubles<Fn>::known) {
    double a, b;
    if ((x.value().is_float() || y.value().is_float()) && ov::plain_double(x.value(), a) &&
        ov::plain_double(y.value(), b)) [[likely]]
      return order_step<Fn>(x, y, a, b);
  }
  return runtime_step<Fn>(x, y);
}

// A runtime operation of one operand; Fn::call(const Value&) -> PyResult.
template <class Fn, class A>
struct Unary {
  using is_formula = void;
  A a;
  [[gnu::always_inline]] Term eval() && {
    decltype(auto) x = run(a);
    if (!x.ok()) return x;
    return step<Fn>(x);
  }
};

// A number literal (an Int below 2^31, a Float, a model constant) as the
// double a run on doubles reads it as, and that double's bound: the
// literals' own exact, a constant's its rounding.
template <class T>
concept NumberLiteral = std::same_as<T, int> || std::same_as<T, double> || std::same_as<T, Constant>;
inline double literal_double(int i) { return i; }
inline double literal_double(double x) { return x; }
inline double literal_double(Constant c) { return c.value; }
inline double literal_bound(int) { return 0; }
inline double literal_bound(double) { return 0; }
inline double literal_bound(Constant c) { return c.error; }

// The runtime's == of two numbers read as doubles, which charges no work.
template <class Fn>
struct EqualityOfDoubles {
  static constexpr bool known = false;
};
// The runtime's max and min of two doubles, which charge their comparison.
template <class Fn>
struct ExtremeOfDoubles {
  static constexpr bool known = false;
};

// The truth of < or <= (a Comparison) of doubles a and b of bounds ea and
// eb, in place.
struct Comparison;
template <class Fn>
[[gnu::always_inline]] inline Term order_of_doubles(double a, double ea, double b, double eb) {
  static_assert(std::is_base_of_v<Comparison, Rule<Fn>>);
  return in_place_step([a, b] { return ov::Value::from_bool(OrderOfDoubles<Fn>::apply(a, b)); },
                       [=](const ov::Value&) { return bound::decision_of_doubles(a, ea, b, eb); });
}
// max or min of doubles a and b of bounds ea and eb, in place: b where the
// comparison takes it, a on a tie or a NaN. (Beside an Int literal the
// runtime may give the Int: the step is its own there.)
template <class Fn>
[[gnu::always_inline]] inline Term extreme_of_doubles(double a, double ea, double b, double eb) {
  const double r = ExtremeOfDoubles<Fn>::second(a, b) ? b : a;
  return in_place_step([r] { return ov::Value::from_float(r); }, [=](const ov::Value& v) {
    return bound::extreme({ov::Value::from_float(a), ea}, {ov::Value::from_float(b), eb}, v).to_double();
  });
}
// The same of == (which charges no work).
[[gnu::always_inline]] inline Term equality_of_doubles(double a, double ea, double b, double eb) {
  return made_in_place([a, b] { return ov::Value::from_bool(a == b); },
                       [=](const ov::Value&) { return bound::decision_of_doubles(a, ea, b, eb); });
}

// Whether one of the four operations or a comparison of a number literal
// and x, or max or min of a double literal and x, is made in place as a
// step of two doubles: on a run on doubles that has not failed, x a double.
// The runtime reads the literal as that double too, so the step is the one
// a Term of the literal would make, without making that Term.
template <class Fn, class L>
concept InPlaceWithLiteral =
    ((OfTwoDoubles<Fn>::known || OrderOfDoubles<Fn>::known || EqualityOfDoubles<Fn>::known) && NumberLiteral<L>) ||
    (ExtremeOfDoubles<Fn>::known && (std::same_as<L, double> || std::same_as<L, Constant>));
// A run on doubles that has not failed.
inline bool stepping_on_doubles() { return !Body::halted() && !Route::exact(); }
inline bool in_place_with(const Term& x) { return stepping_on_doubles() && x.value().is_float(); }
// The same of an Int literal and x an Int whose result a machine integer
// holds, which a run on doubles makes in place as a step of two Ints.
template <class Fn, class L>
concept IntWithLiteral = OfTwoInts<Fn>::known && std::same_as<L, int>;
inline bool whole_in_place_with(const Term& x) { return stepping_on_doubles() && x.value().is_int(); }
template <class Fn>
[[gnu::always_inline]] inline bool defined_for(double b) {
  if constexpr (OfTwoDoubles<Fn>::known) return OfTwoDoubles<Fn>::defined(b);
  return true;
}
template <class Fn>
[[gnu::always_inline]] inline Term literal_step(double a, double ea, double b, double eb) {
  if constexpr (OfTwoDoubles<Fn>::known) return double_step<Fn>(a, ea, b, eb);
  else if constexpr (OrderOfDoubles<Fn>::known) return order_of_doubles<Fn>(a, ea, b, eb);
  else if constexpr (EqualityOfDoubles<Fn>::known) return equality_of_doubles(a, ea, b, eb);
  else return extreme_of_doubles<Fn>(a, ea, b, eb);
}

// A double x to a whole literal power k above 0, which the runtime makes
// of the pair as doubles without a unit of work: made so on a run on
// doubles, its bound the one a Term of k would give it; where it fails, the
// runtime's step makes it again (and its failure).
template <auto F>
struct Call;
template <class Fn, class L>
concept PowerWithLiteral = std::same_as<Fn, Call<&ov::value_pow>> && std::same_as<L, int>;
inline Term power_of_double(const Term& x, int k, ov::PyResult& r) {
  Term t(std::move(r), bound::kUnknown);
  if (Route::bounded()) [[likely]] {
    // k times x's bound while that is small, and the result's own rounding
    // (the general rule's reckoning; the others are left to it).
    const double v = x.value().as_float(), e = x.bound_on_doubles(), own = t.value().as_float() == 0 ? 0.0 : 2.0;
    std::optional<double> in_place;
    if (e == 0) t.set_bound(own);
    else if (v != 0 && (in_place = bound::detail::power_of_double(e, k, 0, own))) t.set_bound(*in_place);
    else t.set_bound(bound::power({x.value(), e}, {ov::Value::from_int(k), 0.0}, t.value()));
  }
  return t;
}

// A comparison of an Int literal and an Int, which the runtime makes of the
// two whole numbers.
template <class Fn, class L>
concept IntComparedWithLiteral = (OrderOfDoubles<Fn>::known || EqualityOfDoubles<Fn>::known) && std::same_as<L, int>;
template <class Fn>
using Order = std::conditional_t<OrderOfDoubles<Fn>::known, OrderOfDoubles<Fn>, EqualityOfDoubles<Fn>>;

// The literal and x as the operands of a step, in their order.
template <bool LiteralFirst>
struct Operands {
  const ov::Value& a;
  double ea;
  const ov::Value& b;
  double eb;
  Operands(const ov::Value& literal, const Term& x)
      : a(LiteralFirst ? literal : x.value()),
        ea(LiteralFirst ? 0.0 : x.bound_on_doubles()),
        b(LiteralFirst ? x.value() : literal),
        eb(LiteralFirst ? x.bound_on_doubles() : 0.0) {}
};

// The comparison of two Ints, in place: < and <= charge a unit of work, as
// the runtime's do; == none.
template <class Fn, bool LiteralFirst>
[[gnu::always_inline]] inline Term int_comparison(const Operands<LiteralFirst>& o) {
  const bool truth = Order<Fn>::apply(o.a.as_int(), o.b.as_int());
  const auto result = [truth] { return ov::Value::from_bool(truth); };
  const auto bound_of = [&](const ov::Value& r) { return Rule<Fn>::of({o.a, o.ea}, {o.b, o.eb}, r); };
  if constexpr (OrderOfDoubles<Fn>::known) return in_place_step(result, bound_of);
  else return made_in_place(result, bound_of);
}

// A double literal and x, a whole number a double holds as w, read as the
// pair of doubles the runtime reads.
template <bool LiteralFirst, class L>
struct DoublePair {
  double a, ea, b, eb;
  DoublePair(L literal, const Term& x, double w)
      : a(LiteralFirst ? literal_double(literal) : w),
        ea(LiteralFirst ? literal_bound(literal) : x.bound_on_doubles()),
        b(LiteralFirst ? w : literal_double(literal)),
        eb(LiteralFirst ? x.bound_on_doubles() : literal_bound(literal)) {}
};

// The step of a literal and x (the literal first or second) where x is no
// double on a run on doubles, or on another run. On a run on doubles, an
// Int literal and an Int x step in place as two Ints do (a comparison, or a
// sum, difference or product a machine integer holds), and a double literal
// and a whole number a double holds as the pair of doubles the runtime
// reads; the others step as a Term of the literal would. Out of line, to
// keep the steps of doubles short.
template <class Fn, bool LiteralFirst, class L>
[[gnu::noinline]] Term step_beside_literal(L literal, const Term& x) {
  if constexpr (IntComparedWithLiteral<Fn, L> || IntWithLiteral<Fn, L>) {
    if (whole_in_place_with(x)) {
      const ov::Value n = ov::Value::from_int(literal);
      const Operands<LiteralFirst> o(n, x);
      std::int64_t r;
      if constexpr (IntComparedWithLiteral<Fn, L>) return int_comparison<Fn>(o);
      else if (OfTwoInts<Fn>::apply(o.a.as_int(), o.b.as_int(), r)) return int_step<Fn>(o.a, o.ea, o.b, o.eb, r);
    }
  } else if constexpr (OfTwoDoubles<Fn>::known && !std::same_as<L, int>) {
    double w;
    if (stepping_on_doubles() && bound::detail::plain_number(x.value(), w)) {
      const DoublePair<LiteralFirst, L> p(literal, x, w);
      if (OfTwoDoubles<Fn>::defined(p.b)) return double_step<Fn>(p.a, p.ea, p.b, p.eb);
    }
  }
  if constexpr (LiteralFirst) return step<Fn>(run(literal), x);
  else return step<Fn>(x, run(literal));
}

// A runtime operation of two operands, the left one first.
template <class Fn, class A, class B>
struct Binary {
  using is_formula = void;
  A a;
  B b;
  [[gnu::always_inline]] Term eval() && {
    if constexpr (InPlaceWithLiteral<Fn, A>) {
      decltype(auto) y = run(b);
      if (!y.ok()) return y;
      if (in_place_with(y) && defined_for<Fn>(y.value().as_float())) [[likely]]
        return literal_step<Fn>(literal_double(a), literal_bound(a), y.value().as_float(), y.bound_on_doubles());
      return step_beside_literal<Fn, true>(a, y);
    } else if constexpr (PowerWithLiteral<Fn, B>) {
      decltype(auto) x = run(a);
      if (!x.ok()) return x;
      if (in_place_with(x) && b > 0) [[likely]] {
        ov::PyResult r = ov::float_pow(x.value().as_float(), b);
        if (r.ok()) [[likely]]
          return power_of_double(x, b, r);
      }
      return step_beside_literal<Fn, false>(b, x);
    } else if constexpr (InPlaceWithLiteral<Fn, B>) {
      decltype(auto) x = run(a);
      if (!x.ok()) return x;
      if (in_place_with(x) && defined_for<Fn>(literal_double(b))) [[likely]]
        return literal_step<Fn>(x.value().as_float(), x.bound_on_doubles(), literal_double(b), literal_bound(b));
      return step_beside_literal<Fn, false>(b, x);
    } else {
      decltype(auto) x = run(a);
      if (!x.ok()) return x;
      decltype(auto) y = run(b);
      if (!y.ok()) return y;
      return step<Fn>(x, y);
    }
  }
};

// x with an unknown bound: a value chosen by a decision that may differ for
// the exact inputs.
inline Term undecided(Term x) {
  x.set_bound(bound::kUnknown);
  x.set_pi_multiple(turns::kNone);
  return x;
}


// The script's `and` (IsAnd) or `or`. The deciding operand is the result;
// where the left operand's truth is not certain, neither is the result.
template <bool IsAnd, class A, class B>
struct Logic {
  using is_formula = void;
  A a;
  B b;
  [[gnu::always_inline]] Term eval() && {
    decltype(auto) x = run(a);
    if (!x.ok()) return x;
    const bool certain = bound::truth_decided({x.value(), x.radius()});
    // (Each operand is returned as it is, moved where the formula made it.)
    if (truth(x.value()) != IsAnd) {
      if (certain) return x;
      return undecided(std::move(x));
    }
    Term y = run(b);
    if (certain || !y.ok()) return y;
    return undecided(std::move(y));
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

// The runtime's four operations of two doubles (see double_step), and the
// bound of their result r by the rules of bound.h for doubles.
template <>
struct OfTwoDoubles<Call<&ov::value_add>> {
  static constexpr bool known = true;
  static bool defined(double) { return true; }
  static double apply(double a, double b) { return a + b; }
  static double bound(double a, double ea, double b, double eb, const ov::Value& r) {
    return bound::detail::added(a, ea, b, eb, r.as_float());
  }
};
template <>
struct OfTwoDoubles<Call<&ov::value_sub>> {
  static constexpr bool known = true;
  static bool defined(double) { return true; }
  static double apply(double a, double b) { return a - b; }
  static double bound(double a, double ea, double b, double eb, const ov::Value& r) {
    return bound::detail::added(a, ea, -b, eb, r.as_float());
  }
};
template <>
struct OfTwoDoubles<Call<&ov::value_mul>> {
  static constexpr bool known = true;
  static bool defined(double) { return true; }
  static double apply(double a, double b) { return a * b; }
  static double bound(double a, double ea, double b, double eb, const ov::Value& r) {
    if (a == 0 || b == 0) [[unlikely]]
      return bound::detail::product_with_zero(a, ea, b, eb, r);
    return bound::detail::multiplied(ea, eb, r.as_float());
  }
};
template <>
struct OfTwoDoubles<Call<&ov::value_truediv>> {
  static constexpr bool known = true;
  static bool defined(double b) { return b != 0; }
  static double apply(double a, double b) { return a / b; }
  static double bound(double a, double ea, double b, double eb, const ov::Value& r) {
    if (a == 0 || !(eb < 0x1p52)) [[unlikely]]
      return bound::detail::quotient_of_zero_or_vague(a, ea, b, eb, r);
    return bound::detail::divided(ea, eb, r.as_float());
  }
};

template <>
struct OfTwoInts<Call<&ov::value_add>> {
  static constexpr bool known = true;
  static bool apply(std::int64_t a, std::int64_t b, std::int64_t& r) { return !__builtin_add_overflow(a, b, &r); }
};
template <>
struct OfTwoInts<Call<&ov::value_sub>> {
  static constexpr bool known = true;
  static bool apply(std::int64_t a, std::int64_t b, std::int64_t& r) { return !__builtin_sub_overflow(a, b, &r); }
};
template <>
struct OfTwoInts<Call<&ov::value_mul>> {
  static constexpr bool known = true;
  static bool apply(std::int64_t a, std::int64_t b, std::int64_t& r) { return !__builtin_mul_overflow(a, b, &r); }
};

// A math function of a multiprecision number at the run's precision.
[[gnu::cold, gnu::noinline]] ov::PyResult mp_math(ov::MathFn f, const ov::Value& x);

// math.<F>(x), noting F when it fails; of a multiprecision number, the
// function at the working precision. The most used functions of a Float
// are taken as math_fn takes them, without its call, where they are doubles.
template <ov::MathFn F>
struct Math {
  static ov::PyResult call(const ov::Value& x) {
    if (x.is_float()) [[likely]] {
      if (std::optional<double> r = ov::math_fn_of_double<F>(x.as_float())) return ov::Value::from_float(*r);
    }
    ov::PyResult r = x.is_mpf() ? mp_math(F, x) : ov::math_fn(F, x);
    if (!r.ok()) [[unlikely]]
      Body::note_failing_function(F);
    return r;
  }
};
template <ov::MathFn F>
struct Rule<Math<F>> {
  static constexpr bool periodic = F == ov::MathFn::Sin || F == ov::MathFn::Cos;
  static bool widens(const ov::Value& x) {
    return F != ov::MathFn::Isfinite && F != ov::MathFn::Isinf && F != ov::MathFn::Isnan && read_as_double(x);
  }
  static bound::Radius of(bound::Operand x, const ov::Value& r) {
    // The square root of a positive double on doubles, in place: half its
    // operand's relative error (which is small), and four units of its own.
    if constexpr (F == ov::MathFn::Sqrt) {
      if (x.v.is_float() && r.is_float() && x.v.as_float() > 0 && !Route::exact() && x.e.plain() < 0x1p30) [[likely]]
        return x.e.plain() == 0 ? 4.0 : bound::root(x.e.plain(), 4.0);
    } else if constexpr (F == ov::MathFn::Sin || F == ov::MathFn::Cos || F == ov::MathFn::Exp ||
                         F == ov::MathFn::Expm1 || F == ov::MathFn::Asin || F == ov::MathFn::Acos ||
                         F == ov::MathFn::Log) {
      if (x.v.is_float() && r.is_float() && !Route::exact()) [[likely]]
        if (std::optional<double> e = bound::function_of_double<F>(x.v.as_float(), x.e.plain(), r.as_float()))
          return *e;
    }
    return bound::function(F, x, r);
  }
};

template <ov::CMathFn F>
struct CMath {
  static ov::PyResult call(const ov::Value& x) { return ov::cmath_fn(F, x); }
};
template <ov::CMathFn F>
struct Rule<CMath<F>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand z, const ov::Value& r) {
    if constexpr (F == ov::CMathFn::Exp) return bound::complex_exp(z, r);
    if constexpr (F == ov::CMathFn::Sqrt) return bound::complex_sqrt(z, r);
    return bound::complex_phase(z, r);
  }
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
// The truth of a comparison is certain where the bounds keep its operands
// apart (and on more bits where both are known exactly: ExactStep below).
struct Comparison {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value&) { return bound::decision(a, b); }
};
template <>
struct Rule<Eq> : Comparison {};
template <>
struct EqualityOfDoubles<Eq> {
  static constexpr bool known = true;
  template <class T>
  static bool apply(T a, T b) {
    return a == b;
  }
};
template <>
struct Rule<Le> : Comparison {};
template <>
struct Rule<Call<&ov::value_lt>> : Comparison {};
template <>
struct OrderOfDoubles<Call<&ov::value_lt>> {
  static constexpr bool known = true;
  template <class T>
  static bool apply(T a, T b) {
    return a < b;
  }
};
template <>
struct OrderOfDoubles<Le> {
  static constexpr bool known = true;
  template <class T>
  static bool apply(T a, T b) {
    return a <= b;
  }
};

// math.isfinite, isinf and isnan; of a multiprecision number its own
// finiteness, where math's would test its double (1e400 as infinite).
template <ov::MathFn F>
struct FiniteTest {
  [[gnu::cold, gnu::noinline]] static ov::PyResult of_mpf(const ov::Value& x);
  static ov::PyResult call(const ov::Value& x) {
    if (x.is_mpf()) [[unlikely]]
      return of_mpf(x);
    return ov::math_fn(F, x);
  }
};
template <ov::MathFn F>
struct Rule<FiniteTest<F>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand, const ov::Value&) { return {}; }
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
template <>
struct OfOneDouble<Abs> {
  static constexpr bool known = true;
  static double apply(double a) { return __builtin_fabs(a); }
};
template <>
struct Rule<Abs> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand x, const ov::Value& r) {
    // |z| of a complex number rounds.
    return x.v.is_complex() ? x.e + bound::own_rounding(r) : x.e;
  }
};
struct Not {
  static ov::PyResult call(const ov::Value& a) { return ov::Value::from_bool(!truth(a)); }
};
template <>
struct Rule<Not> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand x, const ov::Value&) {
    return bound::truth_decided(x) ? 0.0 : bound::kUnknown;
  }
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
template <bool WantMax>
struct ExtremeOfDoubles<MinMax<WantMax>> {
  static constexpr bool known = true;
  static bool second(double a, double b) { return WantMax ? a < b : b < a; }
};
template <bool WantMax>
struct Rule<MinMax<WantMax>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::extreme(a, b, r); }
};

// The rules of the runtime's arithmetic.
template <>
struct Rule<Call<&ov::value_add>> {
  static bool widens(const ov::Value& a, const ov::Value& b) { return with_double(a, b); }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::sum(a, b, r); }
};
template <>
struct Rule<Call<&ov::value_sub>> {
  static bool widens(const ov::Value& a, const ov::Value& b) { return with_double(a, b); }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::difference(a, b, r); }
};
template <>
struct Rule<Call<&ov::value_mul>> {
  static bool widens(const ov::Value& a, const ov::Value& b) { return with_double(a, b); }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::product(a, b, r); }
};
template <>
struct Rule<Call<&ov::value_truediv>> {
  // Whole numbers divide to a double too.
  static bool widens(const ov::Value& a, const ov::Value& b) {
    return with_double(a, b) || (whole_number(a) && whole_number(b));
  }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::quotient(a, b, r); }
};

// The steps known exactly where their operands are (ExactStep above).
template <exact_values::Step S>
struct RationalStep {
  static constexpr bool known = true;
  static constexpr bool order = false;
  static constexpr exact_values::Step step = S;
};
struct OrderStep {
  static constexpr bool known = true;
  static constexpr bool order = true;
};
template <>
struct ExactStep<Call<&ov::value_add>> : RationalStep<exact_values::Step::Sum> {};
template <>
struct ExactStep<Call<&ov::value_sub>> : RationalStep<exact_values::Step::Difference> {};
template <>
struct ExactStep<Call<&ov::value_mul>> : RationalStep<exact_values::Step::Product> {};
template <>
struct ExactStep<Call<&ov::value_truediv>> : RationalStep<exact_values::Step::Quotient> {};
template <>
struct ExactStep<Call<&ov::value_lt>> : OrderStep {};
template <>
struct ExactStep<Le> : OrderStep {};
template <>
struct ExactStep<Eq> : OrderStep {};

// t, the step Fn of x and y on more bits, where both are known exactly: a
// number noted (or, where it cancelled, the exact result, exact or rounded
// once); a truth, certain.
template <class Fn>
void settle_exactly(Term& t, const Term& x, const Term& y) {
  if constexpr (ExactStep<Fn>::order) {
    if (!t.value().is_bool()) return;
    if (const std::optional<int> o = exact_values::order(x.value(), x.radius(), y.value(), y.radius()))
      t = Term(ov::Value::from_bool(Order<Fn>::apply(*o, 0)), 0.0);
  } else {
    if (!t.value().is_mpf()) return;
    if (std::optional<exact_values::Rounded> r = exact_values::rational(
            ExactStep<Fn>::step, x.value(), x.radius(), y.value(), y.radius(), t.value(), Route::bits()))
      t = Term(std::move(r->value), r->exact ? 0.0 : 1.0);
  }
}
template <>
struct Rule<Call<&ov::value_pow>> {
  // A whole number to a negative power, or anything to a fraction's, is a
  // double too.
  static bool widens(const ov::Value& a, const ov::Value& b) {
    return with_double(a, b) || (real_number(a) && b.is_fraction()) ||
           (whole_number(a) && b.is_int() && b.as_int() < 0);
  }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::power(a, b, r); }
};
template <>
struct Rule<Call<&ov::value_mod>> {
  static bool widens(const ov::Value& a, const ov::Value& b) { return with_double(a, b); }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::modulo(a, b, r); }
};
template <>
struct OfOneDouble<Call<&ov::unary_minus>> {
  static constexpr bool known = true;
  static double apply(double a) { return -a; }
};
template <>
struct Rule<Call<&ov::unary_minus>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand x, const ov::Value&) { return x.e; }
};
// math.atan2(y, x) and math.hypot(a, b) of doubles; of a multiprecision
// operand, the function at the working precision.
struct Atan2 {
  [[gnu::cold, gnu::noinline]] static ov::PyResult of_mpf(const ov::Value& y, const ov::Value& x);
  static ov::PyResult call(const ov::Value& y, const ov::Value& x) {
    if (y.is_mpf() || x.is_mpf()) [[unlikely]]
      return of_mpf(y, x);
    return ov::math_atan2(y, x);
  }
};
struct Hypot {
  [[gnu::cold, gnu::noinline]] static ov::PyResult of_mpf(const ov::Value& a, const ov::Value& b);
  static ov::PyResult call(const ov::Value& a, const ov::Value& b) {
    if (a.is_mpf() || b.is_mpf()) [[unlikely]]
      return of_mpf(a, b);
    return ov::math_hypot(a, b);
  }
};
template <>
struct Rule<Atan2> {
  static bool widens(const ov::Value& a, const ov::Value& b) { return real_number(a) && real_number(b); }
  static bound::Radius of(bound::Operand y, bound::Operand x, const ov::Value& r) { return bound::atan2(y, x, r); }
};
template <>
struct Rule<Hypot> {
  static bool widens(const ov::Value& a, const ov::Value& b) { return real_number(a) && real_number(b); }
  static bound::Radius of(bound::Operand a, bound::Operand b, const ov::Value& r) { return bound::hypot(a, b, r); }
};
template <>
struct Rule<Call<&ov::builtin_float>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand x, const ov::Value& r) { return bound::conversion(x, r); }
};
template <>
struct Rule<Call<&ov::attr_real>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand z, const ov::Value& r) { return bound::part(z, r); }
};
template <>
struct Rule<Call<&ov::attr_imag>> : Rule<Call<&ov::attr_real>> {};

template <class A, class B>
concept Pair = Operand<A> && Operand<B> && (TermLike<A> || TermLike<B>);

ov::PyResult mpf_of(const ov::Value& x);
inline ov::PyResult int_of_one(const ov::Value& x) { return ov::builtin_int(x); }
template <>
struct Rule<Call<&mpf_of>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand x, const ov::Value& r) { return bound::conversion(x, r); }
};
template <>
struct Rule<Call<&int_of_one>> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand x, const ov::Value& r) { return bound::whole_part(x, r); }
};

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
BRELLAN_FUNCTION2(atan2, notation::Atan2)
BRELLAN_FUNCTION2(hypot, notation::Hypot)
BRELLAN_FUNCTION2(comb, notation::Call<&ov::math_comb>)
BRELLAN_FUNCTION2(max, notation::MinMax<true>)
BRELLAN_FUNCTION2(min, notation::MinMax<false>)
#undef BRELLAN_FUNCTION2

namespace notation {
// sum(items); of a list that holds a multiprecision number, its items added
// one by one as they are, where the runtime's sum reads them as doubles.
struct Sum {
  [[gnu::cold, gnu::noinline]] static ov::PyResult of_mpf(const std::vector<ov::Value>& items);
  static ov::PyResult call(const ov::Value& items) {
    if (items.is_list() || items.is_tuple()) {
      for (const ov::Value& x : items.seq_items())
        if (x.is_mpf()) [[unlikely]]
          return of_mpf(items.seq_items());
    }
    return ov::builtin_sum(items);
  }
};
template <>
struct Rule<Sum> {
  static bool widens(const ov::Value&) { return false; }
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand items, const ov::Value& r) { return bound::list_sum(items.v, items.e, r); }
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

// The sum of the terms rounded once: math.fsum of doubles, MPFR's correctly
// rounded sum of multiprecision numbers. Where the terms cancel (a small Q
// of large masses), only their own bounds weigh against the sum, never a
// step's rounding. Charges a unit for each addition, as the running sum
// would.
Term exact_sum(std::initializer_list<Term> terms);

// [f(x) for x in items], a new List; f takes a const Term& and returns a
// Term. The first error ends it.
template <class F>
Term list_of(const Term& items, F f) {
  if (!items.ok()) return items;
  return notation::over_items(items, [&](const std::vector<ov::Value>& xs) -> Term {
    std::vector<ov::Value> out = ov::item_buffers::take(xs.size());
    bound::ListBound e;
    const bound::ItemBounds bounds(items.radius(), items.value());
    for (const ov::Value& x : xs) {
      Term y = f(Term(x, bounds.of(x)));
      if (!y.ok()) return y;
      e.add(y.value(), y.radius());
      out.push_back(std::move(y).result().value());
    }
    return Term(ov::list_from_vec(std::move(out)), e.radius());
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
      bound::ListBound e;
      const bound::ItemBounds a_bounds(a.radius(), a.value()), b_bounds(b.radius(), b.value());
      for (std::size_t i = 0; i < n; ++i) {
        Term z = f(Term(xs[i], a_bounds.of(xs[i])), Term(ys[i], b_bounds.of(ys[i])));
        if (!z.ok()) return z;
        e.add(z.value(), z.radius());
        out.push_back(std::move(z).result().value());
      }
      return Term(ov::list_from_vec(std::move(out)), e.radius());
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
// runtime's conversion as a plain step; a number not known exactly may be
// another integer, and the run does not stand.
std::optional<std::int64_t> machine_int(const Term& n);

// Whether a condition's truth is the exact inputs' truth: its bound decides
// it, or the run keeps no bounds (a replay of a run that stood, which takes
// each condition's side as that run did).
inline bool decided(const Term& condition) {
  return !Route::bounded() || bound::truth_decided({condition.value(), condition.radius()});
}

// The truth of a condition: false when it fails (the body has then failed).
// A condition whose truth the bounds do not decide leaves the run in doubt.
// Notes a doubt where a condition's truth is not decided (a truth value's
// bound is then the one of its comparison, which tells the bits a run
// needs).
[[gnu::cold, gnu::noinline]] void doubt_unless_decided(const Term& condition);
inline bool holds(const Term& condition) {
  if (!condition.ok()) return false;
  if (!condition.radius().zero()) [[unlikely]]
    doubt_unless_decided(condition);
  return notation::truth(condition.value());
}

// The truth of a condition that chooses between two ways of computing the
// same value (a series for a small argument, a closed form beyond): either
// answer is right, so its bound decides nothing.
inline bool prefers(const Term& condition) { return condition.ok() && notation::truth(condition.value()); }

// Whether a step's value is a finite Float, looked at without a runtime
// operation (a check of plain code, counted nowhere).
inline bool finite_float(const Term& x) { return x.ok() && x.value().is_float() && std::isfinite(x.value().as_float()); }

// A condition's refusal: when it holds (or unless it holds), the running
// body fails with the Value error of the message; a condition that fails
// is the body's error instead. Nothing happens once the body has failed.
void refuse_when(const Term& condition, std::string_view message);
void refuse_unless(const Term& condition, std::string_view message);

// The running body's result: its first error, or v.
Term result(Term v);
// The same as a runtime result, for a function the runtime calls: the
// bound stays behind (a value made of it is untracked again).
inline ov::PyResult as_result(Term v) {
  if (Body::halted()) return Body::first_error();
  return std::move(v).result();
}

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

// One output of a body: its symbol and its value, and for a list built item
// by item the bound of each item, by which each shows its digits (the
// list's own bound, weighed against its largest item, covers them all).
struct Output {
  OutputSymbol symbol;
  Term value;
  std::span<const bound::Radius> item_bounds = {};
};
// A measured or tabled number given as the decimal that defines it (a
// nuclide's mass, a particle's lifetime): on doubles its double, within a
// unit of its rounding; on multiprecision numbers the decimal itself at
// their precision.
Term decimal(std::string_view text);

// v with the error of an algorithm that the operations' bounds do not see
// (a series cut off, a root found to a tolerance) added to its bound: at
// most relative_error * |v| (or relative_error, absolutely, where v is 0).
Term with_error(Term v, double relative_error);

// What a body's formulas give: its outputs, in the package's order.
template <std::size_t N>
struct Computed {
  Output outputs[N];
};

// The running body's result: its first error, or the Dict of the outputs in
// the given order (the package's output order), tidied. Each output's bound
// must show every digit it shows certain, or the run does not stand (and a
// result that never passed here stands on nothing: brellan/route.h).
ov::PyResult outputs(std::span<const Output> items);
inline ov::PyResult outputs(std::initializer_list<Output> items) {
  return outputs(std::span(items.begin(), items.size()));
}

// ---- Angles that are exact fractions of a turn (brellan/shared/turns.h) ----
//
// A named Term that carries its multiple of pi, and the steps below of such
// Terms, carry it on: a sum or difference of two, a quotient by a whole
// literal. Its comparison with PI is the order of their
// fractions, exactly, on every run; sin, cos and tan at a whole number of
// quarter turns are the exact -1, 0 or 1. Each step is made as it would be
// without (its work charged alike); only its result is the exact one.
namespace notation {

template <class Fn, class A, class B>
struct TurnStep;
template <class T>
struct IsTurnStep : std::false_type {};
template <class Fn, class A, class B>
struct IsTurnStep<TurnStep<Fn, A, B>> : std::true_type {};

// An operand that may carry a multiple of pi: a named Term, or a step above.
template <class T>
concept Angular = (std::same_as<std::remove_cvref_t<T>, Term> && std::is_lvalue_reference_v<T>) ||
                  IsTurnStep<std::remove_cvref_t<T>>::value;
// (A comparison with a number literal or another Term the bounds decide,
// but at an exact tie: that of a typed angle with pi.)
template <class A, class B>
concept TurnOrder = (Angular<A> && std::same_as<std::remove_cvref_t<B>, Constant>) ||
                    (std::same_as<std::remove_cvref_t<A>, Constant> && Angular<B>);
template <class A, class B>
concept TurnSum = Angular<A> && Angular<B>;
template <class A, class B>
concept TurnQuotient = Angular<A> && std::same_as<std::remove_cvref_t<B>, int>;

// An operand's multiple of pi, and the whole number a literal is.
struct TurnSide {
  turns::PiMultiple q;
  std::optional<std::int64_t> whole;
};
inline TurnSide turn_side(const Term& x) { return {x.pi_multiple(), std::nullopt}; }
inline TurnSide turn_side(int k) { return {k == 0 ? turns::kZero : turns::kNone, k}; }
inline TurnSide turn_side(double x) { return {x == 0 ? turns::kZero : turns::kNone, std::nullopt}; }
inline TurnSide turn_side(Constant c) { return {c.exact == &constants::pi ? turns::kOne : turns::kNone, std::nullopt}; }

// Whether a step of a and b by Fn may carry a multiple or settle a
// comparison: two multiples (a comparison, a sum, a difference), or one
// over a whole number.
template <class Fn>
[[gnu::always_inline]] inline bool may_carry(const TurnSide& a, const TurnSide& b) {
  if constexpr (std::same_as<Fn, Call<&ov::value_truediv>>) return a.q.known() && b.whole;
  else return a.q.known() && b.q.known();
}
// A comparison t of multiples a and b: the exact truth, where its bounds
// leave it open or the run keeps none.
template <class Fn>
[[gnu::cold, gnu::noinline]] void settle(Term& t, turns::PiMultiple a, turns::PiMultiple b) {
  if (t.bound() != 0 || !Route::bounded())
    t = Term(ov::Value::from_bool(Order<Fn>::apply(turns::order(a, b), 0)), 0.0);
}
// A step's result t given its multiple of pi, or of a comparison its truth.
template <class Fn>
[[gnu::always_inline]] inline void carry(Term& t, const TurnSide& a, const TurnSide& b) {
  if (!may_carry<Fn>(a, b) || !t.ok()) [[likely]]
    return;
  if constexpr (std::is_base_of_v<Comparison, Rule<Fn>>) settle<Fn>(t, a.q, b.q);
  else if constexpr (std::same_as<Fn, Call<&ov::value_add>>) t.set_pi_multiple(turns::sum(a.q, b.q));
  else if constexpr (std::same_as<Fn, Call<&ov::value_sub>>) t.set_pi_multiple(turns::difference(a.q, b.q));
  else if constexpr (std::same_as<Fn, Call<&ov::value_truediv>>) t.set_pi_multiple(turns::over(a.q, *b.whole));
}

// An operand as the step takes it: a literal as it is, a named Term, a
// formula run (in place).
template <class T>
[[gnu::always_inline]] inline decltype(auto) kept_operand(T& a) {
  if constexpr (Literal<T>) return T(a);
  else if constexpr (Formula<T>) return Term(std::move(a).eval());
  else return run(a);
}

// A step of two operands made as Binary makes it, its result carried.
template <class Fn, class A, class B>
struct TurnStep {
  using is_formula = void;
  A a;
  B b;
  [[gnu::always_inline]] Term eval() && {
    decltype(auto) x = kept_operand(a);
    decltype(auto) y = kept_operand(b);
    Term t = Binary<Fn, Held<decltype((x))>, Held<decltype((y))>>{x, y}.eval();
    carry<Fn>(t, turn_side(x), turn_side(y));
    return t;
  }
};

// sin, cos or tan as Unary makes it; at a whole number of quarter turns its
// exact value, of the kind the run makes.
template <ov::MathFn F, class A>
struct TurnFunction {
  using is_formula = void;
  A a;
  [[gnu::always_inline]] Term eval() && {
    decltype(auto) x = kept_operand(a);
    // The exact value at a whole number of quarter turns, sought once.
    const std::optional<int> v =
        x.ok() && x.pi_multiple().known() ? turns::whole_value(F, x.pi_multiple()) : std::nullopt;
    // On doubles, the sine and cosine of a double are made in place, without
    // a unit of work: the exact value takes their place.
    if constexpr (F == ov::MathFn::Sin || F == ov::MathFn::Cos) {
      if (v && in_place_with(x)) [[unlikely]]
        return Term(ov::Value::from_float(*v), 0.0);
    }
    Term t = x.ok() ? step<Math<F>>(x) : Term(x);
    if (v && t.ok()) [[unlikely]] {
      if (t.value().is_float()) t = Term(ov::Value::from_float(*v), 0.0);
      else if (t.value().is_mpf()) t = Term(ov::mpf_value(ov::MpFloat::from_double(*v, Route::bits())), 0.0);
    }
    return t;
  }
};

}  // namespace notation

#define BRELLAN_TURN_OPERATOR(OP, FN, KIND)                                                                     \
  template <class A, class B>                                                                                 \
    requires notation::Pair<A, B> && notation::KIND<A, B>                                                     \
  auto operator OP(A&& a, B&& b) {                                                                            \
    return notation::TurnStep<FN, notation::Held<A>, notation::Held<B>>{std::forward<A>(a), std::forward<B>(b)}; \
  }
BRELLAN_TURN_OPERATOR(+, notation::Call<&ov::value_add>, TurnSum)
BRELLAN_TURN_OPERATOR(-, notation::Call<&ov::value_sub>, TurnSum)
BRELLAN_TURN_OPERATOR(/, notation::Call<&ov::value_truediv>, TurnQuotient)
BRELLAN_TURN_OPERATOR(<, notation::Call<&ov::value_lt>, TurnOrder)
BRELLAN_TURN_OPERATOR(<=, notation::Le, TurnOrder)
BRELLAN_TURN_OPERATOR(==, notation::Eq, TurnOrder)
#undef BRELLAN_TURN_OPERATOR

#define BRELLAN_TURN_FUNCTION(NAME, FN)                                                  \
  template <notation::TermLike A>                                                       \
    requires notation::Angular<A>                                                       \
  auto NAME(A&& a) {                                                                    \
    return notation::TurnFunction<ov::MathFn::FN, notation::Held<A>>{std::forward<A>(a)}; \
  }
BRELLAN_TURN_FUNCTION(sin, Sin)
BRELLAN_TURN_FUNCTION(cos, Cos)
BRELLAN_TURN_FUNCTION(tan, Tan)
#undef BRELLAN_TURN_FUNCTION

}  // namespace brellan
