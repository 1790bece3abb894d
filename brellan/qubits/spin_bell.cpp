// The CHSH test on a spin singlet pair: E(x, y) = -cos(x - y) for measuring
// directions at angles x and y in one plane, and
// S = E(a,b) - E(a,b') + E(a',b) + E(a',b'), which local hidden variables
// keep within [-2, 2]. The formulas run on the route of rerun.h: two angles
// near the largest double of either sign, or one typed beyond the doubles,
// send them to multiprecision numbers, and a difference of such angles is
// formed with the bits its size needs (brellan/qubits/phase.h).
#include <span>

#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/phase.h"
#include "brellan/qubits/spin.h"
#include "brellan/shared/rerun.h"

namespace brellan {

namespace {

using ov::Value;

// The part of x - y that its double d lost to rounding; 0 for angles that
// are not Floats (their difference is exact to the working precision).
double lost_of_difference(const Term& x, const Term& y, const Term& d) {
  if (!finite_float(x) || !finite_float(y) || !finite_float(d)) return 0.0;
  return gates::lost_in_sum(x.value().as_float(), -y.value().as_float(), d.value().as_float());
}

// x - y of multiprecision angles, with kGuardBits below the unit of the
// larger: at a fixed 40 digits a difference of 1e308 would keep no digit of
// its sine. The working precision is back at its value on entry once this
// returns.
Term wide_difference(const Term& x, const Term& y) {
  Body body;
  PrecisionRegion bits("workprec", phases::workprec(phases::bits_for(max(abs(x), abs(y)))));
  return result(x - y);
}

// -cos(x - y). The difference keeps the part its double lost (a small angle
// beside a large one would vanish from it, and with it from S); it leaves
// the doubles for two angles near the largest double of either sign.
Term anticorrelated(const Term& x, const Term& y) {
  if (is_wide(x) || is_wide(y)) return -wide_cos(wide_difference(x, y));
  Term d = x - y;
  const double lost = lost_of_difference(x, y, d);
  if (lost == 0.0) return -wide_cos(d);
  const Term tail(lost);
  return -(cos(d) * cos(tail) - sin(d) * sin(tail));
}

// The singlet's correlation as a script function of two angles.
ov::PyResult correlation(std::span<const Value> xy) {
  Body body;
  return as_result(computed<anticorrelated>(Term(xy[0]), Term(xy[1])));
}

// A correlation, 0.0 within the rounding of its angles: moving the larger
// by four units of its last place moves x - y by at least eps |x - y|.
Term shown(const Term& E, const Term& x, const Term& y) {
  Body body;
  return result(gates::zero_within_rounding(E, [&] { return Term((x - y) / 2); }));
}

// E(x, y) through the function value.
Term call(const Term& E, const Term& x, const Term& y) {
  return notation::apply([&] {
    const Value args[2] = {x.value(), y.value()};
    return ov::call_value(E.value(), args);
  });
}

// "yes" when |S| exceeds 2 by more than 1e-9, else "no".
Term verdict(const Term& S) {
  Body body;
  Term exceeds = Term(2) + 1e-9 < abs(S);
  return result(holds(exceeds) ? Term("yes") : Term("no"));
}

// The four correlations, S, |S| and the verdict; the widest difference of
// two angles leaves the doubles when they are near the largest double of
// either sign.
Computed<7> bell(const Term& a, const Term& a2, const Term& b, const Term& b2) {
  Term E = Term(ov::function_value(&correlation));
  Term L = gates::list_from({call(E, a, b), call(E, a, b2), call(E, a2, b), call(E, a2, b2)});
  Term S = ((item(L, 0) - item(L, 1)) + item(L, 2)) + item(L, 3);
  // S and |S| are 0.0 within the rounding of the widest pair of angles.
  auto reach = [&] { return Term(max(max(abs(a - b), abs(a - b2)), max(abs(a2 - b), abs(a2 - b2))) / 2); };
  return {{{"S", gates::zero_within_rounding(S, reach)},
           {"abs_S", gates::zero_within_rounding(abs(S), reach)},
           {"E_ab", shown(item(L, 0), a, b)},
           {"E_ab2", shown(item(L, 1), a, b2)},
           {"E_a2b", shown(item(L, 2), a2, b)},
           {"E_a2b2", shown(item(L, 3), a2, b2)},
           {"violates", verdict(S)}}};
}

}  // namespace

ov::PyResult chsh_bell_test_body(Term a, Term a2, Term b, Term b2) {
  Body body;
  for (const Term* angle : {&a, &a2, &b, &b2}) phases::refuse_too_large(*angle);
  return outputs(computed<bell>(a, a2, b, b2).outputs);
}

}  // namespace brellan
