// Two qubits through a gate list: one record applied to the four amplitudes
// (index 2 q0 + q1), and the probabilities and concurrence of the result.
#include <vector>

#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_ops.h"
#include "engine/script/arith.h"

namespace brellan {

namespace {

using gates::chop;
using gates::list_from;

// Runs one runtime operation as a step of the running body.
template <class Op>
Term step(Op op) {
  return notation::apply(op);
}

// A new List of the items of a List.
Term copy_of(const Term& xs) {
  return step([&] {
    const std::vector<ov::Value>& items = xs.value().list_items();
    std::vector<ov::Value> copy = ov::item_buffers::take(items.size());
    copy.insert(copy.end(), items.begin(), items.end());
    return ov::PyResult(ov::list_from_vec(std::move(copy)));
  });
}

// x[k] = v.
void set_item(const Term& x, const Term& k, const Term& v) {
  step([&]() -> ov::PyResult {
    if (auto e = ov::value_setitem(x.value(), k.value(), v.value())) return *e;
    return ov::Value::none();
  });
}

// The bits [q0, q1] of the basis index i: [(i >> 1) & 1, i & 1].
Term bits_of(int i) {
  Term index(i), one(1);
  Term high = step([&] { return ov::value_rshift(index.value(), one.value()); });
  Term q0 = step([&] { return ov::value_bitand(high.value(), one.value()); });
  Term q1 = step([&] { return ov::value_bitand(index.value(), one.value()); });
  return list_from({q0, q1});
}

// The basis index 2 b[0] + b[1] of a bit List.
Term index_of(const Term& b) { return 2 * item(b, 0) + item(b, 1); }

Term apply_cnot(const Term& op, const Term& s) {
  const Term control = item(op, 1), target = item(op, 2);
  Term next = copy_of(s);
  for (int i = 0; i < 4; ++i) {
    Term b = bits_of(i);
    if (holds(item(b, control))) {
      Term flipped = step([&] { return ov::value_bitxor(item(b, target).value(), ov::Value::from_int(1)); });
      set_item(b, target, flipped);
      set_item(next, index_of(b), item(s, i));
    } else {
      set_item(next, i, item(s, i));
    }
  }
  return next;
}

// One-qubit gate M on qubit q: each new amplitude sums, from the Complex
// zero, the products M[v][x] s[i] in ascending order of i.
Term apply_one_qubit(const Term& op, const Term& s) {
  const Term q = item(op, 1), M = item(op, 3);
  Term next = step([] { return ov::value_mul(ov::list_from_vec({ov::Value::from_complex(0.0, 0.0)}),
                                             ov::Value::from_int(4)); });
  for (int i = 0; i < 4; ++i) {
    Term b = bits_of(i);
    Term x = item(b, q);
    for (int v = 0; v < 2; ++v) {
      Term b2 = copy_of(b);
      set_item(b2, q, v);
      Term j = index_of(b2);
      Term current = item(next, j);
      Term product = item(item(M, v), x) * item(s, i);
      Term sum = step([&] { return ov::value_iadd(current.value(), product.value()); });
      set_item(next, j, sum);
    }
  }
  return next;
}

}  // namespace

ov::PyResult apply_pair_gate(const ov::Value& op_value, const ov::Value& state) {
  Body body;
  const Term op(op_value);
  const Term s = copy_of(Term(state));
  const Term kind = item(op, 0);
  if (holds(kind == "CNOT")) return as_result(apply_cnot(op, s));
  if (holds(kind == "CZ")) return as_result(list_from({item(s, 0), item(s, 1), item(s, 2), -item(s, 3)}));
  if (holds(kind == "SWAP")) return as_result(list_from({item(s, 0), item(s, 2), item(s, 1), item(s, 3)}));
  return as_result(apply_one_qubit(op, s));
}

ov::PyResult two_qubit_circuit_body(Term start, Term gates_text, Term /*reverse*/) {
  Body body;
  Term ops = parse_gates_pair(gates_text.value());
  if (Body::halted()) return Body::first_error();
  Term state = step([] { return ov::value_mul(ov::list_from_vec({ov::Value::from_complex(0.0, 0.0)}),
                                              ov::Value::from_int(4)); });
  Term index = step([&] { return ov::builtin_int(start.value(), ov::Value::from_int(2)); });
  set_item(state, index, 1.0);
  if (Body::halted()) return Body::first_error();
  for (const ov::Value& op : ops.value().list_items()) {
    state = apply_pair_gate(op, state.value());
    if (Body::halted()) return Body::first_error();
  }
  Term P = list_of(state, [](const Term& a) { return Term(pow(abs(a), 2)); });
  Term C = 2 * abs(item(state, 0) * item(state, 3) - item(state, 1) * item(state, 2));
  return outputs({{"p00", chop(item(P, 0))},
                  {"p01", chop(item(P, 1))},
                  {"p10", chop(item(P, 2))},
                  {"p11", chop(item(P, 3))},
                  {"concurrence", chop(C)},
                  {"p_q0_is_1", chop(item(P, 2) + item(P, 3))},
                  {"p_q1_is_1", chop(item(P, 1) + item(P, 3))}});
}

}  // namespace brellan
