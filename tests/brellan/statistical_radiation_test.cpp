// Blackbody radiation, quantum occupations and the two-level system end to
// end through solve_json with the built-in model; the Planck tail integral
// and the per-thread Bernoulli table on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "brellan/shared/constants.h"
#include "brellan/model.h"
#include "brellan/statistical/radiation.h"
#include "engine/ask/forms.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/solve_cases.h"

namespace {

using namespace brellan::testing_cases;


INSTANTIATE_TEST_SUITE_P(
    StatisticalRadiation, Solved,
    testing::Values(
        // Planck's law: the worked example, a long wavelength (1/x - 1/2) and
        // an exponent far past the switch, where exp(-x) underflows.
        Case{"planck_spectral_radiance", R"({"lam":"5e-07 m","T":"5778 K"})",
             "B_lambda=26375669866600.0 B_lambda_per_nm=26375.6698666 occupation=0.00692031859835 x=4.98018995328"},
        Case{"planck_spectral_radiance", R"({"lam":"1 m","T":"300 K"})",
             "occupation=20850.5440186 x=4.79592292501e-05 B_lambda=2.4833893924e-12"},
        Case{"planck_spectral_radiance", R"({"lam":"1 nm","T":"300 K"})",
             "B_lambda=0.0 B_lambda_per_nm=0.0 occupation=0.0 x=47959.2292501"},
        // lam^5 past the doubles (2 c k T/lam^4), and an occupation below
        // them times a prefactor beyond them (e^-x 2 h c^2/lam^5).
        Case{"planck_spectral_radiance", R"({"lam":"1e62 m","T":"300 K"})",
             "B_lambda=2.48344894407e-260 occupation=2.08510440146e+66 x=4.79592292501e-67"},
        Case{"planck_spectral_radiance", R"({"lam":"1e-70 m","T":"2e65 K"})",
             "B_lambda=4.46167709594e+21 x=719.388438752"},
        // Wien: the frequency peak is not c/lambda_max; b does not depend on T.
        Case{"wien_peak", R"({"T":"5778 K"})",
             "lambda_max=5.01518164622e-07 lambda_max_nm=501.518164622 nu_max=339684330277000.0 b=0.00289777195519"},
        Case{"wien_peak", R"({"T":"1000 K"})", "lambda_max_nm=2897.77195519 b=0.00289777195519"},
        // x' k T below the normal doubles.
        Case{"wien_peak", R"({"T":"1e-296 K"})", "lambda_max=2.89777195519e+293 nu_max=5.87892575765e-286"},
        // b/T below the normal doubles, its nm not: mpmath gives 5.10639853357511e-302.
        Case{"wien_peak", R"({"T":5.674786125939867e+307})", "lambda_max_nm=5.10639853358e-302"},
        // Stefan-Boltzmann.
        Case{"stefan_boltzmann", R"({"T":"1000 K","emissivity":1,"A":"1 m^2"})",
             "sigma=5.67037441918e-08 M=56703.7441918 P=56703.7441918"},
        Case{"stefan_boltzmann", R"({"T":"5778 K","emissivity":1,"A":"6.09e18 m^2"})",
             "M=63200699.7368 P=3.84892261397e+26"},
        // T^4 beyond the doubles while M is not; M below them while P is not.
        Case{"stefan_boltzmann", R"({"T":"1.2e77 K","emissivity":1,"A":"1 m^2"})",
             "M=1.17580883956e+301 P=1.17580883956e+301"},
        Case{"stefan_boltzmann", R"({"T":"1e-80 K","emissivity":1,"A":"1e300 m^2"})", "M=0.0 P=5.67037441918e-28"},
        // A subnormal emissivity: emissivity sigma below the normal doubles.
        Case{"stefan_boltzmann", R"({"T":"1000 K","emissivity":1e-310,"A":"1 m^2"})",
             "M=5.67037441918e-306 P=5.67037441918e-306"},
        // Photon gas: the cosmic background; (k T)^4 below the doubles while
        // u is not; u below them while n is not; both below them, and u
        // beyond them, while the mean energy is an ordinary number.
        Case{"photon_gas", R"({"T":"2.725 K"})",
             "u=4.17173825088e-14 n=410500842.694 mean_E_eV=0.000634296923199 mean_E_over_kT=2.70117803292 "
             "pressure=1.39057941696e-14"},
        Case{"photon_gas", R"({"T":"1e-60 K"})",
             "u=7.56573325028e-256 n=2.02868460339e-173 mean_E_eV=2.327695131e-64 mean_E_over_kT=2.70117803292 "
             "pressure=2.52191108343e-256"},
        Case{"photon_gas", R"({"T":"1e-80 K"})",
             "u=0.0 n=2.02868460339e-233 mean_E_eV=2.327695131e-84 mean_E_over_kT=2.70117803292 pressure=0.0"},
        Case{"photon_gas", R"({"T":"1e-300 K"})",
             "u=0.0 n=0.0 mean_E_eV=2.327695131e-304 mean_E_over_kT=2.70117803292"},
        Case{"photon_gas", R"({"T":"1e90 K"})",
             "u=null n=2.02868460339e+277 mean_E_eV=2.327695131e+86 mean_E_over_kT=2.70117803292 pressure=null"},
        // Band fraction: the whole spectrum (2001 underflowing terms, then
        // the Bernoulli series) and the visible band (two exponential series).
        Case{"blackbody_band_fraction", R"({"lam1":"1e-12 m","lam2":"1 m","T":"5778 K"})",
             "F_band=1.0 F_below_lam1=0.0 F_below_lam2=1.0 M_band=63200699.7368"},
        Case{"blackbody_band_fraction", R"({"lam1":"400 nm","lam2":"700 nm","T":"5778 K"})",
             "F_band=0.366659443156 F_below_lam1=0.122245489623 F_below_lam2=0.488904932779 M_band=23173133.3726"},
        // x2 = 0.83: the Bernoulli series in earnest.
        Case{"blackbody_band_fraction", R"({"lam1":"400 nm","lam2":"3000 nm","T":"5778 K"})",
             "F_band=0.85653493045 F_below_lam2=0.978780420073 M_band=54133606.9535"},
        // Bands whose tails nearly cancel, integrated between their edges:
        // both fractions near 1, and a band of relative width 2e-9.
        Case{"blackbody_band_fraction", R"({"lam1":"0.001 m","lam2":"0.002 m","T":"1e10 K"})",
             "F_band=1.33770058002e-28 F_below_lam1=1.0 F_below_lam2=1.0 M_band=75852.6314948"},
        // The typed wavelengths' difference as typed (mpmath at 40 digits:
        // F_band 1.311086918858e-9), where their doubles' gave ...92361e-09.
        Case{"blackbody_band_fraction", R"({"lam1":"5e-7 m","lam2":"5.00000001e-7 m","T":"5778 K"})",
             "F_band=1.31108691886e-09 F_below_lam1=0.24806407157 F_below_lam2=0.248064072881 "
             "M_band=0.0828616106877"},
        // T^4 beyond the doubles while the exitance is not; exponents past
        // 700, where the tails leave the normal doubles.
        Case{"blackbody_band_fraction", R"({"lam1":"1 m","lam2":"2 m","T":"1e100 K"})",
             "F_band=1.33770058079e-307 M_band=7.58526315386e+85"},
        Case{"blackbody_band_fraction", R"({"lam1":"2e-8 m","lam2":"2.1e-8 m","T":"1000 K"})",
             "F_band=1.40519627398e-290 F_below_lam1=2.15657809334e-305 F_below_lam2=1.40519627398e-290 "
             "M_band=7.96798900592e-286"},
        // Fermi-Dirac: at the Fermi level, far above, far below, x = 40, and
        // negative energies.
        Case{"fermi_dirac_occupation", R"({"E":"8.01088317e-19 J","mu":"8.01088317e-19 J","T":"300 K"})",
             "f=0.5 one_minus_f=0.5 x=0.0"},
        Case{"fermi_dirac_occupation", R"({"E":"1.380649e-20 J","mu":"0 J","T":"1 K"})",
             "f=0.0 one_minus_f=1.0 x=1000.0"},
        Case{"fermi_dirac_occupation", R"({"E":"0 J","mu":"1.380649e-20 J","T":"1 K"})",
             "f=1.0 one_minus_f=0.0 x=-1000.0"},
        Case{"fermi_dirac_occupation", R"({"E":"5.522596e-22 J","mu":"0 J","T":"1 K"})",
             "f=4.24835425529e-18 one_minus_f=1.0 x=40.0"},
        Case{"fermi_dirac_occupation", R"({"E":"-1e-20 J","mu":"-2e-20 J","T":"300 K"})",
             "f=0.0820869584907 one_minus_f=0.917913041509 x=2.41432350535"},
        // k T below the normal doubles, and k T of 0.0: E/k is divided by T.
        Case{"fermi_dirac_occupation", R"({"E":"9.9998886718268301e-321 J","mu":"0 J","T":"1e-298 K"})",
             "f=0.00071473060141 one_minus_f=0.999285269399 x=7.24288988137"},
        Case{"fermi_dirac_occupation", R"({"E":"1 J","mu":"0 J","T":"1e-302 K"})", "f=0.0 one_minus_f=1.0 x=null"},
        // Bose-Einstein: x = ln 2, x = 1e-10 (no cancellation), x past 745.
        Case{"bose_einstein_occupation", R"({"E":"2.870978885078724e-21 J","mu":"0 J","T":"300 K"})",
             "n=1.0 x=0.69314718056 classical_limit=0.5"},
        Case{"bose_einstein_occupation", R"({"E":"1.380649e-33 J","mu":"0 J","T":"1 K"})",
             "n=9999999999.5 x=1e-10"},
        Case{"bose_einstein_occupation", R"({"E":"1e-17 J","mu":"0 J","T":"300 K"})", "n=0.0 classical_limit=0.0"},
        Case{"bose_einstein_occupation", R"({"E":"2.999966601548049e-320 J","mu":"0 J","T":"1e-298 K"})",
             "n=3.65896853329e-10 x=21.7286696441 classical_limit=3.65896853195e-10"},
        // Two-level system: C/k = 2 (ln 2)^2/9 and S/k = ln 1.5 + (ln 2)/3
        // at x = ln 2; a gap far above kT leaves S/k = ln g0.
        Case{"two_level_thermodynamics", R"({"dE":"2.870978885078724e-21 J","T":"300 K","g0":1,"g1":1})",
             "Z=1.5 p0=0.666666666667 p1=0.333333333333 ratio=0.5 C_over_k=0.106767336426 "
             "S_over_k=0.636514168295"},
        Case{"two_level_thermodynamics", R"({"dE":"1e-17 J","T":"300 K","g0":2,"g1":3})",
             "Z=2.0 p0=1.0 p1=0.0 ratio=0.0 U_eV=0.0 C_over_k=0.0 S_over_k=0.69314718056"},
        // x * x overflows while p1 is 0: C/k and S/k keep their limits.
        Case{"two_level_thermodynamics", R"({"dE":"1 J","T":"1e-150 K","g0":1,"g1":1})",
             "p1=0.0 C_over_k=0.0 S_over_k=0.0"},
        // Z rounds to 1 while ln Z = ln(1 + e^-x) does not (x = 48.5), and
        // e^-x below the doubles (x = 720) times the largest degeneracy.
        Case{"two_level_thermodynamics", R"({"dE":"6.69614765e-22 J","T":"1 K","g0":1,"g1":1})",
             "Z=1.0 p1=8.64405711304e-22 C_over_k=2.03329833441e-18 S_over_k=4.27880827095e-20"},
        Case{"two_level_thermodynamics",
             R"({"dE":"9.940672800000001e-21 J","T":"1 K","g0":1,"g1":9223372036854775807})",
             "p1=1.87440207555e-294 ratio=1.87440207555e-294 U_eV=1.16296900936e-295 C_over_k=9.71690035966e-289 "
             "S_over_k=1.35144389647e-291"}));

const char* const kPlanck =
    "Spectral radiance of a blackbody (Planck's law): the wavelength and the temperature must be positive.";
const char* const kWien = "Peak of blackbody radiation (Wien's displacement law): the temperature must be positive.";
const char* const kStefan =
    "Radiated power (Stefan-Boltzmann law): T and A must be positive and the emissivity between 0 and 1.";
const char* const kPhoton = "Energy and photon density of blackbody radiation: the temperature must be positive.";
const char* const kBand =
    "Fraction of blackbody radiation in a wavelength band: need 0 < lambda1 < lambda2 and T > 0.";
const char* const kFermi = "Fermi-Dirac occupation of a state: the temperature must be positive.";
const char* const kBoseT = "Bose-Einstein occupation of a mode: the temperature must be positive.";
const char* const kBoseE = "Bose-Einstein occupation of a mode: a Bose-Einstein occupation needs E > mu.";
const char* const kTwoLevel =
    "Thermodynamics of a two-level system: the gap and temperature must be positive and the degeneracies at least 1.";

INSTANTIATE_TEST_SUITE_P(
    StatisticalRadiation, Refused,
    testing::Values(Case{"stefan_boltzmann", R"({"T":"1000 K","emissivity":1,"A":"1e305 m^2"})",
                         "Radiated power (Stefan-Boltzmann law): the result is beyond the range of numbers this "
                         "program computes with (about 1.8e308); try less extreme inputs."},
                    Case{"planck_spectral_radiance", R"({"lam":"0 m","T":"5778 K"})", kPlanck},
                    Case{"planck_spectral_radiance", R"({"lam":"-1 m","T":"5778 K"})", kPlanck},
                    Case{"planck_spectral_radiance", R"({"lam":"5e-07 m","T":"0 K"})", kPlanck},
                    Case{"wien_peak", R"({"T":"0 K"})", kWien},
                    Case{"wien_peak", R"({"T":"-5 K"})", kWien},
                    Case{"stefan_boltzmann", R"({"T":"0 K","emissivity":1,"A":"1 m^2"})", kStefan},
                    Case{"stefan_boltzmann", R"({"T":"1000 K","emissivity":1,"A":"0 m^2"})", kStefan},
                    Case{"stefan_boltzmann", R"({"T":"1000 K","emissivity":0,"A":"1 m^2"})", kStefan},
                    Case{"stefan_boltzmann", R"({"T":"1000 K","emissivity":-0.5,"A":"1 m^2"})", kStefan},
                    Case{"stefan_boltzmann", R"({"T":"1000 K","emissivity":1.5,"A":"1 m^2"})", kStefan},
                    Case{"photon_gas", R"({"T":"0 K"})", kPhoton},
                    Case{"blackbody_band_fraction", R"({"lam1":"700 nm","lam2":"400 nm","T":"5778 K"})", kBand},
                    Case{"blackbody_band_fraction", R"({"lam1":"400 nm","lam2":"400 nm","T":"5778 K"})", kBand},
                    Case{"blackbody_band_fraction", R"({"lam1":"0 m","lam2":"1 m","T":"5778 K"})", kBand},
                    Case{"blackbody_band_fraction", R"({"lam1":"400 nm","lam2":"700 nm","T":"0 K"})", kBand},
                    Case{"fermi_dirac_occupation", R"({"E":"8.01088317e-19 J","mu":"8.01088317e-19 J","T":"0 K"})",
                         kFermi},
                    Case{"bose_einstein_occupation", R"({"E":"0.01 eV","mu":"0.02 eV","T":"300 K"})", kBoseE},
                    Case{"bose_einstein_occupation", R"({"E":"0.01 eV","mu":"0.01 eV","T":"300 K"})", kBoseE},
                    Case{"bose_einstein_occupation", R"({"E":"0.01 eV","mu":"0.02 eV","T":"0 K"})", kBoseT},
                    // E > mu, and x = (E - mu)/k T below the doubles: n = 1/x is beyond them.
                    Case{"bose_einstein_occupation", R"({"E":"1e-300 J","mu":"0 J","T":"1e300 K"})",
                         "Bose-Einstein occupation of a mode: the result is beyond the range of numbers this program "
                         "computes with (about 1.8e308); try less extreme inputs."},
                    Case{"two_level_thermodynamics", R"({"dE":"0 J","T":"300 K","g0":1,"g1":1})", kTwoLevel},
                    Case{"two_level_thermodynamics", R"({"dE":"2.870978885078724e-21 J","T":"0 K","g0":1,"g1":1})",
                         kTwoLevel},
                    Case{"two_level_thermodynamics", R"({"dE":"2.870978885078724e-21 J","T":"300 K","g0":0,"g1":1})",
                         "g0: must be at least 1, got 0."}));

// Requests whose answer is an error outcome with a fixed message.
INSTANTIATE_TEST_SUITE_P(
    Radiation, Fails,
    testing::Values(
        Failing{R"({"key":"wien_peak","inputs":{}})", "NEEDS_INPUT",
                "wien_peak needs T (temperature of the blackbody). Example: solve('wien_peak', T='5778 K')."},
        Failing{R"({"key":"blackbody_band_fraction","inputs":{"lam1":"400 nm","lam2":"700 nm"}})", "NEEDS_INPUT",
                "blackbody_band_fraction needs T (temperature). Example: solve('blackbody_band_fraction', "
                "lam1='1e-12 m', lam2='1 m', T='5778 K')."}));

double float_of(const ov::Value& v) { return v.as_float(); }

ov::Value tail_integral(double x) {
  ov::PyResult r = brellan::planck_tail_integral(ov::Value::from_float(x));
  EXPECT_TRUE(r.ok());
  return r.ok() ? std::move(r).value() : ov::Value();
}

TEST(PlanckTailIntegral, ZeroGivesPiToTheFourthOver15Exactly) {
  EXPECT_EQ(float_of(tail_integral(0.0)), brellan::PI4_OVER_15.value);
}

TEST(PlanckTailIntegral, TheTwoSeriesMeetAtOne) {
  const double above = float_of(tail_integral(1.0));  // the exponential series
  const double below = float_of(tail_integral(std::nextafter(1.0, 0.0)));  // the Bernoulli series
  EXPECT_NEAR(above, 6.269134214240889, 1e-15);
  EXPECT_LE(std::fabs(above - below) / above, 3e-16);
}

TEST(PlanckTailIntegral, AHugeExponentRunsEveryTermToZero) {
  const std::uint64_t before = ov::WORK_COUNT;
  EXPECT_EQ(float_of(tail_integral(2.490094976642322e6)), 0.0);
  // The branch test, then 17 units for each of the 2001 terms, the last
  // without its step to the next n.
  EXPECT_EQ(ov::WORK_COUNT - before, 1u + 2001u * 17u - 1u);
}

// Exact sums and work of the exponential series, as the term-by-term script
// steps give them: the fast steps in doubles must match both to the bit.
TEST(PlanckTailIntegral, ExponentialSeriesKeepsItsBitsAndItsWork) {
  struct Case {
    double x;
    double sum;
    std::uint64_t work;
  };
  for (const Case& c : {Case{0x1p+0, 0x1.91397eb6198dcp+2, 628}, Case{0x1.8p+0, 0x1.78386ef132d46p+2, 441},
                        Case{0x1.d99999999999ap+1, 0x1.7e95c3bc43a53p+1, 203},
                        Case{0x1.5p+5, 0x1.9c6c0b5e7c202p-45, 33}, Case{0x1.5ep+9, 0x1.6365e8defe093p-982, 33},
                        Case{0x1.75p+9, 0.0, 34017}, Case{0x1.388p+13, 0.0, 34017}}) {
    const std::uint64_t before = ov::WORK_COUNT;
    EXPECT_EQ(float_of(tail_integral(c.x)), c.sum) << c.x;
    EXPECT_EQ(ov::WORK_COUNT - before, c.work) << c.x;
  }
}

// Under a work limit the series stops at the same charge as the script's
// steps, also where the terms have become zero.
TEST(PlanckTailIntegral, AWorkLimitStopsTheSeriesAtTheSameCharge) {
  struct Case {
    double x;
    std::uint64_t budget;
    bool solved;
    std::uint64_t work;
  };
  for (const Case& c : {Case{1.5, 300, false, 301}, Case{746.0, 20000, false, 20001},
                        Case{746.0, 34016, false, 34017}, Case{746.0, 34017, true, 34017}}) {
    const std::uint64_t before = ov::WORK_COUNT;
    ov::WorkBudget budget(c.budget);
    const bool solved = brellan::planck_tail_integral(ov::Value::from_float(c.x)).ok();
    budget.end();
    EXPECT_EQ(budget.take_hit(), !c.solved) << c.x << " " << c.budget;
    EXPECT_EQ(solved, c.solved) << c.x << " " << c.budget;
    EXPECT_EQ(ov::WORK_COUNT - before, c.work) << c.x << " " << c.budget;
  }
}

TEST(BernoulliNumbers, SixtyOneExactFractionsSharedOnTheThread) {
  ov::PyResult first = brellan::BERNOULLI_NUMBERS();
  ASSERT_TRUE(first.ok());
  const ov::Value& list = first.value();
  ASSERT_TRUE(list.is_list());
  const auto& b = list.list_items();
  ASSERT_EQ(b.size(), 61u);
  for (const ov::Value& v : b) ASSERT_TRUE(v.is_fraction());
  EXPECT_EQ(b[0].as_fraction(), mpq_class(1));
  EXPECT_EQ(b[1].as_fraction(), mpq_class(-1, 2));
  EXPECT_EQ(b[2].as_fraction(), mpq_class(1, 6));
  EXPECT_EQ(b[60].as_fraction(),
            mpq_class("-1215233140483755572040304994079820246041491/56786730"));
  for (std::size_t k = 3; k < b.size(); k += 2) EXPECT_EQ(b[k].as_fraction(), 0) << k;
  ov::PyResult again = brellan::BERNOULLI_NUMBERS();
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.value().same_payload(list));
}

// A request whose longer wavelength takes the Bernoulli branch.
constexpr const char* kBernoulliBand =
    R"({"key":"blackbody_band_fraction","inputs":{"lam1":"400 nm","lam2":"3000 nm","T":"5778 K"}})";

TEST(BernoulliNumbers, AFailedBuildIsKeptForTheThread) {
  std::thread([] {
    ov::WORK_LIMIT = ov::WORK_COUNT + 1000;
    ov::WORK_LIMIT_HIT = false;
    EXPECT_EQ(solve(kBernoulliBand).find("outcome")->as_string(), "INTERNAL_ERROR");
    EXPECT_TRUE(ov::WORK_LIMIT_HIT);
    ov::WORK_LIMIT = ov::WORK_UNLIMITED;
    ov::WORK_LIMIT_HIT = false;
    EXPECT_EQ(solve(kBernoulliBand).find("outcome")->as_string(), "INTERNAL_ERROR");
    EXPECT_FALSE(ov::WORK_LIMIT_HIT);
  }).join();
  std::thread([] { EXPECT_EQ(solve(kBernoulliBand).find("outcome")->as_string(), "SOLVED"); }).join();
}

// The inputs each answered documented question keeps at its documented value
// when read as a template: a value written twice in the question cannot be
// placed; every other input is read from the question.
TEST(StatisticalRadiationForms, InputsWrittenTwiceKeepTheirValues) {
  const std::map<std::string, std::set<std::string>> fixed = {
      {"Stefan-Boltzmann: T = 1000 K, emissivity = 1, A = 1 m^2", {"emissivity", "A"}},
      {"Fermi-Dirac occupation: E = 5 eV, mu = 5 eV, T = 300 K", {"E", "mu"}},
      {"Two-level system: dE = 0.025 eV, T = 300 K, g0 = 1, g1 = 1", {"g0", "g1"}}};
  const std::vector<const ov::Json*> forms =
      forms_of({"planck_spectral_radiance", "wien_peak", "stefan_boltzmann", "photon_gas", "blackbody_band_fraction",
                "fermi_dirac_occupation", "bose_einstein_occupation", "two_level_thermodynamics"});
  EXPECT_EQ(forms.size(), 10u);
  for (const ov::Json* form : forms) {
    const std::string& q = form->find("q")->as_string();
    std::optional<ov::ask::DocQuestion> doc = ov::ask::build_doc_question(brellan::get_model().package, *form);
    ASSERT_TRUE(doc) << q;
    auto kept = fixed.find(q);
    for (const ov::ask::DocSlot& slot : doc->slots)
      EXPECT_EQ(slot.is_fixed(), kept != fixed.end() && kept->second.count(slot.symbol) > 0) << q << " " << slot.symbol;
  }
}

}  // namespace
