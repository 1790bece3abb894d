// The particle in a box and the harmonic oscillator end to end through
// solve_json with the built-in model (values, refusals, internal errors), the
// bodies called directly where a request cannot reach them, the working
// precision around the forbidden-region probability, and the topic's
// documented questions and structured examples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "brellan/wells/box_oscillator.h"
#include "engine/ask/forms.h"
#include "engine/base/json.h"
#include "engine/core/answer.h"
#include "engine/core/pack.h"
#include "engine/mp/mpfloat.h"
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
using brellan::testing_doubles::kC;
using brellan::testing_doubles::kHbar;
using brellan::testing_doubles::kPi;
using brellan::testing_values::F;
using brellan::testing_values::I;

constexpr const char* kElectronBox = R"("m":"9.1093837139e-31 kg","L":"1 nm")";

INSTANTIATE_TEST_SUITE_P(
    WellsBoxOscillator, Solved,
    testing::Values(
        // Levels and transitions of a box.
        Case{"infinite_well_levels", R"({"m":"9.1093837139e-31 kg","L":"1 nm","n":1})",
             "E=6.02466739404e-20 E_eV=0.376030162105 E1_eV=0.376030162105 p=3.313035075e-25 wavelength=2e-09"},
        Case{"infinite_well_levels", R"({"m":"9.1093837139e-31 kg","L":"1 nm","n":3})",
             "E=5.42220065463e-19 E_eV=3.38427145894 E1_eV=0.376030162105 p=9.939105225e-25 "
             "wavelength=6.66666666667e-10"},
        Case{"infinite_well_levels", R"({"m":"9.1093837139e-31 kg","L":"1 nm","n":100000})",
             "E_eV=3760301621.05 E1_eV=0.376030162105 wavelength=2e-14"},
        Case{"infinite_well_transition", R"({"m":"9.1093837139e-31 kg","L":"1 nm","n_upper":2,"n_lower":1})",
             "E_photon_eV=1.12809048631 lam=1.09906253033e-06 lambda_nm=1099.06253033 f=272771066001000.0"},
        Case{"infinite_well_transition",
             R"({"m":"9.1093837139e-31 kg","L":"1 nm","n_upper":100000,"n_lower":99999})",
             "E_photon_eV=75205.6563908 lambda_nm=0.0164860203851"},
        // Probability of an interval and the spreads.
        Case{"infinite_well_probability", R"({"n":1,"L":"1 nm","x1":"0.25 nm","x2":"0.75 nm"})",
             "P=0.818309886184 classical=0.5"},
        Case{"infinite_well_probability", R"({"n":1,"L":"1 nm","x1":"0 nm","x2":"1 nm"})",
             "P=1.0 classical=1.0"},
        Case{"infinite_well_probability", R"({"n":100000,"L":"1 nm","x1":"0 nm","x2":"1 nm"})",
             "P=1.0 classical=1.0"},
        Case{"infinite_well_probability", R"({"n":2,"L":"1 nm","x1":"0 nm","x2":"0.5 nm"})",
             "P=0.5 classical=0.5"},
        // n pi x2 and x1 + x2 pass the largest double on the way.
        Case{"infinite_well_probability", R"({"n":1,"L":"1e308 m","x1":"0 m","x2":"1e308 m"})",
             "P=1.0 classical=1.0"},
        Case{"infinite_well_probability", R"({"n":3,"L":"1.5e308 m","x1":"1e308 m","x2":"1.5e308 m"})",
             "P=0.333333333333 classical=0.333333333333"},
        Case{"infinite_well_probability", R"({"n":1,"L":"1 m","x1":"0.5 m","x2":"0.5001 m"})",
             "P=0.00019999999342 classical=0.0001"},
        Case{"infinite_well_uncertainty", R"({"n":1,"L":"1 m"})",
             "x_mean=0.5 dx=0.180756027596 dx_over_L=0.180756027596 dp=3.313035075e-34 "
             "product_over_hbar=0.567861808387"},
        Case{"infinite_well_uncertainty", R"({"n":1,"L":"1 nm"})",
             "x_mean=5e-10 dx=1.80756027596e-10 dx_over_L=0.180756027596 product_over_hbar=0.567861808387"},
        Case{"infinite_well_uncertainty", R"({"n":100000,"L":"1 nm"})",
             "dx_over_L=0.288675134586 product_over_hbar=90689.968209"},
        // L^2 and dx dp leave the range of a double; the ratios do not (dp of
        // 3.3e-334 lies below it).
        Case{"infinite_well_uncertainty", R"({"n":1,"L":"1e-200 m"})",
             "dx=1.80756027596e-201 dx_over_L=0.180756027596 product_over_hbar=0.567861808387"},
        Case{"infinite_well_uncertainty", R"({"n":1,"L":"1e300 m"})",
             "dx=1.80756027596e+299 dx_over_L=0.180756027596 dp=0.0 product_over_hbar=0.567861808387"},
        // The oscillator.
        Case{"harmonic_oscillator_levels", R"({"m":"1.67262192595e-27 kg","omega":"1e14 rad/s","n":0})",
             "E=5.27285908823e-21 E_eV=0.0329105978475 E0_eV=0.0329105978475 spacing_eV=0.0658211956951 "
             "amplitude=2.51095649273e-11 dx=1.77551436327e-11"},
        Case{"harmonic_oscillator_levels", R"({"m":"1.67262192595e-27 kg","omega":"1e14 rad/s","n":3})",
             "E=3.69100136176e-20 E_eV=0.230374184933 E0_eV=0.0329105978475 spacing_eV=0.0658211956951 "
             "amplitude=6.64336643265e-11 dx=4.69756945444e-11"},
        // m omega beyond the range of a double, either way: the length unit
        // sqrt(hbar/(m omega)) is not.
        Case{"harmonic_oscillator_levels", R"({"m":"1e200 kg","omega":"1e200 rad/s","n":1})",
             "amplitude=1.77868362924e-217 dx=1.25771925582e-217"},
        Case{"harmonic_oscillator_levels", R"({"m":"1e-200 kg","omega":"1e-200 rad/s","n":0})",
             "E=5.27285908823e-235 E_eV=3.29105978475e-216 amplitude=1.02692347215e+183 dx=7.26144550915e+182"},
        Case{"harmonic_oscillator_forbidden_probability", R"({"n":0})",
             "P_forbidden=0.15729920705 P_allowed=0.84270079295 xi_turning=1.0"},
        Case{"harmonic_oscillator_forbidden_probability", R"({"n":1})",
             "P_forbidden=0.111610225095 P_allowed=0.888389774905 xi_turning=1.73205080757"},
        Case{"harmonic_oscillator_forbidden_probability", R"({"n":2})",
             "P_forbidden=0.0950694348857 P_allowed=0.904930565114 xi_turning=2.2360679775"},
        Case{"harmonic_oscillator_forbidden_probability", R"({"n":30})",
             "P_forbidden=0.0425009882611 P_allowed=0.957499011739 xi_turning=7.81024967591"},
        Case{"harmonic_oscillator_forbidden_probability", R"({"n":60})",
             "P_forbidden=0.0339323151547 P_allowed=0.966067684845 xi_turning=11.0"}));

constexpr const char* kLevels = "Energy levels of a particle in a box: the mass and the width must be positive.";
constexpr const char* kTransition =
    "Photon from a particle-in-a-box transition: the mass and the width must be positive.";
constexpr const char* kOrder =
    "Photon from a particle-in-a-box transition: the upper level must lie above the lower level.";
constexpr const char* kInterval = "Probability of finding a particle in part of a box: need 0 <= x1 < x2 <= L.";
constexpr const char* kSpread = "Position and momentum spread in a box: the width must be positive.";
constexpr const char* kOscillator =
    "Quantum harmonic oscillator levels: the mass and the angular frequency must be positive.";

INSTANTIATE_TEST_SUITE_P(
    WellsBoxOscillator, Refused,
    testing::Values(
        Case{"infinite_well_levels", R"({"m":"0 kg","L":"1 nm","n":1})", kLevels},
        Case{"infinite_well_levels", R"({"m":"-1 kg","L":"1 nm","n":1})", kLevels},
        Case{"infinite_well_levels", R"({"m":"9.1e-31 kg","L":"0 nm","n":1})", kLevels},
        Case{"infinite_well_levels", R"({"m":"9.1e-31 kg","L":"-1 nm","n":1})", kLevels},
        Case{"infinite_well_levels", R"({"m":"9.1e-31 kg","L":"1 nm","n":0})", "n: must be at least 1, got 0."},
        Case{"infinite_well_transition", R"({"m":"0 kg","L":"1 nm","n_upper":2,"n_lower":1})", kTransition},
        Case{"infinite_well_transition", R"({"m":"-1 kg","L":"1 nm","n_upper":2,"n_lower":3})", kTransition},
        Case{"infinite_well_transition", R"({"m":"9.1e-31 kg","L":"0 nm","n_upper":2,"n_lower":1})", kTransition},
        Case{"infinite_well_transition", R"({"m":"9.1e-31 kg","L":"-1 nm","n_upper":2,"n_lower":1})",
             kTransition},
        Case{"infinite_well_transition", R"({"m":"9.1e-31 kg","L":"1 nm","n_upper":1,"n_lower":2})",
             "n_upper: must be at least 2, got 1."},
        Case{"infinite_well_transition", R"({"m":"9.1e-31 kg","L":"1 nm","n_upper":2,"n_lower":3})", kOrder},
        Case{"infinite_well_transition", R"({"m":"9.1e-31 kg","L":"1 nm","n_upper":3,"n_lower":3})", kOrder},
        Case{"infinite_well_probability", R"({"n":1,"L":"1 nm","x1":"0.5 nm","x2":"0.5 nm"})", kInterval},
        Case{"infinite_well_probability", R"({"n":1,"L":"1 nm","x1":"0.75 nm","x2":"0.25 nm"})", kInterval},
        Case{"infinite_well_probability", R"({"n":1,"L":"1 nm","x1":"-0.1 nm","x2":"0.5 nm"})", kInterval},
        Case{"infinite_well_probability", R"({"n":1,"L":"1 nm","x1":"0.5 nm","x2":"1.1 nm"})", kInterval},
        Case{"infinite_well_probability", R"({"n":1,"L":"0 nm","x1":"0 nm","x2":"0 nm"})", kInterval},
        Case{"infinite_well_uncertainty", R"({"n":1,"L":"0 m"})", kSpread},
        Case{"infinite_well_uncertainty", R"({"n":1,"L":"-1 m"})", kSpread},
        Case{"infinite_well_uncertainty", R"({"n":0,"L":"1 nm"})", "n: must be at least 1, got 0."},
        Case{"harmonic_oscillator_levels", R"({"m":"1e-27 kg","omega":"-1e14 rad/s","n":0})", kOscillator},
        Case{"harmonic_oscillator_levels", R"({"m":"0 kg","omega":"1e14 rad/s","n":0})", kOscillator},
        Case{"harmonic_oscillator_levels", R"({"m":"1e-27 kg","omega":"0 rad/s","n":0})", kOscillator},
        Case{"harmonic_oscillator_forbidden_probability", R"({"n":100})", "n: must be at most 60, got 100."}));

TEST(WellsBoxOscillator, BoxLevelsAndPhotonsAgreeWithEachOther) {
  const ov::Json ground = ask("infinite_well_levels", std::string("{") + kElectronBox + R"(,"n":1})");
  const ov::Json third = ask("infinite_well_levels", std::string("{") + kElectronBox + R"(,"n":3})");
  const double E1 = number(ground, "E_eV");
  EXPECT_NEAR(E1, 0.376, 0.0005);
  EXPECT_EQ(output(ground, "E_eV"), output(ground, "E1_eV"));
  expect_digits(number(third, "E_eV"), 9 * E1, "nine times the ground state");
  EXPECT_EQ(output(third, "E1_eV"), output(ground, "E1_eV"));
  expect_digits(number(third, "p"), 3 * number(ground, "p"), "three times the momentum");
  expect_digits(number(third, "wavelength"), number(ground, "wavelength") / 3, "a third of the wavelength");

  const ov::Json photon =
      ask("infinite_well_transition", std::string("{") + kElectronBox + R"(,"n_upper":2,"n_lower":1})");
  expect_digits(number(photon, "E_photon_eV"), 3 * E1, "E2 - E1 = 3 E1");
  expect_digits(number(photon, "f") * number(photon, "lam"), kC, "f lambda = c");
  expect_digits(number(photon, "lambda_nm"), number(photon, "lam") * 1e9, "lambda in nm");
}

TEST(WellsBoxOscillator, SpreadsApproachTheClassicalBoxAndKeepAboveTheBound) {
  const ov::Json one = ask("infinite_well_uncertainty", R"({"n":1,"L":"1 m"})");
  expect_digits(number(one, "dp"), kPi * kHbar, "dp = pi hbar");
  expect_digits(number(one, "product_over_hbar"), kPi * number(one, "dx_over_L"), "pi dx/L");
  EXPECT_GT(number(one, "product_over_hbar"), 0.5);

  const ov::Json high = ask("infinite_well_uncertainty", R"({"n":100000,"L":"1 nm"})");
  EXPECT_NEAR(number(high, "dx_over_L"), 1 / std::sqrt(12.0), 1e-10);
  expect_digits(number(high, "product_over_hbar"), kPi * 100000 * number(high, "dx_over_L"), "pi n dx/L");
}

TEST(WellsBoxOscillator, OscillatorLevelsScaleWithTheLevel) {
  const std::string proton = R"({"m":"1.67262192595e-27 kg","omega":"1e14 rad/s","n":)";
  const ov::Json zero = ask("harmonic_oscillator_levels", proton + "0}");
  const ov::Json three = ask("harmonic_oscillator_levels", proton + "3}");
  EXPECT_EQ(output(zero, "E_eV"), output(zero, "E0_eV"));
  expect_digits(number(zero, "E_eV"), number(zero, "spacing_eV") / 2, "half the spacing");
  expect_digits(number(zero, "amplitude"), std::sqrt(2.0) * number(zero, "dx"), "A = sqrt(2) dx");
  expect_digits(number(three, "E_eV"), 7 * number(zero, "E_eV"), "seven times");
  expect_digits(number(three, "amplitude"), std::sqrt(7.0) * number(zero, "amplitude"), "amplitude");
  expect_digits(number(three, "dx"), std::sqrt(7.0) * number(zero, "dx"), "dx");
  for (const char* same : {"E0_eV", "spacing_eV"}) EXPECT_EQ(output(three, same), output(zero, same)) << same;
}

// Every level against a reference at 120 digits (mpmath: the exact Hermite
// coefficients with its own incomplete gamma function, checked by
// quadrature at n = 5 and 60), both probabilities to the 12 digits shown.
TEST(WellsBoxOscillator, ForbiddenProbabilityMatchesAFiftyDigitReference) {
  const struct {
    const char* forbidden;
    const char* allowed;
  } rows[] = {
      {"0.15729920705028513066", "0.84270079294971486934"},
      {"0.11161022509471255998", "0.88838977490528744002"},
      {"0.095069434885726309619", "0.90493056511427369038"},
      {"0.085482864393264040448", "0.91451713560673595955"},
      {"0.078926351056324588152", "0.92107364894367541185"},
      {"0.074034237066132948726", "0.92596576293386705127"},
      {"0.070180928105062439828", "0.92981907189493756017"},
      {"0.067031278790701870593", "0.93296872120929812941"},
      {"0.064386340281806193573", "0.93561365971819380643"},
      {"0.062119077324407725003", "0.937880922675592275"},
      {"0.060143814490571855433", "0.93985618550942814457"},
      {"0.058400255297394593442", "0.94159974470260540656"},
      {"0.056844489174645466703", "0.9431555108253545333"},
      {"0.055443629098852292421", "0.94455637090114770758"},
      {"0.054172460072215391445", "0.94582753992778460855"},
      {"0.053011260989504391267", "0.94698873901049560873"},
      {"0.051944341663882010307", "0.94805565833611798969"},
      {"0.050959032098682991792", "0.94904096790131700821"},
      {"0.05004496694559983713", "0.94995503305440016287"},
      {"0.04919356800623772564", "0.95080643199376227436"},
      {"0.048397662846232382083", "0.95160233715376761792"},
      {"0.047651198974618100654", "0.95234880102538189935"},
      {"0.046949026407442959353", "0.95305097359255704065"},
      {"0.046286730006803371954", "0.95371326999319662805"},
      {"0.04566049861172177097", "0.95433950138827822903"},
      {"0.045067021745788693551", "0.95493297825421130645"},
      {"0.044503407258768397452", "0.95549659274123160255"},
      {"0.043967115045263255005", "0.95603288495473674499"},
      {"0.043455903242877779122", "0.95654409675712222088"},
      {"0.042967784213118151544", "0.95703221578688184846"},
      {"0.042500988261105506726", "0.95749901173889449327"},
      {"0.042053933529095453683", "0.95794606647090454632"},
      {"0.04162520085409050282", "0.95837479914590949718"},
      {"0.0412135126461832466", "0.9587864873538167534"},
      {"0.040817715045894867969", "0.95918228495410513203"},
      {"0.040436762772798144141", "0.95956323722720185586"},
      {"0.040069706196380833542", "0.95993029380361916646"},
      {"0.03971568025226407633", "0.96028431974773592367"},
      {"0.039373894899002072595", "0.9606261051009979274"},
      {"0.0390436268675151559", "0.9609563731324848441"},
      {"0.038724212500288514302", "0.9612757874997114857"},
      {"0.038415041513457342874", "0.96158495848654265713"},
      {"0.038115551543801792371", "0.96188444845619820763"},
      {"0.037825223366018687262", "0.96217477663398131274"},
      {"0.037543576684592424482", "0.96245642331540757552"},
      {"0.03727016642005848496", "0.96272983357994151504"},
      {"0.037004579422141674307", "0.96299542057785832569"},
      {"0.036746431552706291502", "0.9632535684472937085"},
      {"0.036495365090108274359", "0.96350463490989172564"},
      {"0.036251046413730971552", "0.96374895358626902845"},
      {"0.036013163933487503206", "0.96398683606651249679"},
      {"0.035781426234100099765", "0.96421857376589990024"},
      {"0.035555560408194019647", "0.96444443959180598035"},
      {"0.035335310555810655863", "0.96466468944418934414"},
      {"0.035120436430964635982", "0.96487956356903536402"},
      {"0.034910712218435309325", "0.96508928778156469068"},
      {"0.034705925426169297344", "0.96529407457383070266"},
      {"0.034505875880539485024", "0.96549412411946051498"},
      {"0.034310374813307746839", "0.96568962518669225316"},
      {"0.034119244030515779825", "0.96588075596948422017"},
      {"0.033932315154715424614", "0.96606768484528457539"}
  };
  for (int n = 0; n <= 60; ++n) {
    const ov::Json a = ask("harmonic_oscillator_forbidden_probability", R"({"n":)" + std::to_string(n) + "}");
    ASSERT_EQ(outcome(a), "SOLVED") << n;
    EXPECT_EQ(twelve_digits(number(a, "P_forbidden")), twelve_digits(reference(rows[n].forbidden))) << n;
    EXPECT_EQ(twelve_digits(number(a, "P_allowed")), twelve_digits(reference(rows[n].allowed))) << n;
  }
}

// Over the whole range the two probabilities stay probabilities, add up to
// one, and the forbidden one falls as the level rises.
TEST(WellsBoxOscillator, ForbiddenProbabilityOverTheWholeRange) {
  double previous = 1.0;
  for (int n = 0; n <= 60; ++n) {
    const ov::Json a = ask("harmonic_oscillator_forbidden_probability", R"({"n":)" + std::to_string(n) + "}");
    ASSERT_EQ(outcome(a), "SOLVED") << n;
    const double forbidden = number(a, "P_forbidden"), allowed = number(a, "P_allowed");
    EXPECT_GE(forbidden, 0.0) << n;
    EXPECT_LE(allowed, 1.0) << n;
    EXPECT_NEAR(forbidden + allowed, 1.0, 1e-11) << n;
    EXPECT_LT(forbidden, previous) << n;
    previous = forbidden;
    expect_digits(number(a, "xi_turning"), std::sqrt(2.0 * n + 1), "turning point");
  }
  // erf(sqrt 3) - 2 sqrt(3/pi) e^-3 inside at n = 1.
  const double inside = std::erf(std::sqrt(3.0)) - 2 * std::sqrt(3 / kPi) * std::exp(-3.0);
  expect_digits(number(ask("harmonic_oscillator_forbidden_probability", R"({"n":1})"), "P_allowed"), inside, "n = 1");
}

TEST(WellsBoxOscillator, ResultsBeyondTheDoublesAreRefused) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      // A huge mass makes the photon energy 1e-349 J and its wavelength pass
      // the largest double.
      {"infinite_well_transition", R"({"m":"1e300 kg","L":"1 nm","n_upper":2,"n_lower":1})",
       "Photon from a particle-in-a-box transition: the result is beyond the range of numbers this program "
       "computes with (about 1.8e308); try less extreme inputs."},
      // The energy itself passes the largest double.
      {"infinite_well_levels", R"({"m":"9.1e-31 kg","L":"1e-300 m","n":1})",
       "Energy levels of a particle in a box: the result is beyond the range of numbers this program computes with "
       "(about 1.8e308); try less extreme inputs."},
  };
  for (const auto& [key, inputs, refusal] : cases) EXPECT_EQ(message(ask(key, inputs)), refusal) << key;
}

INSTANTIATE_TEST_SUITE_P(
    WellsBoxOscillator, Fails,
    testing::Values(Failing{R"({"key":"harmonic_oscillator_levels","inputs":{"m":"1e-27 kg","n":0}})", "NEEDS_INPUT",
                            "harmonic_oscillator_levels needs omega (angular frequency). "
                            "Example: solve('harmonic_oscillator_levels', m='1.67262e-27 kg', omega='1e+14 rad/s', n=0)."},
                    Failing{R"({"key":"harmonic_oscillator_forbidden_probability","inputs":{}})", "NEEDS_INPUT",
                            "harmonic_oscillator_forbidden_probability needs n (quantum number (0 to 60)). "
                            "Example: solve('harmonic_oscillator_forbidden_probability', n=0)."}));

// Inputs no request can carry, straight into the dispatcher: a NaN in the
// interval fails its chain and is refused; a NaN mass or an infinite width
// passes the positivity tests and ends in outputs whose digits no bound
// shows, which are no answer.
TEST(WellsBoxOscillator, NotANumberAndInfiniteInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  using In = ov::CoercedInput;
  using Kind = ov::NativeOutcome::Kind;

  const ov::NativeOutcome interval = dispatch(
      "infinite_well_probability", {{"n", In::integer(1)}, {"L", In::number(1e-9)}, {"x1", In::number(nan)},
                                    {"x2", In::number(5e-10)}});
  EXPECT_EQ(interval.kind, Kind::Refused);
  EXPECT_EQ(interval.message, "need 0 <= x1 < x2 <= L");

  const std::vector<std::pair<const char*, std::vector<std::pair<const char*, In>>>> unconfirmed = {
      {"infinite_well_levels", {{"m", In::number(nan)}, {"L", In::number(1e-9)}, {"n", In::integer(1)}}},
      {"infinite_well_transition",
       {{"m", In::number(9.1e-31)}, {"L", In::number(nan)}, {"n_upper", In::integer(2)}, {"n_lower", In::integer(1)}}},
      {"infinite_well_uncertainty", {{"n", In::integer(1)}, {"L", In::number(inf)}}},
      {"harmonic_oscillator_levels", {{"m", In::number(nan)}, {"omega", In::number(1e14)}, {"n", In::integer(0)}}},
  };
  for (const auto& [key, inputs] : unconfirmed) expect_no_answer(key, inputs);
}

// The checks the engine's input limits make before any body runs.
TEST(WellsBoxOscillator, BodiesRefuseWhatTheLimitsStopFirst) {
  using namespace brellan;
  EXPECT_EQ(message_of(infinite_well_levels_body(F(9.1e-31), F(1e-9), I(0))), "n must be a positive whole number");
  EXPECT_EQ(message_of(infinite_well_probability_body(I(0), F(1e-9), F(0.0), F(1e-9))),
            "n must be a positive whole number");
  EXPECT_EQ(message_of(infinite_well_uncertainty_body(I(0), F(-1.0))), "n must be a positive whole number");
  EXPECT_EQ(message_of(infinite_well_transition_body(F(9.1e-31), F(1e-9), I(2), I(0))),
            "n_lower must be a positive whole number");
  // The width comes before the level in the transition.
  EXPECT_EQ(message_of(infinite_well_transition_body(F(9.1e-31), F(0.0), I(2), I(0))),
            "the mass and the width must be positive");
  EXPECT_EQ(message_of(harmonic_oscillator_levels_body(F(1e-27), F(1e14), I(-1))), "n must be a whole number >= 0");
  EXPECT_EQ(message_of(harmonic_oscillator_levels_body(F(0.0), F(1e14), I(-1))),
            "the mass and the angular frequency must be positive");
  for (std::int64_t n : {61, -1})
    EXPECT_EQ(message_of(harmonic_oscillator_forbidden_probability_body(I(n))), "n must be a whole number from 0 to 60")
        << n;
  const ov::PyResult real = harmonic_oscillator_forbidden_probability_body(F(2.0));
  ASSERT_FALSE(real.ok());
  EXPECT_EQ(real.error().kind, ov::PyErrorKind::Type);
  EXPECT_EQ(real.error().message, "an integer is required");
}

// Narrow intervals at the walls and at the nodes of a level, where P is of
// the size of a^3 and a - sin(a) or sin(n pi x/L) alone would cancel: each
// P against mpmath at 500 digits from the same doubles, (x2 - x1)/L -
// (sin(2 n pi x2/L) - sin(2 n pi x1/L))/(2 n pi).
TEST(WellsBoxOscillator, ProbabilityNearTheWallsAndNodesMatchesAReference) {
  const struct {
    const char* inputs;
    const char* P;
  } rows[] = {
      // A thousandth of the box at the first wall, typed in nm.
      {R"({"n":1,"L":"1 nm","x1":"0 nm","x2":"0.001 nm"})", "6.57972327952631e-9"},
      // The same at the far wall, whose sines are those of nearly pi.
      {R"({"n":1,"L":1e-9,"x1":9.99e-10,"x2":1e-9})", "6.57972327952828e-9"},
      // a = 0.0013, just past where the series once gave way to a - sin(a).
      {R"({"n":1,"L":1,"x1":0,"x2":0.0004})", "4.21102988117287e-10"},
      // a = 0.001 exactly (L = pi).
      {R"({"n":1,"L":3.141592653589793,"x1":0,"x2":0.001})", "2.1220654834788e-10"},
      // a = 0.94 and 1.005, either side of the series' end.
      {R"({"n":1,"L":1,"x1":0,"x2":0.3})", "0.148634654271869"},
      {R"({"n":1,"L":1,"x1":0,"x2":0.32})", "0.175992301956763"},
      // The highest level at either wall: its sines are of up to n pi.
      {R"({"n":100000,"L":1e-9,"x1":0,"x2":1e-17})", "6.57972327952631e-14"},
      {R"({"n":100000,"L":1e-9,"x1":9.9999999e-10,"x2":1e-9})", "6.57972336745777e-14"},
      // Around the node in the middle of level 2 and the one at a third of
      // level 3.
      {R"({"n":2,"L":1e-9,"x1":4.999e-10,"x2":5.001e-10})", "5.2637885982989e-11"},
      {R"({"n":3,"L":1,"x1":0.3333333333333333,"x2":0.33333333433333334})", "5.92176279566468e-26"},
      // The last double below the far wall.
      {R"({"n":1,"L":1,"x1":0.9999999999999999,"x2":1})", "9.00407649136717e-48"},
      // a^3 below the normal doubles: P is its nearest double.
      {R"({"n":1,"L":1,"x1":0,"x2":1e-103})", "6.5797362673929e-309"},
  };
  for (const auto& r : rows) {
    const ov::Json a = ask("infinite_well_probability", r.inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << r.inputs;
    EXPECT_EQ(twelve_digits(number(a, "P")), twelve_digits(reference(r.P))) << r.inputs;
  }
}

// The forbidden-region probability raises the working precision to 169 bits
// and leaves the caller's precision in place on every way out: a refusal, a
// result, an error inside the multiprecision steps (the work limit running
// out there) and a Float level that the wrapper reports as not computed.
TEST(WellsBoxOscillator, ForbiddenProbabilityRestoresTheWorkingPrecision) {
  using brellan::harmonic_oscillator_forbidden_probability_body;
  const std::uint64_t before = ov::get_precision();
  struct Restore {
    std::uint64_t bits;
    ~Restore() { ov::set_precision(bits); }
  } restore{before};
  ov::set_precision(80);

  EXPECT_FALSE(harmonic_oscillator_forbidden_probability_body(I(61)).ok());
  EXPECT_EQ(ov::get_precision(), 80u);

  const std::uint64_t start = ov::WORK_COUNT;
  ASSERT_TRUE(harmonic_oscillator_forbidden_probability_body(I(60)).ok());
  EXPECT_EQ(ov::get_precision(), 80u);
  const std::uint64_t units = ov::WORK_COUNT - start;

  {
    // The last 20 units fall among the incomplete gamma terms and the norm.
    ov::WorkBudget budget(units - 20);
    const ov::PyResult r = harmonic_oscillator_forbidden_probability_body(I(60));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "work limit");
    EXPECT_EQ(ov::get_precision(), 80u);
  }

  ov::ArgMap args;
  args.emplace("n", ov::CoercedInput::number(2.0));
  EXPECT_EQ(brellan::native_dispatch("harmonic_oscillator_forbidden_probability", args).kind,
            ov::NativeOutcome::Kind::NotComputed);
  EXPECT_EQ(ov::get_precision(), 80u);
}

TEST(WellsBoxOscillator, SixDocumentedQuestions) {
  EXPECT_EQ(forms_of({"infinite_well_levels", "infinite_well_transition", "infinite_well_probability",
                      "infinite_well_uncertainty", "harmonic_oscillator_levels",
                      "harmonic_oscillator_forbidden_probability"})
                .size(),
            6u);
}

TEST(WellsBoxOscillator, OscillatorQuestionReadsUnitsAndALevel) {
  const ov::Package& package = brellan::get_model().package;
  for (const ov::Json& form : package.forms) {
    const ov::Json* key = form.find("key");
    if (!key || key->as_string() != "harmonic_oscillator_levels") continue;
    std::optional<ov::ask::DocQuestion> doc = ov::ask::build_doc_question(package, form);
    ASSERT_TRUE(doc && doc->slots.size() == 3);
    const ov::ask::SlotKind kinds[] = {ov::ask::SlotKind::text("kg", false), ov::ask::SlotKind::text("rad/s", false),
                                       ov::ask::SlotKind::number(true)};
    for (int i = 0; i < 3; ++i) {
      ASSERT_FALSE(doc->slots[i].is_fixed()) << doc->slots[i].symbol;
      EXPECT_EQ(doc->slots[i].from_token().kind, kinds[i]) << doc->slots[i].symbol;
    }
    return;
  }
  FAIL() << "no oscillator form";
}

}  // namespace

// Sixty: the Hermite coefficients and the integral run on plain numbers, and
// every step still counts as the script operations it stands for.
TEST(WellsBoxOscillator, ForbiddenProbabilityChargesItsOperations) {
  const std::uint64_t before = ov::WORK_COUNT;
  ASSERT_TRUE(brellan::harmonic_oscillator_forbidden_probability_body(Value::from_int(60)).ok());
  EXPECT_EQ(ov::WORK_COUNT - before, 16668u);
}
