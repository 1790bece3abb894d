// One qubit through a gate list: the start states, one gate step on the
// amplitude pair, and the read-out with the global phase fixed.
#include <span>
#include <utility>
#include <vector>

#include "brellan/qubits/amplitude.h"
#include "brellan/qubits/gate_action.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_norm.h"
#include "brellan/qubits/gates_ops.h"

namespace brellan {

namespace {

using gates::chop;
using gates::list_from;

constexpr double kR = 0.7071067811865475;

// Made of plain values, outside any body (see the fixed gates).
ov::Value build_start_states() {
  using V = ov::Value;
  const V r = V::from_float(kR);
  auto state = [](V a, V b) { return ov::tuple_from_vec({std::move(a), std::move(b)}); };
  const std::pair<const char*, V> rows[] = {
      {"0", state(V::from_int(1), V::from_int(0))},
      {"1", state(V::from_int(0), V::from_int(1))},
      {"+", state(r, r)},
      {"-", state(r, V::from_float(-kR))},
      {"+i", state(r, V::from_complex(0.0, kR))},
      {"-i", state(r, V::from_complex(0.0, -kR))},
  };
  std::vector<ov::DictPair> pairs;
  for (const auto& [key, amplitudes] : rows) pairs.emplace_back(ov::value_from_str(key), amplitudes);
  return ov::dict_from_pairs(std::move(pairs));
}

// A qubit's amplitudes for the states 0 and 1.
struct Qubit {
  Amplitude alpha, beta;
};

// The start state named `start`: |0>, |1>, |+>, |->, |+i> or |-i>.
Qubit start_state(const Term& start, const Term& r) {
  const std::string name = start.ok() && start.value().is_str() ? start.value().as_str() : std::string();
  if (name == "0") return {real_amplitude(Term(1)), Amplitude{}};
  if (name == "1") return {Amplitude{}, real_amplitude(Term(1))};
  if (name == "+") return {real_amplitude(r), real_amplitude(r)};
  if (name == "-") return {real_amplitude(r), real_amplitude(-r)};
  if (name == "+i") return {real_amplitude(r), Amplitude{Term(0), r}};
  if (name == "-i") return {real_amplitude(r), Amplitude{Term(0), -r}};
  // Any other start fails as the table's lookup fails.
  item(Term(start_states()), start);
  return {};
}

// The amplitude times the phase factor, each part of at most 1e-12 set to
// 0.0.
Amplitude rephased(const Amplitude& amplitude, const Amplitude& factor) {
  Amplitude z = amplitude * factor;
  return {chop(z.re), chop(z.im)};
}

// The amplitudes with the global phase fixed: times |ref| / ref, which is
// conj(ref) / |ref|, for the reference ref, the first amplitude of modulus
// above 1e-9 (none where neither is). The reference itself becomes |ref|,
// real exactly: its product with its own conjugate would leave a rounding
// in its imaginary part, which no run could tell from zero.
Qubit phase_fixed(const Qubit& q) {
  const Amplitude one = real_amplitude(Term(1));
  for (const bool alpha_first : {true, false}) {
    const Amplitude& reference = alpha_first ? q.alpha : q.beta;
    Term size = modulus(reference);
    if (!holds(1e-9 < size)) continue;
    const Amplitude factor{reference.re / size, -reference.im / size};
    const Amplitude fixed{chop(size), Term(0.0)};
    return alpha_first ? Qubit{fixed, rephased(q.beta, factor)} : Qubit{rephased(q.alpha, factor), fixed};
  }
  return {rephased(q.alpha, one), rephased(q.beta, one)};
}

// The nine outputs of a final state, its global phase fixed.
ov::PyResult readout(const Qubit& q) {
  const auto [a, b] = phase_fixed(q);
  Amplitude ab = conjugate(a) * b;
  Term pa = norm2(a);
  Term pb = norm2(b);
  return outputs({{"alpha_re", a.re},
                  {"alpha_im", a.im},
                  {"beta_re", b.re},
                  {"beta_im", b.im},
                  {"p0", chop(pa)},
                  {"p1", chop(pb)},
                  {"bx", chop(2 * ab.re)},
                  {"by", chop(2 * ab.im)},
                  {"bz", chop(pa - pb)}});
}

}  // namespace

const ov::Value& start_states() {
  static thread_local const ov::Value table = build_start_states();
  return table;
}

ov::PyResult apply_gate_step(const ov::Value& state_value, const ov::Value& step) {
  Body body;
  const Term state(state_value);
  const Term U = item(Term(step), 2);
  const Term alpha = item(state, 0), beta = item(state, 1);
  Term new_alpha = item(U, 0, 0) * alpha + item(U, 0, 1) * beta;
  Term new_beta = item(U, 1, 0) * alpha + item(U, 1, 1) * beta;
  return as_result(list_from({new_alpha, new_beta}));
}

ov::PyResult single_qubit_circuit_body(const Term& start, const Term& gates_text, const Term& /*reverse*/) {
  Body body;
  const GateList gates = read_gates_single(gates_text);
  const Term r = inverse_root_two();
  Qubit q = start_state(start, r);
  NormwiseBound bound(q.alpha, q.beta);
  for (const Gate& g : gates) {
    if (Body::halted()) break;
    bound.after_gate(act(g, r, q.alpha, q.beta), q.alpha, q.beta);
  }
  return readout(q);
}

}  // namespace brellan
