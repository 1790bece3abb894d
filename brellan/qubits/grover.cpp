// Grover's search in closed form: with sin(theta) = sqrt(M/N) the
// probability of a marked item after k iterations is sin^2((2k + 1) theta),
// first largest at k = floor(pi/(4 theta)).
//
// Everything is first formed in doubles. theta then carries a few units of
// its last place, which a phase (2k + 1) theta multiplies by 2k + 1 (up to
// 2 10^7); where that rounding could reach the digits shown, or could move
// pi/(4 theta) across a whole number, all four are formed again at
// kGroverDigits digits.
#include <cmath>
#include <optional>

#include "brellan/qubits/mp_functions.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

// The digits the four outputs are formed with where the doubles' rounding
// could reach the digits shown: theta's rounding at 40 digits, multiplied
// by 2k + 1 <= 2 10^7 + 1, stays far below them.
constexpr int kGroverDigits = 40;
// A bound on the relative rounding of theta and of a phase in doubles.
constexpr double kPhaseRounding = 2e-15;
// The relative error a probability may carry.
constexpr double kShown = 1e-11;

struct Grover {
  Term P_success, k_opt, P_at_k_opt, theta;
};

// Whether sin(phase)^2 in doubles is right to kShown: its relative error
// is 2 |cot(phase)| times the phase's rounding, at most 2 |phase| / |sin|
// times kPhaseRounding.
bool settled(const Term& phase, const Term& sine) {
  if (!finite_float(phase) || !finite_float(sine)) return false;
  return 2 * kPhaseRounding * std::fabs(phase.value().as_float()) < kShown * std::fabs(sine.value().as_float());
}

// Whether x in doubles lies clearly between two whole numbers.
bool clear_of_whole(const Term& x) {
  if (!finite_float(x)) return false;
  const double v = x.value().as_float();
  return std::fabs(v - std::nearbyint(v)) > 4 * kPhaseRounding * v;
}

// The four outputs in doubles, or none where their rounding is not bounded.
std::optional<Grover> doubles_if_settled(const Term& N, const Term& M, const Term& k) {
  Term theta = asin(sqrt(M / N));
  Term quarter_turns = PI / (4 * theta);
  Term k_opt = floor(quarter_turns);
  Term phase = (2 * k + 1) * theta;
  Term sine = sin(phase);
  Term phase_opt = (2 * k_opt + 1) * theta;
  Term sine_opt = sin(phase_opt);
  if (!Body::halted() && !(clear_of_whole(quarter_turns) && settled(phase, sine) && settled(phase_opt, sine_opt)))
    return {};
  return Grover{pow(sine, 2), k_opt, pow(sine_opt, 2), theta};
}

// sin((2k + 1) theta)^2 as a double, theta at the working precision.
Term success_after(const Term& k, const Term& theta) {
  Body body;
  return to_float(pow(mpfn::of<&mpfn::sin>((2 * k + 1) * theta), 2));
}

// floor(x) of a positive multiprecision x; floor() reads x as a double,
// which may round up onto the next whole number.
Term floor_of(const Term& x) {
  Body body;
  Term n = floor(x);
  if (holds(x < n)) return result(n - 1);
  return result(n);
}

// The four outputs at kGroverDigits digits; the working precision is back at
// its value on entry once this returns.
Grover to_digits(const Term& N, const Term& M, const Term& k) {
  PrecisionRegion digits("workdps", kGroverDigits);
  Term theta = mpfn::of<&mpfn::asin>(mpfn::of<&mpfn::sqrt>(mpf(M) / N));
  Term k_opt = floor_of(mpfn::of<&mpfn::atan>(1) / theta);  // (pi/4)/theta
  Term P_success = success_after(k, theta);
  Term P_at_k_opt = success_after(k_opt, theta);
  return {P_success, k_opt, P_at_k_opt, to_float(theta)};
}

}  // namespace

ov::PyResult grover_search_body(Term n_qubits, Term M, Term k) {
  Body body;
  refuse_when(n_qubits < 1 || 60 < n_qubits, "the register must have 1 to 60 qubits");
  Term N = pow(2, n_qubits);
  refuse_when(M < 1 || N <= 2 * M,
              "the number of marked items must be at least 1 and less than half the search space");
  refuse_when(k < 0 || pow(Term(10), 7) < k, "the number of iterations must be between 0 and 10^7");
  std::optional<Grover> fast = doubles_if_settled(N, M, k);
  auto [P_success, k_opt, P_at_k_opt, theta] = fast ? std::move(*fast) : to_digits(N, M, k);
  return outputs(
      {{"P_success", P_success}, {"k_opt", to_float(k_opt)}, {"P_at_k_opt", P_at_k_opt}, {"theta", theta}});
}

}  // namespace brellan
