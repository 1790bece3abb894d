// Quantum gases, Fermi energies and the heat capacity of solids end to end
// through solve_json with the built-in model; the Fermi-Dirac integral, the
// Fermi sphere and the Debye body's working precision on their own; the
// Debye integral and the Einstein oscillator far out against a reference.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brellan/shared/constants.h"
#include "brellan/model.h"
#include "brellan/statistical/gases.h"
#include "engine/ask/forms.h"
#include "engine/core/pack.h"
#include "engine/mp/mpfloat.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/reference_digits.h"
#include "tests/brellan/solve_cases.h"

namespace {

using namespace brellan::testing_cases;

constexpr const char* kElectron = R"("m":"9.1093837139e-31 kg")";

std::string gas(const char* n, const char* T) {
  return std::string(R"({"n":")") + n + R"(","T":")" + T + R"(",)" + kElectron + "}";
}
// Case keeps pointers: the requests of the Fermi gas live as long as the run.
const std::string kGasWorked = gas("1e+28 1/m^3", "100000 K");
const std::string kGasDegenerate = gas("1e+28 1/m^3", "1000 K");
const std::string kGasDilute = gas("1 1/m^3", "300 K");

INSTANTIATE_TEST_SUITE_P(
    StatisticalGases, Solved,
    testing::Values(
        // The electron at room temperature, and a helium-4 atom.
        Case{"thermal_de_broglie_wavelength", R"({"m":"9.1093837139e-31 kg","T":"300 K"})",
             "lambda_th=4.30347543667e-09 lambda_th_nm=4.30347543667 n_Q=1.25470611518e+25"},
        Case{"thermal_de_broglie_wavelength", R"({"m":"6.646e-27 kg","T":"300 K"})",
             "lambda_th=5.03829576057e-11 lambda_th_nm=0.0503829576057 n_Q=7.81896061871e+30"},
        // 2 pi m k T below the doubles, the wavelength an ordinary number.
        Case{"thermal_de_broglie_wavelength", R"({"m":"1e-300 kg","T":"1e-300 K"})",
             "lambda_th=7.11417352277e+277 lambda_th_nm=7.11417352277e+286 n_Q=0.0"},
        // lam ** -3 beyond the doubles, the wavelength an ordinary number.
        Case{"thermal_de_broglie_wavelength", R"({"m":"1e100 kg","T":"1e100 K"})",
             "lambda_th=7.11417352277e-123 lambda_th_nm=7.11417352277e-114 n_Q=null"},
        // Classical side (log(y) start); degenerate side (the T = 0 start),
        // mu/E_F = 1 - (pi^2/12)(T/T_F)^2 to that order; a root just inside
        // the lower bound.
        Case{"fermi_gas_chemical_potential", kGasWorked.c_str(),
             "mu_eV=-23.2916022482 eta=-2.70287820369 E_F_eV=1.69253218764 mu_over_EF=-13.7613939743 "
             "T_over_TF=5.09138515952"},
        Case{"fermi_gas_chemical_potential", kGasDegenerate.c_str(),
             "eta=19.5989814396 mu_eV=1.68890954664 mu_over_EF=0.997859632433 T_over_TF=0.0509138515952"},
        Case{"fermi_gas_chemical_potential", kGasDilute.c_str(), "mu_eV=-1.51194582834 eta=-58.4846758794"},
        // k T and E_F below the normal doubles.
        Case{"fermi_gas_chemical_potential", R"({"n":"1e-188 1/m^3","T":"1e-300 K","m":"1e136 kg"})",
             "mu_eV=-1.73512728379e-303 eta=-20.135316008 E_F_eV=1.54179251453e-310 mu_over_EF=-11253961.006 "
             "T_over_TF=558916.532603"},
        // Copper's electrons, and a density so low every output is tiny.
        Case{"fermi_energy_free_electrons", R"({"n":"8.47e+28 1/m^3"})",
             "E_F_eV=7.03276129381 E_F=1.12677258174e-18 T_F=81611.8058785 k_F=13586308449.7 v_F=1572854.8107"},
        Case{"fermi_energy_free_electrons", R"({"n":"1e-300 1/m^3"})",
             "E_F_eV=3.64645005904e-219 E_F=5.84225708164e-238 T_F=4.23152957895e-215 k_F=3.09366772628e-100 "
             "v_F=3.58146599129e-104"},
        // A density typed below the subnormals: k_F = (3 pi^2 n)^(1/3) with
        // 1/3 at the working precision, whose double would put k_F's last
        // digit at 913 (mpmath: k_F 2.32778857912497e-108, E_F_eV
        // 2.06447678057891e-235).
        Case{"fermi_energy_free_electrons", R"({"n":"4.26e-325 1/m^3"})",
             "E_F_eV=2.06447678058e-235 E_F=3.30765645928e-254 T_F=2.39572582117e-231 k_F=2.32778857912e-108 "
             "v_F=2.69482580829e-112"},
        // 3 pi^2 n beyond the doubles.
        // A JSON number, the smallest subnormal, in a unit of factor 1: the
        // number itself (mpmath: E_F_eV 1.0577751852659e-234).
        Case{"fermi_energy_free_electrons", R"({"n":5e-324})", "E_F_eV=1.05777518527e-234 k_F=5.26908517473e-108"},
        Case{"fermi_energy_free_electrons", R"({"n":"1e308 1/m^3"})",
             "E_F_eV=7.85603850267e+186 E_F=1.25867613248e+168 T_F=9.11655411678e+190 k_F=1.43595335732e+103 "
             "v_F=1.66236925531e+99"},
        // Copper, and the largest valence the engine lets through: n times 8,
        // E_F times 4, v_F times 2.
        Case{"fermi_energy_metal", R"({"rho":"8960 kg/m^3","M":"0.063546 kg/mol","z":1})",
             "n=8.49123173915e+28 E_F_eV=7.04450906557 T_F=81748.1331088 v_F=1574167.93855"},
        Case{"fermi_energy_metal", R"({"rho":"8960 kg/m^3","M":"0.063546 kg/mol","z":8})",
             "n=6.79298539132e+29 E_F_eV=28.1780362623 T_F=326992.532435 v_F=3148335.87709"},
        // A density beyond the doubles, its Fermi energy within them.
        Case{"fermi_energy_metal", R"({"rho":"1e300 kg/m^3","M":"0.063546 kg/mol","z":1})",
             "n=null E_F_eV=1.63297195417e+198 T_F=1.89498526342e+202 v_F=7.57905501513e+104"},
        // A density typed below the subnormals (mpmath: T_F 9.99339006461479e-191,
        // which the double of 2/3 put at ...462).
        Case{"fermi_energy_metal", R"({"rho":"5.82757e-334 kg/m^3","M":4.834874642423111e-46,"z":5})",
             "n=3.62930266287e-264 E_F_eV=8.61163726054e-195 T_F=9.99339006461e-191 v_F=5.50387498381e-92"},
        // Rubidium-87; n lambda^3 is zeta(3/2) whatever the inputs.
        Case{"bec_critical_temperature", R"({"n":"1e+20 1/m^3","m":"1.443e-25 kg"})",
             "T_c=3.98375106058e-07 lambda_c=2.96718887712e-07 n_lambda3=2.61237534869"},
        Case{"bec_critical_temperature", R"({"n":"8e+20 1/m^3","m":"2.886e-25 kg"})",
             "T_c=7.96750212116e-07 lambda_c=1.48359443856e-07 n_lambda3=2.61237534869"},
        // m k of 0.0, and a prefactor below the doubles.
        Case{"bec_critical_temperature", R"({"n":"1e+20 1/m^3","m":"1e-302 kg"})", "T_c=5.74855278042e+270"},
        Case{"bec_critical_temperature", R"({"n":"1e+300 1/m^3","m":"1e300 kg"})",
             "T_c=2.6682418395e-145 lambda_c=1.37724707593e-100"},
        // A density typed below the subnormals, the powers 2/3 and 1/3 at the
        // working precision (mpmath: T_c 4.0598634500849e-274, which the double
        // of 2/3 put at ...009).
        Case{"bec_critical_temperature", R"({"n":"4.06e-384 m^-3","m":"1.67262192595e-27 kg"})",
             "T_c=4.05986345008e-274 lambda_c=8.63316115181e+127"},
        // A density below the normal doubles: zeta(3/2)/n beyond them.
        Case{"bec_critical_temperature", R"({"n":"1e-308 m^-3","m":"1.443e-25 kg"})",
             "T_c=8.58273148137e-226 lambda_c=6.39261464875e+102"},
        // x = 1: e/(e - 1)^2 and 1/(e - 1); x = 0.001: the classical limit;
        // x = 300: the second formula, only the zero-point energy left, S/k =
        // (x + 1) e^-x; x = 47.75, where 1 - e^-x rounds to 1; x below the
        // doubles, n = 1/x beyond them.
        Case{"einstein_oscillator", R"({"theta_E":"300 K","T":"300 K"})",
             "n_mean=0.581976706869 U_eV=0.0279712615949 C_over_k=0.920673594208 C_molar=22.9647185477 "
             "S_over_k=1.04065185226"},
        Case{"einstein_oscillator", R"({"theta_E":"1 K","T":"1000 K"})",
             "n_mean=999.500083333 C_over_k=0.999999916667 C_molar=24.9433857758"},
        Case{"einstein_oscillator", R"({"theta_E":"300 K","T":"1 K"})",
             "n_mean=5.14820022241e-131 U_eV=0.0129259998932 C_over_k=4.63338020017e-126 "
             "S_over_k=1.54960826695e-128"},
        Case{"einstein_oscillator", R"({"theta_E":"47.75 K","T":"1 K"})",
             "n_mean=1.82994690519e-21 C_over_k=4.17239331551e-18 S_over_k=8.9209911628e-20"},
        Case{"einstein_oscillator", R"({"theta_E":"1e-300 K","T":"1e300 K"})",
             "n_mean=null U_eV=8.61733326215e+295 C_over_k=1.0 C_molar=24.9433878545 S_over_k=1382.5510558"},
        // 4 pi^4/15 at x = 500 and at the limit x = 600; one interval at
        // x = 2/3; two at x = 343/300; x^3/3 and 3R at x = 1e-6.
        Case{"debye_heat_capacity", R"({"T":"1 K","theta_D":"500 K"})",
             "C_molar=1.55501615246e-05 C_over_3R=6.23418182618e-07 debye_integral=25.9757576091"},
        Case{"debye_heat_capacity", R"({"T":"0.5 K","theta_D":"300 K"})",
             "C_over_3R=3.60774411237e-07 debye_integral=25.9757576091"},
        Case{"debye_heat_capacity", R"({"T":"300 K","theta_D":"200 K"})",
             "C_molar=24.3977695463 C_over_3R=0.978125733706 debye_integral=0.0966050107364"},
        Case{"debye_heat_capacity", R"({"T":"300 K","theta_D":"343 K"})",
             "C_molar=23.3862272812 C_over_3R=0.937572210223 debye_integral=0.467091611179"},
        Case{"debye_heat_capacity", R"({"T":"1e6 K","theta_D":"1 K"})",
             "C_molar=24.9433878545 C_over_3R=1.0 debye_integral=3.33333333333e-19"},
        // (T/theta_D)^3 beyond the doubles, and theta_D/T below them.
        Case{"debye_heat_capacity", R"({"T":"1e120 K","theta_D":"1 K"})",
             "C_molar=24.9433878545 C_over_3R=1.0 debye_integral=0.0"},
        Case{"debye_heat_capacity", R"({"T":"1e300 K","theta_D":"1e-300 K"})",
             "C_molar=24.9433878545 C_over_3R=1.0 debye_integral=0.0"}));

const char* const kWavelength = "Thermal de Broglie wavelength: the mass and the temperature must be positive.";
const char* const kGasPositive =
    "Chemical potential of an ideal Fermi gas: density, temperature and mass must be positive.";
const char* const kFreeElectrons = "Fermi energy of a free-electron gas: the electron density must be positive.";
const char* const kMetal =
    "Fermi energy of a metal from its density: density and molar mass must be positive and the valence at least 1.";
const char* const kCondensation = "Bose-Einstein condensation temperature: the density and the mass must be positive.";
const char* const kEinstein =
    "Quantum oscillator thermodynamics (Einstein model): the Einstein temperature and the temperature must be "
    "positive.";
const char* const kDebye = "Debye heat capacity of a solid: the temperature and the Debye temperature must be positive.";
const char* const kDebyeCold =
    "Debye heat capacity of a solid: T is below theta_D/600: use the T^3 law (the integral equals 4 pi^4/15 to double "
    "precision).";

const std::string kGasZeroN = gas("0 1/m^3", "100000 K");
const std::string kGasZeroT = gas("1e+28 1/m^3", "0 K");
const std::string kGasCold = gas("1e+28 1/m^3", "1 K");
const std::string kGasTooDilute = gas("0.1 1/m^3", "300 K");
const std::string kGasUnderflow = gas("1e-300 1/m^3", "300 K");

INSTANTIATE_TEST_SUITE_P(
    StatisticalGases, Refused,
    testing::Values(
        Case{"thermal_de_broglie_wavelength", R"({"m":"1e-26 kg","T":"-3 K"})", kWavelength},
        Case{"thermal_de_broglie_wavelength", R"({"m":"0 kg","T":"300 K"})", kWavelength},
        Case{"fermi_gas_chemical_potential", kGasZeroN.c_str(), kGasPositive},
        Case{"fermi_gas_chemical_potential", kGasZeroT.c_str(), kGasPositive},
        Case{"fermi_gas_chemical_potential", R"({"n":"1e+28 1/m^3","T":"100000 K","m":"0 kg"})", kGasPositive},
        Case{"fermi_gas_chemical_potential", kGasCold.c_str(),
             "Chemical potential of an ideal Fermi gas: T is below 0.02 T_F: the gas is fully degenerate (mu = E_F "
             "to within the Sommerfeld correction); give a higher temperature."},
        // The root lies below -59: the iterate runs down to the bracket.
        Case{"fermi_gas_chemical_potential", kGasTooDilute.c_str(),
             "Chemical potential of an ideal Fermi gas: mu/kT lies outside -59 ... 59: the gas is either classical "
             "(use the Boltzmann limit) or fully degenerate."},
        // n lambda^3 / 2 below the doubles: mu/kT far below -59.
        Case{"fermi_gas_chemical_potential", kGasUnderflow.c_str(),
             "Chemical potential of an ideal Fermi gas: mu/kT lies outside -59 ... 59: the gas is either classical "
             "(use the Boltzmann limit) or fully degenerate."},
        Case{"fermi_energy_free_electrons", R"({"n":"-1 m^-3"})", kFreeElectrons},
        Case{"fermi_energy_free_electrons", R"({"n":"0 m^-3"})", kFreeElectrons},
        Case{"fermi_energy_metal", R"({"rho":"0 kg/m^3","M":"0.063546 kg/mol","z":1})", kMetal},
        Case{"fermi_energy_metal", R"({"rho":"8960 kg/m^3","M":"0 kg/mol","z":1})", kMetal},
        Case{"fermi_energy_metal", R"({"rho":"8960 kg/m^3","M":"0.063546 kg/mol","z":0})",
             "z: must be at least 1, got 0."},
        Case{"fermi_energy_metal", R"({"rho":"8960 kg/m^3","M":"0.063546 kg/mol","z":9})",
             "z: must be at most 8, got 9."},
        Case{"bec_critical_temperature", R"({"n":"0 m^-3","m":"1.443e-25 kg"})", kCondensation},
        Case{"bec_critical_temperature", R"({"n":"1e+20 1/m^3","m":"0 kg"})", kCondensation},
        Case{"einstein_oscillator", R"({"theta_E":"300 K","T":"-300 K"})", kEinstein},
        Case{"einstein_oscillator", R"({"theta_E":"0 K","T":"300 K"})", kEinstein},
        // theta_D/T a little above 600, whose double is 600 itself: the
        // exact quotient decides (5e-15 and 4e-14 above 600, a subnormal T
        // in the second).
        Case{"debye_heat_capacity", R"({"T":1.0240605661470227e+192,"theta_D":6.144363396882136e+194})", kDebyeCold},
        Case{"debye_heat_capacity", R"({"T":2.2250738585072004e-308,"theta_D":1.3350443151043203e-305})",
             kDebyeCold},
        Case{"debye_heat_capacity", R"({"T":"0.5 K","theta_D":"301 K"})",
             "Debye heat capacity of a solid: T is below theta_D/600: use the T^3 law (the integral equals 4 pi^4/15 "
             "to double precision)."},
        Case{"debye_heat_capacity", R"({"T":"1 K","theta_D":"0 K"})", kDebye},
        Case{"debye_heat_capacity", R"({"T":"0 K","theta_D":"500 K"})", kDebye}));

INSTANTIATE_TEST_SUITE_P(
    Gases, Fails,
    testing::Values(
        // The asked wavelength in nm beyond the doubles.
        Failing{R"({"key":"thermal_de_broglie_wavelength","inputs":{"m":"4.9406564584124654e-324 kg","T":"4.9406564584124654e-324 K"}})",
                "INVALID_INPUT",
                "Thermal de Broglie wavelength: the result is beyond the range of numbers this program computes with "
                "(about 1.8e308); try less extreme inputs."},
        Failing{R"({"key":"fermi_gas_chemical_potential","inputs":{"n":"1e+28 1/m^3","T":"100000 K"}})",
                "NEEDS_INPUT",
                "fermi_gas_chemical_potential needs m (particle mass). Example: solve('fermi_gas_chemical_potential', "
                "n='1e+28 1/m^3', T='100000 K', m='9.10938e-31 kg')."}));

std::vector<std::string> output_symbols(const ov::Json& answer) {
  std::vector<std::string> out;
  for (const ov::Json& v : answer.find("values")->items()) out.push_back(v.items()[0].as_string());
  return out;
}

TEST(FermiEnergy, OutputsComeInThePackageOrder) {
  ov::Json a = solve(R"({"key":"fermi_energy_free_electrons","inputs":{"n":"8.47e+28 1/m^3"}})");
  EXPECT_EQ(output_symbols(a), (std::vector<std::string>{"E_F_eV", "E_F", "T_F", "k_F", "v_F"}));
}

std::vector<double> items(const std::array<brellan::Term, 2>& terms) {
  std::vector<double> out;
  for (const brellan::Term& t : terms) {
    EXPECT_TRUE(t.ok() && t.value().is_float());
    if (t.ok() && t.value().is_float()) out.push_back(t.value().as_float());
  }
  return out;
}

TEST(FermiHalfIntegral, VisitsItsNodesAt19OperationsEach) {
  // Beside the nodes: h and x_max (four), the failed test after the last
  // node (two), the two products with h.
  const struct {
    double eta;
    std::uint64_t nodes;
  } cases[] = {{0.0, 33}, {-5.0, 33}, {1.0, 34}, {59.0, 393}};
  for (const auto& c : cases) {
    const std::uint64_t before = ov::WORK_COUNT;
    std::vector<double> FD = items(brellan::fermi_half_integral(ov::Value::from_float(c.eta)));
    EXPECT_EQ(ov::WORK_COUNT - before, 8 + 19 * c.nodes) << c.eta;
    EXPECT_EQ(FD.size(), 2u);
  }
}

TEST(FermiHalfIntegral, MatchesTheClosedFormAtEtaZero) {
  // F_1/2(0) = Gamma(3/2) (1 - 2^-1/2) zeta(3/2); its derivative is
  // F_-1/2(0)/2 = Gamma(1/2) (sqrt 2 - 1) (-zeta(1/2)) / 2.
  std::vector<double> FD = items(brellan::fermi_half_integral(ov::Value::from_int(0)));
  ASSERT_EQ(FD.size(), 2u);
  EXPECT_NEAR(FD[0], 0.8862269254527580 * (1 - 1 / std::sqrt(2.0)) * brellan::ZETA_3_2.value, 1e-12);
  EXPECT_NEAR(FD[1], 1.7724538509055160 * (std::sqrt(2.0) - 1) * 1.4603545088095868 / 2, 1e-12);
}

TEST(FermiSphere, GivesTheWaveNumberAndEnergyWithTheElectronMass) {
  std::vector<double> kE = items(brellan::fermi_sphere(ov::Value::from_float(8.47e28)));
  ASSERT_EQ(kE.size(), 2u);
  const double pi = 3.141592653589793;
  const double k_F = std::pow(3 * (pi * pi) * 8.47e28, 1.0 / 3);
  EXPECT_EQ(kE[0], k_F);
  EXPECT_EQ(kE[1], brellan::HBAR.value * brellan::HBAR.value * (k_F * k_F) / (2 * brellan::M_ELECTRON.value));
}

TEST(EinsteinOscillator, TheTwoFormulasMeetAtXEquals300) {
  auto C_over_k = [](double theta_E) {
    ov::PyResult r = brellan::einstein_oscillator_body(ov::Value::from_float(theta_E), ov::Value::from_float(1.0));
    EXPECT_TRUE(r.ok());
    ov::PyResult c = ov::value_getitem(r.value(), ov::value_from_str("C_over_k"));
    return c.value().as_float();
  };
  const double below = C_over_k(std::nextafter(300.0, 0.0));
  const double at = C_over_k(300.0);
  EXPECT_NEAR(below / at, 1.0, 1e-11);
}

// The Debye integral against mpmath's quadrature at 60 digits, on both
// sides of x = 2 where the series gives way to the exponential tail, and up
// to the limit x = 600.
TEST(DebyeHeatCapacity, IntegralMatchesAFiftyDigitReference) {
  const struct {
    const char* theta_D;
    const char* T;
    const char* integral;
  } rows[] = {
      {"1e-6 K", "1 K", "3.333333333333166666666667e-19"},   {"0.001 K", "1 K", "3.333333166666672619047435e-10"},
      {"0.05 K", "1 K", "0.00004166145879832721588066563"},  {"0.5 K", "1 K", "0.04115044800415572776734527"},
      {"200 K", "300 K", "0.09660501073643484223485324"},    {"1 K", "1 K", "0.3172440452344264824144895"},
      {"343 K", "300 K", "0.4670916111787580255325335"},     {"1.9999999 K", "1 K", "2.201087812808686397889047"},
      {"2 K", "1 K", "2.201088102433340836316909"},          {"2.0000001 K", "1 K", "2.201088392058015170937259"},
      {"3.5 K", "1 K", "8.299167192489211630234689"},        {"5 K", "1 K", "15.35978431688218298167968"},
      {"10 K", "1 K", "25.27366767703044173345712"},         {"40 K", "1 K", "25.9757576090552674820189"},
      {"50 K", "1 K", "25.97575760906731528845561"},         {"500 K", "1 K", "25.97575760906731659638409"},
      {"600 K", "1 K", "25.97575760906731659638409"},
  };
  for (const auto& r : rows) {
    const std::string inputs = std::string(R"({"T":")") + r.T + R"(","theta_D":")" + r.theta_D + R"("})";
    const ov::Json a = ask("debye_heat_capacity", inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << inputs;
    EXPECT_EQ(twelve_digits(number(a, "debye_integral")), twelve_digits(reference(r.integral))) << inputs;
  }
}

// Beyond theta_E/T = 709 e^x - 1 is no double: the outputs are their leading
// terms, tiny or 0, and the zero-point energy remains. mpmath at 60 digits
// with the exact formulas.
TEST(EinsteinOscillator, FarBelowTheEinsteinTemperatureMatchesAReference) {
  const struct {
    const char* theta_E;
    const char* T;
    const char* n, *U, *C;
  } rows[] = {
      {"710 K", "1 K", "4.4762862256751299561e-309", "0.03059153308061538396", "2.2564958863628330109e-303"},
      {"720 K", "1 K", "2.0322308024242931529e-313", "0.031022399743722642889", "1.0535084479767535704e-307"},
      {"7000 K", "10 K", "9.8596765437597708567e-305", "0.30160666417508125031", "4.8312415064422877198e-299"},
      {"500 K", "0.01 K", "0", "0.021543333155362946451", "0"},
  };
  for (const auto& r : rows) {
    const std::string inputs = std::string(R"({"theta_E":")") + r.theta_E + R"(","T":")" + r.T + R"("})";
    const ov::Json a = ask("einstein_oscillator", inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << inputs;
    EXPECT_EQ(twelve_digits(number(a, "n_mean")), twelve_digits(reference(r.n))) << inputs;
    EXPECT_EQ(twelve_digits(number(a, "U_eV")), twelve_digits(reference(r.U))) << inputs;
    EXPECT_EQ(twelve_digits(number(a, "C_over_k")), twelve_digits(reference(r.C))) << inputs;
  }
  // x n - log(1 - e^-x) at x = 710, 3R C/k as the body forms it.
  const ov::Json a = ask("einstein_oscillator", R"({"theta_E":"710 K","T":"1 K"})");
  EXPECT_EQ(twelve_digits(number(a, "S_over_k")), twelve_digits(3.1826395064550173988e-306));
  EXPECT_EQ(twelve_digits(number(a, "C_molar")), twelve_digits(3 * brellan::R_GAS.value * 2.2564958863628330109e-303));
  // Past the double range the ratio still answers: every output but the
  // zero-point energy is 0.
  const ov::Json far = ask("einstein_oscillator", R"({"theta_E":"1e300 K","T":"1e-10 K"})");
  ASSERT_EQ(outcome(far), "SOLVED");
  EXPECT_EQ(output(far, "C_over_k"), "0.0");
  EXPECT_EQ(output(far, "S_over_k"), "0.0");
}

// The working precision a direct call of the Debye body leaves behind.
std::uint64_t precision_after(double T, double theta_D, std::uint64_t budget, ov::PyResult* out) {
  ov::set_precision(100);
  {
    ov::WorkBudget limit(budget);
    *out = brellan::debye_heat_capacity_body(ov::Value::from_float(T), ov::Value::from_float(theta_D));
  }
  return ov::get_precision();
}

TEST(DebyeHeatCapacity, PutsTheWorkingPrecisionBackOnEveryExit) {
  ov::PrecisionScope restore;
  ov::PyResult r = ov::Value::none();
  EXPECT_EQ(precision_after(300.0, 343.0, ov::WORK_UNLIMITED, &r), 100u);
  EXPECT_TRUE(r.ok());
  // The work limit at every step, before the raised precision and after.
  const std::uint64_t before = ov::WORK_COUNT;
  precision_after(300.0, 343.0, ov::WORK_UNLIMITED, &r);
  const std::uint64_t work = ov::WORK_COUNT - before;
  EXPECT_GT(work, 8u);
  for (std::uint64_t budget = 0; budget < work; ++budget) {
    EXPECT_EQ(precision_after(300.0, 343.0, budget, &r), 100u) << budget;
    ASSERT_FALSE(r.ok()) << budget;
    EXPECT_EQ(r.error(), ov::err_unsupported("work limit")) << budget;
  }
  EXPECT_EQ(precision_after(0.0, 343.0, ov::WORK_UNLIMITED, &r), 100u);
  EXPECT_EQ(r.error().kind, ov::PyErrorKind::Value);
  EXPECT_EQ(precision_after(0.5, 301.0, ov::WORK_UNLIMITED, &r), 100u);
  EXPECT_EQ(r.error().kind, ov::PyErrorKind::Value);
}

TEST(DebyeHeatCapacity, EverySolveLeavesTheDefaultPrecision) {
  for (const char* inputs : {R"({"T":"1 K","theta_D":"500 K"})", R"({"T":"0.5 K","theta_D":"300 K"})",
                             R"({"T":"0.5 K","theta_D":"301 K"})", R"({"T":"300 K","theta_D":"200 K"})",
                             R"({"T":"1e6 K","theta_D":"1 K"})", R"({"T":"0 K","theta_D":"0 K"})"}) {
    solve(std::string(R"({"key":"debye_heat_capacity","inputs":)") + inputs + "}");
    EXPECT_EQ(ov::get_precision(), 53u) << inputs;
  }
}

const ov::Json* form_of(const std::string& q) {
  for (const ov::Json& form : brellan::get_model().package.forms)
    if (form.find("q")->as_string() == q) return &form;
  return nullptr;
}

TEST(StatisticalGasesForms, TenDocumentedQuestions) {
  EXPECT_EQ(forms_of({"thermal_de_broglie_wavelength", "fermi_gas_chemical_potential", "fermi_energy_free_electrons",
                      "fermi_energy_metal", "bec_critical_temperature", "einstein_oscillator", "debye_heat_capacity"})
                .size(),
            10u);
}

TEST(StatisticalGasesForms, AUnitWithAPowerStaysOutOfTheValues) {
  const ov::Package& package = brellan::get_model().package;
  // n's value is read as text with its unit "m^-3", whose four tokens must
  // stand as they are.
  const ov::Json* bec = form_of("Condensation temperature: n = 1e20 m^-3, m = 1.443e-25 kg");
  ASSERT_TRUE(bec);
  auto doc = ov::ask::build_doc_question(package, *bec);
  ASSERT_TRUE(doc);
  for (const ov::ask::DocSlot& slot : doc->slots) {
    if (slot.symbol != "n") continue;
    ASSERT_FALSE(slot.is_fixed());
    const ov::ask::TokenSource& source = slot.from_token();
    EXPECT_EQ(source.kind.type, ov::ask::SlotKind::Type::Text);
    EXPECT_EQ(source.kind.unit, "m^-3");
    EXPECT_EQ(doc->tokens[source.token].text, "1e20");
    std::string unit;
    for (std::size_t i = source.token + 1; i < source.token + 5; ++i) {
      EXPECT_TRUE(doc->exact[i]) << doc->tokens[i].text;
      unit += doc->tokens[i].text;
    }
    EXPECT_EQ(unit, "m^-3");
  }
  // The 3 of kg/m^3 is never rho's value.
  const ov::Json* metal = form_of("Fermi energy of a metal: rho = 8960 kg/m^3, M = 63.546 g/mol, z = 1");
  ASSERT_TRUE(metal);
  doc = ov::ask::build_doc_question(package, *metal);
  ASSERT_TRUE(doc);
  for (const ov::ask::DocSlot& slot : doc->slots) {
    ASSERT_FALSE(slot.is_fixed()) << slot.symbol;
    const std::size_t t = slot.from_token().token;
    EXPECT_NE(doc->tokens[t - 1].text, "^") << slot.symbol;
    if (slot.symbol == "rho") {
      EXPECT_EQ(doc->tokens[t].text, "8960");
    }
  }
}

}  // namespace
