// Photons and matter waves end to end through solve_json with the built-in
// model (values, refusals, internal errors), the bodies called directly where
// a request cannot reach them, and the structured examples of the topic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brellan/atomic/photons.h"
#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "engine/ask/forms.h"
#include "engine/ask/tokens.h"
#include "engine/base/json.h"
#include "engine/core/answer.h"
#include "engine/core/pack.h"
#include "engine/script/value.h"
#include "tests/brellan/doubles.h"
#include "tests/brellan/solve_cases.h"

namespace {

using namespace brellan::testing_cases;
using brellan::testing_doubles::kC;
using brellan::testing_doubles::kEV;
using brellan::testing_doubles::kH;
using brellan::testing_doubles::kHbar;
using brellan::testing_doubles::kMe;

// Proton mass in kilograms. It enters the tests through the ratio to kMe, about 1836.15, so both
// masses have to come from the same set of constants for the twelve-digit comparison to hold.
constexpr double kMp = 1.67262192595e-27;

// The SI value the engine read for an input.
double si(const ov::Json& a, const std::string& symbol) {
  // The "si" member is a list of [symbol, value] pairs, searched in order. The result of find is
  // dereferenced unchecked, so the answer passed in must carry that member.
  for (const ov::Json& pair : a.find("si")->items())
    if (pair.items()[0].as_string() == symbol)
      return pair.items()[1].to_double().value_or(std::numeric_limits<double>::quiet_NaN());
  // A symbol that is not listed gives NaN, which fails every equality and ordering test, so a
  // missing input cannot pass for a real value.
  return std::numeric_limits<double>::quiet_NaN();
}

// Each case holds a key, its inputs as JSON, and the expected outputs as name=value pairs
// separated by spaces; a literal split over two lines needs the space at the break. A case may
// list fewer outputs than the solver gives. For alpha=2, n=3 the mean is 2^2 = 4, so P_0 = e^-4 =
// 0.0183 and P_3 = 4^3 e^-4 / 3! = 0.1954. The amplitudes 26.45 and 26.46 straddle the mean of
// 700, with squares 699.6 and 700.13. At alpha=30, P_0 = e^-900 is below the doubles and shows as
// 0.0, while P_900 is still about 1/sqrt(2 pi 900) = 0.0133.
INSTANTIATE_TEST_SUITE_P(
    Photons, Solved,
    testing::Values(
        // Photon energy and the photoelectric effect.
        Case{"photon_energy", R"({"lam":"5e-07 m"})",
             "E=3.9728917143e-19 E_eV=2.47968396866 f=599584916000000.0 p=1.32521403e-27"},
        Case{"photon_energy", R"({"lam":"0.1 m"})",
             "E=1.98644585715e-24 E_eV=1.23984198433e-05 f=2997924580.0 p=6.62607015e-33"},
        Case{"photoelectric_effect", R"({"lam":"2.5e-07 m","W":"6.8893595262e-19 J"})",
             "E_photon_eV=4.95936793733 K_max_eV=0.659367937328 V_stop=0.659367937328 "
             "lambda_threshold=2.88335345193e-07 lambda_threshold_nm=288.335345193 f_threshold=1039735374100000.0"},
        // Compton scattering.
        Case{"compton_scattering", R"({"lam":"7.1e-11 m","theta":"1.5707963267948966 rad"})",
             "lambda_prime=7.34263102354e-11 lambda_prime_pm=73.4263102354 shift_pm=2.42631023538 "
             "E_in_keV=17.4625631596 E_out_keV=16.8855275494 K_electron_keV=0.577035610183"},
        Case{"compton_scattering", R"({"lam":"71 pm","theta":"0 deg"})",
             "lambda_prime_pm=71.0 shift_pm=0.0 E_in_keV=17.4625631596 E_out_keV=17.4625631596 K_electron_keV=0.0"},
        Case{"compton_scattering", R"({"lam":"7.1e-11 m","theta":"180 deg"})",
             "lambda_prime_pm=75.8526204708 shift_pm=4.85262047076 E_out_keV=16.345407405 K_electron_keV=1.1171557546"},
        // The smallest angle: half of it lies below the doubles, the recoil does not.
        Case{"compton_scattering", R"({"lam":1e-300,"theta":5e-324})",
             "lambda_prime_pm=1e-288 shift_pm=0.0 E_in_keV=1.23984198433e+291 K_electron_keV=3.67157147434e-68"},
        // Coherent-state photon statistics.
        Case{"coherent_state_photon_statistics", R"({"alpha":2,"n":3})",
             "P_n=0.195366814813 mean_n=4.0 variance=4.0 P_0=0.0183156388887"},
        Case{"coherent_state_photon_statistics", R"({"alpha":2,"n":0})", "P_n=0.0183156388887 P_0=0.0183156388887"},
        Case{"coherent_state_photon_statistics", R"({"alpha":0,"n":0})", "P_n=1.0 mean_n=0.0 variance=0.0 P_0=1.0"},
        Case{"coherent_state_photon_statistics", R"({"alpha":0,"n":5})", "P_n=0.0 mean_n=0.0 variance=0.0 P_0=1.0"},
        Case{"coherent_state_photon_statistics", R"({"alpha":30,"n":900})",
             "P_n=0.0132968447671 mean_n=900.0 P_0=0.0"},
        Case{"coherent_state_photon_statistics", R"({"alpha":1000,"n":1000000})",
             "P_n=0.000398942247156 mean_n=1000000.0 variance=1000000.0 P_0=0.0"},
        Case{"coherent_state_photon_statistics", R"({"alpha":1e-200,"n":1})", "P_n=0.0 mean_n=0.0 P_0=1.0"},
        // Against mu^n e^-mu / n! at 300 bits. Near the peak, where log n! and
        // n log mu - mu cancel to a small exponent that once kept their rounding.
        Case{"coherent_state_photon_statistics", R"({"alpha":33.21313703575796,"n":1075})", "P_n=0.00847736890197"},
        Case{"coherent_state_photon_statistics", R"({"alpha":8.474236503322789,"n":74})", "P_n=0.0448211404007"},
        Case{"coherent_state_photon_statistics", R"({"alpha":35.78292029553763,"n":1288})", "P_n=0.0108690707299"},
        // Far in a tail, where the deviance is large and is formed wide.
        Case{"coherent_state_photon_statistics", R"({"alpha":39.64326311068363,"n":1156})", "P_n=5.8894505152e-29"},
        // Where the product mu^n e^-mu / n! gives way to the saddle-point form:
        // beyond 20 photons, and beyond a mean of 700.
        Case{"coherent_state_photon_statistics", R"({"alpha":3.0,"n":20})", "P_n=0.00061670182663"},
        Case{"coherent_state_photon_statistics", R"({"alpha":3.0,"n":21})", "P_n=0.000264300782841"},
        Case{"coherent_state_photon_statistics", R"({"alpha":26.45,"n":20})", "P_n=4.75770118773e-266"},
        Case{"coherent_state_photon_statistics", R"({"alpha":26.46,"n":20})", "P_n=2.84563039539e-266"},
        Case{"coherent_state_photon_statistics", R"({"alpha":1e-05,"n":20})", "P_n=4.1103176229e-219"},
        // e^-(alpha^2) with the rounding of the square put back: e^-mu of the
        // double square showed ...808e-224, its rounding carried 514 times over.
        Case{"coherent_state_photon_statistics", R"({"alpha":22.665809541264206,"n":0})",
             "P_n=7.69167572809e-224 P_0=7.69167572809e-224"},
        // de Broglie wavelengths.
        Case{"de_broglie_wavelength_mv", R"({"m":"9.1093837139e-31 kg","v":"1e6 m/s"})",
             "p=9.1093837139e-25 lam=7.27389509335e-10 lambda_nm=0.727389509335 lambda_rel_nm=0.727385462674 "
             "inv_lambda=1374779244.36 beta=0.00333564095198"},
        Case{"de_broglie_wavelength_mv", R"({"m":"0.145 kg","v":"40 m/s"})",
             "p=5.8 lambda_nm=1.14242588793e-25 lambda_rel_nm=1.14242588793e-25 inv_lambda=8.75330304192e+33"},
        Case{"de_broglie_accelerated", R"({"V":"100 V","particle":"electron"})",
             "lambda_nonrel=1.22642596532e-10 lambda_nonrel_nm=0.122642596532 lambda_rel=1.22636596833e-10 "
             "lambda_rel_nm=0.122636596833 p=5.40301208701e-24 K_eV=100.0"},
        Case{"de_broglie_accelerated", R"({"V":"100 V","particle":"proton"})",
             "lambda_nonrel_nm=0.0028621140919 lambda_rel_nm=0.00286211401564 K_eV=100.0"},
        Case{"de_broglie_accelerated", R"({"V":"100 V","particle":"Proton"})", "lambda_rel_nm=0.00286211401564"},
        Case{"de_broglie_accelerated", R"({"V":"1e6 V","particle":"electron"})",
             "lambda_nonrel_nm=0.00122642596532 lambda_rel_nm=0.000871918692604 K_eV=1000000.0"},
        // Numbers typed beyond the doubles: the outputs below the subnormals
        // are their nearest double.
        Case{"photon_energy", R"({"lam":"1e999 m"})", "E=0.0 E_eV=0.0 f=0.0 p=0.0"},
        Case{"de_broglie_accelerated", R"({"V":"1e999 V","particle":"electron"})",
             "lambda_nonrel=0.0 lambda_rel_nm=0.0"},
        // Heisenberg minimum uncertainty.
        Case{"heisenberg_minimum_uncertainty", R"({"dx":"0.1 nm","m":"9.1093837139e-31 kg"})",
             "dp=5.27285908823e-25 dp_eV_per_c=986.634902297 dv=578838.179819"},
        Case{"heisenberg_minimum_uncertainty", R"({"dx":"1e-10 m","m":"1 kg"})",
             "dp=5.27285908823e-25 dv=5.27285908823e-25"}));

INSTANTIATE_TEST_SUITE_P(
    Photons, Refused,
    testing::Values(
        Case{"photon_energy", R"({"lam":"-500 nm"})",
             "Photon energy from wavelength: the wavelength must be positive."},
        Case{"photon_energy", R"({"lam":"0 m"})",
             "Photon energy from wavelength: the wavelength must be positive."},
        Case{"photoelectric_effect", R"({"lam":"700 nm","W":"4.3 eV"})",
             "Photoelectric effect: no electrons are emitted: the photon energy is below the work function."},
        // A wavelength typed beyond the doubles is that wavelength.
        Case{"photoelectric_effect", R"({"lam":"1e999 m","W":"4.3 eV"})",
             "Photoelectric effect: no electrons are emitted: the photon energy is below the work function."},
        Case{"photoelectric_effect", R"({"lam":"250 nm","W":"0 eV"})",
             "Photoelectric effect: the wavelength and the work function must be positive."},
        Case{"photoelectric_effect", R"({"lam":"0 m","W":"0 eV"})",
             "Photoelectric effect: the wavelength and the work function must be positive."},
        Case{"compton_scattering", R"({"lam":"71 pm","theta":"270 deg"})",
             "Compton scattering: the scattering angle must lie between 0 and 180 degrees."},
        Case{"compton_scattering", R"({"lam":"71 pm","theta":"-10 deg"})",
             "Compton scattering: the scattering angle must lie between 0 and 180 degrees."},
        Case{"compton_scattering", R"({"lam":"0 pm","theta":"270 deg"})",
             "Compton scattering: the wavelength must be positive."},
        Case{"coherent_state_photon_statistics", R"({"alpha":-2,"n":3})",
             "Photon-number distribution of a coherent state: give |alpha| (a non-negative number)."},
        Case{"coherent_state_photon_statistics", R"({"alpha":2,"n":-1})", "n: must be at least 0, got -1."},
        Case{"de_broglie_wavelength_mv", R"({"m":"9.1e-31 kg","v":"359750949.6 m/s"})",
             "de Broglie wavelength of a moving particle: "
             "the speed must be smaller than the speed of light (|v| < c)."},
        Case{"de_broglie_wavelength_mv", R"({"m":"9.1e-31 kg","v":"299792458 m/s"})",
             "de Broglie wavelength of a moving particle: "
             "the speed must be smaller than the speed of light (|v| < c)."},
        Case{"de_broglie_wavelength_mv", R"({"m":"9.1e-31 kg","v":"-5 m/s"})",
             "de Broglie wavelength of a moving particle: the speed must be positive."},
        Case{"de_broglie_wavelength_mv", R"({"m":"0 kg","v":"-5 m/s"})",
             "de Broglie wavelength of a moving particle: the mass must be positive."},
        Case{"de_broglie_accelerated", R"({"V":"-5 V","particle":"electron"})",
             "de Broglie wavelength of an accelerated particle: the accelerating voltage must be positive."},
        Case{"de_broglie_accelerated", R"({"V":"0 V","particle":"proton"})",
             "de Broglie wavelength of an accelerated particle: the accelerating voltage must be positive."},
        Case{"de_broglie_accelerated", R"({"V":"100 V","particle":"muon"})",
             "particle: one of electron, proton; got 'muon'."},
        Case{"heisenberg_minimum_uncertainty", R"({"dx":"0 nm","m":"1 kg"})",
             "Minimum momentum uncertainty (Heisenberg): "
             "the position uncertainty and the mass must be positive."},
        Case{"heisenberg_minimum_uncertainty", R"({"dx":"0.1 nm","m":"0 kg"})",
             "Minimum momentum uncertainty (Heisenberg): "
             "the position uncertainty and the mass must be positive."},
        Case{"heisenberg_minimum_uncertainty", R"({"dx":"0.1 nm","m":"-1 kg"})",
             "Minimum momentum uncertainty (Heisenberg): "
             "the position uncertainty and the mass must be positive."}));

// Ties outputs to each other and to constants computed here, so a slip in one unit conversion
// shows even where the tabulated digits were copied from the solver.
TEST(Photons, OutputsAgreeWithTheirDefinitions) {
  ov::Json photon = ask("photon_energy", R"({"lam":"5e-07 m"})");
  expect_digits(number(photon, "E_eV"), number(photon, "E") / kEV, "E_eV");
  // Frequency times wavelength has to give back the speed of light.
  expect_digits(number(photon, "f") * 5e-07, kC, "f lambda");

  ov::Json pe = ask("photoelectric_effect", R"({"lam":"250 nm","W":"4.3 eV"})");
  // An absolute tolerance is needed because the subtraction works on printed values. E_photon_eV
  // shows as 4.95936793733, so its last digit alone can be off by 5e-12, more than a twelve-digit
  // comparison of the 0.659 eV difference would allow.
  EXPECT_NEAR(number(pe, "K_max_eV"), number(pe, "E_photon_eV") - 4.3, 1e-11);

  ov::Json mv = ask("de_broglie_wavelength_mv", R"({"m":"9.1093837139e-31 kg","v":"1e6 m/s"})");
  // The relativistic momentum is larger by the Lorentz factor, so its wavelength is shorter. At
  // beta = 0.0033 the gap is about beta^2 / 2 = 5.6e-6 of the value: 0.7273855 against 0.7273895
  // nm.
  EXPECT_LT(number(mv, "lambda_rel_nm"), number(mv, "lambda_nm"));
  expect_digits(number(mv, "beta"), 1e6 / kC, "beta");

  ov::Json hu = ask("heisenberg_minimum_uncertainty", R"({"dx":"0.1 nm","m":"9.1093837139e-31 kg"})");
  // The minimum is hbar / (2 dx), and with dx = 0.1 nm the divisor is 2e-10 m.
  expect_digits(number(hu, "dp"), kHbar / 2e-10, "dp");
  expect_digits(number(hu, "dv"), number(hu, "dp") / kMe, "dv");
}

// The shift is h / (m c) times (1 - cos theta), so right angles and full backscatter give one and
// two Compton wavelengths. The recoil is compared within 2e-10 keV because the two energies are
// printed to ten decimals, and rounding can move their difference by up to 1e-10.
TEST(Photons, ComptonShiftIsTheComptonWavelength) {
  ov::Json a = ask("compton_scattering", R"({"lam":"71 pm","theta":"90 deg"})");
  // Stops here with the whole answer in the log if the request was not solved, since the numbers
  // read below would not exist.
  ASSERT_EQ(outcome(a), "SOLVED") << a.dump();
  // h / (m c) is in metres; the factor 1e12 turns it into picometres, about 2.426.
  const double compton_pm = kH / (kMe * kC) * 1e12;
  expect_digits(number(a, "shift_pm"), compton_pm, "shift");
  // The recoil keeps more digits than the difference of the two rounded energies.
  EXPECT_NEAR(number(a, "K_electron_keV"), number(a, "E_in_keV") - number(a, "E_out_keV"), 2e-10);

  // At 180 degrees 1 - cos theta is 2, so the shift doubles whatever the incoming wavelength.
  ov::Json back = ask("compton_scattering", R"({"lam":"71 pm","theta":"180 deg"})");
  expect_digits(number(back, "shift_pm"), 2 * number(a, "shift_pm"), "twice the shift");
}

TEST(Photons, ProtonWavelengthsScaleWithTheMassRatio) {
  ov::Json e = ask("de_broglie_accelerated", R"({"V":"100 V","particle":"electron"})");
  ov::Json p = ask("de_broglie_accelerated", R"({"V":"100 V","particle":"proton"})");
  // Without relativity the wavelength is h / sqrt(2 m e V). At equal voltage everything but the
  // mass cancels, leaving sqrt(m_p / m_e), about 42.85.
  const double root = std::sqrt(kMp / kMe);
  expect_digits(number(e, "lambda_nonrel_nm") / number(p, "lambda_nonrel_nm"), root, "non-relativistic");
  // Relativity multiplies the momentum by sqrt(1 + K / (2 m c^2)). For the electron at 100 eV that
  // is 1 + 100 / (4 * 511000), or 1 + 4.9e-5; for the proton the correction is near 3e-8. The
  // electron wavelength shrinks more, so the ratio falls just below the root by 4.9e-5 of it.
  const double rel = number(e, "lambda_rel_nm") / number(p, "lambda_rel_nm");
  EXPECT_LT(rel, root);
  EXPECT_NEAR(rel / root, 1 - 4.9e-5, 2e-6);

  // At 1 MeV the correction is no longer small: K / (2 m c^2) is about 0.978, and 1 / sqrt(1.978)
  // = 0.711.
  ov::Json high = ask("de_broglie_accelerated", R"({"V":"1e6 V","particle":"electron"})");
  EXPECT_NEAR(number(high, "lambda_rel_nm") / number(high, "lambda_nonrel_nm"), 0.71, 0.005);
}

// The emission test lets the photon energy fall short of the work function by
// one part in 10^12 of it, and no more.
TEST(Photons, PhotoelectricThreshold) {
  // Takes the wavelength as the engine read it, not as a literal retyped here, so that E below
  // starts from the same double. At this scale one rounding step would matter.
  const double lam = si(ask("photoelectric_effect", R"({"lam":"250 nm","W":"4.3 eV"})"), "lam");
  // Photon energy in joules, the unit in which the work functions are typed below.
  const double E = (kH * kC) / lam;
  // Sends the same photon each time and varies the work function alone. The text must carry the
  // full double, because the cases differ from E by as little as five parts in 10^13.
  auto with_work = [](double W) {
    return ask("photoelectric_effect", R"({"lam":"250 nm","W":")" + shortest(W) + R"( J"})");
  };

  // W typed as the double of E lies 8e-16 of it below the exact photon
  // energy h c / (250 nm): that much is left to the electrons.
  ov::Json at = with_work(E);
  ASSERT_EQ(outcome(at), "SOLVED") << at.dump();
  EXPECT_GT(number(at, "K_max_eV"), 0.0);
  // The upper bound sits just above the 8e-16 that remains, so it rejects both a clamp to zero
  // elsewhere and a photon energy rounded to a double too early.
  EXPECT_LT(number(at, "K_max_eV"), 1e-15 * number(at, "E_photon_eV"));
  // The work function is now above the photon energy by 5e-13 of it, inside the margin. The plain
  // difference would be about -2.5e-12 eV, so comparing the text with "0.0" checks that no
  // negative energy or minus sign is shown.
  ov::Json above = with_work(E * (1 + 5e-13));
  ASSERT_EQ(outcome(above), "SOLVED") << above.dump();
  EXPECT_EQ(output(above, "K_max_eV"), "0.0");
  EXPECT_EQ(output(above, "V_stop"), "0.0");
  // An excess of 2e-12 is past the margin of 1e-12, so the request is refused. Together with the
  // case above, this brackets the limit from both sides.
  ov::Json refused = with_work(E * (1 + 2e-12));
  EXPECT_EQ(refused.find("message")->as_string(),
            "Photoelectric effect: no electrons are emitted: the photon energy is below the work function.");

  // Far from the threshold half of the photon energy is left over, which checks the ordinary path
  // with the same helper.
  ov::Json half = with_work(E / 2);
  ASSERT_EQ(outcome(half), "SOLVED") << half.dump();
  expect_digits(number(half, "K_max_eV"), E / 2 / kEV, "K_max_eV");
  // The electron carries one elementary charge, so the stopping voltage in volts has the same
  // number as the energy in electronvolts.
  EXPECT_EQ(output(half, "V_stop"), output(half, "K_max_eV"));
}

// A momentum below the range of doubles still gives its wavelength when that
// is representable, and a refusal when it is not.
TEST(Photons, MomentaThatUnderflowKeepTheirWavelengths) {
  // The momentum is about 9.1e-331, below the smallest subnormal double of 4.9e-324, so it prints
  // as 0.0. A wavelength taken from that printed value would be infinite.
  const ov::Json slow = ask("de_broglie_wavelength_mv", R"({"m":"9.1093837139e-31 kg","v":"1e-300 m/s"})");
  ASSERT_EQ(outcome(slow), "SOLVED") << slow.dump();
  EXPECT_EQ(output(slow, "p"), "0.0");
  // The order of the divisions matters. h / m is about 7.3e-4, then dividing by 1e-300 gives
  // 7.3e296 and the nanometre factor 7.3e305, all in range. Forming m times v first would
  // underflow to zero.
  expect_digits(number(slow, "lambda_nm"), kH / 9.1093837139e-31 / 1e-300 * 1e9, "lambda_nm");
  // Divides the mass by h first, giving about 1375, so that the tiny speed is applied to an
  // ordinary number.
  expect_digits(number(slow, "inv_lambda"), 9.1093837139e-31 / kH * 1e-300, "inv_lambda");
  // Here the energy e V, near 1.6e-329 J, is what underflows, while the momentum itself is about
  // 5.4e-180 and representable.
  const ov::Json gentle = ask("de_broglie_accelerated", R"({"V":"1e-310 V","particle":"electron"})");
  ASSERT_EQ(outcome(gentle), "SOLVED") << gentle.dump();
  // Takes the two square roots separately, since the product under a single root would vanish. The
  // non-relativistic formula is enough, as the energy is negligible beside m c^2.
  const double p = std::sqrt(2 * 9.1093837139e-31 * 1.602176634e-19) * std::sqrt(1e-310);
  expect_digits(number(gentle, "p"), p, "p");
  expect_digits(number(gentle, "lambda_rel_nm"), kH / p * 1e9, "lambda_rel_nm");
  // The momentum is 1e-400, so the wavelength would be about 6.6e366 m. No double holds that, and
  // the answer has to be a refusal instead of infinity.
  EXPECT_EQ(message(ask("de_broglie_wavelength_mv", R"({"m":"1e-200 kg","v":"1e-200 m/s"})")),
            "de Broglie wavelength of a moving particle: the result is beyond the range of numbers this program "
            "computes with (about 1.8e308); try less extreme inputs.");
}

// These cases give the whole request as JSON, then the expected outcome and the full message. With
// W left out, the message must name the symbol, describe it, and offer a complete example call;
// that example is the same 250 nm and 4.3 eV written in SI units.
INSTANTIATE_TEST_SUITE_P(
    Photons, Fails,
    testing::Values(Failing{R"({"key":"photoelectric_effect","inputs":{"lam":"250 nm"}})", "NEEDS_INPUT",
                            "photoelectric_effect needs W (work function of the metal (eV, J)). "
                            "Example: solve('photoelectric_effect', lam='2.5e-07 m', W='6.88936e-19 J')."}));

// A NaN input, which no request can carry, straight into the dispatcher: only
// photon_energy refuses it; every other body lets it through to outputs that
// the self-check cannot confirm.
TEST(Photons, NotANumberInputs) {
  // Every ordered comparison with NaN is false. A guard that demands "greater than zero" therefore
  // stops it, while one that looks for "zero or less" lets it through, which is why the bodies can
  // differ here.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Kind = ov::NativeOutcome::Kind;
  using In = ov::CoercedInput;

  ov::NativeOutcome photon = dispatch("photon_energy", {{"lam", In::number(nan)}});
  EXPECT_EQ(photon.kind, Kind::Refused);
  // The dispatcher returns the bare text of the body. The title in front and the full stop at the
  // end, seen in the refused cases above, are not part of it at this level.
  EXPECT_EQ(photon.message, "the wavelength must be positive");

  // In each row one input is NaN and the other is an ordinary valid value, so that nothing but the
  // NaN can be the cause of the result.
  const std::vector<std::pair<const char*, std::vector<std::pair<const char*, In>>>> internal = {
      {"photoelectric_effect", {{"lam", In::number(nan)}, {"W", In::number(6.9e-19)}}},
      {"compton_scattering", {{"lam", In::number(nan)}, {"theta", In::number(1.0)}}},
      {"coherent_state_photon_statistics", {{"alpha", In::number(nan)}, {"n", In::integer(3)}}},
      {"heisenberg_minimum_uncertainty", {{"dx", In::number(nan)}, {"m", In::number(1.0)}}},
  };
  for (const auto& [key, inputs] : internal) expect_no_digits(key, inputs);
}

// A request with n = -1 is stopped by the check on the input itself, so the guard inside the body
// is reached here by calling it directly.
TEST(Photons, CoherentStateRefusesANegativeCountWhenCalledDirectly) {
  using ov::Value;
  // Both arguments are bad here, which pins the order: the amplitude is checked before the count.
  EXPECT_EQ(message_of(brellan::coherent_state_photon_statistics_body(Value::from_float(-2.0), Value::from_int(-1))),
            "give |alpha| (a non-negative number)");
  // With a valid amplitude the check on the count is reached and gives its own message.
  EXPECT_EQ(message_of(brellan::coherent_state_photon_statistics_body(Value::from_float(2.0), Value::from_int(-1))),
            "n must be a whole number >= 0");
}

// Seven keys give eight questions, so the count is of documented forms, not of calculations.
// Adding or removing a form under one of these keys means changing the number here.
TEST(Photons, EightDocumentedQuestions) {
  EXPECT_EQ(forms_of({"photon_energy", "photoelectric_effect", "compton_scattering", "coherent_state_photon_statistics",
                      "de_broglie_wavelength_mv", "de_broglie_accelerated", "heisenberg_minimum_uncertainty"})
                .size(),
            8u);
}

TEST(Photons, ComptonQuestionReadsItsUnitsExactly) {
  const ov::Package& package = brellan::get_model().package;
  for (const ov::Json& form : package.forms) {
    // The form is found by its exact text, so rewording the documented question makes this test
    // fail at the end instead of silently checking nothing.
    if (form.find("q")->as_string() != "Compton scattering: lambda = 71 pm, theta = 90 deg") continue;
    std::optional<ov::ask::DocQuestion> doc = ov::ask::build_doc_question(package, form);
    // Both conditions guard what follows: the optional is dereferenced and slots 0 and 1 are
    // indexed below.
    ASSERT_TRUE(doc && doc->slots.size() == 2);
    const char* units[] = {"pm", "deg"};
    for (int i = 0; i < 2; ++i) {
      const ov::ask::DocSlot& slot = doc->slots[i];
      // A fixed slot takes no value from the question, so this has to hold before from_token is
      // used.
      ASSERT_FALSE(slot.is_fixed()) << slot.symbol;
      // Each slot must be tied to the unit printed in its documented question, in slot order: pm
      // for the wavelength, deg for the angle.
      EXPECT_EQ(slot.from_token().kind, ov::ask::SlotKind::text(units[i], false));
      // The token right after the slot's own is the unit, and it must be marked as one to match
      // exactly.
      EXPECT_TRUE(doc->exact.at(slot.from_token().token + 1)) << slot.symbol;
    }
    // Leaves once the form has been checked, so the failure below is reached just when the loop
    // found no match.
    return;
  }
  FAIL() << "no Compton form";
}

// The amplitude is documented as 2.0, so a question with a fractional
// amplitude fills the slot; the photon number stays a whole number.
TEST(Photons, CoherentStateQuestionReadsAFractionalAmplitude) {
  const ov::Package& package = brellan::get_model().package;
  for (const ov::Json& form : package.forms) {
    if (form.find("q")->as_string() != "Coherent state: alpha = 2, n = 3") continue;
    std::optional<ov::ask::DocQuestion> doc = ov::ask::build_doc_question(package, form);
    ASSERT_TRUE(doc);
    // The tokens stay in a named vector because the span passed to the matcher points into it.
    std::vector<ov::ask::WordToken> tokens = ov::ask::tokenize_words("Coherent state: alpha = 1.5, n = 4");
    // The bounds are half-open, so the length of the trimmed question is end - start.
    auto [start, end] = ov::ask::trim_question(tokens);
    std::optional<ov::ask::SlotValues> values =
        ov::ask::match_doc_question(*doc, std::span(tokens).subspan(start, end - start));
    ASSERT_TRUE(values);
    // Checks the count before the two values are indexed; they come in the order of the question,
    // alpha and then n.
    ASSERT_EQ(values->size(), 2u);
    // 1.5 is exact in binary, so plain equality is right. The value 4 is read as an integer next,
    // showing that a fractional amplitude does not turn the count into a float.
    EXPECT_EQ((*values)[0].second.as_float(), 1.5);
    EXPECT_EQ((*values)[1].second.as_int(), 4);
    return;
  }
  FAIL() << "no coherent-state form";
}

}  // namespace
