// Exponentials taken whole: requests whose exact inputs lie beyond the
// doubles, where an exponent stopped at a cap (e^-x past x = 2000, 2^-(t/T)
// past 1e9 half-lives, e^-x past x = 1e6 or 1e9) would stand for a far
// larger number than the one it is, and a factor beyond the doubles would
// lift that error into the answer. Each row holds its right answer (the
// reference digits of the physics at 60 digits, an output below the least
// double shown as 0, one beyond the largest as null) and, above it, why.
#include "tests/brellan/solve_cases.h"

namespace {

using brellan::testing_cases::Case;
using brellan::testing_cases::Refused;
using brellan::testing_cases::Solved;

INSTANTIATE_TEST_SUITE_P(
    ExponentsTakenWhole, Solved,
    testing::Values(
        // x = dE/kT = 1.1e807: U = dE e^-x / (1 + e^-x) is about 1e999 e^-1.1e807,
        // far below the least double (x stopped at 2000 made it 1.6e149 eV).
        Case{"two_level_thermodynamics", R"({"dE":"1e999 J","T":"6.5e214 K","g0":1,"g1":1})",
             "U_eV=0.0 p1=0.0 ratio=0.0 C_over_k=0.0 S_over_k=0.0 Z=1.0 p0=1.0"},
        // x = 3017.9: U = 1e1284 J e^-3017.9 is 1.37e-8 eV; x stopped at 2000
        // made it e^1017.9 times as much, beyond the doubles.
        Case{"two_level_thermodynamics", R"({"dE":"1e1284 J","T":"2.4e1303 K","g0":1,"g1":1})",
             "U_eV=1.36794844337e-08 ratio=0.0 C_over_k=0.0 S_over_k=0.0 Z=1.0"},
        // N = 10^301029996 2^-2e9, about 10^-301029995: below the least double
        // (2^-(t/T) stopped at 2^-1e9 made it 2.17).
        Case{"radioactive_decay_law", R"({"T_half":"1 s","N0":"1e301029996","t":"2e9 s"})",
             "N=0.0 fraction=0.0 A=0.0 A0=null decay_constant=0.69314718056 half_lives=2000000000.0"},
        // The daughter N0 lP t (e^-lP t - e^-lD t) / x with lD t = 1.2e9: the
        // parent is gone (N0 e^-2.4e9), the daughter 64.2; e^-lD t stopped at
        // e^-1e9 made it 10^86848648, and the ratio of the activities is
        // beyond the doubles.
        Case{"decay_chain_parent_daughter",
             R"({"T_half_P":"1 s","T_half_D":"2 s","N0":"1e521143130","t":"3.4624e9 s"})",
             "N_parent=0.0 N_daughter=64.2015850747 A_parent=0.0 A_daughter=22.250573841 activity_ratio=null"},
        // x = hc/(lam k T) = 1.4e86858898: B = 2hc^2/lam^5 e^-x, below the
        // least double (x stopped at 1e9 made it 148.8).
        Case{"planck_spectral_radiance", R"({"lam":"1e-86858900 m","T":"1 K"})",
             "B_lambda=0.0 B_lambda_per_nm=0.0 occupation=0.0 x=null"},
        // x = 1.2e9 and 1/lam^5 = 1e521147380: B is 9.97e9; x stopped at 1e9
        // made it e^2e8 times as much.
        Case{"planck_spectral_radiance", R"({"lam":"1e-104229476 m","T":"1.19899459088e104229465 K"})",
             "B_lambda=9971460202.75 B_lambda_per_nm=9.97146020275 occupation=0.0 x=1199986128.75"},
        // x2 = 2e6 at the long edge, T^4 = 10^868588: M = sigma T^4 F_band is
        // 3.77e9 W/m^2; the tail stopped at x = 1e6 made it e^1e6 times as much.
        Case{"blackbody_band_fraction",
             R"({"lam1":"3.35761e-217156 m","lam2":"6.71522e-217156 m","T":"1.07128e217147 K"})",
             "F_band=0.0 F_below_lam1=0.0 F_below_lam2=0.0 M_band=3773076634.24"},
        // Both tails past e^-1.4e9, where the exponential leaves every range:
        // each stands as half the tail there within all of itself, and so
        // does their difference (the band from 1e-600000000 m to 1 m is the
        // whole spectrum, sigma T^4).
        Case{"blackbody_band_fraction", R"({"lam1":"1e-600000000 m","lam2":"2e-600000000 m","T":"1 K"})",
             "F_band=0.0 F_below_lam1=0.0 F_below_lam2=0.0 M_band=0.0"},
        Case{"blackbody_band_fraction", R"({"lam1":"1e-600000000 m","lam2":"1 m","T":"5778 K"})",
             "F_band=1.0 F_below_lam1=0.0 M_band=63200699.7368"},
        // x = 1e4, past the old stop at 4000: every output e^-x touches is
        // below the least double either way, U = k theta_E / 2 beyond the
        // doubles.
        Case{"einstein_oscillator", R"({"theta_E":"1e5000 K","T":"1e4996 K"})",
             "n_mean=0.0 C_over_k=0.0 C_molar=0.0 S_over_k=0.0 U_eV=null"},
        Case{"einstein_oscillator", R"({"theta_E":"5000 K","T":"0.5 K"})",
             "n_mean=0.0 C_over_k=0.0 C_molar=0.0 S_over_k=0.0 U_eV=0.215433331554"},
        // x = 1e400 eV / kT: e^-x stands as 0 within 2^-1076 (every x within
        // its bound lies past 746).
        Case{"fermi_dirac_occupation", R"({"E":"1e400 eV","mu":"0 eV","T":"1 K"})", "f=0.0 one_minus_f=1.0 x=null"},
        Case{"bose_einstein_occupation", R"({"E":"1e400 eV","mu":"0 eV","T":"1 K"})",
             "n=0.0 classical_limit=0.0 x=null"},
        // theta_D/T = 1e-300000000 or 3.4e-308000000: x^3 lies below every
        // range, and (T/theta_D)^3 beyond; C/3R = 3 D(x)/x^3 is 1 within x^2/20.
        Case{"debye_heat_capacity", R"({"T":"1 K","theta_D":"1e-300000000 K"})",
             "C_over_3R=1.0 C_molar=24.9433878545 debye_integral=0.0"},
        Case{"debye_heat_capacity", R"({"T":"1e300000000 K","theta_D":"343 K"})",
             "C_over_3R=1.0 C_molar=24.9433878545 debye_integral=0.0"},
        Case{"debye_heat_capacity", R"({"T":"1e308000000 K","theta_D":"343 K"})",
             "C_over_3R=1.0 C_molar=24.9433878545 debye_integral=0.0"},
        // u, n and kT below every range: the mean energy per kT is
        // pi^4/(30 zeta(3)) whatever T.
        Case{"photon_gas", R"({"T":"1e-308000000 K"})",
             "u=0.0 n=0.0 mean_E_eV=0.0 mean_E_over_kT=2.70117803292 pressure=0.0"}));

// u and n beyond every range (T^4 = 1e1232000000) stand as e^1000, beyond
// the largest double as they are: the run settles at once, and the engine
// refuses an answer whose asked output (n) is beyond the doubles.
INSTANTIATE_TEST_SUITE_P(
    ExponentsTakenWhole, Refused,
    testing::Values(Case{"photon_gas", R"({"T":"1e308000000 K"})",
                         "Energy and photon density of blackbody radiation: the result is beyond the range of numbers "
                         "this program computes with (about 1.8e308); try less extreme inputs."}));

}  // namespace
