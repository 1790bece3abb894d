// The Clebsch-Gordan and 3j procedures around the exact coupling
// coefficient, and the Landé factor with its Zeeman shift.
#include "brellan/atomic/angular_momentum.h"

#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/shared/exact.h"

namespace brellan {

using namespace exact;

namespace {

// An exact number (a Fraction) as a number of the run, rounded once.
Term rounded(const Term& x) { return x * 1.0; }

// The weak-field shift of the sublevel with g mJ = g_mJ in the field B, in
// joules and in electronvolts.
Computed<2> zeeman_shift(const Term& g_mJ, const Term& B) {
  Term dE = (g_mJ * MU_B) * B;
  return {{{"dE", dE}, {"dE_eV", dE / EV}}};
}

}  // namespace

ov::PyResult clebsch_gordan_body(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J, const Term& M) {
  Body body;
  Term coupling = coupling_coefficient(j1, m1, j2, m2, J, M, kLargestJClebschGordan);
  Term sign = item(coupling, 0);
  Term square = item(coupling, 1);
  // A coefficient that vanishes is the exact zero, its square too.
  const bool vanishes = !holds(square);
  Term cg = vanishes ? Term(0.0) : Term(sign * sqrt(square));
  Term cg_squared = vanishes ? Term(0.0) : rounded(square);
  Term cg_squared_exact = fraction_text(square);
  return outputs({{"cg", cg}, {"cg_squared", cg_squared}, {"cg_squared_exact", cg_squared_exact}});
}

ov::PyResult wigner_3j_symbol_body(const Term& j1, const Term& m1, const Term& j2, const Term& m2, const Term& J, const Term& M) {
  Body body;
  // <j1 m1; j2 m2 | J, -M>: its selection rule m1 + m2 = -M is the 3j rule.
  Term coupling = coupling_coefficient(j1, m1, j2, m2, J, -M, kLargestJ3j);
  Term sign = item(coupling, 0);
  Term square = item(coupling, 1);
  if (holds(square == 0)) return outputs({{"w3j", 0.0}, {"w3j_squared", 0.0}});
  // The coupling has accepted these inputs: the snapping cannot refuse them.
  Term j1x = half_whole(j1, "j1");
  Term j2x = half_whole(j2, "j2");
  Term Mx = half_whole(M, "M");
  Term p = int_of(j1x - j2x - Mx);
  Term Jx = half_whole(J, "J");
  Term w2 = square / (2 * Jx + 1);
  Term w3j = (pow(-1, p) * sign) * sqrt(w2);
  return outputs({{"w3j", w3j}, {"w3j_squared", rounded(w2)}});
}

ov::PyResult lande_g_zeeman_body(const Term& L_in, const Term& S_in, const Term& J_in, const Term& mJ_in, const Term& B) {
  Body body;
  Term L = half_whole(L_in, "L");
  Term S = half_whole(S_in, "S");
  Term J = half_whole(J_in, "J");
  Term mJ = half_whole(mJ_in, "mJ");
  refuse_when(L < 0 || S < 0 || !whole(L), "L must be a whole number >= 0 and S >= 0");
  refuse_when(J <= 0 || J < abs(L - S) || L + S < J || !whole(L + S - J),
              "J must lie between |L - S| and L + S in whole steps, and be positive");
  refuse_when(J < abs(mJ) || !whole(J - mJ), "mJ must lie between -J and J in whole steps");
  Term g = 1 + ((J * (J + 1) + S * (S + 1)) - L * (L + 1)) / ((2 * J) * (J + 1));
  // g mJ exactly, then one rounding.
  const Computed<2> shift = zeeman_shift(rounded(g * mJ), B);
  return outputs({{"g_J", rounded(g)}, shift.outputs[0], shift.outputs[1], {"g_J_exact", fraction_text(g)}});
}

}  // namespace brellan
