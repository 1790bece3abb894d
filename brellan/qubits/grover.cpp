// Grover's search in closed form: with sin(theta) = sqrt(M/N) the
// probability of a marked item after k iterations is sin^2((2k + 1) theta),
// first largest at k = floor(pi/(4 theta)).
#include "brellan/exact.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {


constexpr double kPi = 3.141592653589793;

// sin((2k + 1) theta)^2.
Term success_after(const Term& k, const Term& theta) {
  Body body;
  return pow(sin((2 * k + 1) * theta), 2);
}

}  // namespace

ov::PyResult grover_search_body(Term n_qubits, Term M, Term k) {
  Body body;
  refuse_when(n_qubits < 1 || 60 < n_qubits, "the register must have 1 to 60 qubits");
  Term N = pow(2, n_qubits);
  refuse_when(M < 1 || N <= 2 * M,
              "the number of marked items must be at least 1 and less than half the search space");
  refuse_when(k < 0 || pow(Term(10), 7) < k, "the number of iterations must be between 0 and 10^7");
  Term theta = asin(sqrt(M / N));
  Term k_opt = floor(kPi / (4 * theta));
  Term P_success = success_after(k, theta);
  Term P_at_k_opt = success_after(k_opt, theta);
  return outputs(
      {{"P_success", P_success}, {"k_opt", to_float(k_opt)}, {"P_at_k_opt", P_at_k_opt}, {"theta", theta}});
}

}  // namespace brellan
