// The Coulomb barrier between two nuclei and the liquid-drop mass formula.
#include "brellan/shared/body_ops.h"
#include "brellan/shared/constants.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

namespace {

// V_MeV, R and R_fm of two nuclei touching at r0 (A1^(1/3) + A2^(1/3)): double
// powers, not cube roots. V is Z1 Z2 alpha hbar c / R, in joules, then MeV.
Computed<3> barrier(const Term& Z1, const Term& A1, const Term& Z2, const Term& A2, const Term& r0) {
  Term R = r0 * (pow(A1, Term(1) / 3) + pow(A2, Term(1) / 3));
  Term hc = Term(HBAR) * C_LIGHT;
  Term zz = Z1 * Z2;
  Term za = zz * ALPHA;
  Term n = za * hc;
  return {{{"V_MeV", n / R / MEV}, {"R", R}, {"R_fm", R * 1e15}}};
}

}  // namespace

ov::PyResult coulomb_barrier_body(const Term& Z1, const Term& A1, const Term& Z2, const Term& A2, const Term& r0) {
  Body body;
  // Both charge numbers before both mass numbers.
  require_whole(Z1, "Z1");
  require_whole(Z2, "Z2");
  require_whole(A1, "A1");
  require_whole(A2, "A2");
  refuse_when(A1 < Z1 || A2 < Z2, "Z cannot exceed A");
  refuse_when(r0 <= 0, "the radius parameter must be positive");
  return outputs(barrier(Z1, A1, Z2, A2, r0).outputs);
}

ov::PyResult semi_empirical_mass_formula_body(const Term& Z, const Term& A) { return semf_core(std::move(Z), std::move(A)); }

namespace {

// The pairing term: 0 for odd A, +aP/sqrt(A) for even Z and N, -aP/sqrt(A)
// for odd Z and N.
Term pairing_term(const Term& Z, const Term& A) {
  Body body;
  if (holds(mod(A, 2))) return 0.0;
  if (holds(mod(Z, 2) == 0)) return decimal(kLiquidDrop.aP) / sqrt(A);
  return -decimal(kLiquidDrop.aP) / sqrt(A);
}

// The root of dB/dZ = 0 for the Coulomb form Z(Z - 1), the pairing term
// left out: depends on A alone.
Term most_stable_z(const Term& A, const Term& A13) {
  Body body;
  Term aA = decimal(kLiquidDrop.aA);
  Term aC = decimal(kLiquidDrop.aC);
  Term n = 4 * aA + aC / A13;
  Term d = 8 * aA / A + 2 * aC / A13;
  return n / d;
}

}  // namespace

ov::PyResult semf_core(Term Z_in, Term A_in) {
  Body body;
  Term Z = int_of(Z_in);
  Term A = int_of(A_in);
  refuse_when(A < 2 || Z < 1 || A < Z, "give 1 <= Z <= A and A >= 2");
  Term N = A - Z;
  Term A13 = pow(A, Term(1) / 3);
  Term volume = decimal(kLiquidDrop.aV) * A;
  Term surface = decimal(kLiquidDrop.aS) * A13 * A13;
  Term coulomb = decimal(kLiquidDrop.aC) * (Z * (Z - 1)) / A13;
  Term asymmetry = decimal(kLiquidDrop.aA) * pow(A - 2 * Z, 2) / A;
  Term pairing = pairing_term(Z, A);
  Term B = volume - surface - coulomb - asymmetry + pairing;
  Term Z_stable = most_stable_z(A, A13);
  Term mass = Z * decimal(kMassH1InU) + N * decimal(kMassNeutronInU) - B / U_MEV;
  return outputs({{"B_MeV", B},
                  {"B_per_A_MeV", B / A},
                  {"mass_u", mass},
                  {"volume_MeV", volume},
                  {"surface_MeV", surface},
                  {"coulomb_MeV", coulomb},
                  {"asymmetry_MeV", asymmetry},
                  {"pairing_MeV", pairing},
                  {"Z_stable", Z_stable}});
}

}  // namespace brellan
