// The hydrogen atom end to end through solve_json with the built-in model
// (values, refusals, internal errors), the bodies called directly where a
// request cannot reach them, the working precision of the radial
// probability, the per-thread series table and the documented questions.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "brellan/atomic/hydrogen.h"
#include "brellan/shared/run_state.h"
#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "engine/ask/forms.h"
#include "engine/base/json.h"
#include "engine/core/pack.h"
#include "engine/mp/mpfloat.h"
#include "engine/script/builtins.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/doubles.h"
#include "tests/brellan/reference_digits.h"
#include "tests/brellan/solve_cases.h"

namespace {

using namespace brellan::testing_cases;
using ov::Value;
using brellan::testing_doubles::kC;
using brellan::testing_doubles::kEV;
using brellan::testing_doubles::kH;

// These values are independent of the bodies under test: the Bohr test builds its expected numbers
// from them. The Rydberg constant times h c over the electron volt gives 13.6057 eV, and kAlpha
// times c gives 2187691 m/s.
constexpr double kRinf = 10973731.568157;
// The Bohr test compares this with the reported radius for exact equality, so the literal has to
// name the very double that the body returns for Z = 1, n = 1. It also sets the radius of 900 Bohr
// radii in the circular-state test.
constexpr double kA0 = 5.29177210544e-11;
constexpr double kAlpha = 0.0072973525643;

// Each row holds a procedure key, its inputs as JSON and the outputs it pins as name=value pairs;
// a row may pin only some of them, as the second Bohr row leaves out v. The numbers follow from
// the closed formulas: for Z = 137, n = 1000 the energy is -13.605693123 * 137^2 / 1000^2 =
// -0.255365 eV, and the drop from 3 to 2 gives 13.605693123 * (1/4 - 1/9) = 1.889680 eV.
INSTANTIATE_TEST_SUITE_P(
    Hydrogen, Solved,
    testing::Values(
        // Bohr levels.
        Case{"bohr_energy_level", R"({"Z":1,"n":1})",
             "E_eV=-13.605693123 E=-2.1798723611e-18 ionization_eV=13.605693123 r=5.29177210544e-11 "
             "r_nm=0.0529177210544 v=2187691.26214"},
        Case{"bohr_energy_level", R"({"Z":1,"n":2})",
             "E_eV=-3.40142328075 ionization_eV=3.40142328075 r=2.11670884218e-10 r_nm=0.211670884218"},
        Case{"bohr_energy_level", R"({"Z":137,"n":1000})", "E_eV=-0.255365254225 r=3.86260737623e-07"},
        // Transitions.
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":3,"n_lower":2})",
             "E_photon_eV=1.88967960042 lam=6.56112276419e-07 lambda_nm=656.112276419 f=456922494479000.0 "
             "series=\"Balmer\""},
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":2,"n_lower":1})",
             "lambda_nm=121.502273411 series=\"Lyman\""},
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":5,"n_lower":3})", "series=\"Paschen\""},
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":6,"n_lower":4})", "series=\"Brackett\""},
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":6,"n_lower":5})", "series=\"Pfund\""},
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":7,"n_lower":6})", "series=\"Humphreys\""},
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":8,"n_lower":7})", "lambda_nm=19051.5564708"},
        Case{"hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":3,"n_lower":2,"M_u":1.00727646688})",
             "E_photon_eV=1.88865100893 lambda_nm=656.469606333 series=\"Balmer\" mu_ratio=0.999455679425"},
        Case{"hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":3,"n_lower":2,"M_u":2.013553})",
             "lambda_nm=656.291030102 mu_ratio=0.999727630466"},
        // Tiny nuclei: the mass in kilograms, or h c sigma, lies below the normal
        // doubles on the way to an energy that is a normal double.
        Case{"hydrogen_transition_reduced_mass", R"({"Z":137,"n_upper":1000,"n_lower":999,"M_u":1e-299})",
             "E_photon_eV=9.32403134933e-300 f=2.25454074956e-285 mu_ratio=1.82288848628e-296"},
        Case{"hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":3,"n_lower":2,"M_u":2.2250738585072014e-308})",
             "E_photon_eV=7.66465670822e-305 lambda_nm=1.61760928314e+307 mu_ratio=4.0560615178e-305"},
        // Radial probabilities: 1 - 5 e^-2, 1 - 13 e^-4, the far and the near limits.
        Case{"hydrogen_radial_probability", R"({"n":1,"l":0,"Z":1,"R":"52.9177210544 pm"})",
             "P_inside=0.323323583817 P_outside=0.676676416183 R_a0=1.0"},
        Case{"hydrogen_radial_probability", R"({"n":1,"l":0,"Z":2,"R":"52.9177210544 pm"})",
             "P_inside=0.761896694446 P_outside=0.238103305554 R_a0=1.0"},
        Case{"hydrogen_radial_probability", R"({"n":1,"l":0,"Z":1,"R":"1 m"})", "P_inside=1.0 P_outside=0.0"},
        Case{"hydrogen_radial_probability", R"({"n":1,"l":0,"Z":1,"R":"1e-20 m"})",
             "P_inside=8.9977793419e-30 P_outside=1.0"},
        // Radial expectation values, every value a Float.
        Case{"hydrogen_radial_expectations", R"({"n":1,"l":0,"Z":1})",
             "r_mean_a0=1.5 r2_mean_a0sq=3.0 inv_r_mean_per_a0=1.0 r_mean=7.93765815816e-11 dr_a0=0.866025403784"},
        Case{"hydrogen_radial_expectations", R"({"n":2,"l":1,"Z":1})",
             "r_mean_a0=5.0 r2_mean_a0sq=30.0 inv_r_mean_per_a0=0.25 r_mean=2.64588605272e-10 dr_a0=2.2360679775"},
        Case{"hydrogen_radial_expectations", R"({"n":3,"l":2,"Z":2})",
             "r_mean_a0=5.25 r2_mean_a0sq=31.5 inv_r_mean_per_a0=0.222222222222 r_mean=2.77818035536e-10 "
             "dr_a0=1.9843134833"},
        Case{"hydrogen_radial_expectations", R"({"n":1000,"l":999,"Z":1})",
             "r_mean_a0=1000500.0 r2_mean_a0sq=1001500500000.0 inv_r_mean_per_a0=1e-06"},
        // The spread where l = n - 1 and n is large: <r^2> - <r>^2 is about
        // 1/2000 of each, so the difference of the rounded two lost the
        // twelfth digit (references sqrt(n^2 (n^2 + 2) - l^2 (l + 1)^2) / 2Z
        // at 50 digits).
        Case{"hydrogen_radial_expectations", R"({"n":997,"l":996,"Z":29})", "dr_a0=767.783217235"},
        Case{"hydrogen_radial_expectations", R"({"n":793,"l":792,"Z":3})", "dr_a0=5265.14577987"},
        Case{"hydrogen_radial_expectations", R"({"n":884,"l":883,"Z":3})", "dr_a0=6196.7636356"},
        // Moseley's law.
        Case{"moseley_k_alpha", R"({"Z":29})",
             "E_keV=8.00014755632 lam=1.54977389555e-10 lambda_nm=0.154977389555 lambda_pm=154.977389555 "
             "f=1.93442707263e+18"}));

// Two kinds of refusal appear here. A message that opens with a symbol, such as "n: must be at
// least 1", comes from the limits on a single input; one that opens with the procedure's title
// comes from a rule of the procedure itself. Rows with two bad inputs pin the order of the checks:
// M_u = 0 with inverted levels reports the mass, and l = 6 with a negative radius reports the
// quantum number.
INSTANTIATE_TEST_SUITE_P(
    Hydrogen, Refused,
    testing::Values(
        Case{"bohr_energy_level", R"({"Z":1,"n":0})", "n: must be at least 1, got 0."},
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":2,"n_lower":3})",
             "Photon from a hydrogen-like transition (Rydberg formula): "
             "the upper level must lie above the lower level (n_upper > n_lower)."},
        Case{"hydrogen_transition", R"({"Z":1,"n_upper":3,"n_lower":3})",
             "Photon from a hydrogen-like transition (Rydberg formula): "
             "the upper level must lie above the lower level (n_upper > n_lower)."},
        Case{"hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":3,"n_lower":2,"M_u":0})",
             "Hydrogen-like transition with the reduced-mass correction: the nuclear mass must be positive."},
        Case{"hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":2,"n_lower":3,"M_u":0})",
             "Hydrogen-like transition with the reduced-mass correction: the nuclear mass must be positive."},
        Case{"hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":2,"n_lower":3,"M_u":1.00727646688})",
             "Hydrogen-like transition with the reduced-mass correction: "
             "the upper level must lie above the lower level (n_upper > n_lower)."},
        // A nucleus typed below the subnormals: the line's wavelength lies
        // beyond the doubles (the reason), not a division by zero by a mass
        // ratio rounded to 0.
        Case{"hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":3,"n_lower":2,"M_u":"7e-397"})",
             "Hydrogen-like transition with the reduced-mass correction: the result is beyond the range of numbers "
             "this program computes with (about 1.8e308); try less extreme inputs."},
        Case{"hydrogen_radial_probability", R"({"n":1,"l":0,"Z":1,"R":"0 pm"})",
             "Probability of finding the electron within a radius: the radius must be positive."},
        Case{"hydrogen_radial_probability", R"({"n":1,"l":0,"Z":1,"R":"-5 pm"})",
             "Probability of finding the electron within a radius: the radius must be positive."},
        Case{"hydrogen_radial_probability", R"({"n":1,"l":1,"Z":1,"R":"50 pm"})",
             "Probability of finding the electron within a radius: "
             "the orbital quantum number must satisfy 0 <= l <= n - 1."},
        Case{"hydrogen_radial_probability", R"({"n":1,"l":6,"Z":1,"R":"-5 pm"})",
             "Probability of finding the electron within a radius: "
             "the orbital quantum number must satisfy 0 <= l <= n - 1."},
        Case{"hydrogen_radial_probability", R"({"n":30,"l":30,"Z":1,"R":"50 pm"})", "l: must be at most 29, got 30."},
        Case{"hydrogen_radial_expectations", R"({"n":2,"l":2,"Z":1})",
             "Radial expectation values of a hydrogen-like state: "
             "the orbital quantum number must satisfy 0 <= l <= n - 1."},
        Case{"moseley_k_alpha", R"({"Z":1})", "Z: must be at least 2, got 1."}));

// The ground state is checked against the constants, and other states against the ground state:
// the energy goes as Z^2/n^2, the radius as n^2/Z and the speed as Z/n. A wrong power of Z or n
// therefore shows up even where the ground state is right.
TEST(Hydrogen, BohrLevelsScaleAsTheModelSays) {
  ov::Json ground = ask("bohr_energy_level", R"({"Z":1,"n":1})");
  const double E1 = number(ground, "E_eV"), r1 = number(ground, "r"), v1 = number(ground, "v");
  expect_digits(E1, -kRinf * kH * kC / kEV, "Rydberg energy");
  expect_digits(v1, kAlpha * kC, "alpha c");
  EXPECT_EQ(r1, kA0);
  // Exact equality, not a tolerance: the ionization energy must be the same double as the level
  // energy with its sign turned.
  EXPECT_EQ(number(ground, "ionization_eV"), -E1);

  struct Level {
    const char* inputs;
    double energy, radius, speed;  // against Z = 1, n = 1
  };
  // The second level changes Z and n together, so that the two powers are tested against each
  // other: Z = 2, n = 3 gives 4/9 of the energy, 9/2 = 4.5 times the radius and 2/3 of the speed.
  for (const Level& l : {Level{R"({"Z":1,"n":2})", 0.25, 4.0, 0.5}, Level{R"({"Z":2,"n":3})", 4.0 / 9, 4.5, 2.0 / 3}}) {
    ov::Json a = ask("bohr_energy_level", l.inputs);
    expect_digits(number(a, "E_eV"), l.energy * E1, l.inputs);
    expect_digits(number(a, "r"), l.radius * r1, l.inputs);
    expect_digits(number(a, "r_nm"), l.radius * r1 * 1e9, l.inputs);
    expect_digits(number(a, "v"), l.speed * v1, l.inputs);
    EXPECT_EQ(number(a, "ionization_eV"), -number(a, "E_eV"));
  }
}

// The outputs of one answer are checked against each other through E lambda = h c and f lambda =
// c, which catches a unit slip in one output that a comparison with another answer would carry
// along on both sides.
TEST(Hydrogen, TransitionPhotonsAgreeWithTheirDefinitions) {
  ov::Json balmer = ask("hydrogen_transition", R"({"Z":1,"n_upper":3,"n_lower":2})");
  // A loose check against the familiar wavelength of the line. The computed 656.112 nm lies 0.012
  // from 656.1, well within the 0.1 allowed; the tight comparisons follow.
  EXPECT_NEAR(number(balmer, "lambda_nm"), 656.1, 0.1);
  // The energy is in electron volts and the wavelength in nanometres, hence the division by kEV
  // and the factor 1e9: 1.88968 * 656.112 = 1239.84 eV nm.
  expect_digits(number(balmer, "E_photon_eV") * number(balmer, "lambda_nm"), kH * kC / kEV * 1e9, "E lambda");
  expect_digits(number(balmer, "f") * number(balmer, "lam"), kC, "f lambda");
  EXPECT_NEAR(number(ask("hydrogen_transition", R"({"Z":1,"n_upper":2,"n_lower":1})"), "lambda_nm"), 121.5, 0.05);

  // With the same two levels, Z = 2 multiplies the energy and the frequency by Z^2 = 4 and divides
  // both wavelengths by 4.
  ov::Json helium = ask("hydrogen_transition", R"({"Z":2,"n_upper":3,"n_lower":2})");
  for (const char* out : {"E_photon_eV", "f"}) expect_digits(number(helium, out), 4 * number(balmer, out), out);
  for (const char* out : {"lam", "lambda_nm"}) expect_digits(number(helium, out), number(balmer, out) / 4, out);
}

TEST(Hydrogen, SeriesBeyondTheTableAreNamedByTheirLowerLevel) {
  // The expected text contains its own quotation marks because output() gives the value as JSON
  // text, where a string is quoted. The same form explains why numbers are compared elsewhere with
  // texts such as "900.0".
  EXPECT_EQ(output(ask("hydrogen_transition", R"({"Z":1,"n_upper":8,"n_lower":7})"), "series"), R"("ending at n = 7")");
  EXPECT_EQ(output(ask("hydrogen_transition", R"({"Z":3,"n_upper":1000,"n_lower":999})"), "series"),
            R"("ending at n = 999")");
  // The reduced-mass procedure has to name its series by the same rule; the mass changes the
  // wavelength but not the lower level that the name depends on.
  EXPECT_EQ(output(ask("hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":9,"n_lower":8,"M_u":4.0})"), "series"),
            R"("ending at n = 8")");
}

TEST(Hydrogen, ReducedMassLengthensTheLine) {
  // The plain transition treats the nucleus as infinitely heavy, so its wavelength is the limit
  // that the reduced-mass lines approach from above as the nucleus grows heavier.
  const double infinite = number(ask("hydrogen_transition", R"({"Z":1,"n_upper":3,"n_lower":2})"), "lambda_nm");
  ov::Json p = ask("hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":3,"n_lower":2,"M_u":1.00727646688})");
  ov::Json d = ask("hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":3,"n_lower":2,"M_u":2.013553})");
  // The ratio is M / (M + m_e), always below 1 for a finite positive mass and closer to 1 for a
  // heavier nucleus. That fixes the order tested below: proton ratio < deuteron ratio < 1.
  const double mu_p = number(p, "mu_ratio"), mu_d = number(d, "mu_ratio");
  EXPECT_LT(mu_p, 1.0);
  EXPECT_GT(mu_p, 0.999);
  EXPECT_GT(mu_d, mu_p);
  EXPECT_LT(mu_d, 1.0);
  // The photon energy is proportional to the ratio, so the wavelength is divided by it: 656.112276
  // / 0.999455679 = 656.469606 nm for the proton.
  expect_digits(number(p, "lambda_nm"), infinite / mu_p, "proton");
  EXPECT_GT(number(p, "lambda_nm"), number(d, "lambda_nm"));
  EXPECT_GT(number(d, "lambda_nm"), infinite);
}

// A mass ratio below the normal doubles reaches the photon as the number it
// is, not as its subnormal double of a few digits: f and the energy of the
// drop from 3 to 2 against mpmath at 50 digits.
TEST(Hydrogen, ReducedMassBelowTheNormalDoublesKeepsItsDigits) {
  // The body is called directly here, with levels 3 and 2 and the mass as a multiprecision number.
  // Through a request the mass 1e-320 is refused, since f = 8.33e-303 Hz means a wavelength c / f
  // of about 3.6e310 m, past the largest double.
  const Value Z = Value::from_int(1), upper = Value::from_int(3), lower = Value::from_int(2);
  struct Row {
    Value M_u;
    double f, E_photon_eV;
    const char* why;
  };
  // The reference for the first row belongs to the double nearest 1e-320, not to the decimal. That
  // double is 2024 steps of 2^-1074, about 9.99989e-321, which is why f is 8.32909e-303 and not
  // the 8.32919e-303 that an exact 1e-320 would give. In the second row f would be about 5.8e-379,
  // so both outputs are 0.0 as doubles.
  const Row rows[] = {
      {Value::from_float(1e-320), 8.32909481577335e-303, 3.44463683742098e-317,
       "a subnormal mass: the ratio 1.8e-317 had seven digits"},
      {ov::mpf_value(ov::mpf_from_decimal("7e-397", 160)), 0.0, 0.0,
       "typed below the subnormals: the ratio 1.3e-393 was 0, a division by zero"},
  };
  // The run on more bits that the route makes of them.
  const brellan::Route::Run run(true, 160);
  const ov::PrecisionScope precision;
  // The working precision is raised to the same 160 bits, about 48 decimal digits, that the masses
  // are built with, so the arithmetic in the body does not round them back to 53 bits.
  ov::set_precision(160);
  for (const Row& row : rows) {
    // Widening a double to 160 bits is exact, so the body receives the same value as the table
    // row. A mass that is already multiprecision goes through as it is; taking its double first
    // would turn 7e-397 into 0.
    const Value M_u = row.M_u.is_mpf() ? row.M_u : ov::mpf_value(ov::MpFloat::from_double(row.M_u.as_float(), 160));
    ov::PyResult d = brellan::hydrogen_transition_reduced_mass_body(Z, upper, lower, M_u);
    // This has to be an ASSERT: the lookups below read d.value(), which needs a result that
    // succeeded.
    ASSERT_TRUE(d.ok()) << row.why << ": " << d.error().message;
    auto at = [&](const char* key) { return ov::value_getitem(d.value(), ov::value_from_str(key)).value(); };
    expect_digits(at("f").as_float(), row.f, row.why);
    // The energy 3.44e-317 is itself subnormal and holds only about seven digits, so a comparison
    // to twelve would ask for more than the double can carry. The relative term, about 3e-328,
    // vanishes below the smallest double, and the 5e-324 leaves room for one subnormal step.
    EXPECT_NEAR(at("E_photon_eV").as_float(), row.E_photon_eV, 1e-11 * row.E_photon_eV + 5e-324) << row.why;
  }
}

// The K-alpha line is treated as the drop from 2 to 1 in the field of a charge Z - 1, so its
// energy goes as (Z - 1)^2. Copper gives 28^2 * 10.2043 eV = 8000.1 eV.
TEST(Hydrogen, MoseleyLineIsAScreenedLymanAlpha) {
  ov::Json copper = ask("moseley_k_alpha", R"({"Z":29})");
  EXPECT_NEAR(number(copper, "E_keV"), 8.0, 0.01);
  EXPECT_NEAR(number(copper, "lambda_nm"), 0.155, 0.001);

  // For Z = 2 the screened charge is 1, so every output must match hydrogen's own drop from 2 to
  // 1. The energy needs the factor 1000 because one procedure reports keV and the other eV.
  ov::Json helium = ask("moseley_k_alpha", R"({"Z":2})");
  ov::Json lyman = ask("hydrogen_transition", R"({"Z":1,"n_upper":2,"n_lower":1})");
  expect_digits(number(helium, "lam"), number(lyman, "lam"), "lam");
  expect_digits(number(helium, "f"), number(lyman, "f"), "f");
  expect_digits(number(helium, "E_keV") * 1000, number(lyman, "E_photon_eV"), "E");

  // At Z = 120 the screened charge is 119: the energy is 119^2 = 14161 times that of Z = 2, and
  // the wavelength is smaller by the same factor.
  ov::Json top = ask("moseley_k_alpha", R"({"Z":120})");
  expect_digits(number(top, "E_keV"), 119.0 * 119.0 * number(helium, "E_keV"), "E_keV");
  expect_digits(number(top, "lam"), number(helium, "lam") / (119.0 * 119.0), "lam");
  expect_digits(number(top, "lambda_pm"), number(top, "lam") * 1e12, "lambda_pm");
}

// P(61, 60), the regularised lower incomplete gamma function, from MPFR's
// upper one at 256 bits.
double regularised_p_61_60() {
  mpfr_t a, x, upper, whole;
  // MPFR's variadic init and clear functions read arguments until they meet a null pointer of type
  // mpfr_ptr, so the cast at the end of the list is part of the call. The matching clear below
  // must name the same four variables.
  mpfr_inits2(256, a, x, upper, whole, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_ui(a, 61, MPFR_RNDN);
  mpfr_set_ui(x, 60, MPFR_RNDN);
  // mpfr_gamma_inc gives the upper function, the integral from x to infinity. Dividing by the
  // whole gamma function and subtracting from 1 leaves the part below x. The upper share is about
  // 0.534, so the subtraction cancels next to nothing of the 256 bits.
  mpfr_gamma_inc(upper, a, x, MPFR_RNDN);
  mpfr_gamma(whole, a, MPFR_RNDN);
  mpfr_div(upper, upper, whole, MPFR_RNDN);
  mpfr_ui_sub(upper, 1, upper, MPFR_RNDN);
  const double p = mpfr_get_d(upper, MPFR_RNDN);
  mpfr_clears(a, x, upper, whole, static_cast<mpfr_ptr>(nullptr));
  return p;
}

// For l = n - 1 the radial function has no nodes and the density is a single term, r^(2n)
// e^(-2Zr/(n a0)). The probability within R is then P(2n + 1, 2ZR/(n a0)); n = 30 and R = 900 a0
// give the arguments 61 and 2 * 900 / 30 = 60.
TEST(Hydrogen, CircularStateIsAnIncompleteGammaFunction) {
  ov::Json a = ask("hydrogen_radial_probability",
                   R"({"n":30,"l":29,"Z":1,"R":")" + shortest(900 * kA0) + R"( m"})");
  ASSERT_EQ(outcome(a), "SOLVED") << a.dump();
  const double p = regularised_p_61_60();
  // The reference is checked against a known decimal first, so that a slip in the MPFR helper is
  // told apart from one in the procedure.
  EXPECT_NEAR(p, 0.465737527639, 1e-12);
  expect_digits(number(a, "P_inside"), p, "P(61, 60)");
  EXPECT_EQ(output(a, "R_a0"), "900.0");
}

// Thirty nodes: the terms of the sums exceed the result by many orders of
// magnitude, and the probability must still grow from 0 to 1.
TEST(Hydrogen, ManyNodesKeepTheProbabilityInRange) {
  // Starting at 0.0 lets the first radius go through the same comparison as the later ones: each
  // probability must be at least as large as the one before it.
  double previous = 0.0;
  // Twelve steps of sqrt(10) lead from 1e-12 to 1e-6 m, thirteen radii in all. The bound lies
  // slightly above 1e-6 because the repeated multiplication rounds, and a value a little over 1e-6
  // would otherwise drop the last radius.
  for (double R = 1e-12; R <= 1.0001e-6; R *= std::sqrt(10.0)) {
    ov::Json a = ask("hydrogen_radial_probability", R"({"n":30,"l":0,"Z":1,"R":")" + shortest(R) + R"( m"})");
    ASSERT_EQ(outcome(a), "SOLVED") << R;
    const double inside = number(a, "P_inside"), outside = number(a, "P_outside");
    EXPECT_GE(inside, 0.0) << R;
    EXPECT_LE(inside, 1.0) << R;
    // Equal values are allowed, since the probability saturates: for this state it already shows
    // as 1.0 at 3e-7 m, so the last radii cannot grow any further.
    EXPECT_GE(inside, previous) << R;
    EXPECT_NEAR(inside + outside, 1.0, 1e-11) << R;
    previous = inside;
  }
  // The last radius is about 18900 Bohr radii, far outside the outer turning point of the state at
  // 2 n^2 = 1800, so nearly all of the probability must lie within it.
  EXPECT_GT(previous, 0.99);
}

// Both probabilities against a reference at 90 digits (mpmath: the exact
// squared Laguerre coefficients with its own incomplete gamma functions,
// checked by quadrature), each to the 12 digits shown: a P_outside of 1e-35
// or 1e-18 keeps its digits, where one minus P_inside would lose them. The
// first rows are the worked example and the cases the probability beyond R
// once got wrong; the rest are drawn at random over the limits, with X from
// 1e-3 to past the outermost node.
TEST(Hydrogen, RadialProbabilitiesMatchAFiftyDigitReference) {
  // The references are strings because a double could not hold them all: one P_outside here is
  // 1.12e-16413952555, far below the smallest subnormal.
  struct Row {
    int n, l, Z;
    double R;
    const char* inside;
    const char* outside;
  };
  // Two rows can be checked by hand. For n = 1 and R = 1 m the exponent 2R/a0 is 3.78e10, and
  // e^(-3.78e10) is about 10^(-1.64e10), the size of the reference. The row n = 30, l = 29 with R
  // = 4.76e-8 m is the circular state at 900 Bohr radii, so its P_inside is P(61, 60) again.
  const Row rows[] = {
      {1, 0, 1, 5.29177210544e-11, "3.2332358381693654053e-1", "6.7667641618306345947e-1"},
      {12, 6, 100, 4.930658990534548e-10, "1.0", "2.5833580227636405106e-35"},
      {29, 18, 27, 5.1349493171715024e-09, "9.9999999999999999855e-1", "1.4507198993468004277e-18"},
      {30, 0, 1, 1e-08, "1.5249472087784009532e-2", "9.8475052791221599047e-1"},
      {30, 0, 1, 1e-11, "2.4985722537851792808e-7", "9.9999975014277462148e-1"},
      {30, 29, 1, 4.762594894896e-08, "4.6573752763904134991e-1", "5.3426247236095865009e-1"},
      {30, 0, 1, 3e-07, "1.0", "1.8367234780961178877e-77"},
      {20, 5, 137, 1e-09, "1.0", "1.453438869273721293e-55"},
      {5, 2, 1, 1e-20, "3.5249423557432472514e-74", "1.0"},
      {30, 10, 1, 4e-08, "1.4784921209401189601e-1", "8.5215078790598810399e-1"},
      {2, 1, 1, 1e-09, "9.9995879243398314896e-1", "4.1207566016851036528e-5"},
      {30, 0, 137, 1e-13, "5.7616436444805190109e-7", "9.9999942383563555195e-1"},
      {1, 0, 1, 1.0, "1.0", "1.1236616778036344357e-16413952555"},
      {10, 4, 40, 2.3242721202631274e-13, "2.3703404522139746535e-21", "1.0"},
      {26, 15, 120, 4.110682916391454e-09, "1.0", "6.2395201242291377425e-222"},
      {29, 1, 24, 9.356000493064192e-10, "5.8849180396766639317e-2", "9.4115081960323336068e-1"},
      {6, 1, 100, 2.840520709458528e-15, "1.7750085909357417893e-15", "9.9999999999999822499e-1"},
      {21, 0, 106, 6.375971853133234e-10, "9.9999999629441125254e-1", "3.7055887474579788542e-9"},
      {6, 1, 79, 5.023061501718851e-12, "1.5140729725295954375e-2", "9.8485927027470404562e-1"},
      {26, 21, 39, 4.322291269004686e-11, "2.4059191049989375407e-35", "1.0"},
      {18, 1, 28, 2.725977323456202e-08, "1.0", "1.7249670263789984429e-613"},
      {5, 0, 57, 8.571870592554047e-14, "7.3028202400068056863e-6", "9.9999269717975999319e-1"},
      {8, 4, 17, 2.5755165464801417e-09, "1.0", "2.7149992688597437861e-64"},
      {5, 2, 53, 1.957530813341142e-11, "1.7880711182788269391e-1", "8.2119288817211730609e-1"},
      {28, 6, 32, 5.0715605133612775e-11, "1.6577321044004772411e-3", "9.9834226789559952276e-1"},
      {26, 15, 94, 2.2606950237527956e-12, "7.1171347609636104214e-46", "1.0"},
      {27, 16, 25, 4.7732381515807e-14, "7.3293870421639036523e-129", "1.0"},
      {18, 2, 21, 2.872919154642898e-13, "2.510843474063992386e-14", "9.9999999999997489157e-1"},
      {13, 11, 81, 1.028066544528053e-11, "4.5414792678697061052e-16", "9.9999999999999954585e-1"},
      {13, 11, 100, 6.700202642156464e-12, "3.2473285633809797867e-18", "9.9999999999999999675e-1"},
      {27, 22, 44, 2.8395279781506447e-12, "1.4667485705890192356e-90", "1.0"},
      {11, 7, 20, 1.485964289693069e-11, "6.257402791217209618e-13", "9.9999999999937425972e-1"},
      {19, 12, 7, 4.428083789571365e-11, "4.1317456381400097547e-29", "1.0"},
      {17, 4, 29, 3.4998020419082687e-09, "1.0", "1.3461793736680379557e-49"},
      {8, 6, 23, 1.1525635497642364e-11, "7.1327500086179565181e-11", "9.9999999992867249991e-1"},
      {2, 1, 5, 1.3335760211167657e-12, "2.3835171307266634562e-7", "9.9999976164828692733e-1"},
      {4, 0, 53, 8.321186576356174e-11, "9.9999999576069654724e-1", "4.2393034527552907768e-9"},
      {6, 2, 108, 4.865384584980767e-11, "9.9926004621007360097e-1", "7.3995378992639902686e-4"},
      {5, 1, 1, 5.481713137339786e-11, "3.357155493424617006e-4", "9.996642844506575383e-1"},
      {28, 20, 63, 1.4869799252878106e-14, "2.2011886420457436891e-170", "1.0"},
      {24, 8, 122, 5.202011562513937e-10, "9.9062952646210869001e-1", "9.370473537891309987e-3"},
      {3, 0, 75, 5.591763102591154e-14, "2.1811772375182667545e-5", "9.9997818822762481733e-1"},
      {24, 17, 43, 1.6965524534464378e-08, "1.0", "5.3734233719945893621e-407"},
      {12, 4, 15, 1.8626442492638116e-13, "2.8694957901300265054e-27", "1.0"},
      {13, 7, 53, 9.765221347897389e-12, "2.649274086276380367e-9", "9.9999999735072591372e-1"},
      {27, 23, 49, 4.421666148827113e-11, "4.0826900945218869655e-37", "1.0"},
      {4, 1, 64, 3.8801122355584475e-15, "2.9515892485068878848e-15", "9.9999999999999704841e-1"},
      {18, 14, 27, 1.9266485582228146e-10, "1.5506553217088347154e-4", "9.9984493446782911653e-1"}
  };
  for (const Row& r : rows) {
    const std::string inputs = "{\"n\":" + std::to_string(r.n) + ",\"l\":" + std::to_string(r.l) +
                               ",\"Z\":" + std::to_string(r.Z) + ",\"R\":\"" + shortest(r.R) + " m\"}";
    ov::Json a = ask("hydrogen_radial_probability", inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << inputs;
    // Comparing the digits as shown makes the check relative at every scale. An absolute tolerance
    // of 1e-12 would accept 0 in place of 2.58e-35, which is just the loss this test is there to
    // catch.
    EXPECT_EQ(twelve_digits(number(a, "P_inside")), twelve_digits(reference(r.inside))) << inputs;
    EXPECT_EQ(twelve_digits(number(a, "P_outside")), twelve_digits(reference(r.outside))) << inputs;
    EXPECT_GE(number(a, "P_outside"), 0.0) << inputs;
  }
}

// The radius at the ends of the doubles: all within, or all beyond, with
// the other probability 0.0 rather than a rounding residue.
TEST(Hydrogen, RadialProbabilityAtTheEndsOfTheDoubles) {
  // The states cover one node-free s state, the largest n with l = 0 at high Z, and the largest n
  // with the largest l. Each fragment is only the inside of a JSON object; the braces and the
  // radius are added around it below.
  for (const char* nlZ : {R"("n":1,"l":0,"Z":1)", R"("n":30,"l":0,"Z":137)", R"("n":30,"l":29,"Z":1)"}) {
    ov::Json far = ask("hydrogen_radial_probability", std::string("{") + nlZ + R"(,"R":"1e300 m"})");
    ASSERT_EQ(outcome(far), "SOLVED") << nlZ;
    EXPECT_EQ(output(far, "P_inside"), "1.0") << nlZ;
    EXPECT_EQ(output(far, "P_outside"), "0.0") << nlZ;
    // This text is the smallest positive double. Near the nucleus the probability grows as R^(2l +
    // 3), so even for n = 1, l = 0 it is 4/3 (R/a0)^3, about 1e-939, and no double but 0.0 can
    // show it.
    ov::Json near = ask("hydrogen_radial_probability", std::string("{") + nlZ + R"(,"R":"4.9406564584124654e-324 m"})");
    ASSERT_EQ(outcome(near), "SOLVED") << nlZ;
    EXPECT_EQ(output(near, "P_inside"), "0.0") << nlZ;
    EXPECT_EQ(output(near, "P_outside"), "1.0") << nlZ;
  }
}

TEST(Hydrogen, ExpectationValuesAtTheTopOfTheLimitsAreFiniteFloats) {
  // The corners of the limits: the lowest and the highest l at n = 1000, each with the smallest
  // and the largest charge. The mean radius (3n^2 - l(l + 1)) / 2Z is 1000500 for l = 999, Z = 1
  // and 1500000 for l = 0.
  for (const char* inputs : {R"({"n":1000,"l":999,"Z":1})", R"({"n":1000,"l":0,"Z":1})",
                             R"({"n":1000,"l":999,"Z":137})", R"({"n":1000,"l":0,"Z":137})"}) {
    ov::Json a = ask("hydrogen_radial_expectations", inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << inputs;
    for (const char* out : {"r_mean_a0", "r2_mean_a0sq", "inv_r_mean_per_a0", "r_mean", "dr_a0"}) {
      const std::string text = output(a, out);
      EXPECT_TRUE(std::isfinite(number(a, out))) << inputs << " " << out;
      // A Float has a point or an exponent in its text even when its value is whole: "1000500.0"
      // and "1e-06" pass, while an integer printed as "1000500" fails. Both characters are needed,
      // as "1e-06" has no point.
      EXPECT_NE(text.find_first_of(".e"), std::string::npos) << inputs << " " << out << " " << text;
    }
  }
}

// Each request leaves out exactly one input, and the answer must name it with its description and
// a worked example. The example is a fixed one, not built from the request: n = 2, l = 1 is sent
// to hydrogen_radial_expectations and the text still shows n = 1, l = 0. Rewording an input's
// description in the model changes these messages.
INSTANTIATE_TEST_SUITE_P(
    Hydrogen, Fails,
    testing::Values(
        Failing{R"({"key":"bohr_energy_level","inputs":{"Z":1}})", "NEEDS_INPUT",
                "bohr_energy_level needs n (principal quantum number). Example: solve('bohr_energy_level', Z=1, n=2)."},
        Failing{R"({"key":"hydrogen_transition","inputs":{"Z":1,"n_upper":3}})", "NEEDS_INPUT",
                "hydrogen_transition needs n_lower (lower level). "
                "Example: solve('hydrogen_transition', Z=1, n_upper=3, n_lower=2)."},
        Failing{R"({"key":"hydrogen_transition_reduced_mass","inputs":{"Z":1,"n_upper":3,"n_lower":2}})",
                "NEEDS_INPUT",
                "hydrogen_transition_reduced_mass needs M_u (mass of the nucleus in u (1.007276 for the proton, "
                "2.013553 for the deuteron)). Example: solve('hydrogen_transition_reduced_mass', Z=1, n_upper=3, "
                "n_lower=2, M_u=1.00728)."},
        Failing{R"({"key":"hydrogen_radial_probability","inputs":{"n":1,"l":0,"Z":1}})", "NEEDS_INPUT",
                "hydrogen_radial_probability needs R (radius (pm, nm, m)). "
                "Example: solve('hydrogen_radial_probability', n=1, l=0, Z=1, R='5.29177e-11 m')."},
        Failing{R"({"key":"hydrogen_radial_expectations","inputs":{"n":2,"l":1}})", "NEEDS_INPUT",
                "hydrogen_radial_expectations needs Z (atomic number). "
                "Example: solve('hydrogen_radial_expectations', n=1, l=0, Z=1)."},
        Failing{R"({"key":"moseley_k_alpha","inputs":{}})", "NEEDS_INPUT",
                "moseley_k_alpha needs Z (atomic number of the target element). "
                "Example: solve('moseley_k_alpha', Z=29)."}));

// Inputs no request can carry, straight into the dispatcher: a NaN nuclear
// mass and a NaN radius end without a confirmed answer.
TEST(Hydrogen, UnconfirmableInputsEndAsInternalErrors) {
  // JSON has no way to write NaN, so the inputs are built as coerced values. A NaN compares false
  // with everything, so a test of the form "mass <= 0" does not stop it and the outcome has to be
  // caught later.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using In = ov::CoercedInput;
  // Only the mass varies; the levels are the valid drop from 3 to 2, so that nothing but the mass
  // can be the cause of the outcome.
  auto levels = [](In mass) {
    return std::vector<std::pair<const char*, In>>{
        {"Z", In::integer(1)}, {"n_upper", In::integer(3)}, {"n_lower", In::integer(2)}, {"M_u", mass}};
  };
  const std::vector<std::pair<const char*, std::vector<std::pair<const char*, In>>>> internal = {
      {"hydrogen_transition_reduced_mass", levels(In::number(nan))},
      {"hydrogen_radial_probability",
       {{"n", In::integer(1)}, {"l", In::integer(0)}, {"Z", In::integer(1)}, {"R", In::number(nan)}}},
  };
  for (const auto& [key, inputs] : internal) expect_no_digits(key, inputs);
  // A nuclear mass so small that the line's wavelength lies beyond the doubles is refused.
  EXPECT_EQ(message(ask("hydrogen_transition_reduced_mass", R"({"Z":1,"n_upper":3,"n_lower":2,"M_u":1e-320})")),
            "Hydrogen-like transition with the reduced-mass correction: the result is beyond the range of numbers "
            "this program computes with (about 1.8e308); try less extreme inputs.");
}

// Cases the engine's limits stop before the body: the body's own checks, in
// their order.
TEST(Hydrogen, BodiesCheckTheirInputsInOrder) {
  const Value i0 = Value::from_int(0), i1 = Value::from_int(1), i2 = Value::from_int(2), i3 = Value::from_int(3),
              i5 = Value::from_int(5), r = Value::from_float(1e-10);
  // Called directly, a body gives its bare message; the same refusal through solve_json carries
  // the procedure's title in front and a full stop at the end, as in the refusal table above.
  const std::string z_msg = "Z must be a positive whole number", n_msg = "n must be a positive whole number";
  const std::string moseley = "Moseley's law needs Z >= 2 (one electron left in the K shell screens the nucleus)";
  // The Bohr body takes Z first and then n, while the radial bodies below take n, l, Z and R.
  // Since all are plain values, a swapped pair would compile and only change which message comes
  // back.
  EXPECT_EQ(message_of(brellan::bohr_energy_level_body(i1, i0)), n_msg);
  EXPECT_EQ(message_of(brellan::bohr_energy_level_body(i0, i0)), z_msg);
  // Both Z = 0 and the inverted levels 2 and 3 are wrong here; the message shows that Z is tested
  // first.
  EXPECT_EQ(message_of(brellan::hydrogen_transition_body(i0, i2, i3)), z_msg);
  EXPECT_EQ(message_of(brellan::hydrogen_transition_body(i1, i2, i0)),
            "n_lower must be a positive whole number");
  // Moseley's law has one message for every Z below 2, so zero and negative numbers do not get the
  // general "positive whole number" text.
  for (std::int64_t z : {1, 0, -3})
    EXPECT_EQ(message_of(brellan::moseley_k_alpha_body(Value::from_int(z))), moseley) << z;
  // Each of these calls breaks two rules to fix their order: n = 0 wins over l = 3, and in the
  // next one Z = 0 wins over l = 5 with n = 2. The quantum number in turn comes before the radius,
  // as the last check shows.
  EXPECT_EQ(message_of(brellan::hydrogen_radial_probability_body(i0, i3, i1, r)), n_msg);
  EXPECT_EQ(message_of(brellan::hydrogen_radial_probability_body(i2, i5, i0, r)), z_msg);
  EXPECT_EQ(message_of(brellan::hydrogen_radial_expectations_body(i1, Value::from_int(-1), i1)),
            "the orbital quantum number must satisfy 0 <= l <= n - 1");
  EXPECT_EQ(message_of(brellan::hydrogen_radial_probability_body(i1, i1, i1, Value::from_float(-1.0))),
            "the orbital quantum number must satisfy 0 <= l <= n - 1");
}

// Whatever way the radial probability ends (a refusal, an answer, the work
// limit running out at any operation, inside the extended-precision steps
// too), the thread's working precision is the one it had before.
TEST(Hydrogen, RadialProbabilityRestoresTheWorkingPrecision) {
  const Value n = Value::from_int(3), l = Value::from_int(1), Z = Value::from_int(1);
  // Two starting precisions are needed: a body that simply set 53 bits on its way out would pass
  // with 53 and fail with 100.
  for (std::uint64_t start : {53u, 100u}) {
    ov::set_precision(start);
    EXPECT_EQ(message_of(brellan::hydrogen_radial_probability_body(n, l, Z, Value::from_float(0.0))),
              "the radius must be positive");
    EXPECT_EQ(ov::get_precision(), start);

    // WORK_COUNT keeps running, so the cost of one complete call is the difference between two
    // readings. It gives the bound for the loop below.
    const std::uint64_t before = ov::WORK_COUNT;
    ASSERT_TRUE(brellan::hydrogen_radial_probability_body(n, l, Z, Value::from_float(1e-10)).ok());
    EXPECT_EQ(ov::get_precision(), start);
    const std::uint64_t work = ov::WORK_COUNT - before;

    int stopped = 0;
    // Each budget smaller than the full cost stops the calculation at a different operation, so
    // the loop goes through every point at which it can be cut short, including those where the
    // precision is raised.
    for (std::uint64_t budget = 0; budget < work; ++budget) {
      ov::WorkBudget limit(budget);
      ov::PyResult r = brellan::hydrogen_radial_probability_body(n, l, Z, Value::from_float(1e-10));
      ASSERT_FALSE(r.ok()) << budget;
      EXPECT_EQ(r.error().message, "work limit") << budget;
      EXPECT_EQ(ov::get_precision(), start) << budget;
      ++stopped;
    }
    // Without a minimum the loop could pass by hardly running at all; more than twenty stops show
    // that the cut really fell at many different places.
    EXPECT_GT(stopped, 20);
  }
  // The precision belongs to the thread and not to this test, so it is set back to that of a
  // double for the tests that run afterwards.
  ov::set_precision(53);
}

// Thirty nodes: the sums run on plain multiprecision numbers, and every step
// still counts as the operations it stands for (the two sums and their
// total included).
TEST(Hydrogen, RadialProbabilityChargesItsOperations) {
  const std::uint64_t before = ov::WORK_COUNT;
  ASSERT_TRUE(brellan::hydrogen_radial_probability_body(Value::from_int(30), Value::from_int(0), Value::from_int(1),
                                                        Value::from_float(1e-8))
                  .ok());
  // The count is exact, so a change that charges one operation more or fewer fails here even when
  // the probability is unchanged. A deliberate change to the steps of the calculation needs a new
  // number.
  EXPECT_EQ(ov::WORK_COUNT - before, 2435u);
}

TEST(Hydrogen, SeriesNamesAreKeptPerThread) {
  ov::PyResult first = brellan::SERIES_NAMES();
  ov::PyResult again = brellan::SERIES_NAMES();
  ASSERT_TRUE(first.ok() && again.ok());
  // Identity of the payload, not equality of the contents: a second call on the same thread must
  // hand back the table already built, not an equal copy.
  EXPECT_TRUE(first.value().same_payload(again.value()));
  EXPECT_EQ(ov::value_repr(first.value()),
            "{1: 'Lyman', 2: 'Balmer', 3: 'Paschen', 4: 'Brackett', 5: 'Pfund', 6: 'Humphreys'}");

  bool other_is_own = false, other_is_stable = false;
  // The worker only records its findings; they are read after join(), which makes its writes
  // visible here and keeps the captured locals alive while it runs. Since first still holds this
  // thread's table, the worker's table cannot take over its storage and look the same.
  std::thread([&] {
    ov::PyResult theirs = brellan::SERIES_NAMES();
    other_is_own = !theirs.value().same_payload(first.value());
    other_is_stable = theirs.value().same_payload(brellan::SERIES_NAMES().value());
  }).join();
  EXPECT_TRUE(other_is_own);
  EXPECT_TRUE(other_is_stable);
}

// The radius is read with its unit, the nuclear mass as a plain number and a
// level as a whole number.
TEST(Hydrogen, DocumentedQuestionsReadTheirSlotKinds) {
  const ov::Package& package = brellan::get_model().package;
  const std::vector<const ov::Json*> forms =
      forms_of({"bohr_energy_level", "hydrogen_transition", "hydrogen_transition_reduced_mass",
                "hydrogen_radial_probability", "hydrogen_radial_expectations", "moseley_k_alpha"});
  // Six procedures have seven documented questions between them, so one of them has two. Adding or
  // removing a question for any of them changes this count.
  EXPECT_EQ(forms.size(), 7u);
  for (const ov::Json* form : forms) {
    std::optional<ov::ask::DocQuestion> doc = ov::ask::build_doc_question(package, *form);
    ASSERT_TRUE(doc) << form->dump();
    for (const ov::ask::DocSlot& slot : doc->slots) {
      // The three kinds differ in what the question may contain: R is text with the unit pm, M_u
      // is a number that need not be whole, and n_upper must be whole, which is what the true
      // stands for. Slots with other symbols are passed over.
      if (slot.symbol == "R") {
        EXPECT_EQ(slot.from_token().kind, ov::ask::SlotKind::text("pm", false));
      } else if (slot.symbol == "M_u") {
        EXPECT_EQ(slot.from_token().kind, ov::ask::SlotKind::number(false));
      } else if (slot.symbol == "n_upper") {
        EXPECT_EQ(slot.from_token().kind, ov::ask::SlotKind::number(true));
      }
    }
  }
}

}  // namespace
