// Two qubits through a gate list: one record applied to the four amplitudes
// (index 2 q0 + q1), and the probabilities and concurrence of the result.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "brellan/qubits/amplitude.h"
#include "brellan/qubits/gate_action.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_norm.h"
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


// Two qubits' amplitudes, indexed 2 q0 + q1.
using Register = std::array<Amplitude, 4>;

// One gate of a two-qubit list on the register. A one-qubit gate on q0
// acts on the pairs of indices (0, 2) and (1, 3), on q1 on (0, 1) and
// (2, 3); a CNOT moves the amplitudes whose control is 1 to the basis
// state with the target flipped. Returns the gate's own error (as act()
// does): a one-qubit gate's on each pair, which bounds it on the whole
// register too.
double apply(const Gate& g, const Term& r, Register& s) {
  switch (g.name) {
    case GateName::CNOT:
      if (g.qubit == 0) std::swap(s[2], s[3]);
      else std::swap(s[1], s[3]);
      return 0;
    case GateName::CZ: s[3] = -s[3]; return 0;
    case GateName::SWAP: std::swap(s[1], s[2]); return 0;
    default: {
      double first, second;
      if (g.qubit == 0) {
        first = act(g, r, s[0], s[2]);
        second = act(g, r, s[1], s[3]);
      } else {
        first = act(g, r, s[0], s[1]);
        second = act(g, r, s[2], s[3]);
      }
      return first < second ? second : first;
    }
  }
}

// The probabilities and the concurrence 2 |s00 s11 - s01 s10| of the final
// register, each of at most 1e-12 set to 0.0.
ov::PyResult measured(const Register& s) {
  Term P[4] = {norm2(s[0]), norm2(s[1]), norm2(s[2]), norm2(s[3])};
  Term C = 2 * modulus(s[0] * s[3] - s[1] * s[2]);
  return outputs({{"p00", chop(P[0])},
                  {"p01", chop(P[1])},
                  {"p10", chop(P[2])},
                  {"p11", chop(P[3])},
                  {"concurrence", chop(C)},
                  {"p_q0_is_1", chop(P[2] + P[3])},
                  {"p_q1_is_1", chop(P[1] + P[3])}});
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

ov::PyResult two_qubit_circuit_body(const Term& start, const Term& gates_text, const Term& /*reverse*/) {
  Body body;
  const GateList gates = read_gates_pair(gates_text);
  Term index = step([&] { return ov::builtin_int(start.value(), ov::Value::from_int(2)); });
  const std::optional<std::int64_t> i = machine_int(index);
  if (Body::halted()) return Body::first_error();
  Register s;
  s.at(static_cast<std::size_t>(*i & 3)) = real_amplitude(Term(1));
  const Term r = inverse_root_two();
  NormwiseBound bound(s[0], s[1], s[2], s[3]);
  for (const Gate& g : gates) {
    if (Body::halted()) break;
    bound.after_gate(apply(g, r, s), s[0], s[1], s[2], s[3]);
  }
  return measured(s);
}

}  // namespace brellan
