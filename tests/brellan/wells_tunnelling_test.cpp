// The finite square well, the potential step, the rectangular barrier and
// field emission end to end through solve_json with the built-in model
// (values, refusals, internal errors), the root finder and the state
// equations called directly, inputs no request can carry straight into the
// dispatcher, and the topic's documented questions and structured examples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "brellan/wells/tunnelling.h"
#include "engine/ask/forms.h"
#include "engine/base/json.h"
#include "engine/core/pack.h"
#include "engine/script/builtins.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/doubles.h"
#include "tests/brellan/reference_digits.h"
#include "tests/brellan/solve_cases.h"
#include "tests/brellan/values.h"

namespace {

using namespace brellan::testing_cases;
using ov::Value;
using brellan::testing_doubles::kEV;
using brellan::testing_doubles::kHbar;
using brellan::testing_doubles::kMe;
using brellan::testing_doubles::kPi;
using brellan::testing_values::F;

// The elements of a list output.
std::vector<double> list_output(const ov::Json& a, const std::string& symbol) {
  std::vector<double> xs;
  ov::JsonParse p = ov::parse_json(output(a, symbol));
  if (p.ok() && p.value->is_array())
    for (const ov::Json& x : p.value->items()) xs.push_back(to_double(x.dump()));
  return xs;
}

// The depth in joules that gives an electron in a 0.5 nm wide well the
// strength z0 = (a/2) sqrt(2 m V0)/hbar.
double depth_for_strength(double z0) {
  const double k = 2 * z0 * kHbar / 5e-10;
  return k * k / (2 * kMe);
}

ov::Json electron_well(double V0) {
  return ask("finite_square_well",
             R"({"V0":")" + shortest(V0) + R"( J","a":"0.5 nm","m":"9.1093837139e-31 kg"})");
}

ov::Json electron_barrier(const std::string& E, const std::string& V0, const std::string& a) {
  return ask("barrier_transmission",
             R"({"E":")" + E + R"(","V0":")" + V0 + R"(","a":")" + a + R"(","m":"9.1093837139e-31 kg"})");
}

INSTANTIATE_TEST_SUITE_P(
    WellsTunnelling, Solved,
    testing::Values(
        Case{"finite_square_well", R"({"V0":"10 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})",
             "n_bound=3.0 E1_eV=0.961042905305 energies_eV=[0.961042905305,3.75528284707,7.95049450895] "
             "z0=4.05021931478"},
        // A shallow well keeps its even ground state.
        Case{"finite_square_well", R"({"V0":"0.1 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})",
             "n_bound=1.0 z0=0.405021931478"},
        // So weak a well that z0^2 lies below the normal doubles, and one whose
        // 2 m V0 does: the one state lies at the top to every digit.
        Case{"finite_square_well", R"({"V0":"10 eV","a":"1e-170 m","m":"9.1093837139e-31 kg"})",
             "n_bound=1.0 E1_eV=10.0 energies_eV=[10.0] z0=8.10043862956e-161"},
        Case{"finite_square_well", R"({"V0":"9.9998886718268301e-321 J","a":"0.5 nm","m":"9.9998886718268301e-321 kg"})",
             "n_bound=1.0 E1_eV=6.24143958888e-302 z0=3.35254032615e-296"},
        Case{"step_potential", R"({"E":"4 eV","V0":"3 eV"})",
             "R=0.111111111111 T=0.888888888889 k2_over_k1=0.5"},
        Case{"step_potential", R"({"E":"5 eV","V0":"3 eV"})", "k2_over_k1=0.632455532034"},
        // Far above the step R = (V0/4E)^2: 1 - r would have cancelled.
        Case{"step_potential", R"({"E":1e40,"V0":1})", "R=6.25e-82 T=1.0 k2_over_k1=1.0"},
        Case{"step_potential", R"({"E":"1 eV","V0":"3 eV"})",
             "R=1.0 T=0.0 k2_over_k1=0.0"},
        Case{"step_potential", R"({"E":"3 eV","V0":"3 eV"})",
             "R=1.0 T=0.0 k2_over_k1=0.0"},
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"2 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})",
             "T=0.0235471198377 R=0.976452880162 kappa_a=2.56158361158"},
        Case{"barrier_transmission", R"({"E":"2 eV","V0":"2 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})",
             "T=0.233598178407 R=0.766401821593 kappa_a=0.0"},
        Case{"barrier_transmission", R"({"E":"3 eV","V0":"2 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})",
             "T=0.908997661061 R=0.0910023389388 kappa_a=0.0"},
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"2 eV","a":"5 nm","m":"9.1093837139e-31 kg"})",
             "T=2.25126926597e-22 R=1.0 kappa_a=25.6158361158"},
        // Thick: e^(-2 kappa a) underflows, sinh would overflow.
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"2 eV","a":"500 nm","m":"9.1093837139e-31 kg"})",
             "T=0.0 R=1.0 kappa_a=2561.58361158"},
        // Thin: the series of sinh(x)/x.
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"2 eV","a":"1e-20 m","m":"9.1093837139e-31 kg"})",
             "T=1.0 R=2.62468423965e-21 kappa_a=5.12316722316e-11"},
        // V0^2 and hbar^2 leave the range of a double; T does not (the same
        // barrier scaled in energy and width).
        Case{"barrier_transmission", R"({"E":1e200,"V0":2e200,"a":1e-118,"m":9.1093837139e-31})",
             "T=3.05353627847e-11 R=0.999999999969 kappa_a=12.7992150147"},
        Case{"barrier_transmission", R"({"E":1e-200,"V0":2e-200,"a":1e82,"m":9.1093837139e-31})",
             "T=3.05353627847e-11 R=0.999999999969 kappa_a=12.7992150147"},
        Case{"barrier_transmission", R"({"E":1e200,"V0":2e200,"a":3e-118,"m":9.1093837139e-31})",
             "T=1.77946426001e-33 R=1.0 kappa_a=38.3976450442"},
        // k a beyond the doubles, V0^2/(4E(E - V0)) of 1e-801: no reflection.
        Case{"barrier_transmission", R"({"E":1e200,"V0":1e-200,"a":1e300,"m":1})",
             "T=1.0 R=0.0 kappa_a=0.0"},
        Case{"wkb_field_emission", R"({"W":"4.5 eV","F":"5e9 V/m"})",
             "exponent=13.0414546247 T=2.16854391025e-06 log10_T=-5.66383177952 width=9e-10 width_nm=0.9"},
        Case{"wkb_field_emission", R"({"W":"4.5 eV","F":"1e7 V/m"})",
             "exponent=6520.72731237 T=0.0 log10_T=-2831.91588976 width=4.5e-07 width_nm=450.0"},
        Case{"wkb_field_emission", R"({"W":"4.5 eV","F":"1e-200 V/m"})",
             "exponent=6.52072731237e+210 T=0.0 log10_T=-2.83191588976e+210 width=4.5e+200"},
        // W^(3/2) beyond the largest double, and 3 e hbar F below the smallest.
        Case{"wkb_field_emission", R"({"W":1e250,"F":1e300})",
             "exponent=1.06515222214e+113 T=0.0 log10_T=-4.62589732462e+112 width=6.24150907446e-32"},
        Case{"wkb_field_emission", R"({"W":1e-250,"F":1e-280})",
             "exponent=1.06515222214e-57 T=1.0 log10_T=-4.62589732462e-58 width=6.24150907446e+48"}));

constexpr const char* kWell = "Bound states of a finite square well: the depth, width and mass must be positive.";
constexpr const char* kStep =
    "Reflection and transmission at a potential step: the energy and the step height must be positive.";
constexpr const char* kBarrier =
    "Transmission through a rectangular barrier: the energy, barrier height, width and mass must be positive.";
constexpr const char* kField =
    "WKB tunnelling through a triangular barrier (field emission): the barrier height (work function) and the "
    "field must be positive.";

INSTANTIATE_TEST_SUITE_P(
    WellsTunnelling, Refused,
    testing::Values(
        Case{"finite_square_well", R"({"V0":"-10 eV","a":"0.5 nm","m":"9.1e-31 kg"})", kWell},
        Case{"finite_square_well", R"({"V0":"10 eV","a":"0 nm","m":"9.1e-31 kg"})", kWell},
        Case{"finite_square_well", R"({"V0":"10 eV","a":"0.5 nm","m":"0 kg"})", kWell},
        Case{"step_potential", R"({"E":"-1 eV","V0":"3 eV"})", kStep},
        Case{"step_potential", R"({"E":"4 eV","V0":"0 eV"})", kStep},
        Case{"barrier_transmission", R"({"E":"-1 eV","V0":"2 eV","a":"0.5 nm","m":"9.1e-31 kg"})", kBarrier},
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"0 eV","a":"0.5 nm","m":"9.1e-31 kg"})", kBarrier},
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"-2 eV","a":"0.5 nm","m":"9.1e-31 kg"})", kBarrier},
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"2 eV","a":"0 nm","m":"9.1e-31 kg"})", kBarrier},
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"2 eV","a":"-1 nm","m":"9.1e-31 kg"})", kBarrier},
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"2 eV","a":"0.5 nm","m":"0 kg"})", kBarrier},
        Case{"barrier_transmission", R"({"E":"1 eV","V0":"2 eV","a":"0.5 nm","m":"-1 kg"})", kBarrier},
        Case{"wkb_field_emission", R"({"W":"4.5 eV","F":"-5e9 V/m"})", kField},
        Case{"wkb_field_emission", R"({"W":"0 eV","F":"5e9 V/m"})", kField},
        Case{"wkb_field_emission", R"({"W":"4.5 eV","F":"0 V/m"})", kField}));

// ---- The root finder and the state equations ------------------------------------

// A Function of one argument that counts its calls and keeps their arguments.
struct Probe {
  std::vector<double> at;
  Value function(double (*f)(double)) {
    return ov::function_value([this, f](std::span<const Value> args) -> ov::PyResult {
      const double x = args[0].as_float();
      at.push_back(x);
      return F(f(x));
    });
  }
};

double root(const ov::PyResult& r) { return r.ok() ? r.value().as_float() : std::nan(""); }
double root(const brellan::Term& r) { return r.ok() ? r.value().as_float() : std::nan(""); }

TEST(WellsTunnellingRoots, AnEmptyBracketEvaluatesOnceAndReturnsItsEnd) {
  Probe probe;
  const brellan::Term r = brellan::bisect_root(probe.function([](double x) { return x - 1; }), F(0.25), F(0.25));
  EXPECT_EQ(root(r), 0.25);
  EXPECT_EQ(probe.at, std::vector<double>{0.25});
}

TEST(WellsTunnellingRoots, AFunctionThatKeepsItsSignConvergesToTheUpperEnd) {
  Probe probe;
  const brellan::Term r = brellan::bisect_root(probe.function([](double) { return 1.0; }), F(0.0), F(1.0));
  EXPECT_NEAR(root(r), 1.0, 1e-15);
  EXPECT_LE(probe.at.size(), 201u);
  for (double x : probe.at) EXPECT_LT(x, 1.0) << "never at hi";
}

// Zero counts as non-negative: f(lo) = 0 is not a root the search stops at,
// and f(mid) = 0 after a negative f(lo) moves hi there.
TEST(WellsTunnellingRoots, ZeroCountsAsNonNegative) {
  Probe from_zero;
  const brellan::Term r =
      brellan::bisect_root(from_zero.function([](double x) { return x * (0.5 - x); }), F(0.0), F(1.0));
  EXPECT_NEAR(root(r), 0.5, 1e-15);

  Probe rising;
  const brellan::Term s = brellan::bisect_root(rising.function([](double x) { return x - 0.5; }), F(0.0), F(1.0));
  ASSERT_GE(rising.at.size(), 3u);
  EXPECT_EQ(rising.at[1], 0.5);
  EXPECT_EQ(rising.at[2], 0.25) << "hi moved to 0.5";
  EXPECT_NEAR(root(s), 0.5, 1e-15);
}

TEST(WellsTunnellingRoots, ErrorsEndTheSearch) {
  const brellan::Term not_callable = brellan::bisect_root(F(1.0), F(0.0), F(1.0));
  ASSERT_FALSE(not_callable.ok());
  EXPECT_EQ(not_callable.error().kind, ov::PyErrorKind::Type);
  EXPECT_EQ(not_callable.error().message, "object is not callable");

  // An error of the function on its third call is the result.
  int calls = 0;
  const Value failing = ov::function_value([&calls](std::span<const Value> args) -> ov::PyResult {
    if (++calls == 3) return ov::err_value("math domain error");
    return F(args[0].as_float() - 0.3);
  });
  const brellan::Term r = brellan::bisect_root(failing, F(0.0), F(1.0));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "math domain error");
  EXPECT_EQ(calls, 3);

  ov::WorkBudget budget(50);
  const brellan::Term limited = brellan::bisect_root(brellan::even_state_equation(F(4.0)), F(0.0), F(kPi / 2));
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(limited.error().message, "work limit");
}

double equation_at(const Value& f, double z) {
  const Value arg[1] = {F(z)};
  return root(ov::call_value(f, arg));
}

TEST(WellsTunnellingRoots, StateEquationsAtTheEndsOfTheirRange) {
  const double z0 = 4.05;
  const Value even = brellan::even_state_equation(F(z0));
  const Value odd = brellan::odd_state_equation(F(z0));
  EXPECT_EQ(equation_at(even, 0.0), -z0);
  EXPECT_EQ(equation_at(even, z0), z0 * std::sin(z0));
  EXPECT_EQ(equation_at(odd, z0), z0 * std::cos(z0));
  // Past z0 the square root stays 0.
  EXPECT_EQ(equation_at(odd, 5.0), 5.0 * std::cos(5.0));
}

// For pi < z0 < 3 pi/2 the three brackets hold one root each, of the even,
// the odd and the even condition before it is multiplied out.
TEST(WellsTunnellingRoots, ThreeBracketsOfAMediumWell) {
  const double z0 = 4.05;
  const Value even = brellan::even_state_equation(F(z0));
  const Value odd = brellan::odd_state_equation(F(z0));
  const double z1 = root(brellan::bisect_root(even, F(0.0), F(kPi / 2)));
  const double z2 = root(brellan::bisect_root(odd, F(kPi / 2), F(kPi)));
  const double z3 = root(brellan::bisect_root(even, F(kPi), F(z0)));
  EXPECT_LT(0.0, z1);
  EXPECT_LT(z1, z2);
  EXPECT_LT(z2, z3);
  EXPECT_LT(z3, z0);
  for (double z : {z1, z3}) EXPECT_NEAR(z * std::tan(z), std::sqrt(z0 * z0 - z * z), 1e-9) << z;
  EXPECT_NEAR(-z2 / std::tan(z2), std::sqrt(z0 * z0 - z2 * z2), 1e-9);
}

// The bracketed search lands on the double the bisection alone finds, for
// every state of wells across the whole range of strengths: weak ones,
// strengths spread up to 200, and strengths just above a multiple of pi/2,
// whose highest state sits near the top and its bracket ends at z0.
TEST(WellsTunnellingRoots, TheBracketedSearchFindsTheBisectionsRoot) {
  std::vector<double> strengths;
  for (double z0 = 0x1p-27; z0 < 1.0; z0 *= 1.7) strengths.push_back(z0);
  for (int i = 1; i <= 199; ++i) strengths.push_back(200.0 * i / 199.0 + 0.01 * i / 199.0);
  for (int k = 1; k <= 127; k += 7)
    for (double above : {2e-9, 1e-7, 1e-4}) strengths.push_back(k * kPi / 2 * (1 + above));
  for (double z0 : strengths) {
    for (int k = 0; k * kPi / 2 < z0; ++k) {
      const Value f = k % 2 == 0 ? brellan::even_state_equation(F(z0)) : brellan::odd_state_equation(F(z0));
      const Value lo = F(k * kPi / 2);
      const Value hi = F(std::min((k + 1) * kPi / 2, z0));
      ASSERT_EQ(root(brellan::bracketed_root(f, lo, hi)), root(brellan::bisect_root(f, lo, hi)))
          << "z0 " << z0 << " state " << k + 1;
    }
  }
}

// Where f(lo) and f(hi) do not have strictly opposite signs, or f gives a
// value other than a Float, the bisection answers as it does alone; errors
// end the search.
TEST(WellsTunnellingRoots, TheBracketedSearchKeepsTheBisectionsEdges) {
  using Fn = double (*)(double);
  for (Fn f : {Fn([](double) { return 1.0; }), Fn([](double x) { return x * (0.5 - x); }),
               Fn([](double x) { return x - 1.0; })}) {
    Probe alone, bracketed;
    EXPECT_EQ(root(brellan::bracketed_root(bracketed.function(f), F(0.0), F(1.0))),
              root(brellan::bisect_root(alone.function(f), F(0.0), F(1.0))));
  }
  const Value whole = ov::function_value([](std::span<const Value> args) -> ov::PyResult {
    return Value::from_int(args[0].as_float() < 0.3 ? -1 : 1);
  });
  EXPECT_EQ(root(brellan::bracketed_root(whole, F(0.0), F(1.0))), root(brellan::bisect_root(whole, F(0.0), F(1.0))));

  int calls = 0;
  const Value failing = ov::function_value([&calls](std::span<const Value> args) -> ov::PyResult {
    if (++calls == 3) return ov::err_value("math domain error");
    return F(args[0].as_float() - 0.3);
  });
  const brellan::Term r = brellan::bracketed_root(failing, F(0.0), F(1.0));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "math domain error");
  EXPECT_EQ(calls, 3);

  ov::WorkBudget budget(50);
  const brellan::Term limited = brellan::bracketed_root(brellan::even_state_equation(F(4.0)), F(0.0), F(kPi / 2));
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(limited.error().message, "work limit");
}

// ---- The finite well's strengths --------------------------------------------------

TEST(WellsTunnelling, FiniteWellWorkedExample) {
  const ov::Json a = ask("finite_square_well", R"({"V0":"10 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})");
  const double z0 = number(a, "z0");
  EXPECT_GT(z0, kPi);
  EXPECT_LT(z0, 1.5 * kPi);
  const std::vector<double> E = list_output(a, "energies_eV");
  ASSERT_EQ(E.size(), 3u);
  EXPECT_EQ(number(a, "n_bound"), 3.0);
  EXPECT_EQ(number(a, "E1_eV"), E[0]);
  EXPECT_LT(E[0], E[1]);
  EXPECT_LT(E[1], E[2]);
  EXPECT_LT(E[2], 10.0);
}

// State j has its z between (j - 1) pi/2 and j pi/2, so its energy lies
// between those of the levels j - 1 and j of a box twice as wide (E = 2
// hbar^2 z^2/(m a^2)); it is the bisection's bracket.
void expect_levels_in_their_brackets(const std::vector<double>& energies_eV) {
  const double unit = 2 * kHbar * kHbar / (kMe * 5e-10 * 5e-10) / kEV * (kPi / 2) * (kPi / 2);
  for (std::size_t j = 1; j <= energies_eV.size(); ++j) {
    EXPECT_GT(energies_eV[j - 1], unit * double((j - 1) * (j - 1))) << j;
    EXPECT_LT(energies_eV[j - 1], unit * double(j * j)) << j;
  }
}

TEST(WellsTunnelling, FiniteWellCountsItsStatesUpTo128) {
  // Just below pi/2 (the depth's round trip moves z0 by a few ulps).
  const ov::Json weak = electron_well(depth_for_strength(kPi / 2 * (1 - 1e-12)));
  EXPECT_EQ(number(weak, "n_bound"), 1.0);
  EXPECT_EQ(list_output(weak, "energies_eV").size(), 1u);

  const ov::Json strong = electron_well(depth_for_strength(199.8));
  ASSERT_EQ(outcome(strong), "SOLVED");
  EXPECT_EQ(number(strong, "n_bound"), 128.0);
  const std::vector<double> E = list_output(strong, "energies_eV");
  ASSERT_EQ(E.size(), 128u);
  expect_levels_in_their_brackets(E);

  const ov::Json too_strong = electron_well(depth_for_strength(200.5));
  EXPECT_EQ(outcome(too_strong), "INVALID_INPUT");
  EXPECT_EQ(message(too_strong),
            "Bound states of a finite square well: the well holds more than 127 bound states; give a shallower or "
            "narrower well.");
}

TEST(WellsTunnelling, FiniteWellRefusesAStateAtTheTop) {
  const ov::Json top = electron_well(depth_for_strength(kPi * (1 + 1e-10)));
  EXPECT_EQ(outcome(top), "INVALID_INPUT");
  EXPECT_EQ(message(top),
            "Bound states of a finite square well: a bound state sits exactly at the top of the well; its energy is "
            "not determined to the stated precision.");

  const double V0 = depth_for_strength(kPi * (1 + 1e-6));
  const ov::Json near = electron_well(V0);
  ASSERT_EQ(outcome(near), "SOLVED");
  EXPECT_EQ(number(near, "n_bound"), 3.0);
  const std::vector<double> E = list_output(near, "energies_eV");
  ASSERT_EQ(E.size(), 3u);
  EXPECT_LT(E[2], V0 / kEV);
  EXPECT_GT(E[2], V0 / kEV * (1 - 1e-5));
  expect_levels_in_their_brackets(E);
}

// ---- Step, barrier and field emission ------------------------------------------

TEST(WellsTunnelling, StepProbabilitiesAddUpToOne) {
  for (const char* E : {"3.5 eV", "4 eV", "5 eV", "300 eV"}) {
    const ov::Json a = ask("step_potential", std::string(R"({"E":")") + E + R"(","V0":"3 eV"})");
    expect_digits(number(a, "R") + number(a, "T"), 1.0, E);
  }
  const ov::Json a = ask("step_potential", R"({"E":"4 eV","V0":"3 eV"})");
  EXPECT_EQ(a.find("equation")->as_string(),
            "R = ((1 - r)/(1 + r))^2, T = 4 r/(1 + r)^2 with r = k2/k1 = sqrt((E - V0)/E); R = 1, T = 0 for E <= V0");
}

// The regime texts follow how E compares with the height alone.
TEST(WellsTunnelling, RegimesNameTheComparisonOfEnergyAndHeight) {
  const std::pair<const char*, const char*> steps[] = {{"4 eV", "partial transmission (E > V0)"},
                                                       {"3 eV", "total reflection (E <= V0)"},
                                                       {"1 eV", "total reflection (E <= V0)"}};
  for (const auto& [E, regime] : steps)
    EXPECT_EQ(output(ask("step_potential", std::string(R"({"E":")") + E + R"(","V0":"3 eV"})"), "regime"),
              std::string("\"") + regime + "\"")
        << E;
  const std::pair<const char*, const char*> barriers[] = {{"1 eV", "tunnelling (E < V0)"},
                                                          {"2 eV", "E = V0"},
                                                          {"3 eV", "over the barrier (E > V0)"}};
  for (const auto& [E, regime] : barriers)
    EXPECT_EQ(output(electron_barrier(E, "2 eV", "500 nm"), "regime"), std::string("\"") + regime + "\"") << E;
}

// T = 1/(1 + V0^2 sinh^2(kappa a)/(4 E (V0 - E))) as the textbook writes it.
double textbook_tunnelling(double E, double V0, double a) {
  const double kappa = std::sqrt(2 * kMe * (V0 - E)) / kHbar;
  const double s = std::sinh(kappa * a);
  return 1 / (1 + V0 * V0 * s * s / (4 * E * (V0 - E)));
}

TEST(WellsTunnelling, BarrierAgreesWithTheTextbookFormulaOnBothSidesOfItsSwitch) {
  const double E = kEV, V0 = 2 * kEV;
  const double kappa = std::sqrt(2 * kMe * (V0 - E)) / kHbar;
  const ov::Json worked = electron_barrier("1 eV", "2 eV", "0.5 nm");
  expect_digits(number(worked, "kappa_a"), 5e-10 * kappa, "kappa a");
  expect_digits(number(worked, "T"), textbook_tunnelling(E, V0, 5e-10), "T");
  expect_digits(number(worked, "R"), 1 - number(worked, "T"), "R = 1 - T");
  // x = 29.99 takes the general form, x = 30.01 the thick one.
  for (double x : {29.99, 30.01}) {
    const double a = x / kappa;
    const ov::Json thick = electron_barrier("1 eV", "2 eV", shortest(a) + " m");
    expect_digits(number(thick, "T"), textbook_tunnelling(E, V0, a), shortest(x));
    EXPECT_EQ(output(thick, "R"), "1.0");
  }
}

TEST(WellsTunnelling, BarrierAtAndAboveItsTop) {
  const ov::Json top = electron_barrier("2 eV", "2 eV", "0.5 nm");
  const double V0 = 2 * kEV;
  const double T = 1 / (1 + kMe * 5e-10 * 5e-10 * V0 / (2 * kHbar * kHbar));
  expect_digits(number(top, "T"), T, "T at E = V0");
  expect_digits(number(top, "R"), 1 - T, "R at E = V0");

  const ov::Json over = electron_barrier("3 eV", "2 eV", "0.5 nm");
  EXPECT_GT(number(over, "T"), 0.9);
  expect_digits(number(over, "R"), 1 - number(over, "T"), "R = 1 - T");

  // k a = pi: a whole half-wave fits, the resonance lets everything through.
  const double k = std::sqrt(2 * kMe * kEV) / kHbar;
  const ov::Json resonance = electron_barrier("3 eV", "2 eV", shortest(kPi / k) + " m");
  EXPECT_EQ(output(resonance, "T"), "1.0");
  EXPECT_NE(output(resonance, "R"), "0.0");
  EXPECT_LT(number(resonance, "R"), 1e-20);
}

// Above the top with a number typed beyond or below the doubles: the phase
// k a is that of the decimals typed, with h exact; each T and R against
// mpmath at 1300 digits from the typed decimals and the units' exact
// factors.
TEST(WellsTunnelling, BarrierPhaseOfNumbersTypedOutsideTheDoublesMatchesAReference) {
  const struct {
    const char* inputs;
    const char* T;
    const char* R;
  } rows[] = {
      // m a JSON number beyond the doubles; k a is 2.4e254 rad.
      {R"({"E":2.0746548386545636e+55,"V0":2.0746548369730893e+55,"a":1718.2896547249393,"m":6.60383e387})",
       "1.27728719121455e-8", "0.999999987227128"},
      // m below the subnormals in Gg, its 160 bits rounded twice on the way.
      {R"({"E":6.046160994642189e+128,"V0":2.7253105251740345e-20,"a":1.0086404087621316e+276,"m":"1e-328 Gg"})",
       "1.0", "4.87122498806847e-298"},
      // m a JSON number beyond the doubles, E close to V0.
      {R"({"E":2.8042760061930277e-21,"V0":2.7599261497467605e-21,"a":3.124916348245139e-12,"m":4e323})",
       "0.153467129086824", "0.846532870913176"},
      // k a = 31416 rad, a milliradian past a resonance: hbar's double would
      // move R in its ninth digit.
      {R"({"E":1,"V0":0.5,"a":3.313035180457182e+135,"m":"1e-330 kg"})", "0.999999875000057",
       "1.24999943172285e-7"},
      // V0 in MeV, which only a double's precision of it holds, barely moves
      // a phase of 3e44 rad: E is 1e34 times V0.
      {R"({"E":3.8603514943694554e-265,"V0":"1.37224e-298 MeV","a":7.701936291461888e+263,)"
       R"("m":2.1548479917951157e-243})",
       "1.0", "9.44948722934857e-95"},
      // E in eV moves the phase, but R lies below the subnormals whatever it is.
      {R"({"E":"7.29468e409 eV","V0":2.105515933016581e-21,"a":2.048850178460649e-11,"m":1.6783891462096263e-28})",
       "1.0", "3.87600732306698e-825"},
  };
  for (const auto& r : rows) {
    const ov::Json a = ask("barrier_transmission", r.inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << r.inputs << " " << message(a);
    EXPECT_EQ(twelve_digits(number(a, "T")), twelve_digits(reference(r.T))) << r.inputs;
    EXPECT_EQ(twelve_digits(number(a, "R")), twelve_digits(reference(r.R))) << r.inputs;
  }
}

// A phase k a past the largest double: its bound, which keeps an exponent of
// its own, shows the sine's digits on a run of enough bits. Each reference
// is the exact inputs' T and R at 900 digits.
TEST(WellsTunnelling, BarrierPhasesBeyondTheDoublesAnswer) {
  const struct {
    const char* inputs;
    const char* T;
    const char* R;
  } rows[] = {
      // E typed beyond the doubles in J; k a is 1.1e362 rad.
      {R"({"E":"8e388 J","V0":1.64080954543926e+288,"a":1.5076158388102656e+255,"m":3.5154144450938096e-244})",
       "1.0", "1.04927405728947e-202"},
      // m typed with 40 and 46 significant digits; k a 1.8e531 rad.
      {R"({"E":3.6548860743817394e+43,"V0":3.646029470031962e+43,"a":1.7976931348623157e+308,)"
       R"("m":"6.000000000000000000000000000000000000001e336 kg"})",
       "0.999999509803764", "4.90196236070287e-7"},
      {R"({"E":3.6548860743817394e+43,"V0":3.646029470031962e+43,"a":1.7976931348623157e+308,)"
       R"("m":"6.000000000000000000000000000000000000000000001e336 kg"})",
       "0.0107624276421088", "0.989237572357891"},
      // k a of 1e484 and of 1e650 over the top.
      {R"({"E":2,"V0":1,"a":1e300,"m":1e300})", "0.99987816999397", "0.000121830006029945"},
      {R"({"E":2,"V0":1,"a":1.7e308,"m":1.7e308})", "0.933599173553208", "0.0664008264467918"},
  };
  for (const auto& r : rows) {
    const ov::Json a = ask("barrier_transmission", r.inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << r.inputs << " " << message(a);
    EXPECT_EQ(twelve_digits(number(a, "T")), twelve_digits(reference(r.T))) << r.inputs;
    EXPECT_EQ(twelve_digits(number(a, "R")), twelve_digits(reference(r.R))) << r.inputs;
  }
}

TEST(WellsTunnelling, FieldEmissionExponentAndProbability) {
  const ov::Json a = ask("wkb_field_emission", R"({"W":"4.5 eV","F":"5e9 V/m"})");
  const double W = 4.5 * kEV;
  const double exponent = 4.0 / 3.0 * std::sqrt(2 * kMe) * std::pow(W, 1.5) / (kEV * kHbar * 5e9);
  expect_digits(number(a, "exponent"), exponent, "exponent");
  // From the exponent before it is rounded to 12 digits.
  expect_digits(number(a, "T"), std::exp(-exponent), "T");
  expect_digits(number(a, "log10_T"), -exponent / std::log(10.0), "log10 T");
}

TEST(WellsTunnelling, ExtremeInputsAreRefused) {
  // An exponent of 6.5e310.
  EXPECT_EQ(message(ask("wkb_field_emission", R"({"W":"4.5 eV","F":"1e-300 V/m"})")),
            "WKB tunnelling through a triangular barrier (field emission): the result is beyond the range of numbers "
            "this program computes with (about 1.8e308); try less extreme inputs.");
}

INSTANTIATE_TEST_SUITE_P(
    WellsTunnelling, Fails,
    testing::Values(
        Failing{R"({"key":"finite_square_well","inputs":{"V0":"10 eV","a":"0.5 nm"}})", "NEEDS_INPUT",
                "finite_square_well needs m (particle mass). Example: solve('finite_square_well', V0='1.60218e-18 J', "
                "a='5e-10 m', m='9.10938e-31 kg')."},
        Failing{R"({"key":"step_potential","inputs":{"E":"4 eV"}})", "NEEDS_INPUT",
                "step_potential needs V0 (height of the step). Example: solve('step_potential', E='6.40871e-19 J', "
                "V0='4.80653e-19 J')."},
        Failing{R"({"key":"barrier_transmission","inputs":{"E":"1 eV","V0":"2 eV","a":"0.5 nm"}})", "NEEDS_INPUT",
                "barrier_transmission needs m (particle mass). Example: solve('barrier_transmission', "
                "E='1.60218e-19 J', V0='3.20435e-19 J', a='5e-10 m', m='9.10938e-31 kg')."},
        Failing{R"({"key":"wkb_field_emission","inputs":{"W":"4.5 eV"}})", "NEEDS_INPUT",
                "wkb_field_emission needs F (applied electric field (V/m)). Example: solve('wkb_field_emission', "
                "W='7.20979e-19 J', F='5e+09 V/m')."}));

// Inputs no request can carry, straight into the dispatcher: the step's
// check stops a NaN energy; the other checks let NaN through to outputs whose
// digits no bound shows, which are no answer.
TEST(WellsTunnelling, NotANumberInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using In = ov::CoercedInput;
  using Kind = ov::NativeOutcome::Kind;
  const ov::NativeOutcome step = dispatch("step_potential", {{"E", In::number(nan)}, {"V0", In::number(3 * kEV)}});
  EXPECT_EQ(step.kind, Kind::Refused);
  EXPECT_EQ(step.message, "the energy and the step height must be positive");

  const std::vector<std::pair<const char*, std::vector<std::pair<const char*, In>>>> unconfirmed = {
      {"finite_square_well", {{"V0", In::number(nan)}, {"a", In::number(5e-10)}, {"m", In::number(kMe)}}},
      {"barrier_transmission",
       {{"E", In::number(nan)}, {"V0", In::number(2 * kEV)}, {"a", In::number(5e-10)}, {"m", In::number(kMe)}}},
      {"wkb_field_emission", {{"W", In::number(4.5 * kEV)}, {"F", In::number(nan)}}},
  };
  for (const auto& [key, inputs] : unconfirmed) expect_no_answer(key, inputs);
}

// ---- Documented questions -----------------------------------------------------------

// Every input of the answered forms is read from its token, a quantity with
// its unit; the barrier's units must follow their numbers exactly.
TEST(WellsTunnelling, DocumentedQuestionsReadEveryQuantity) {
  const ov::Package& package = brellan::get_model().package;
  const std::vector<const ov::Json*> forms =
      forms_of({"finite_square_well", "step_potential", "barrier_transmission", "wkb_field_emission"});
  EXPECT_EQ(forms.size(), 4u);
  for (const ov::Json* form : forms) {
    const ov::Json* key = form->find("key");
    std::optional<ov::ask::DocQuestion> doc = ov::ask::build_doc_question(package, *form);
    ASSERT_TRUE(doc) << form->dump();
    for (const ov::ask::DocSlot& slot : doc->slots) {
      ASSERT_FALSE(slot.is_fixed()) << key->as_string() << " " << slot.symbol;
      EXPECT_EQ(slot.from_token().kind.type, ov::ask::SlotKind::Type::Text) << slot.symbol;
    }
    if (key->as_string() != "barrier_transmission") continue;
    ASSERT_EQ(doc->slots.size(), 4u);
    const char* units[] = {"eV", "eV", "nm", "kg"};
    for (std::size_t i = 0; i < 4; ++i) {
      const ov::ask::TokenSource& source = doc->slots[i].from_token();
      EXPECT_EQ(source.kind, ov::ask::SlotKind::text(units[i], false)) << doc->slots[i].symbol;
      ASSERT_LT(source.token + 1, doc->exact.size());
      EXPECT_TRUE(doc->exact[source.token + 1]) << doc->slots[i].symbol;
      EXPECT_FALSE(doc->exact[source.token]) << doc->slots[i].symbol;
    }
  }
}

}  // namespace
