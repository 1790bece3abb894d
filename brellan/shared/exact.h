// Exact rational arithmetic in the body notation: Fraction(), the parts of a
// fraction, a factorial of a whole exact number, quantum numbers as exact
// halves and the decimal text of an exact fraction (int() and float() are
// the notation's own, brellan/shared/body.h).
#pragma once

#include <utility>

#include "brellan/shared/body.h"
#include "brellan/shared/checks.h"
#include "engine/script/format.h"
#include "engine/script/fraction.h"

namespace brellan::exact {

// Notes a doubt where x's bound reaches the tolerance of the check of a
// whole or half-whole number (brellan/shared/checks.cpp).
void half_whole_doubt(const Term& x);

namespace detail {
inline ov::PyResult fraction_of(const ov::Value& x) {
  const ov::Value args[1] = {x};
  return ov::builtin_fraction(args);
}
inline ov::PyResult ratio(const ov::Value& n, const ov::Value& d) {
  const ov::Value args[2] = {n, d};
  return ov::builtin_fraction(args);
}
inline ov::PyResult to_text(const ov::Value& x) { return ov::format_value(x, ""); }
}  // namespace detail

// Fraction(x).
template <notation::TermLike A>
auto fraction(A&& x) {
  return notation::unary<notation::Call<&detail::fraction_of>>(std::forward<A>(x));
}
// Fraction(n, d).
template <class A, class B>
  requires notation::Pair<A, B>
auto fraction(A&& n, B&& d) {
  return notation::binary<notation::Call<&detail::ratio>>(std::forward<A>(n), std::forward<B>(d));
}
template <notation::TermLike A>
auto numerator(A&& x) {
  return notation::unary<notation::Call<&ov::attr_numerator>>(std::forward<A>(x));
}
template <notation::TermLike A>
auto denominator(A&& x) {
  return notation::unary<notation::Call<&ov::attr_denominator>>(std::forward<A>(x));
}
// x! of a whole exact number: int(x), then math.factorial.
template <notation::TermLike A>
auto fact(A&& x) {
  return factorial(int_of(std::forward<A>(x)));
}
// format(x, ""): an integer's decimal digits (at most 4300 of them).
template <notation::TermLike A>
auto text_of(A&& x) {
  return notation::unary<notation::Call<&detail::to_text>>(std::forward<A>(x));
}
// Whether an exact number is whole: its denominator is 1.
template <notation::TermLike A>
auto whole(A&& x) {
  return denominator(std::forward<A>(x)) == 1;
}

// The exact multiple of one half nearest x, or the refusal naming it. A
// number not known exactly may lie on the other side of the check's
// tolerance: the run does not stand then.
inline Term half_whole(const Term& x, const char* name) {
  if (Body::halted() || !x.ok()) return Term::stand_in();
  if (!x.radius().zero()) half_whole_doubt(x);
  return Term(require_half_integer(x.value(), ov::value_from_str(name)), 0.0);
}

// "n/d" of an exact fraction in lowest terms, or "n" when it is whole.
inline Term fraction_text(const Term& x) {
  Body body;
  if (holds(!whole(x))) return text_of(numerator(x)) + "/" + text_of(denominator(x));
  return text_of(numerator(x));
}

}  // namespace brellan::exact
