// The body notation's general operations beyond its arithmetic and
// functions (brellan/shared/body.h): subscripts, the parts of a complex number, the
// clean-up of tiny values, reads of the per-thread tables and the unpacking
// of a table row. Each charges what the runtime's operation charges.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "brellan/shared/body.h"
#include "brellan/shared/checks.h"
#include "engine/script/builtins.h"

namespace brellan {

// container[key], run where C++ calls it, as read() and unpack() are: a
// subscript charges no work, and the common call takes it as a step of its
// own; give it one where its failure must come after an operation of the
// formula around it.
inline Term item(const Term& container, const Term& key) {
  Term x = notation::apply([&] { return ov::value_getitem(container.value(), key.value()); });
  if (x.ok()) x.set_bound(bound::item_bound(container.radius(), container.value(), x.value()));
  return x;
}
// x[i] of a list or tuple that holds an item at i, read in place as the
// subscript reads it; any other as above.
inline Term item(const Term& x, int i) {
  if (!Body::halted() && x.ok() && (x.value().is_list() || x.value().is_tuple())) {
    const std::vector<ov::Value>& items = x.value().seq_items();
    if (i >= 0 && static_cast<std::size_t>(i) < items.size()) {
      const ov::Value& v = items[static_cast<std::size_t>(i)];
      return Term(v, bound::item_bound(x.radius(), x.value(), v));
    }
  }
  return item(x, Term(i));
}
// x[i][j].
inline Term item(const Term& x, int i, int j) { return item(item(x, i), j); }

// x.real and x.imag.
template <notation::TermLike A>
auto real(A&& x) {
  return notation::unary<notation::Call<&ov::attr_real>>(std::forward<A>(x));
}
template <notation::TermLike A>
auto imag(A&& x) {
  return notation::unary<notation::Call<&ov::attr_imag>>(std::forward<A>(x));
}

// The Float 0.0 when |x| <= 1e-12 * scale, else x.
template <class A, class B>
  requires notation::Pair<A, B>
auto chop(A&& x, B&& scale) {
  return notation::binary<notation::Call<&chop_small>>(std::forward<A>(x), std::forward<B>(scale));
}

namespace notation {
// The zero chop gives is exact where |x| and 1e-12 * scale lie apart
// beyond their bounds; an x kept keeps its bound. Where they do not, either
// answer may be the exact inputs'.
bound::Radius chop_bound(bound::Operand x, bound::Operand scale, const ov::Value& r);
template <>
struct Rule<Call<&chop_small>> {
  static bool widens(const ov::Value&, const ov::Value&) { return false; }
  static bound::Radius of(bound::Operand x, bound::Operand scale, const ov::Value& r) {
    return chop_bound(x, scale, r);
  }
};
}  // namespace notation

// The value of a per-thread table or constant, read where the body reaches
// it: a body that has failed reads nothing (and so builds nothing).
inline Term read(ov::PyResult (*getter)()) {
  return notation::apply([getter] { return getter(); });
}

namespace detail {
template <std::size_t... I>
std::array<Term, sizeof...(I)> stand_ins(std::index_sequence<I...>) {
  return {((void)I, Term::stand_in())...};
}
}  // namespace detail

// The first N items of an iterable row, unpacked in order (stand-ins for
// the ones it lacks, and for all once the body has failed).
template <std::size_t N>
std::array<Term, N> unpack(const Term& row) {
  std::array<Term, N> out = detail::stand_ins(std::make_index_sequence<N>{});
  if (Body::halted() || !row.ok()) return out;
  ov::PyResultOf<std::vector<ov::Value>> items = ov::value_iter(row.value());
  if (!items.ok()) {
    Body::fail(items.error());
    return out;
  }
  const bound::ItemBounds bounds(row.radius(), row.value());
  for (std::size_t i = 0; i < N && i < items.value().size(); ++i)
    out[i] = Term(items.value()[i], bounds.of(items.value()[i]));
  return out;
}

}  // namespace brellan
