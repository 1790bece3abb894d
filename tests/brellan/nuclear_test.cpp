// Nuclear and particle physics end to end through solve_json with the
// built-in model, and the bodies, shared routines and tables called directly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "brellan/nuclear/procedures.h"
#include "engine/ask/forms.h"
#include "engine/core/pack.h"
#include "engine/script/builtins.h"
#include "engine/script/order.h"
#include "tests/brellan/solve_cases.h"
#include "tests/brellan/values.h"

namespace {

using namespace brellan::testing_cases;
using ov::Value;
using brellan::testing_values::F;
using brellan::testing_values::I;
using brellan::testing_values::S;

INSTANTIATE_TEST_SUITE_P(
    Nuclear, Solved,
    testing::Values(
        // Two-body decay: the unit defaults to MeV; "u" scales every mass.
        Case{"two_body_decay", R"({"M":10,"m1":3,"m2":4})",
             "Q_MeV=3.0 p_MeV=3.5528157847 E1_MeV=4.65 E2_MeV=5.35 K1_MeV=1.65 K2_MeV=1.35"},
        Case{"two_body_decay", R"({"M":10,"m1":3,"m2":4,"unit":"MeV"})",
             "Q_MeV=3.0 p_MeV=3.5528157847 E1_MeV=4.65 E2_MeV=5.35 K1_MeV=1.65 K2_MeV=1.35"},
        Case{"two_body_decay", R"({"M":139.57039,"m1":105.6583755,"m2":0})",
             "Q_MeV=33.9120145 p_MeV=29.7921409099 K1_MeV=4.11987359012 E2_MeV=29.7921409099 "
             "K2_MeV=29.7921409099"},
        Case{"two_body_decay", R"({"M":10,"m1":0,"m2":0})",
             "Q_MeV=10.0 p_MeV=5.0 E1_MeV=5.0 E2_MeV=5.0 K1_MeV=5.0 K2_MeV=5.0"},
        Case{"two_body_decay", R"({"M":1,"m1":0.5,"m2":0.25,"unit":" U "})", "Q_MeV=232.87352593"},
        // A Q of 1 between masses of 1e16: the difference is formed before the
        // unit's factor rounds each mass by more than Q, and M - m1 + m2 and
        // M + m1 - m2 as Q + 2 m2 and Q + 2 m1 (references at 50 digits).
        Case{"two_body_decay", R"({"M":10000000000000002,"m1":1e16,"m2":1,"unit":"u"})",
             "Q_MeV=931.49410372 p_MeV=1613.39511459 E1_MeV=9.3149410372e+18 E2_MeV=1862.98820744 "
             "K1_MeV=1.39724115558e-13 K2_MeV=931.49410372"},
        // In MeV with the small mass first: (M - m1) - m2 of doubles is 0, a
        // decay refused as forbidden.
        Case{"two_body_decay", R"({"M":10000000000000002,"m1":1,"m2":1e16})",
             "Q_MeV=1.0 p_MeV=1.73205080757 E1_MeV=2.0 E2_MeV=1e+16 K1_MeV=1.0 K2_MeV=1.5e-16"},
        // Reaction threshold: exchanging the products changes nothing.
        Case{"nuclear_reaction_threshold",
             R"({"m_a":4.002603254,"m_X":14.003074004,"m_Y":16.999131757,"m_b":1.00782503207})",
             R"(Q_MeV=-1.19187564723 K_threshold_MeV=1.53261282134 endothermic="yes")"},
        Case{"nuclear_reaction_threshold",
             R"({"m_a":4.002603254,"m_X":14.003074004,"m_Y":1.00782503207,"m_b":16.999131757})",
             R"(Q_MeV=-1.19187564723 K_threshold_MeV=1.53261282134 endothermic="yes")"},
        Case{"nuclear_reaction_threshold",
             R"({"m_a":16.999131757,"m_X":1.00782503207,"m_Y":4.002603254,"m_b":14.003074004})",
             R"(Q_MeV=1.19187564723 K_threshold_MeV=0.0 endothermic="no")"},
        Case{"nuclear_reaction_threshold", R"({"m_a":1,"m_X":2,"m_Y":2,"m_b":1})",
             R"(Q_MeV=0.0 K_threshold_MeV=0.0 endothermic="no")"},
        Case{"nuclear_reaction_threshold", R"({"m_a":0,"m_X":2,"m_Y":1,"m_b":1})",
             R"(Q_MeV=0.0 endothermic="no")"},
        // Q of half a u between masses of 1e16 u: each sum of doubles rounds it
        // away (Q 0 and no threshold), the exact sum of the four rounded once
        // keeps it, exothermic and endothermic alike.
        Case{"nuclear_reaction_threshold", R"({"m_a":1,"m_X":1e16,"m_Y":1e16,"m_b":0.5})",
             R"(Q_MeV=465.74705186 K_threshold_MeV=0.0 endothermic="no")"},
        Case{"nuclear_reaction_threshold", R"({"m_a":0.5,"m_X":1e16,"m_Y":1e16,"m_b":1})",
             R"(Q_MeV=-465.74705186 K_threshold_MeV=465.74705186 endothermic="yes")"},
        // Coulomb barrier: symmetric in the two nuclei; 64^(1/3) just below 4.
        Case{"coulomb_barrier", R"({"Z1":1,"A1":1,"Z2":1,"A2":1,"r0":"1e-15 m"})",
             "V_MeV=0.71998227343 R=2e-15 R_fm=2.0"},
        Case{"coulomb_barrier", R"({"Z1":2,"A1":4,"Z2":79,"A2":197,"r0":"1.2 fm"})",
             "V_MeV=25.6000647666 R=8.88725870336e-15 R_fm=8.88725870336"},
        Case{"coulomb_barrier", R"({"Z1":79,"A1":197,"Z2":2,"A2":4,"r0":"1.2 fm"})",
             "V_MeV=25.6000647666 R=8.88725870336e-15 R_fm=8.88725870336"},
        Case{"coulomb_barrier", R"({"Z1":1,"A1":64,"Z2":1,"A2":64,"r0":"1 fm"})", "R=8e-15 R_fm=8.0"},
        // Liquid drop: even-even, odd-odd, odd A, A = 2Z, the lightest nuclei.
        Case{"semi_empirical_mass_formula", R"({"Z":26,"A":56})",
             "B_MeV=495.38369994 B_per_A_MeV=8.84613749892 mass_u=55.9315820711 volume_MeV=882.0 "
             "surface_MeV=260.542566554 coulomb_MeV=120.796295278 asymmetry_MeV=6.77142857143 "
             "pairing_MeV=1.49399034229 Z_stable=25.2797045675"},
        Case{"semi_empirical_mass_formula", R"({"Z":27,"A":56})",
             "volume_MeV=882.0 surface_MeV=260.542566554 pairing_MeV=-1.49399034229 Z_stable=25.2797045675"},
        Case{"semi_empirical_mass_formula", R"({"Z":26,"A":57})", "pairing_MeV=0.0"},
        Case{"semi_empirical_mass_formula", R"({"Z":8,"A":16})", "pairing_MeV=2.795 asymmetry_MeV=0.0"},
        Case{"semi_empirical_mass_formula", R"({"Z":1,"A":2})",
             "coulomb_MeV=0.0 asymmetry_MeV=0.0 pairing_MeV=-7.90545381367 B_MeV=-4.6611925387"},
        Case{"semi_empirical_mass_formula", R"({"Z":2,"A":2})", "B_MeV=-37.3789270593"},
        Case{"semi_empirical_mass_formula", R"({"Z":92,"A":238})", "B_MeV=1814.72563364 Z_stable=92.5005753485"},
        // Decay length: beta gamma = 1 for the muon at p = m; p = 0 at rest.
        Case{"particle_decay_length", R"({"particle":"mu-","p":0.1056583755})",
             "beta_gamma=1.0 gamma=1.41421356237 beta=0.707106781187 proper_lifetime=2.1969811749e-06 "
             "mass_MeV=105.6583755 mean_decay_length=658.638386603 lifetime_lab=3.10700057382e-06"},
        Case{"particle_decay_length", R"({"particle":"K_S0","p":10})",
             "beta_gamma=20.0960187777 mean_decay_length=0.539463283542 gamma=20.1208839447 beta=0.998764211005"},
        Case{"particle_decay_length", R"({"particle":"K_S0","p":11})", "mean_decay_length=0.593409611896"},
        Case{"particle_decay_length", R"({"particle":"K_L0","p":10})",
             "beta_gamma=20.0960187777 gamma=20.1208839447 beta=0.998764211005 mean_decay_length=308.118625071"},
        Case{"particle_decay_length", R"({"particle":" k_s0 ","p":10})", "mean_decay_length=0.539463283542"},
        Case{"particle_decay_length", R"({"particle":"K_S0","p":0})",
             "gamma=1.0 beta=0.0 beta_gamma=0.0 mean_decay_length=0.0 lifetime_lab=8.95429010381e-11 "
             "proper_lifetime=8.95429010381e-11"},
        Case{"particle_decay_length", R"({"particle":"K_S0","p":-0.0})",
             "gamma=1.0 beta=0.0 beta_gamma=0.0 mean_decay_length=0.0 lifetime_lab=8.95429010381e-11"},
        // Decay law.
        Case{"radioactive_decay_law", R"({"T_half":"10 s","N0":1000,"t":"20 s"})",
             "fraction=0.25 N=250.0 half_lives=2.0 decay_constant=0.069314718056 mean_life=14.4269504089 "
             "A0=69.314718056 A=17.328679514"},
        Case{"radioactive_decay_law", R"({"T_half":"10 s","N0":1000,"t":"0 s"})",
             "fraction=1.0 N=1000.0 half_lives=0.0 A0=69.314718056 A=69.314718056"},
        Case{"radioactive_decay_law", R"({"T_half":"5730 yr","N0":1e20,"t":"11460 yr"})",
             "fraction=0.25 N=2.5e+19 half_lives=2.0"},
        Case{"radioactive_decay_law", R"({"T_half":"10 s","N0":2.5,"t":"20 s"})", "N=0.625"},
        // Dating: ages within 1e-12 half-lives of zero are exactly 0.0.
        Case{"radioactive_dating_age", R"({"fraction":0.25,"T_half":"5730 s"})",
             "t=11460.0 half_lives=2.0 decay_constant=0.000120968094339"},
        Case{"radioactive_dating_age", R"({"fraction":0.25,"T_half":"5730 yr"})", "t=361650096000.0 half_lives=2.0"},
        Case{"radioactive_dating_age", R"({"fraction":0.5,"T_half":"5730 s"})",
             "t=5730.0 half_lives=1.0 decay_constant=0.000120968094339"},
        Case{"radioactive_dating_age", R"({"fraction":0.125,"T_half":"5730 s"})", "half_lives=3.0"},
        Case{"radioactive_dating_age", R"({"fraction":1,"T_half":"5730 s"})",
             "t=0.0 half_lives=0.0 decay_constant=0.000120968094339"},
        Case{"radioactive_dating_age", R"({"fraction":0.9999999999999,"T_half":"5730 s"})",
             "t=8.26921305702e-10 half_lives=1.44314363997e-13"},
        // Named radionuclides: I-131 for exactly two tabulated half-lives.
        Case{"nuclide_decay", R"({"nuclide":"I-131","t":"1385976.96 s"})",
             "fraction=0.25 half_life=692988.48 decay_constant=1.00022900894e-06 "
             "specific_activity_per_atom=2.50057252236e-07"},
        Case{"nuclide_decay", R"({"nuclide":"C-14","t":"1000 yr"})",
             "fraction=0.88549597655 half_life=179874478656.0 half_life_years=5699.87827515"},
        Case{"nuclide_decay", R"({"nuclide":"C-14","t":"0 s"})",
             "fraction=1.0 decay_constant=3.85350487595e-12 specific_activity_per_atom=3.85350487595e-12"},
        Case{"nuclide_decay", R"({"nuclide":"c-14","t":"1000 yr"})", "fraction=0.88549597655"},
        Case{"nuclide_decay", R"({"nuclide":" CO-60 ","t":"1000 yr"})",
             "fraction=7.78800700644e-58 half_life=166346024.446"},
        // Parent and daughter: the direct, expm1 and series forms.
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"2 s","T_half_D":"1 s","N0":1,"t":"2 s"})",
             "N_parent=0.5 N_daughter=0.25 A_parent=0.17328679514 A_daughter=0.17328679514 activity_ratio=1.0"},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"2 s","T_half_D":"2 s","N0":1,"t":"2 s"})",
             "N_daughter=0.34657359028 activity_ratio=0.69314718056"},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"1 s","T_half_D":"2 s","N0":1,"t":"2 s"})",
             "N_daughter=0.5"},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"10 h","T_half_D":"1 h","N0":1e12,"t":"5 h"})",
             "N_parent=707106781187.0 N_daughter=75095197909.6 activity_ratio=1.06200647353"},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"1e6 s","T_half_D":"1 s","N0":1,"t":"100 s"})",
             "activity_ratio=1.000001"},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"2 s","T_half_D":"1 s","N0":1,"t":"0 s"})",
             "N_parent=1.0 N_daughter=0.0 A_daughter=0.0 activity_ratio=0.0 A_parent=0.34657359028"},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"2 s","T_half_D":"1 s","N0":1,"t":"1e-13 s"})",
             "N_parent=1.0 N_daughter=3.4657359028e-14"}));

// Inputs at the ends of the doubles, and outputs beyond them: an output past
// the largest double is null beside the others, one below the subnormals is
// 0.0, and the asked output is answered whenever it is a double.
INSTANTIATE_TEST_SUITE_P(
    NuclearExtremes, Solved,
    testing::Values(
        Case{"decay_chain_parent_daughter",
             R"({"T_half_P":"1e-300 s","T_half_D":"2e-300 s","N0":1e20,"t":"1e-305 s"})",
             "N_daughter=693143577172000.0 A_parent=null A_daughter=null activity_ratio=3.46574190847e-06"},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"1e-300 s","T_half_D":"1 s","N0":1,"t":"1e200 s"})",
             "N_parent=0.0 N_daughter=0.0 A_parent=0.0 A_daughter=0.0 activity_ratio=null"},
        Case{"decay_chain_parent_daughter",
             R"({"T_half_P":"4.9406564584124654e-324 s","T_half_D":"1 s","N0":1,"t":"2 s"})",
             "N_parent=0.0 N_daughter=0.25 A_parent=0.0 A_daughter=0.17328679514 activity_ratio=null"},
        Case{"decay_chain_parent_daughter",
             R"({"T_half_P":"1e-310 s","T_half_D":"1e-310 s","N0":1.7976931348623157e308,"t":"1e-310 s"})",
             "N_parent=8.98846567431e+307 N_daughter=6.23032963971e+307 A_daughter=null activity_ratio=0.69314718056"},
        Case{"particle_decay_length", R"({"particle":"K_S0","p":1.7e308})",
             "mean_decay_length=9.17087582021e+306 gamma=null beta=1.0 beta_gamma=null "
             "lifetime_lab=3.05907489514e+298"},
        Case{"radioactive_decay_law", R"({"T_half":"4.9406564584124654e-324 s","N0":1e20,"t":"1 s"})",
             "fraction=0.0 N=0.0 A=0.0 decay_constant=null A0=null"},
        // The same half-life as a JSON number: a subnormal in seconds is its
        // double itself.
        Case{"radioactive_decay_law", R"({"T_half":1e-310,"N0":1e20,"t":1.0})",
             "fraction=0.0 N=0.0 A=0.0 mean_life=1.44269504089e-310"},
        Case{"radioactive_decay_law", R"({"T_half":"1e-310 s","N0":1e20,"t":"1 s"})",
             "fraction=0.0 N=0.0 A=0.0 mean_life=1.44269504089e-310"},
        Case{"radioactive_decay_law", R"({"T_half":"1e-310 s","N0":1e10,"t":"0 s"})",
             "fraction=1.0 N=10000000000.0 mean_life=1.44269504089e-310 A0=null A=null half_lives=0.0"},
        Case{"two_body_decay", R"({"M":1.7e308,"m1":1e308,"m2":0})",
             "Q_MeV=7e+307 p_MeV=5.55882352941e+307 E1_MeV=1.14411764706e+308 E2_MeV=5.55882352941e+307 "
             "K1_MeV=1.44117647059e+307 K2_MeV=5.55882352941e+307"},
        // Masses in u past the largest double in MeV: only E1 is beyond.
        Case{"two_body_decay", R"({"M":1.7000000001e308,"m1":1.7e308,"m2":0,"unit":"u"})",
             "Q_MeV=9.31493936396e+300 p_MeV=9.31493936368e+300 E1_MeV=null K1_MeV=2.73968755593e+290"},
        Case{"coulomb_barrier", R"({"Z1":2,"A1":4,"Z2":79,"A2":197,"r0":"1.7976931348623157e308 m"})",
             "V_MeV=1.73e-322 R=null R_fm=null"},
        // A Q below the subnormals shows as 0.0, but its sign decides: the
        // reaction is endothermic, with a threshold that is a normal double.
        Case{"nuclear_reaction_threshold", R"({"m_a":"3e-330","m_X":"1e-360","m_Y":"3.0000001e-330","m_b":0})",
             R"(Q_MeV=0.0 K_threshold_MeV=2.79448235773e-304 endothermic="yes")"},
        // A fraction typed below the normal doubles: log2 of the number typed,
        // not of its double (0, refused as outside the domain of log2, or a
        // subnormal of a few digits, which gave wrong ones).
        Case{"radioactive_dating_age", R"({"fraction":"1e-400","T_half":"5730 yr"})",
             "t=240275122884000.0 half_lives=1328.77123795"},
        Case{"radioactive_dating_age", R"({"fraction":8.6e-330,"T_half":2.14142544065104e+224})",
             "t=2.34086053485e+227 half_lives=1093.13193465"},
        Case{"radioactive_dating_age", R"({"fraction":"6.8e-258/9.7e62","T_half":1.9050547033468014e-279})",
             "t=2.02608176251e-276 half_lives=1063.52944036"},
        Case{"radioactive_dating_age", R"({"fraction":"4.8e-316","T_half":3.958398052817055e+188})",
             "t=4.14628833897e+191 half_lives=1047.46624358"},
        // A time below the subnormals: the daughter's number N0 lP t is below
        // them too, and its activity lD N0 lP t is a normal double (a
        // difference of the two exponentials would give 0 even at 50 digits).
        Case{"decay_chain_parent_daughter",
             R"({"T_half_P":3.5919138965797505e-231,"T_half_D":5.705026400149312e-226,"N0":6.438488923525436e-245,)"
             R"("t":2.3e-374})",
             "N_parent=6.43848892353e-245 N_daughter=0.0 A_daughter=3.4719953518e-163 "
             "activity_ratio=2.79444546522e-149"},
        // A time subnormal in seconds sends the chain to 40-digit numbers, where
        // ln 2 is taken at that precision too: its double, carried into
        // e^(-lambda t) 367 times over, showed ...897e-204.
        Case{"decay_chain_parent_daughter",
             R"({"T_half_P":1.3085854e-316,"T_half_D":1.3085854e-316,"N0":3.658424757441157e+26,"t":"1e-307 us"})",
             "N_parent=3.31887283896e-204"}));

const char* const kForbidden =
    "Kinematics of a two-body decay: the decay is forbidden: the parent is not heavier than the products.";
const char* const kMasses =
    "Q value and threshold energy of a nuclear reaction: masses must be non-negative and the target mass positive.";
const char* const kLiquidDrop = "Semi-empirical mass formula (liquid-drop binding energy): give 1 <= Z <= A and A >= 2.";
const char* const kDecayLaw =
    "Radioactive decay law: the half-life and N0 must be positive and the time non-negative.";
const char* const kDating =
    "Age from the remaining fraction (radioactive dating): the remaining fraction must lie in (0, 1] and the "
    "half-life must be positive.";
const char* const kChain =
    "Parent-daughter decay chain (Bateman): half-lives and N0 must be positive and the time non-negative.";

INSTANTIATE_TEST_SUITE_P(
    Nuclear, Refused,
    testing::Values(
        Case{"two_body_decay", R"({"M":10,"m1":6,"m2":4})", kForbidden},
        Case{"two_body_decay", R"({"M":10,"m1":6,"m2":5})", kForbidden},
        Case{"two_body_decay", R"({"M":1,"m1":-1,"m2":5})",
             "Kinematics of a two-body decay: the product masses must be non-negative."},
        Case{"two_body_decay", R"({"M":10,"m1":3,"m2":4,"unit":"GeV"})", "unit: one of MeV, u; got 'GeV'."},
        Case{"nuclear_reaction_threshold", R"({"m_a":4,"m_X":0,"m_Y":3,"m_b":1})", kMasses},
        Case{"nuclear_reaction_threshold", R"({"m_a":-4,"m_X":14,"m_Y":3,"m_b":1})", kMasses},
        Case{"nuclear_reaction_threshold", R"({"m_a":4,"m_X":14,"m_Y":3,"m_b":-1e-300})", kMasses},
        Case{"coulomb_barrier", R"({"Z1":5,"A1":4,"Z2":79,"A2":197,"r0":"1.2 fm"})",
             "Coulomb barrier between two nuclei: Z cannot exceed A."},
        Case{"coulomb_barrier", R"({"Z1":5,"A1":4,"Z2":79,"A2":197,"r0":"0 m"})",
             "Coulomb barrier between two nuclei: Z cannot exceed A."},
        Case{"coulomb_barrier", R"({"Z1":2,"A1":4,"Z2":80,"A2":79,"r0":"1.2 fm"})",
             "Coulomb barrier between two nuclei: Z cannot exceed A."},
        Case{"coulomb_barrier", R"({"Z1":2,"A1":4,"Z2":79,"A2":197,"r0":"0 m"})",
             "Coulomb barrier between two nuclei: the radius parameter must be positive."},
        Case{"coulomb_barrier", R"({"Z1":0,"A1":4,"Z2":79,"A2":197,"r0":"1.2 fm"})", "Z1: must be at least 1, got 0."},
        Case{"semi_empirical_mass_formula", R"({"Z":30,"A":20})", kLiquidDrop},
        Case{"semi_empirical_mass_formula", R"({"Z":131,"A":200})", "Z: must be at most 130, got 131."},
        Case{"semi_empirical_mass_formula", R"({"Z":26,"A":401})", "A: must be at most 400, got 401."},
        Case{"particle_decay_length", R"({"particle":"K_S0","p":-1e-300})",
             "Mean decay length of a relativistic unstable particle: the momentum must be non-negative."},
        Case{"particle_decay_length", R"({"particle":"quark","p":10})",
             "particle: one of pi+, K+, K_S0, K_L0, mu-, tau-, n, Lambda, Sigma+, Xi-, Omega-, D+, D0, B+, B0; "
             "got 'quark'."},
        Case{"radioactive_decay_law", R"({"T_half":"0 s","N0":1000,"t":"20 s"})", kDecayLaw},
        Case{"radioactive_decay_law", R"({"T_half":"10 s","N0":0,"t":"20 s"})", kDecayLaw},
        Case{"radioactive_decay_law", R"({"T_half":"10 s","N0":-1,"t":"20 s"})", kDecayLaw},
        Case{"radioactive_decay_law", R"({"T_half":"10 s","N0":1000,"t":"-1 s"})", kDecayLaw},
        Case{"radioactive_dating_age", R"({"fraction":0,"T_half":"5730 s"})", kDating},
        Case{"radioactive_dating_age", R"({"fraction":-0.5,"T_half":"5730 s"})", kDating},
        Case{"radioactive_dating_age", R"({"fraction":1.5,"T_half":"5730 s"})", kDating},
        Case{"radioactive_dating_age", R"({"fraction":0.25,"T_half":"0 s"})", kDating},
        Case{"nuclide_decay", R"({"nuclide":"I-131","t":"-1 s"})",
             "Decay of a named radionuclide: the elapsed time must be non-negative."},
        Case{"nuclide_decay", R"({"nuclide":"Xx-999","t":"1 s"})",
             "nuclide: one of C-14, H-3, Co-60, Cs-137, Sr-90, I-131, Rn-222, Ra-226, U-238, U-235, Pu-239, K-40, "
             "Am-241, Tc-99m, F-18, P-32, Po-210, Th-232, Na-22, Ir-192, Kr-85, Xe-133, Tl-201, Ga-67, In-111, "
             "Pb-210, Be-7, Ni-63, Fe-55, Cl-36; got 'Xx-999'."},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"2 s","T_half_D":"-1 s","N0":1,"t":"2 s"})", kChain},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"0 s","T_half_D":"1 s","N0":1,"t":"2 s"})", kChain},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"2 s","T_half_D":"1 s","N0":0,"t":"2 s"})", kChain},
        Case{"decay_chain_parent_daughter", R"({"T_half_P":"2 s","T_half_D":"1 s","N0":1,"t":"-1 s"})", kChain}));

INSTANTIATE_TEST_SUITE_P(
    Nuclear, Fails,
    testing::Values(Failing{R"({"key":"two_body_decay","inputs":{"M":10,"m1":3}})", "NEEDS_INPUT",
                            "two_body_decay needs m2 (mass of product 2 (0 for a photon or neutrino)). "
                            "Example: solve('two_body_decay', M=10, m1=3, m2=4)."},
                    Failing{R"({"key":"coulomb_barrier","inputs":{"Z1":1,"A1":1,"Z2":1,"A2":1}})", "NEEDS_INPUT",
                            "coulomb_barrier needs r0 (radius parameter (typically 1.2 fm)). "
                            "Example: solve('coulomb_barrier', Z1=1, A1=1, Z2=1, A2=1, r0='1e-15 m')."},
                    Failing{R"({"key":"radioactive_decay_law","inputs":{"T_half":"10 s","N0":1000}})", "NEEDS_INPUT",
                            "radioactive_decay_law needs t (elapsed time). "
                            "Example: solve('radioactive_decay_law', T_half='10 s', N0=1000, t='20 s')."}));

// The activity ratio against lD t (1 - e^(-x))/x, x = (lD - lP) t, evaluated
// once with mpmath at 50 digits: past about 1075 parent half-lives the
// parent's activity underflows to 0.0 and the ratio stays right, up to a
// daughter that outlives its parent by some 700 e-foldings.
TEST(Nuclear, ChainActivityRatioAgreesWithA50DigitReference) {
  struct Reference {
    const char* inputs;
    double ratio;
    double daughter;  // 0 where the daughter number is below the smallest double
  };
  const Reference table[] = {
      {R"({"T_half_P":"8 day","T_half_D":"1 day","N0":1000,"t":"30 yr"})", 1.1428571428571428571, 0},
      {R"({"T_half_P":"10 h","T_half_D":"1 h","N0":1e12,"t":"5 h"})", 1.0620064735287119775, 75095197909.6163916},
      {R"({"T_half_P":"2 s","T_half_D":"2 s","N0":1,"t":"2 s"})", 0.69314718055994530942, 0.34657359027997265471},
      {R"({"T_half_P":"2 s","T_half_D":"1 s","N0":1,"t":"2 s"})", 1.0, 0.25},
      {R"({"T_half_P":"1e6 s","T_half_D":"1 s","N0":1,"t":"100 s"})", 1.000001000001000001, 9.9993168761584118775e-7},
      {R"({"T_half_P":"1 s","T_half_D":"2 s","N0":1,"t":"1100 s"})", 3.6855101804897864768e+165,
       5.426657103235052449811293e-166},
      {R"({"T_half_P":"1 s","T_half_D":"2 s","N0":1,"t":"2000 s"})", 1.0715086071862673209e+301,
       1.866527237006437757980188e-301},
      {R"({"T_half_P":"1 s","T_half_D":"1000 s","N0":1,"t":"1030 s"})", 5.6398707351089486519e+306,
       0.49020034914260604158},
      {R"({"T_half_P":"2 s","T_half_D":"1.99999 s","N0":1,"t":"2 s"})", 0.69314944517001830153,
       0.34657298971139621437},
      {R"({"T_half_P":"2 s","T_half_D":"1.4 s","N0":1,"t":"3 s"})", 1.1985221837262123958, 0.29661910723035987376},
  };
  for (const Reference& r : table) {
    const ov::Json a = ask("decay_chain_parent_daughter", r.inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << r.inputs << " " << a.dump();
    expect_digits(number(a, "activity_ratio"), r.ratio, r.inputs);
    expect_digits(number(a, "N_daughter"), r.daughter, r.inputs);
  }
  // A parent so short-lived that N0 lP passes the range of doubles: the
  // daughter holds N0 2^(-t/T_D) and its activity is kept, the ratio is null.
  const ov::Json instant =
      ask("decay_chain_parent_daughter", R"({"T_half_P":"1e-300 s","T_half_D":"1 h","N0":1e12,"t":"5 h"})");
  ASSERT_EQ(outcome(instant), "SOLVED") << instant.dump();
  expect_digits(number(instant, "N_daughter"), 31250000000.0, "instant N_daughter");
  expect_digits(number(instant, "A_daughter"), 6016902.6090273030331, "instant A_daughter");
  EXPECT_EQ(output(instant, "activity_ratio"), "null");
  // A ratio beyond range is left out (null); the numbers are still answered,
  // the daughter's 2 * 2^-1050 as the subnormal it is.
  const ov::Json beyond =
      ask("decay_chain_parent_daughter", R"({"T_half_P":"1 s","T_half_D":"2 s","N0":1,"t":"2100 s"})");
  ASSERT_EQ(outcome(beyond), "SOLVED") << beyond.dump();
  EXPECT_EQ(output(beyond, "activity_ratio"), "null");
  EXPECT_EQ(output(beyond, "N_daughter"), "1.6578092e-316");
}

// --- Bodies and shared routines called directly -------------------------------------

std::string refusal_of(const ov::PyResult& r) {
  if (r.ok()) return "<computed>";
  return r.error().kind == ov::PyErrorKind::Value ? r.error().message : "<other error>";
}

TEST(NuclearBodies, RefuseWhatTheEngineWouldStopFirst) {
  EXPECT_EQ(refusal_of(brellan::semf_core(I(0), I(2))), "give 1 <= Z <= A and A >= 2");
  EXPECT_EQ(refusal_of(brellan::semf_core(I(1), I(1))), "give 1 <= Z <= A and A >= 2");
  // Both charge numbers are tested before the mass numbers.
  EXPECT_EQ(refusal_of(brellan::coulomb_barrier_body(I(1), I(0), I(0), I(1), F(1e-15))),
            "Z2 must be a positive whole number");
  EXPECT_EQ(refusal_of(brellan::coulomb_barrier_body(I(1), I(0), I(1), I(1), F(1e-15))),
            "A1 must be a positive whole number");
}

TEST(NuclearBodies, UnknownParticleIsARuntimeKeyErrorAndComputesNothing) {
  ov::PyResult r = brellan::particle_decay_length_body(S("quark"), F(10.0));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ov::PyErrorKind::Key);
  ov::ArgMap args;
  args.emplace("particle", ov::CoercedInput::text("quark"));
  args.emplace("p", ov::CoercedInput::number(10.0));
  EXPECT_EQ(brellan::native_dispatch("particle_decay_length", args).kind, ov::NativeOutcome::Kind::NotComputed);
}

TEST(NuclearBodies, TwoBodyDecayWithoutUnitReadsBackMeV) {
  ov::ArgMap args;
  args.emplace("M", ov::CoercedInput::number(10.0));
  args.emplace("m1", ov::CoercedInput::number(3.0));
  args.emplace("m2", ov::CoercedInput::number(4.0));
  ov::NativeOutcome o = brellan::native_dispatch("two_body_decay", args);
  ASSERT_EQ(o.kind, ov::NativeOutcome::Kind::Computed);
  EXPECT_EQ(o.residual, 0.0);
  EXPECT_EQ(o.outputs.front().symbol, "Q_MeV");
  EXPECT_EQ(o.outputs.front().value.dump(), "3.0");
}

double daughter(double T_half_P, double T_half_D, double t) {
  ov::PyResult r = brellan::decay_chain_parent_daughter_body(F(T_half_P), F(T_half_D), F(1.0), F(t));
  EXPECT_TRUE(r.ok());
  ov::PyResult nd = ov::value_getitem(r.value(), S("N_daughter"));
  return nd.value().as_float();
}

// The largest t whose separation (lD - lP) t is still at most `bound` (the
// forms switch just above it), for half-lives of 2 s and 1 s.
double last_time_at_or_below(double bound) {
  const double lamP = std::log(2.0) / 2.0, lamD = std::log(2.0) / 1.0;
  double t = bound / (lamD - lamP);
  while ((lamD - lamP) * t > bound) t = std::nextafter(t, 0.0);
  while ((lamD - lamP) * std::nextafter(t, 1e300) <= bound) t = std::nextafter(t, 1e300);
  return t;
}

TEST(NuclearBodies, ChainFormsAgreeWhereTheyMeet) {
  // |x| = 1: the expm1 form below, the direct form above.
  const double t1 = last_time_at_or_below(1.0);
  const double below1 = daughter(2.0, 1.0, t1), above1 = daughter(2.0, 1.0, std::nextafter(t1, 1e300));
  EXPECT_NEAR(below1, above1, 1e-15 * below1);
  // |x| = 0.00001: the series below, the expm1 form from it on.
  const double t2 = last_time_at_or_below(0.00001);
  const double a = daughter(2.0, 1.0, std::nextafter(t2, 0.0)), b = daughter(2.0, 1.0, std::nextafter(t2, 1e300));
  EXPECT_NEAR(a, b, 1e-15 * a);
  // A daughter that outlives its parent (x < 0) meets the forms at -1.
  EXPECT_NEAR(daughter(1.0, 2.0, t1), daughter(1.0, 2.0, std::nextafter(t1, 1e300)), 1e-15);
}

// --- The per-thread tables ----------------------------------------------------------

std::vector<std::string> dict_keys(const Value& dict) {
  std::vector<std::string> out;
  for (const ov::DictPair& item : dict.dict_items()) out.push_back(ov::value_str(item.first));
  return out;
}

std::vector<std::string> choices_of(const char* key, const char* symbol) {
  const ov::Procedure* proc = ov::find_procedure(brellan::get_model().package, key);
  for (const ov::InputSpec& in : proc->inputs)
    if (in.symbol == symbol) return in.choices;
  return {};
}

TEST(NuclearTables, EntriesInTheOrderOfTheChoices) {
  Value particles = brellan::particle_table().value();
  Value nuclides = brellan::nuclide_table().value();
  EXPECT_EQ(dict_keys(particles).size(), 15u);
  EXPECT_EQ(dict_keys(nuclides).size(), 30u);
  EXPECT_EQ(dict_keys(particles), choices_of("particle_decay_length", "particle"));
  EXPECT_EQ(dict_keys(nuclides), choices_of("nuclide_decay", "nuclide"));
  EXPECT_EQ(ov::value_getitem(nuclides, S("U-238")).value().as_float(), 1.4099634572544002e+17);
  Value tau = ov::value_getitem(particles, S("tau-")).value();
  EXPECT_EQ(ov::value_str(tau), "('tau-', 1776.93, 0.0002903449302827113)");
  EXPECT_EQ(ov::value_str(ov::value_getitem(particles, S("K_S0")).value()),
            "('K(S)0', 497.611, 0.0895429010381056)");
}

std::uintptr_t address_of(const Value& dict) { return reinterpret_cast<std::uintptr_t>(&dict.dict_items()); }

TEST(NuclearTables, EachThreadKeepsItsOwn) {
  const char* const kRequest = R"({"key":"nuclide_decay","inputs":{"nuclide":"I-131","t":"1385976.96 s"}})";
  const std::string here = solve(kRequest).dump();
  const std::uintptr_t mine = address_of(brellan::nuclide_table().value());
  std::uintptr_t theirs = 0;
  bool kept = false;
  std::string there;
  std::thread worker([&] {
    Value first = brellan::nuclide_table().value();
    theirs = address_of(first);
    // The solve runs the body twice (answer and self-check) on this thread.
    there = solve(kRequest).dump();
    kept = ov::value_is(first, brellan::nuclide_table().value());
  });
  worker.join();
  EXPECT_NE(theirs, mine);
  EXPECT_TRUE(kept);
  EXPECT_EQ(there, here);
  EXPECT_TRUE(ov::value_is(brellan::particle_table().value(), brellan::particle_table().value()));
}

// --- Documented questions -----------------------------------------------------------

TEST(NuclearForms, FifteenDocumentedQuestions) {
  EXPECT_EQ(forms_of({"two_body_decay", "nuclear_reaction_threshold", "coulomb_barrier", "semi_empirical_mass_formula",
                      "particle_decay_length", "radioactive_decay_law", "radioactive_dating_age", "nuclide_decay",
                      "decay_chain_parent_daughter"})
                .size(),
            15u);
}

TEST(NuclearForms, PercentFractionAndTextHalfLife) {
  const ov::Package& package = brellan::get_model().package;
  const ov::Json* dating = nullptr;
  for (const ov::Json& form : package.forms)
    if (form.find("q")->as_string() == "Radioactive dating: fraction = 12.5%, T_half = 5730 yr") dating = &form;
  ASSERT_NE(dating, nullptr);
  auto doc = ov::ask::build_doc_question(package, *dating);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->slots.size(), 2u);
  for (const ov::ask::DocSlot& slot : doc->slots) {
    ASSERT_FALSE(slot.is_fixed()) << slot.symbol;
    const ov::ask::SlotKind& kind = slot.from_token().kind;
    if (slot.symbol == "fraction") {
      EXPECT_EQ(kind.type, ov::ask::SlotKind::Type::Percent);
    } else {
      EXPECT_EQ(slot.symbol, "T_half");
      EXPECT_EQ(kind.type, ov::ask::SlotKind::Type::Text);
      EXPECT_EQ(kind.unit, "yr");
    }
  }
}

}  // namespace
