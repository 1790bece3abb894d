// The gate matrices: the nine fixed gates and the four angle gates.
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_ops.h"

namespace brellan {

namespace {

using gates::complex_number;
using gates::matrix;

// The Hadamard entry: the double just below 1/sqrt(2), as the table holds it.
constexpr double kR = 0.7071067811865475;

ov::Value pair(ov::Value a, ov::Value b) { return ov::tuple_from_vec({std::move(a), std::move(b)}); }

// The table is made of plain values, outside any body: it may first be
// wanted while a body has already failed.
ov::Value build_fixed_gates() {
  using V = ov::Value;
  const V i0 = V::from_int(0), i1 = V::from_int(1), r = V::from_float(kR), minus_r = V::from_float(-kR);
  const V j = V::from_complex(0.0, 1.0), minus_j = V::from_complex(-0.0, -1.0);
  const V t = V::from_complex(0.7071067811865476, 0.7071067811865475);
  const V t_conj = V::from_complex(0.7071067811865476, -0.7071067811865475);
  auto m = [](V a, V b, V c, V d) { return pair(pair(a, b), pair(c, d)); };
  const std::pair<const char*, V> rows[] = {
      {"I", m(i1, i0, i0, i1)},        {"H", m(r, r, r, minus_r)},
      {"X", m(i0, i1, i1, i0)},        {"Y", m(i0, minus_j, j, i0)},
      {"Z", m(i1, i0, i0, V::from_int(-1))}, {"S", m(i1, i0, i0, j)},
      {"SDG", m(i1, i0, i0, minus_j)}, {"T", m(i1, i0, i0, t)},
      {"TDG", m(i1, i0, i0, t_conj)},
  };
  std::vector<ov::DictPair> pairs;
  for (const auto& [name, matrix] : rows) pairs.emplace_back(ov::value_from_str(name), matrix);
  return ov::dict_from_pairs(std::move(pairs));
}

}  // namespace

const ov::Value& fixed_gates() {
  static thread_local const ov::Value table = build_fixed_gates();
  return table;
}

ov::PyResult gate_matrix(const ov::Value& name_value, const ov::Value& theta_value) {
  Body body;
  const Term name(name_value), theta(theta_value);
  // Both halves first, for every name: an infinite angle fails here.
  Term c = cos(theta / 2);
  Term s = sin(theta / 2);
  const Term j = complex_number(0.0, 1.0);
  const Term half_j = complex_number(0.0, 0.5);
  if (holds(name == "RX")) {
    Term off01 = -j * s;
    Term off10 = -j * s;
    return as_result(matrix(c, off01, off10, c));
  }
  if (holds(name == "RY")) return as_result(matrix(c, -s, s, c));
  if (holds(name == "RZ")) return as_result(matrix(cexp(-half_j * theta), 0, 0, cexp(half_j * theta)));
  return as_result(matrix(1, 0, 0, cexp(j * theta)));
}

}  // namespace brellan
