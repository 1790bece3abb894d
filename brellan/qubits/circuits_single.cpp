// One qubit through a gate list: the start states, one gate step on the
// amplitude pair, and the read-out with the global phase fixed.
#include <span>
#include <vector>

#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_ops.h"
#include "engine/numlib/library.h"

namespace brellan {

namespace {

using gates::call;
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

// complex(x), or complex(re, im).
Term complex_of(std::initializer_list<Term> parts) {
  return notation::apply([&] {
    return gates::with_values(parts, [](std::span<const ov::Value> values) { return ov::mpmath_call("mpc", values); });
  });
}

// The first amplitude of modulus above 1e-9, else the Int 1.
Term phase_reference(const Term& alpha, const Term& beta) {
  if (holds(1e-9 < abs(alpha))) return alpha;
  if (holds(1e-9 < abs(beta))) return beta;
  return Term(1);
}

// The amplitude times the phase factor, each part below 1e-12 set to 0.0.
Term rephased(const Term& amplitude, const Term& factor) {
  Term z = complex_of({amplitude}) * factor;
  Term re = chop(real(z));
  Term im = chop(imag(z));
  return complex_of({re, im});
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

ov::PyResult single_qubit_readout(const ov::Value& alpha_value, const ov::Value& beta_value) {
  Body body;
  const Term alpha(alpha_value), beta(beta_value);
  Term reference = phase_reference(alpha, beta);
  Term factor = abs(reference) / reference;
  Term a = rephased(alpha, factor);
  Term b = rephased(beta, factor);
  Term ab = call(a, "conjugate", {}) * b;
  Term pa = pow(abs(a), 2);
  Term pb = pow(abs(b), 2);
  return outputs({{"alpha_re", real(a)},
                  {"alpha_im", imag(a)},
                  {"beta_re", real(b)},
                  {"beta_im", imag(b)},
                  {"p0", chop(pa)},
                  {"p1", chop(pb)},
                  {"bx", chop(2 * real(ab))},
                  {"by", chop(2 * imag(ab))},
                  {"bz", chop(pa - pb)}});
}

ov::PyResult single_qubit_circuit_body(Term start, Term gates_text, Term /*reverse*/) {
  Body body;
  Term steps = parse_gates_single(gates_text.value());
  Term initial = item(Term(start_states()), start);
  Term state = list_from({item(initial, 0), item(initial, 1)});
  if (Body::halted()) return Body::first_error();
  for (const ov::Value& step : steps.value().list_items()) {
    state = apply_gate_step(state.value(), step);
    if (Body::halted()) return Body::first_error();
  }
  return single_qubit_readout(item(state, 0).value(), item(state, 1).value());
}

}  // namespace brellan
