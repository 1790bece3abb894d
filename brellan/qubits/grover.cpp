// Grover's search in closed form: with sin(theta) = sqrt(M/N) the
// probability of a marked item after k iterations is sin^2((2k + 1) theta),
// first largest at k = floor(pi/(4 theta)).
#include "brellan/qubits/spin.h"

namespace brellan {

ov::PyResult grover_search_body(const Term& n_qubits, const Term& M, const Term& k) {
  Body body;
  refuse_when(n_qubits < 1 || 60 < n_qubits, "the register must have 1 to 60 qubits");
  Term N = pow(2, n_qubits);
  refuse_when(M < 1 || N <= 2 * M,
              "the number of marked items must be at least 1 and less than half the search space");
  // 10^7, which the runtime's 10 ** 7 would form at every run (at no unit of
  // work, and without fail).
  refuse_when(k < 0 || 10'000'000 < k, "the number of iterations must be between 0 and 10^7");
  Term theta = asin(sqrt(M / N));
  // pi/(4 theta) is never whole: sin^2 of a rational multiple of pi is
  // rational only at 1/4 (theta = pi/6, where it is 3/2) below 1/2.
  Term k_opt = floor(Term(PI) / (4 * theta));
  // With no iteration the probability is sin^2(theta) = M/N itself, exactly
  // (a dyadic M/N can lie on the tie of its twelfth digit).
  Term P_success = prefers(k == 0) ? Term(M / N) : Term(pow(sin((2 * k + 1) * theta), 2));
  Term P_at_k_opt = pow(sin((2 * k_opt + 1) * theta), 2);
  return outputs({{"P_success", P_success}, {"k_opt", to_float(k_opt)}, {"P_at_k_opt", P_at_k_opt}, {"theta", theta}});
}

}  // namespace brellan
