// The CHSH test on a spin singlet pair: E(x, y) = -cos(x - y) for measuring
// directions at angles x and y in one plane, and
// S = E(a,b) - E(a,b') + E(a',b) + E(a',b'), which local hidden variables
// keep within [-2, 2].
#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

// The singlet's correlation -cos(x - y).
Term correlation(const Term& x, const Term& y) { return -cos(x - y); }

// A correlation, 0.0 within the rounding of its angles: moving the larger
// by four units of its last place moves x - y by at least eps |x - y|.
Term shown(const Term& E, const Term& x, const Term& y) {
  Body body;
  return result(gates::zero_within_rounding(E, [&] { return Term((x - y) / 2); }));
}

// "yes" when |S| exceeds 2 by more than 1e-9 (the double 2 + 1e-9, the
// same number on every run), else "no".
Term verdict(const Term& S) {
  Body body;
  return result(holds(Term(2.000000001) < abs(S)) ? Term("yes") : Term("no"));
}

// The four correlations, S, |S| and the verdict.
Computed<7> bell(const Term& a, const Term& a2, const Term& b, const Term& b2) {
  Term E_ab = correlation(a, b);
  Term E_ab2 = correlation(a, b2);
  Term E_a2b = correlation(a2, b);
  Term E_a2b2 = correlation(a2, b2);
  Term S = ((E_ab - E_ab2) + E_a2b) + E_a2b2;
  // S and |S| are 0.0 within the rounding of the widest pair of angles.
  auto reach = [&] { return Term(max(max(abs(a - b), abs(a - b2)), max(abs(a2 - b), abs(a2 - b2))) / 2); };
  return {{{"S", gates::zero_within_rounding(S, reach)},
           {"abs_S", gates::zero_within_rounding(abs(S), reach)},
           {"E_ab", shown(E_ab, a, b)},
           {"E_ab2", shown(E_ab2, a, b2)},
           {"E_a2b", shown(E_a2b, a2, b)},
           {"E_a2b2", shown(E_a2b2, a2, b2)},
           {"violates", verdict(S)}}};
}

}  // namespace

ov::PyResult chsh_bell_test_body(const Term& a, const Term& a2, const Term& b, const Term& b2) {
  Body body;
  return outputs(bell(a, a2, b, b2).outputs);
}

}  // namespace brellan
