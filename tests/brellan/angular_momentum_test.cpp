// Angular momentum end to end through solve_json with the built-in model
// (Clebsch-Gordan coefficients, 3j symbols, the Landé factor), the exact
// coupling coefficient called directly, and the topic's documented data.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "brellan/atomic/angular_momentum.h"
#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "engine/base/json.h"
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
             R"(g_J=0.666666666667 dE=-6.18267337713e-24 g_J_exact="2/3")"}));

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
        // An exact square too long for a decimal text.
        Case{"clebsch_gordan", R"({"j1":5000,"m1":0,"j2":5000,"m2":0,"J":10000,"M":0})",
             "Clebsch-Gordan coefficient: Exceeds the limit (4300 digits) for integer string conversion; "
             "use sys.set_int_max_str_digits() to increase the limit."},
        // 3j symbols: the refusals name M although -M is tested.
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1.5,"j2":1,"m2":-1,"J":0,"M":0})",
             "Wigner 3j symbol: " RANGE("1") "."},
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":2,"j2":1,"m2":-1,"J":0,"M":0})", "Wigner 3j symbol: " RANGE("1") "."},
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1,"j2":1,"m2":-1,"J":0,"M":1})", "Wigner 3j symbol: " RANGE("") "."},
        Case{"wigner_3j_symbol", R"({"j1":1,"m1":1,"j2":1,"m2":-1,"J":0,"M":0.25})",
             "Wigner 3j symbol: M must be a whole or half-whole number."},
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
                                                       Value::from_float(J), Value::from_float(M));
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
                                                             Value::from_float(J), Value::from_float(M));
        ASSERT_TRUE(r.ok());
        total = ov::value_add(total, r.value().tuple_items()[1]).value();
      }
      EXPECT_EQ(ov::value_str(total), "1") << "J " << J << " M " << M;
    }
  }
}

TEST(Angular, CouplingFailuresKeepTheirKinds) {
  using ov::Value;
  auto call = [](double j1, double m1, double j2, double m2, double J, double M) {
    return brellan::angular_momentum_coupling(Value::from_float(j1), Value::from_float(m1), Value::from_float(j2),
                                              Value::from_float(m2), Value::from_float(J), Value::from_float(M));
  };
  // A factorial argument above 200000 with the selection rules holding.
  ov::PyResult big = call(50000, 0, 50000, 0, 100000, 0);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().kind, ov::PyErrorKind::Unsupported);
  EXPECT_EQ(big.error().message, "an integer beyond 64 bits");
  // Step 1 before any range problem; the first pair before the second.
  EXPECT_EQ(coupling(1, 0.5, 0.5, -1, 1, 0), "error " RANGE("1"));
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(coupling(1, 0.5, 0.5, -0.5, inf, 0), "error J must be a whole or half-whole number");
  EXPECT_EQ(brellan::whole_factorial(Value::from_int(-1)).error().message,
            "factorial() not defined for negative values");
  EXPECT_EQ(ov::value_str(brellan::whole_factorial(Value::from_float(5.0)).value()), "120");
}

TEST(Angular, LargeInputsAtTheRuntimesLimits) {
  EXPECT_EQ(outcome(ask("clebsch_gordan", R"({"j1":50000,"m1":0,"j2":50000,"m2":0,"J":100000,"M":0})")),
            "INTERNAL_ERROR");
  // No text is written for a 3j symbol: the same inputs compute.
  ov::Json w = ask("wigner_3j_symbol", R"({"j1":5000,"m1":0,"j2":5000,"m2":0,"J":10000,"M":0})");
  ASSERT_EQ(outcome(w), "SOLVED") << w.dump();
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
  expect_unconfirmed("lande_g_zeeman", {{"L", In::number(1)}, {"S", In::number(0.5)}, {"J", In::number(1.5)},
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
