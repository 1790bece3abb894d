// Runtime operations of the nuclear bodies that the body notation writes as
// functions: subscripts, the remainder, the clean-up of tiny values,
// reads of the per-thread tables and the unpacking of a table row.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "brellan/body.h"
#include "brellan/checks.h"

namespace brellan::nuclear {

// container[key].
template <class A, class B>
  requires notation::Pair<A, B>
auto item(A&& container, B&& key) {
  return notation::binary<notation::Call<&ov::value_getitem>>(std::forward<A>(container), std::forward<B>(key));
}

// The Float 0.0 when |x| <= 1e-12 * scale, else x.
template <class A, class B>
  requires notation::Pair<A, B>
auto chop(A&& x, B&& scale) {
  return notation::binary<notation::Call<&chop_small>>(std::forward<A>(x), std::forward<B>(scale));
}

// The value of a per-thread table or constant, read where the body reaches
// it: a body that has failed reads nothing (and so builds nothing).
inline Term read(ov::PyResult (*getter)()) {
  return notation::apply([getter] { return getter(); });
}

// The n items of a Tuple, unpacked in order.
namespace detail {
template <std::size_t... I>
std::array<Term, sizeof...(I)> stand_ins(std::index_sequence<I...>) {
  return {((void)I, Term::stand_in())...};
}
}  // namespace detail

template <std::size_t N>
std::array<Term, N> unpack(const Term& row) {
  std::array<Term, N> out = detail::stand_ins(std::make_index_sequence<N>{});
  if (Body::halted() || !row.ok()) return out;
  ov::PyResultOf<std::vector<ov::Value>> items = ov::value_iter(row.value());
  if (!items.ok()) {
    Body::fail(items.error());
    return out;
  }
  for (std::size_t i = 0; i < N && i < items.value().size(); ++i) out[i] = Term(items.value()[i]);
  return out;
}

}  // namespace brellan::nuclear
