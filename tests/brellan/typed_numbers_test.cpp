// Numbers as they were typed: a speed near c, a number below or beyond the
// doubles. Each request's answer is the one its typed number gives, right to
// every digit it shows (each expected value is the reference rounded to the
// 12 digits an answer keeps), or a refusal whose reason is true of it.
#include <gtest/gtest.h>

#include <string>

#include "brellan/body_input.h"
#include "brellan/route.h"
#include "brellan/shared/run_state.h"
#include "engine/mp/mpfloat.h"
#include "tests/brellan/solve_cases.h"

namespace {

using brellan::testing_cases::ask;
using brellan::testing_cases::message;
using brellan::testing_cases::number;
using brellan::testing_cases::outcome;

struct Row {
  const char* key;
  const char* inputs;
  const char* symbol;
  double right;
  const char* why;
};

TEST(TypedNumbers, AnswerAsTyped) {
  const Row rows[] = {
      // 1 - v/c of a speed close to c, formed from the speed as typed: its
      // double in m/s had lost the digits that 1 - v/c keeps.
      {"lorentz_factor", R"({"v":"0.9999999 c"})", "gamma", 2236.0680334, "a textbook's seven nines"},
      {"lorentz_factor", R"({"v":"0.999999991 c"})", "gamma", 7453.55994177, "a proton at the largest collider"},
      {"relativistic_momentum_energy", R"({"m":"1.67262192595e-27 kg","v":"0.999999991 c"})", "K_MeV",
       6992528.98815, "the kinetic energy carries gamma - 1"},
      {"time_dilation", R"({"t0":"2.1969811 us","v":"0.9999999 c"})", "t", 0.0049125992077,
       "a muon's life at seven nines"},
      {"length_contraction", R"({"L0":"1 m","v":"0.9999999999 c"})", "L", 1.41421356234e-05,
       "ten nines: 1 - v/c is 1e-10"},
      {"relativistic_doppler", R"({"f":"1e9 Hz","v":"0.999999999 c","motion":"approaching"})", "f_obs",
       44721359538800.0, "the ratio's 1 - beta"},
      {"lorentz_factor", R"({"v":"299792457.99 m/s"})", "gamma", 122432.115477, "a speed in m/s a little below c"},
      {"lorentz_factor", R"({"v":299792457.99999994})", "gamma", 50148194.4991,
       "the largest double below c: its own gamma, not that of v/c rounded"},
      {"lorentz_factor", R"({"v":"0.99999999999999999 c"})", "gamma", 223606797.75,
       "below c as typed, although its double in m/s is c"},
      {"relativistic_velocity_addition", R"({"u_prime":"0.99999999999999999 c","v":"0.5 c"})", "u", 299792458.0,
       "a typed speed whose double is c is still below it"},
      // Numbers typed so close to zero that their double lost digits, or is
      // zero: the answer comes from the number typed.
      {"lorentz_factor", R"({"v":"1e-400 m/s"})", "gamma", 1.0, "below the subnormals"},
      {"photoelectric_effect", R"({"lam":"250 nm","W":"4.3e-300 eV"})", "K_max_eV", 4.95936793733,
       "a work function subnormal only in joules"},
      {"fermi_dirac_occupation", R"({"E":"5.1e-300 eV","T":"300 K","mu":"5.0 eV"})", "f", 1.0,
       "an energy subnormal only in joules"},
      {"spacetime_interval", R"({"dt":"1 s","dx":"5e-324 m"})", "s2", 8.98755178737e16, "dx the smallest subnormal"},
      {"rest_energy", R"({"m":"5e-324 kg"})", "E_MeV", 2.8047943019e-294,
       "from the typed 5e-324, not its double 4.94e-324"},
      {"coulomb_barrier", R"({"Z1":2,"A1":4,"Z2":79,"A2":197,"r0":"1.2e-300 fm"})", "V_MeV", 2.56000647666e+301,
       "a radius subnormal only in metres"},
      {"stefan_boltzmann", R"({"T":"5778 K","emissivity":"1e-300/1e10","A":"1 m^2"})", "P", 6.32006997368e-303,
       "a quotient typed as text"},
      // A phase of many radians tells a typed time from the double nearest it.
      {"rabi_oscillation", R"({"Omega":"1e9 rad/s","Delta":"0 rad/s","t":"0.1 s"})", "P_excited", 0.681692544678,
       "a phase of 5e7 rad from a tenth of a second"},
      {"larmor_precession", R"({"particle":"electron","B":"1.3 T","t":"0.7 s"})", "Sx_mean", -0.857200625913,
       "a phase of 1.6e11 rad from the field and time as typed"},
      // Steps that left the doubles although no typed digit was missing.
      {"relativistic_momentum_energy", R"({"m":"1.7e308 kg","v":"1e-306 m/s"})", "K_MeV", 5.30528271329e-292,
       "beta formed inside the formula, on its rerun"},
      {"lorentz_factor", R"({"v":3.101749919001241e-152})", "gamma_minus_1", 5.35e-321,
       "gamma - 1 subnormal: on the route now"},
      {"relativistic_aberration", R"({"theta":1e-320,"v":1.5e8})", "theta_prime_deg", 9.9284e-319,
       "a subnormal angle, in degrees on the route"},
  };
  for (const Row& r : rows) {
    const ov::Json a = ask(r.key, r.inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << r.key << " " << r.inputs << ": " << message(a);
    EXPECT_EQ(number(a, r.symbol), r.right) << r.key << " " << r.inputs << " (" << r.why << ")";
  }
}

// Each input as its exact value: a unit's factor as the numbers that define
// it, an angle's whole turns dropped exactly, a temperature's offset as its
// decimal, differences and lists of the typed numbers themselves. Each right
// value is from the typed decimals at 80 digits, rounded to the 12 digits an
// answer shows.
TEST(TypedNumbers, EveryInputAsItsExactValue) {
  const std::string nines = [] {
    std::string n;
    for (int i = 0; i < 36; ++i) n += '9';
    return n;
  }();
  const std::string speed36 = R"({"v":"0.)" + nines + R"( c"})";
  const std::string speed42 = R"({"v":"0.)" + nines + R"(999999 c"})";
  const std::string speed58 = R"({"v":"0.)" + nines + nines.substr(0, 22) + R"( c"})";
  const struct {
    const char* key;
    std::string inputs;
    const char* symbol;
    double right;
    const char* why;
  } rows[] = {
      {"lorentz_factor", R"({"v":"1079252840 km/h"})", "gamma", 7830.78443331,
       "km/h is 1000/3600 exactly, not the double of it"},
      {"relativistic_momentum_energy", R"({"m":"1 kg","v":"17987547470 m/min"})", "gamma", 29989.6211088,
       "m/min is 1/60 exactly"},
      {"rabi_oscillation", R"({"Omega":"1.2e10 rad/min","Delta":"0 rad/s","t":"0.3 s"})", "P_excited",
       0.929547231326, "rad/min is 1/60 exactly: a phase of 3e7 rad tells it"},
      {"wien_peak", R"({"T":"-273.14 degC"})", "lambda_max", 0.289777195519,
       "the offset 273.15 is its decimal: T is 0.01 K exactly"},
      {"spin_half_measurement", R"({"theta":"90 deg","phi":"1e18 deg","theta_n":"90 deg","phi_n":"0 deg"})",
       "P_up", 0.586824088833, "degrees drop their whole turns exactly before they become radians"},
      {"infinite_well_probability", R"({"n":1,"L":"1 nm","x1":"0.5 nm","x2":"0.5000002 nm"})", "classical",
       2e-07, "a difference of two typed numbers, not of their doubles"},
      {"spacetime_interval", R"({"dt":"1 ms","dx":"299792.4581 m"})", "s2", -59.95849161,
       "c dt - dx of the typed numbers: 37 of 49 digits cancel"},
      {"photoelectric_effect", R"({"lam":"540 nm","W":"2.296 eV"})", "K_max_eV", 3.67468889375e-06,
       "just above the threshold, where E - W cancels"},
      {"qubit_entropy_purity", R"({"r":"0.99999999999, 0, 0"})", "S_bits", 1.94919520423e-10,
       "1 - |r| of a list's component as typed"},
      {"invariant_mass", R"({"E1":"1e-320","p1":"8e-321, 0, 0","E2":"1e-320","p2":"8e-321, 0, 0"})", "beta_cm",
       0.8, "list components below the normal doubles, as typed"},
      {"lorentz_factor", speed36, "gamma", 7.07106781187e17, "thirty-six nines: 1 - beta is 1e-36"},
      {"lorentz_factor", speed42, "gamma", 7.07106781187e20, "forty-two nines: no division by zero"},
      {"lorentz_factor", speed58, "gamma", 7.07106781187e28, "fifty-eight nines: still below c"},
  };
  for (const auto& r : rows) {
    const ov::Json a = ask(r.key, r.inputs);
    EXPECT_EQ(outcome(a), "SOLVED") << r.key << " " << r.inputs << ": " << message(a);
    if (outcome(a) == "SOLVED") {
      EXPECT_EQ(number(a, r.symbol), r.right) << r.key << " " << r.inputs << " (" << r.why << ")";
    }
  }
}

TEST(TypedNumbers, RefusedWithATrueReason) {
  const struct {
    const char* key;
    const char* inputs;
    const char* message;
  } rows[] = {
      // A speed beyond the doubles is beyond c.
      {"lorentz_factor", R"({"v":"1e400 m/s"})",
       "Lorentz factor: the speed must be smaller than the speed of light (|v| < c)."},
      // A mass beyond the doubles has a rest energy beyond them.
      {"rest_energy", R"({"m":"1e400 kg"})",
       "Rest energy (mass-energy equivalence): the result is beyond the range of numbers this program computes "
       "with (about 1.8e308); try less extreme inputs."},
      // The largest double with a multiplying unit is a finite mass.
      {"rest_energy", R"({"m":"1.7976931348623157e308 Gg"})",
       "Rest energy (mass-energy equivalence): the result is beyond the range of numbers this program computes "
       "with (about 1.8e308); try less extreme inputs."},
      // A quantum number typed beyond the doubles is a whole number.
      {"clebsch_gordan", R"({"j1":"1e400","m1":0,"j2":"1e400","m2":0,"J":0,"M":0})",
       "Clebsch-Gordan coefficient: j1 must be at most 3000."},
      {"lande_g_zeeman", R"({"L":"1e400","S":0.5,"J":0.5,"B":"1 T","mJ":0.5})",
       "Landé g factor and anomalous Zeeman shift: J must lie between |L - S| and L + S in whole steps, and be "
       "positive."},
      // A JSON number below the subnormals is not zero.
      {"rest_energy", R"({"m":-1e-400})", "Rest energy (mass-energy equivalence): the mass must be positive."},
  };
  for (const auto& r : rows) EXPECT_EQ(message(ask(r.key, r.inputs)), r.message) << r.key << " " << r.inputs;
  // ... and a positive one is a mass.
  EXPECT_EQ(outcome(ask("rest_energy", R"({"m":1e-400})")), "SOLVED");
  // The triangle rule makes a coefficient of a whole j1 beyond the doubles 0.
  EXPECT_EQ(number(ask("clebsch_gordan", R"({"j1":"1e400","m1":0,"j2":0,"m2":0,"J":0,"M":0})"), "cg"), 0.0);
}

// The SI value an answer shows for a number typed beyond or below the
// doubles whose value is a double: a quotient of such parts, and a
// percentage beyond the doubles whose fraction is not; the first SI entry.
TEST(TypedNumbers, TheAnswerShowsTheValueTyped) {
  const struct {
    const char* fraction;
    const char* outcome;
    double si;
  } rows[] = {
      {"1e400/1e400", "SOLVED", 1.0},
      {"1e-400/1e-400", "SOLVED", 1.0},
      {"1e400/2e400", "SOLVED", 0.5},
      // Refused by the body (above 1), with the inputs as read.
      {"2e400/1e400", "INVALID_INPUT", 2.0},
      {"1e309 %", "INVALID_INPUT", 1e307},
  };
  for (const auto& r : rows) {
    const ov::Json a =
        ask("radioactive_dating_age", std::string(R"({"fraction":")") + r.fraction + R"(","T_half":"10 s"})");
    EXPECT_EQ(outcome(a), r.outcome) << r.fraction << ": " << message(a);
    const ov::Json* si = a.find("si");
    ASSERT_TRUE(si) << r.fraction;
    EXPECT_EQ(si->items()[0].items()[1].to_double(), r.si) << r.fraction;
  }
}

ov::PyResult two_inputs(brellan::Term, brellan::Term) { return ov::Value(); }

TEST(TypedNumbers, ARunOnMoreBitsReadsEachInputAsTyped) {
  // "0.1 s" is a tenth, not the double nearest it, at the run's bits; a
  // number given as a double is that double.
  const std::string text = "0.1";
  ov::ArgMap args;
  args.insert_or_assign("t", ov::CoercedInput::number(0.1, ov::TypedNumber::plain(text), 1));
  args.insert_or_assign("w", ov::CoercedInput::number(2.5));
  const brellan::ProcedureEntry row = brellan::procedure<&two_inputs>("two", {"t", "w"});
  for (const std::uint64_t bits : {160u, 1000u}) {
    const brellan::Route::Run run(true, bits);
    brellan::BodyArguments values;
    ASSERT_EQ(brellan::body_arguments(row, args, values), 2u);
    ASSERT_TRUE(values[0].value().is_mpf());
    EXPECT_EQ(mpfr_cmp(values[0].value().mpf().raw(), ov::mpf_from_decimal("0.1", bits).raw()), 0) << bits;
    // One rounding, and the guard bits' far smaller errors.
    EXPECT_GE(values[0].bound(), 1.0) << bits;
    EXPECT_LT(values[0].bound(), 1.001) << bits;
    ASSERT_TRUE(values[1].value().is_mpf());
    EXPECT_EQ(mpfr_cmp_d(values[1].value().mpf().raw(), 2.5), 0);
    EXPECT_EQ(values[1].bound(), 0.0);
  }
  // On doubles: the double, with the bound of its one rounding.
  brellan::BodyArguments values;
  ASSERT_EQ(brellan::body_arguments(row, args, values), 2u);
  EXPECT_EQ(values[0].value().as_float(), 0.1);
  EXPECT_EQ(values[0].bound(), 1.0);
  EXPECT_EQ(values[1].bound(), 0.0);
}


// Sums, differences, products and quotients of exact numbers are exact
// numbers, whether or not a binary number holds them: a run of more bits
// keeps their fractions, and a decision between two of them is exact there,
// on the first such run. Each row's answer was a tie left open to the most
// bits before (and the reaction's was the wrong side of it).
TEST(TypedNumbers, NumbersMadeOfExactNumbersAreNoTie) {
  const struct {
    const char* key;
    const char* inputs;
    const char* symbol;   // an output, and its JSON text; none for a refusal
    const char* shown;
  } rows[] = {
      // The azimuth of two amplitudes of one phase: 0.3 x 0.1 - 0.1 x 0.3 is 0.
      {"qubit_state_bloch", R"({"a_re":"0.3","a_im":"0.1","b_re":"0.3","b_im":"0.1"})", "phi", "0.0"},
      // 0.1 + 0.2 - 0.3 - 0 (u) is 0: not endothermic (it was shown "yes"),
      // nor is 1.5 + 2.5 - 3 - 1 (e-323 u).
      {"nuclear_reaction_threshold", R"({"m_a":"0.1","m_X":"0.2","m_Y":"0.3","m_b":"0"})", "endothermic",
       "\"no\""},
      {"nuclear_reaction_threshold", R"({"m_a":"1.5e-323","m_X":"2.5e-323","m_Y":"3e-323","m_b":"1e-323"})",
       "endothermic", "\"no\""},
      // M = m1 + m2 exactly: no decay (the first was solved, with Q = 0).
      {"two_body_decay", R"({"M":"0.3","m1":"0.1","m2":"0.2"})", nullptr,
       "Kinematics of a two-body decay: the decay is forbidden: the parent is not heavier than the products."},
      {"two_body_decay", R"({"M":"1.5e-323","m1":"1e-323","m2":"5e-324","unit":"u"})", nullptr,
       "Kinematics of a two-body decay: the decay is forbidden: the parent is not heavier than the products."},
      // theta_D / T is 600 exactly, the edge of the Debye body's series.
      {"debye_heat_capacity", R"({"T":"3.6057551502264e-280","theta_D":"2.16345309013584e-277"})", "C_molar",
       "8.99893606745e-06"},
      // A rotation by 10^18 whole turns, read as the turns left.
      {"spin_rotation_wigner_d", R"({"j":2,"mp":-2,"m":2,"beta":"-1e18 rev"})", "d", "0.0"},
  };
  for (const auto& r : rows) {
    const ov::Json a = ask(r.key, r.inputs);
    if (r.symbol) EXPECT_EQ(brellan::testing_cases::output(a, r.symbol), r.shown) << r.inputs << ": " << message(a);
    else EXPECT_EQ(message(a), r.shown) << r.inputs;
    EXPECT_LE(brellan::last_route_report().runs, 1) << r.key << " " << r.inputs;
  }
  // An angle of 10^18 degrees read as the turns left: the correlation at it
  // is the one of -280 degrees, and S keeps its 1.9e-14 (it was shown 0).
  const ov::Json chsh = ask("chsh_bell_test", R"({"a":"-1e18 deg","a2":0.05329547945933921,"b":1.6240918062542513,"b2":1.6240918062542358})");
  EXPECT_EQ(number(chsh, "S"), 1.89312673515e-14) << message(chsh);
}

}  // namespace

// Numbers typed in other units that are exactly c, and the decisions
// against c they meet: each is exact, decided on the first run of more bits
// rather than left open to the last (where no tie may stand).
TEST(TypedNumbers, ExactlyTheSpeedOfLightIsNoTie) {
  const struct {
    const char* key;
    const char* inputs;
    const char* refusal;  // the message; none where u is answered
    double u;
  } rows[] = {
      {"lorentz_factor", R"({"v":"1 c"})",
       "Lorentz factor: the speed must be smaller than the speed of light (|v| < c).", 0},
      // 1079252848.8 km/h is read through 1 / 3.6, yet is 299792458 m/s.
      {"lorentz_factor", R"({"v":"1079252848.8 km/h"})",
       "Lorentz factor: the speed must be smaller than the speed of light (|v| < c).", 0},
      {"time_dilation", R"({"t0":1.381667659084624e-271,"v":"1079252848.8 km/h"})",
       "Time dilation: the speed must be smaller than the speed of light (|v| < c).", 0},
      // |u'| = c is allowed, and c it stays.
      {"relativistic_velocity_addition", R"({"u_prime":"17987547480.0 m/min","v":-0.0})", nullptr, 299792458.0},
      {"relativistic_velocity_addition", R"({"u_prime":-299792458.0,"v":-1.5e-323})", nullptr, -299792458.0},
  };
  for (const auto& r : rows) {
    const ov::Json a = ask(r.key, r.inputs);
    if (r.refusal) EXPECT_EQ(message(a), r.refusal) << r.inputs;
    else EXPECT_EQ(number(a, "u"), r.u) << r.inputs << ": " << message(a);
    EXPECT_LE(brellan::last_route_report().runs, 1) << r.key << " " << r.inputs;
  }
}

// Inputs typed alike that no binary number holds ("400 nm" and "400 nm")
// are read alike on more bits: a comparison of them, or their difference,
// is exact there, decided on the first run of more bits rather than left
// open to the last.
TEST(TypedNumbers, InputsTypedAlikeAreNoTie) {
  const struct {
    const char* key;
    const char* inputs;
    const char* refusal;  // the message; none where the request is solved
  } rows[] = {
      {"blackbody_band_fraction", R"({"lam1":"400 nm","lam2":"400 nm","T":"5778 K"})",
       "Fraction of blackbody radiation in a wavelength band: need 0 < lambda1 < lambda2 and T > 0."},
      {"bose_einstein_occupation", R"({"E":"0.01 eV","mu":"0.01 eV","T":"300 K"})",
       "Bose-Einstein occupation of a mode: a Bose-Einstein occupation needs E > mu."},
      // E <= V0 of a step, and the barrier's V0 - E, at E = V0.
      {"step_potential", R"({"E":"3 eV","V0":"3 eV"})", nullptr},
      {"barrier_transmission", R"({"E":"2 eV","V0":"2 eV","a":"0.5 nm","m":"9.1093837139e-31 kg"})", nullptr},
  };
  for (const auto& r : rows) {
    const ov::Json a = ask(r.key, r.inputs);
    if (r.refusal) EXPECT_EQ(message(a), r.refusal) << r.inputs;
    else EXPECT_EQ(outcome(a), "SOLVED") << r.inputs << ": " << message(a);
    EXPECT_LE(brellan::last_route_report().runs, 1) << r.key << " " << r.inputs;
  }
}

// A quotient, square root or hypotenuse of exact numbers that a run of more
// bits holds exactly is exact there: 3.794343814211695e-130 / 6.323906357019492e-133
// is 600, the Debye body's edge, and |(6, 0, 8)| is 10, a pair's total
// energy; so is a rotation by whole turns. Each is decided on the first run
// of more bits.
TEST(TypedNumbers, ExactResultsOfExactNumbersAreNoTie) {
  const ov::Json debye = ask("debye_heat_capacity", R"({"T":6.323906357019492e-133,"theta_D":3.794343814211695e-130})");
  EXPECT_EQ(number(debye, "C_molar"), 8.99893606745e-06) << message(debye);
  EXPECT_LE(brellan::last_route_report().runs, 1);
  const ov::Json pair = ask("invariant_mass", R"({"E1":5,"p1":"3, 0, 4","E2":5,"p2":"3, 0, 4"})");
  EXPECT_EQ(message(pair), "Invariant mass of two particles: the pair has no rest frame (zero invariant mass).");
  EXPECT_LE(brellan::last_route_report().runs, 1);
  // An angle of many whole turns is read as the turns left, 2 rev, an exact
  // multiple of pi: the element of a rotation by it is an exact 0.
  const ov::Json turned =
      ask("spin_rotation_wigner_d", R"({"j":7.5,"mp":-7.5,"m":7.5,"beta":"-1.7976931348623157e+308 rev"})");
  EXPECT_EQ(number(turned, "d"), 0.0) << message(turned);
  EXPECT_LE(brellan::last_route_report().runs, 1);
}
