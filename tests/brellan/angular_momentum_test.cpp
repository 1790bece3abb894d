// Angular momentum end to end through solve_json with the built-in model
// (Clebsch-Gordan coefficients, 3j symbols, the Landé factor), the exact
// coupling coefficient called directly, and the topic's documented data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "brellan/atomic/angular_momentum.h"
#include "brellan/shared/exact.h"
#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/script/builtins.h"
#include "engine/script/value.h"
#include "tests/brellan/solve_cases.h"

namespace {

using namespace brellan::testing_cases;

INSTANTIATE_TEST_SUITE_P(
    Angular, Solved,
    testing::Values(
        // Clebsch-Gordan coefficients: signs from the Racah sum, exact squares.
        Case{"clebsch_gordan", R"({"j1":"1/2","m1":"1/2","j2":"1/2","m2":"-1/2","J":1,"M":0})",
             R"(cg=0.707106781187 cg_squared=0.5 cg_squared_exact="1/2")"},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":0})",
             R"(cg=0.707106781187 cg_squared=0.5 cg_squared_exact="1/2")"},
        Case{"clebsch_gordan", R"({"j1":0.5000000001,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":0})",
             R"(cg=0.707106781187 cg_squared=0.5 cg_squared_exact="1/2")"},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":-0.5,"j2":0.5,"m2":0.5,"J":0,"M":0})",
             R"(cg=-0.707106781187 cg_squared=0.5 cg_squared_exact="1/2")"},
        Case{"clebsch_gordan", R"({"j1":2,"m1":-1,"j2":1,"m2":1,"J":1,"M":0})",
             R"(cg=0.547722557505 cg_squared=0.3 cg_squared_exact="3/10")"},
        Case{"clebsch_gordan", R"({"j1":1.5,"m1":0.5,"j2":1,"m2":-1,"J":0.5,"M":-0.5})",
             R"(cg=0.408248290464 cg_squared=0.166666666667 cg_squared_exact="1/6")"},
        Case{"clebsch_gordan", R"({"j1":1.5,"m1":-0.5,"j2":1,"m2":1,"J":2.5,"M":0.5})",
             R"(cg=0.547722557505 cg_squared=0.3 cg_squared_exact="3/10")"},
        Case{"clebsch_gordan", R"({"j1":2,"m1":1,"j2":1.5,"m2":-1.5,"J":2.5,"M":-0.5})",
             R"(cg=0.621059003408 cg_squared=0.385714285714 cg_squared_exact="27/70")"},
        // Zeros: outside the triangle, m1 + m2 != M, an accidental zero.
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":2,"M":0})",
             R"(cg=0.0 cg_squared=0.0 cg_squared_exact="0")"},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":1})",
             R"(cg=0.0 cg_squared=0.0 cg_squared_exact="0")"},
        Case{"clebsch_gordan", R"({"j1":1,"m1":0,"j2":1,"m2":0,"J":1,"M":0})",
             R"(cg=0.0 cg_squared=0.0 cg_squared_exact="0")"},
        // The selection rules come before any factorial.
        Case{"clebsch_gordan", R"({"j1":50000,"m1":0,"j2":50000,"m2":0,"J":100000,"M":1})",
             R"(cg=0.0 cg_squared=0.0 cg_squared_exact="0")"},
        // A stretched state: the only term of the sum, with whole squares.
        Case{"clebsch_gordan", R"({"j1":1,"m1":1,"j2":1,"m2":1,"J":2,"M":2})",
             R"(cg=1.0 cg_squared=1.0 cg_squared_exact="1")"},
        // Stretched states whose squares lie below the normal doubles, and below
        // the doubles altogether: the coefficients themselves are doubles.
        Case{"clebsch_gordan", R"({"j1":263,"m1":263,"j2":263,"m2":-263,"J":526,"M":0})",
             "cg=2.90273766602e-158 cg_squared=8.42588594e-316"},
        Case{"clebsch_gordan", R"({"j1":272,"m1":272,"j2":272,"m2":-272,"J":544,"M":0})",
             "cg=1.11665611323e-163 cg_squared=0.0"},
        // Wigner 3j symbols.
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1,"j2":1,"m2":-1,"J":0,"M":0})",
             "w3j=0.57735026919 w3j_squared=0.333333333333"},
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1,"j2":1,"m2":-1,"J":1,"M":0})",
             "w3j=0.408248290464 w3j_squared=0.166666666667"},
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1,"j2":1,"m2":-1,"J":2,"M":0})",
             "w3j=0.182574185835 w3j_squared=0.0333333333333"},
        Case{"wigner_3j_symbol", R"({"j1":2,"m1":0,"j2":2,"m2":0,"J":2,"M":0})",
             "w3j=-0.239045721867 w3j_squared=0.0571428571429"},
        Case{"wigner_3j_symbol", R"({"j1":2,"m1":1,"j2":1,"m2":-1,"J":0,"M":0})", "w3j=0.0 w3j_squared=0.0"},
        // The phase (-1)^(j1 - j2 - M) with a negative exponent.
        Case{"wigner_3j_symbol", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":0})",
             "w3j=0.408248290464 w3j_squared=0.166666666667"},
        Case{"wigner_3j_symbol", R"({"j1":0.5,"m1":-0.5,"j2":1,"m2":1,"J":0.5,"M":-0.5})",
             "w3j=-0.57735026919 w3j_squared=0.333333333333"},
        Case{"wigner_3j_symbol", R"({"j1":2,"m1":1,"j2":1,"m2":-1,"J":1,"M":0})",
             "w3j=-0.316227766017 w3j_squared=0.1"},
        Case{"wigner_3j_symbol", R"({"j1":3,"m1":-2,"j2":2,"m2":1,"J":3,"M":1})",
             "w3j=0.188982236505 w3j_squared=0.0357142857143"},
        // The Landé factor and the Zeeman shift.
        Case{"lande_g_zeeman", R"({"L":1,"S":0.5,"J":1.5,"mJ":0.5,"B":"1 T"})",
             R"(g_J=1.33333333333 dE=6.18267337713e-24 dE_eV=3.85892119878e-05 g_J_exact="4/3")"},
        Case{"lande_g_zeeman", R"({"L":0,"S":0.5,"J":0.5,"mJ":0.5,"B":"1 T"})",
             R"(g_J=2.0 dE=9.2740100657e-24 dE_eV=5.78838179817e-05 g_J_exact="2")"},
        Case{"lande_g_zeeman", R"({"L":3,"S":2.5,"J":0.5,"mJ":-0.5,"B":"1 T"})",
             R"(g_J=-0.666666666667 dE=3.09133668857e-24 g_J_exact="-2/3")"},
        Case{"lande_g_zeeman", R"({"L":2,"S":1.5,"J":0.5,"mJ":0.5,"B":"1 T"})",
             R"(g_J=0.0 dE=0.0 dE_eV=0.0 g_J_exact="0")"},
        Case{"lande_g_zeeman", R"({"L":2,"S":0,"J":2,"mJ":1,"B":"1 T"})", R"(g_J=1.0 g_J_exact="1")"},
        Case{"lande_g_zeeman", R"({"L":1,"S":0,"J":1,"mJ":0,"B":"1 T"})", "dE=0.0 dE_eV=0.0"},
        Case{"lande_g_zeeman", R"({"L":2,"S":0,"J":2,"mJ":1,"B":"-1 T"})",
             "dE=-9.2740100657e-24 dE_eV=-5.78838179817e-05"},
        Case{"lande_g_zeeman", R"({"L":1,"S":0.5000000001,"J":1.5,"mJ":0.5,"B":"1 T"})",
             R"(g_J=1.33333333333 dE=6.18267337713e-24 g_J_exact="4/3")"},
        Case{"lande_g_zeeman", R"({"L":1,"S":0.5,"J":0.5,"mJ":-0.5,"B":"2 T"})",
             R"(g_J=0.666666666667 dE=-6.18267337713e-24 g_J_exact="2/3")"},
        // A shift below the normal doubles, whose value in electronvolts is one.
        Case{"lande_g_zeeman", R"({"L":1,"S":0.5,"J":1.5,"mJ":0.5,"B":1e-300})",
             "dE=5e-324 dE_eV=3.85892119878e-305"}));

// The range refusal of a (j, m) pair, labelled "1", "2" or nothing.
#define RANGE(L) "need j" L " >= 0, |m" L "| <= j" L " and j" L " - m" L " a whole number"

INSTANTIATE_TEST_SUITE_P(
    Angular, Refused,
    testing::Values(
        Case{"clebsch_gordan", R"({"j1":"1/3","m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: j1 must be a whole or half-whole number."},
        Case{"clebsch_gordan", R"({"j1":0.79,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: j1 must be a whole or half-whole number."},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":"1/3","j2":0.5,"m2":-0.5,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: m1 must be a whole or half-whole number."},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":0.3})",
             "Clebsch-Gordan coefficient: M must be a whole or half-whole number."},
        // Pairs out of range, the first bad pair reported.
        Case{"clebsch_gordan", R"({"j1":1,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: " RANGE("1") "."},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":1,"j2":0.5,"m2":-0.5,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: " RANGE("1") "."},
        Case{"clebsch_gordan", R"({"j1":1,"m1":2,"j2":1,"m2":0,"J":2,"M":2})",
             "Clebsch-Gordan coefficient: " RANGE("1") "."},
        Case{"clebsch_gordan", R"({"j1":-1,"m1":0,"j2":0.5,"m2":-0.5,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: " RANGE("1") "."},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":1,"m2":-0.5,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: " RANGE("2") "."},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-1,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: " RANGE("2") "."},
        Case{"clebsch_gordan", R"({"j1":1,"m1":0.5,"j2":0.5,"m2":-1,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: " RANGE("1") "."},
        Case{"clebsch_gordan", R"({"j1":1,"m1":0.5,"j2":"1/3","m2":-0.5,"J":1,"M":0})",
             "Clebsch-Gordan coefficient: j2 must be a whole or half-whole number."},
        Case{"clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":0.5,"M":0})",
             "Clebsch-Gordan coefficient: " RANGE("") "."},
        // Beyond the largest j, once the selection rules hold; j1 first.
        Case{"clebsch_gordan", R"({"j1":5000,"m1":0,"j2":5000,"m2":0,"J":10000,"M":0})",
             "Clebsch-Gordan coefficient: j1 must be at most 3000."},
        Case{"clebsch_gordan", R"({"j1":3000,"m1":0,"j2":3000.5,"m2":0.5,"J":3000.5,"M":0.5})",
             "Clebsch-Gordan coefficient: j2 must be at most 3000."},
        Case{"clebsch_gordan", R"({"j1":1e9,"m1":0,"j2":1e9,"m2":0,"J":0,"M":0})",
             "Clebsch-Gordan coefficient: j1 must be at most 3000."},
        // 3j symbols: the refusals name M although -M is tested.
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1.5,"j2":1,"m2":-1,"J":0,"M":0})",
             "Wigner 3j symbol: " RANGE("1") "."},
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":2,"j2":1,"m2":-1,"J":0,"M":0})", "Wigner 3j symbol: " RANGE("1") "."},
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1,"j2":1,"m2":-1,"J":0,"M":1})", "Wigner 3j symbol: " RANGE("") "."},
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1,"j2":1,"m2":-1,"J":0,"M":0.25})",
             "Wigner 3j symbol: M must be a whole or half-whole number."},
        Case{"wigner_3j_symbol", R"({"j1":10000.5,"m1":0.5,"j2":10000,"m2":0,"J":10000.5,"M":-0.5})",
             "Wigner 3j symbol: j1 must be at most 10000."},
        Case{"wigner_3j_symbol", R"({"j1":20000,"m1":0,"j2":20000,"m2":0,"J":20000,"M":0})",
             "Wigner 3j symbol: j1 must be at most 10000."},
        // The Landé factor's checks, in their order.
        Case{"lande_g_zeeman", R"({"L":1,"S":0.79,"J":1.5,"mJ":0.5,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: S must be a whole or half-whole number."},
        Case{"lande_g_zeeman", R"({"L":0.5,"S":0.5,"J":1,"mJ":0,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: L must be a whole number >= 0 and S >= 0."},
        Case{"lande_g_zeeman", R"({"L":1,"S":-0.5,"J":0.5,"mJ":0.5,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: L must be a whole number >= 0 and S >= 0."},
        Case{"lande_g_zeeman", R"({"L":1,"S":0.5,"J":2.5,"mJ":0.5,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: "
             "J must lie between |L - S| and L + S in whole steps, and be positive."},
        Case{"lande_g_zeeman", R"({"L":1,"S":0.5,"J":1,"mJ":0,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: "
             "J must lie between |L - S| and L + S in whole steps, and be positive."},
        Case{"lande_g_zeeman", R"({"L":0,"S":0,"J":1,"mJ":0,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: "
             "J must lie between |L - S| and L + S in whole steps, and be positive."},
        Case{"lande_g_zeeman", R"({"L":0,"S":0,"J":0,"mJ":0,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: "
             "J must lie between |L - S| and L + S in whole steps, and be positive."},
        Case{"lande_g_zeeman", R"({"L":1,"S":0.5,"J":1.5,"mJ":2.5,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: mJ must lie between -J and J in whole steps."},
        Case{"lande_g_zeeman", R"({"L":1,"S":0.5,"J":1.5,"mJ":1,"B":"1 T"})",
             "Landé g factor and anomalous Zeeman shift: mJ must lie between -J and J in whole steps."}));

// The exact coupling coefficient as the Tuple (sign, square), written
// "sign square".
std::string coupling(double j1, double m1, double j2, double m2, double J, double M) {
  using ov::Value;
  ov::PyResult r = brellan::angular_momentum_coupling(Value::from_float(j1), Value::from_float(m1),
                                                       Value::from_float(j2), Value::from_float(m2),
                                                       Value::from_float(J), Value::from_float(M),
                                                       brellan::kLargestJClebschGordan);
  if (!r.ok()) return "error " + r.error().message;
  const std::vector<Value>& items = r.value().tuple_items();
  EXPECT_TRUE(items[0].is_int());
  EXPECT_TRUE(items[1].is_fraction()) << ov::value_repr(items[1]);
  return ov::value_str(items[0]) + " " + ov::value_str(items[1]);
}

TEST(Angular, CouplingIsExact) {
  EXPECT_EQ(coupling(0.5, 0.5, 0.5, -0.5, 1, 0), "1 1/2");
  EXPECT_EQ(coupling(0.5, -0.5, 0.5, 0.5, 0, 0), "-1 1/2");
  EXPECT_EQ(coupling(2, -1, 1, 1, 1, 0), "1 3/10");
  EXPECT_EQ(coupling(1.5, 0.5, 1, -1, 0.5, -0.5), "1 1/6");
  EXPECT_EQ(coupling(1, 1, 1, -1, 0, 0), "1 1/3");
  EXPECT_EQ(coupling(1, 0, 1, 0, 1, 0), "1 0");  // the Racah sum cancels
  // Selection rules: m1 + m2 != M, J > j1 + j2, J < |j1 - j2|.
  EXPECT_EQ(coupling(1, 1, 1, 0, 1, 0), "1 0");
  EXPECT_EQ(coupling(1, 0, 1, 0, 3, 0), "1 0");
  EXPECT_EQ(coupling(3, 0, 1, 0, 1, 0), "1 0");
  // <j1 j1; j2 j2 | j1+j2 j1+j2> = 1, for large j too.
  EXPECT_EQ(coupling(300, 300, 200.5, 200.5, 500.5, 500.5), "1 1");
}

// Sum over m1 of |<j1 m1; j2 M-m1 | J M>|^2 = 1 for each coupled state: the
// squares are exact, so the sum is exactly one.
TEST(Angular, CouplingSquaresAreNormalised) {
  using ov::Value;
  const double j1 = 2.5, j2 = 1.5;
  for (double J = 1; J <= 4; ++J) {
    for (double M = -J; M <= J; ++M) {
      Value total = Value::from_int(0);
      for (double m1 = -j1; m1 <= j1; ++m1) {
        const double m2 = M - m1;
        if (m2 < -j2 || m2 > j2) continue;
        ov::PyResult r = brellan::angular_momentum_coupling(Value::from_float(j1), Value::from_float(m1),
                                                             Value::from_float(j2), Value::from_float(m2),
                                                             Value::from_float(J), Value::from_float(M),
                                                             brellan::kLargestJClebschGordan);
        ASSERT_TRUE(r.ok());
        total = ov::value_add(total, r.value().tuple_items()[1]).value();
      }
      EXPECT_EQ(ov::value_str(total), "1") << "J " << J << " M " << M;
    }
  }
}

// <j1 m1; j2 m2 | J M> by the factorial form of Racah's formula, each term
// with its six factorials, in GMP rationals, written as the coupling's Tuple
// is ("sign square"). The arguments are twice the quantum numbers, valid and
// within the selection rules.
std::string factorial_form(int tj1, int tm1, int tj2, int tm2, int tJ, int tM) {
  auto fact = [](int n) {
    mpz_class f;
    mpz_fac_ui(f.get_mpz_t(), static_cast<unsigned long>(n));
    return f;
  };
  const int a1 = (tj1 + tj2 - tJ) / 2;
  mpq_class S = 0;
  for (int k = 0; k <= a1; ++k) {
    const int args[6] = {k, a1 - k, (tj1 - tm1) / 2 - k, (tj2 + tm2) / 2 - k, (tJ - tj2 + tm1) / 2 + k,
                         (tJ - tj1 - tm2) / 2 + k};
    mpz_class D = 1;
    bool kept = true;
    for (int a : args) {
      if (a < 0) kept = false;
      else D *= fact(a);
    }
    if (!kept) continue;
    mpq_class term(k % 2 == 0 ? 1 : -1, D);
    term.canonicalize();
    S += term;
  }
  mpq_class P((tJ + 1) * fact((tJ + tj1 - tj2) / 2) * fact((tJ - tj1 + tj2) / 2) * fact(a1),
              fact((tj1 + tj2 + tJ) / 2 + 1));
  P.canonicalize();
  P *= fact((tJ + tM) / 2) * fact((tJ - tM) / 2) * fact((tj1 - tm1) / 2) * fact((tj1 + tm1) / 2) *
       fact((tj2 - tm2) / 2) * fact((tj2 + tm2) / 2);
  const mpq_class square = P * S * S;
  return std::string(S >= 0 ? "1 " : "-1 ") + square.get_str();
}

// Every coupling with each coefficient term made from the one before is
// the factorial form's exact value: all quantum numbers with j1, j2 <= 6,
// then a fixed sample with j1, j2 <= 40.
TEST(Angular, RecurrenceIsTheFactorialForm) {
  auto check = [](int tj1, int tm1, int tj2, int tm2, int tJ) {
    const int tM = tm1 + tm2;
    EXPECT_EQ(coupling(tj1 / 2.0, tm1 / 2.0, tj2 / 2.0, tm2 / 2.0, tJ / 2.0, tM / 2.0),
              factorial_form(tj1, tm1, tj2, tm2, tJ, tM))
        << "2j1 " << tj1 << " 2m1 " << tm1 << " 2j2 " << tj2 << " 2m2 " << tm2 << " 2J " << tJ;
  };
  int count = 0;
  for (int tj1 = 0; tj1 <= 12; ++tj1)
    for (int tj2 = 0; tj2 <= 12; ++tj2)
      for (int tJ = std::abs(tj1 - tj2); tJ <= tj1 + tj2; tJ += 2)
        for (int tm1 = -tj1; tm1 <= tj1; tm1 += 2)
          for (int tm2 = -tj2; tm2 <= tj2; tm2 += 2)
            if (std::abs(tm1 + tm2) <= tJ) {
              check(tj1, tm1, tj2, tm2, tJ);
              ++count;
            }
  EXPECT_EQ(count, 45045);
  std::mt19937 random(54);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int sampled = 0; sampled < 400;) {
    const int tj1 = pick(0, 80), tj2 = pick(0, 80);
    const int tJ = std::abs(tj1 - tj2) + 2 * pick(0, std::min(tj1, tj2));
    const int tm1 = -tj1 + 2 * pick(0, tj1), tm2 = -tj2 + 2 * pick(0, tj2);
    if (std::abs(tm1 + tm2) > tJ) continue;
    check(tj1, tm1, tj2, tm2, tJ);
    ++sampled;
  }
}

// Large j against 50-digit references: the Clebsch-Gordan coefficients by
// the factorial form in exact rationals, the 3j symbols by the same and (the
// last) by the closed form of (j j j; 0 0 0), each with one square root to 70
// digits. The answer keeps 12 digits; the exact square, rounded once to a
// Float and its root taken, is within an ulp or two.
struct LargeCase {
  const char* key;
  const char* inputs;
  double j1, m1, j2, m2, J, M;
  const char* reference;
};

TEST(Angular, LargeJAgainstReferences) {
  const LargeCase cases[] = {
      {"clebsch_gordan", R"({"j1":1000,"m1":0,"j2":1000,"m2":0,"J":1000,"M":0})", 1000, 0, 1000, 0, 1000, 0,
       "2.7106045123927645408962627497999342272735549029456e-2"},
      {"clebsch_gordan", R"({"j1":1000,"m1":10,"j2":999.5,"m2":-0.5,"J":1500.5,"M":9.5})", 1000, 10, 999.5, -0.5,
       1500.5, 9.5, "-2.9886022437529137643845949788907096771754859441269e-2"},
      {"clebsch_gordan", R"({"j1":2000.5,"m1":-700.5,"j2":1500,"m2":300,"J":2200.5,"M":-400.5})", 2000.5, -700.5,
       1500, 300, 2200.5, -400.5, "5.7748512326488706846725332982506235976580687970008e-3"},
      {"clebsch_gordan", R"({"j1":3000,"m1":0,"j2":3000,"m2":0,"J":3000,"M":0})", 3000, 0, 3000, 0, 3000, 0,
       "1.5652291428686834143809609036606975668971508445049e-2"},
      {"clebsch_gordan", R"({"j1":3000,"m1":1234,"j2":2999,"m2":-1000,"J":4000,"M":234})", 3000, 1234, 2999, -1000,
       4000, 234, "-1.7299595621580646141957360720799267269139895595205e-2"},
      {"wigner_3j_symbol", R"({"j1":5000,"m1":100,"j2":4000.5,"m2":-200.5,"J":6000.5,"M":100.5})", 5000, 100,
       4000.5, -200.5, 6000.5, 100.5, "1.183272117375967697931032335307843036625258257888e-4"},
      {"wigner_3j_symbol", R"({"j1":10000,"m1":0,"j2":10000,"m2":0,"J":10000,"M":0})", 10000, 0, 10000, 0, 10000,
       0, "6.0623085019659351842537498042566478698651280752609e-5"},
  };
  for (const LargeCase& c : cases) {
    const double want = to_double(c.reference);
    const bool cg = std::string(c.key) == "clebsch_gordan";
    ov::Json answer = ask(c.key, c.inputs);
    ASSERT_EQ(outcome(answer), "SOLVED") << c.inputs << " " << message(answer);
    expect_digits(number(answer, cg ? "cg" : "w3j"), want, c.inputs);
    // |coefficient| from the exact square: <j1 m1; j2 m2 | J, -M>^2 / (2J + 1) for a 3j symbol.
    using ov::Value;
    ov::PyResult r = brellan::angular_momentum_coupling(Value::from_float(c.j1), Value::from_float(c.m1),
                                                         Value::from_float(c.j2), Value::from_float(c.m2),
                                                         Value::from_float(c.J), Value::from_float(cg ? c.M : -c.M),
                                                         brellan::kLargestJ3j);
    ASSERT_TRUE(r.ok()) << r.error().message;
    const double square = ov::builtin_float(r.value().tuple_items()[1]).value().as_float();
    const double magnitude = std::sqrt(cg ? square : square / (2 * c.J + 1));
    EXPECT_NEAR(magnitude, std::abs(want), std::abs(want) * 5e-16) << c.inputs;
  }
}

TEST(Angular, CouplingFailuresKeepTheirKinds) {
  using ov::Value;
  auto call = [](double j1, double m1, double j2, double m2, double J, double M) {
    return brellan::angular_momentum_coupling(Value::from_float(j1), Value::from_float(m1), Value::from_float(j2),
                                              Value::from_float(m2), Value::from_float(J), Value::from_float(M), 40);
  };
  // The largest j is the caller's; its refusal is a Value error, after the
  // selection rules (which still give the exact zero at any j).
  ov::PyResult big = call(50000, 0, 50000, 0, 100000, 0);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().kind, ov::PyErrorKind::Value);
  EXPECT_EQ(big.error().message, "j1 must be at most 40");
  EXPECT_EQ(message_of(call(40, 0, 40.5, 0.5, 40.5, 0.5)), "j2 must be at most 40");
  EXPECT_EQ(message_of(call(40, 0, 40, 0, 80, 0)), "<ok>");
  EXPECT_EQ(message_of(call(50000, 0, 50000, 0, 100000, 1)), "<ok>");
  EXPECT_EQ(message_of(call(50000, 0, 1, 0, 1, 0)), "<ok>");
  // Step 1 before any range problem; the first pair before the second.
  EXPECT_EQ(coupling(1, 0.5, 0.5, -1, 1, 0), "error " RANGE("1"));
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(coupling(1, 0.5, 0.5, -0.5, inf, 0), "error J must be a whole or half-whole number");
  {
    brellan::Body body;
    const brellan::Term negative = brellan::exact::fact(brellan::Term(Value::from_int(-1)));
    EXPECT_EQ(negative.error().message, "factorial() not defined for negative values");
  }
  brellan::Body body;
  const brellan::Term five = brellan::exact::fact(brellan::Term(Value::from_float(5.0)));
  EXPECT_EQ(ov::value_str(five.value()), "120");
}

// At the largest j each procedure computes. The exact square of a
// Clebsch-Gordan coefficient is written out: the case with the longest parts
// found at j1, j2 <= 3000 stays within the 4300 digits a decimal text may have.
TEST(Angular, LargestInputsCompute) {
  ov::Json cg = ask("clebsch_gordan", R"({"j1":2998.5,"m1":-2996.5,"j2":3000,"m2":2998,"J":5996.5,"M":1.5})");
  ASSERT_EQ(outcome(cg), "SOLVED") << message(cg);
  const std::string exact = output(cg, "cg_squared_exact");  // "n/d", quoted
  const std::size_t slash = exact.find('/');
  ASSERT_NE(slash, std::string::npos);
  EXPECT_EQ(slash - 1, 29u);
  EXPECT_EQ(exact.size() - slash - 2, 3616u);
  ov::Json cg_large = ask("clebsch_gordan", R"({"j1":3000,"m1":0,"j2":3000,"m2":0,"J":6000,"M":0})");
  ASSERT_EQ(outcome(cg_large), "SOLVED") << message(cg_large);
  ov::Json w = ask("wigner_3j_symbol", R"({"j1":10000,"m1":0,"j2":10000,"m2":0,"J":20000,"M":0})");
  ASSERT_EQ(outcome(w), "SOLVED") << message(w);
}

// A NaN input, which no request carries, straight into the dispatcher.
TEST(Angular, NotANumberInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using In = ov::CoercedInput;
  using Kind = ov::NativeOutcome::Kind;
  ov::NativeOutcome cg = dispatch("clebsch_gordan", {{"j1", In::number(nan)}, {"m1", In::number(0.5)},
                                                     {"j2", In::number(0.5)}, {"m2", In::number(-0.5)},
                                                     {"J", In::number(1)}, {"M", In::number(0)}});
  EXPECT_EQ(cg.kind, Kind::Refused);
  EXPECT_EQ(cg.message, "j1 must be a whole or half-whole number");
  expect_no_digits("lande_g_zeeman", {{"L", In::number(1)}, {"S", In::number(0.5)}, {"J", In::number(1.5)},
                                         {"mJ", In::number(0.5)}, {"B", In::number(nan)}});
}

INSTANTIATE_TEST_SUITE_P(
    Angular, Fails,
    testing::Values(Failing{R"({"key":"lande_g_zeeman","inputs":{"L":1,"S":0.5,"J":1.5}})", "NEEDS_INPUT",
                            "lande_g_zeeman needs mJ, B (magnetic quantum number; magnetic field (T)). "
                            "Example: solve('lande_g_zeeman', L=1, S=0.5, J=1.5, mJ=0.5, B='1 T')."}));

TEST(Angular, ThreeDocumentedQuestions) {
  EXPECT_EQ(forms_of({"clebsch_gordan", "wigner_3j_symbol", "lande_g_zeeman"}).size(), 3u);
}

}  // namespace
