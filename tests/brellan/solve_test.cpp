// The special-relativity capabilities end to end through solve_json with the
// built-in model: worked examples, edge cases and refusals; the test bodies of
// the shared Solved and Refused tables; model-wide checks of the forms.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "engine/base/json.h"
#include "tests/brellan/solve_cases.h"

namespace {

using namespace brellan::testing_cases;

const std::string kSpeed = "the speed must be smaller than the speed of light (|v| < c)";

// One body serves every table instantiated on Solved, including those in other test files: gtest
// pairs bodies with instantiations through the fixture type at run time, so the fixture has to
// come from the shared header, and a change here alters what the rows of other topics mean as
// well.
TEST_P(Solved, Outputs) {
  const Case& c = GetParam();
  // The inputs text is spliced in as it stands, without escaping or quoting, so a row must hold a
  // complete JSON object. Its values may be strings with a unit, such as "1 s", or bare numbers
  // and arrays, such as 1e300 or [1e200,0,0]; the request takes either form as written.
  ov::Json a = solve(std::string(R"({"key":")") + c.key + R"(","inputs":)" + c.inputs + "}");
  // An ASSERT, because without a SOLVED answer the comparisons below would only add a mismatch per
  // output; the dump of the whole answer shows the refusal's own message instead.
  ASSERT_EQ(a.find("outcome")->as_string(), "SOLVED") << a.dump();
  // An empty expected text gives no pairs, so the row checks the outcome alone. The invariant_mass
  // row with E1 = 4.9999999999999 relies on this: |p1| is 5, so E1 falls short of it by 1e-13, and
  // the row only demands that such a rounding-sized shortfall still solves.
  std::istringstream in(c.expected);
  std::string pair;
  // Pairs are split at white space, so an expected value cannot contain a space itself. In
  // adjacent string literals that continue a row, the blank before the closing quote is what keeps
  // the last pair of one line apart from the first pair of the next.
  while (in >> pair) {
    // The split is at the first '='. A token without one gives npos, and npos + 1 wraps to 0, so
    // the whole token becomes both symbol and expected value: a bare gamma would compare gamma's
    // number with the word gamma and fail, not pass unnoticed.
    auto eq = pair.find('=');
    std::string sym = pair.substr(0, eq), want = pair.substr(eq + 1);
    // Text is compared, not numbers, so the notation counts: 1.0 does not match 1, a string keeps
    // its JSON quotes as in nature="timelike", and an output without a value is written null. A
    // symbol the answer lacks reads as "<absent>" and fails. Outputs that a row does not name are
    // not checked, which lets a row list just the digits it is about.
    EXPECT_EQ(output(a, sym), want) << c.key << " " << c.inputs << " output " << sym;
  }
}

// Most speeds are simple fractions of c, so rows can be checked by hand. 179875474.8 m/s is 0.6 c:
// gamma = 1/sqrt(1 - 0.36) = 1.25, and 100 m shortens to 80 m. 0.8 c gives 1/0.6 = 1.66666666667.
// At 2.99792458 m/s beta is 1e-8 and gamma - 1 is beta^2/2 = 5e-17, which is lost if gamma is
// rounded to a double before 1 is subtracted. For the interval, 5 s and 3 light-seconds give tau =
// sqrt(25 - 9) = 4. For the fixed target, s = 1 + 1 + 2*7*1 = 16, so sqrt_s = 4.
INSTANTIATE_TEST_SUITE_P(
    Relativity, Solved,
    testing::Values(
        // Lorentz factor, time dilation, length contraction.
        Case{"lorentz_factor", R"({"v":"179875474.79999998 m/s"})", "gamma=1.25 beta=0.6 gamma_minus_1=0.25"},
        Case{"time_dilation", R"({"t0":"1 s","v":"179875474.79999998 m/s"})", "t=1.25 gamma=1.25 difference=0.25"},
        Case{"length_contraction", R"({"L0":"100 m","v":"179875474.79999998 m/s"})",
             "L=80.0 gamma=1.25 shortening=20.0"},
        Case{"lorentz_factor", R"({"v":"239833966.4 m/s"})", "gamma=1.66666666667 gamma_minus_1=0.666666666667"},
        Case{"length_contraction", R"({"L0":"5 m","v":"239833966.4 m/s"})", "L=3.0 shortening=2.0"},
        Case{"time_dilation", R"({"t0":"2.2e-6 s","v":"296794533.42 m/s"})",
             "t=1.55953865102e-05 gamma=7.08881205008 difference=1.33953865102e-05"},
        Case{"lorentz_factor", R"({"v":"0 m/s"})", "gamma=1.0 beta=0.0 gamma_minus_1=0.0"},
        Case{"time_dilation", R"({"t0":"3 s","v":"0 m/s"})", "t=3.0 difference=0.0"},
        Case{"length_contraction", R"({"L0":"7 m","v":"0 m/s"})", "L=7.0 shortening=0.0"},
        Case{"lorentz_factor", R"({"v":"2.99792458 m/s"})", "gamma=1.0 gamma_minus_1=5e-17"},
        Case{"time_dilation", R"({"t0":"1 s","v":"2.99792458 m/s"})", "difference=5e-17"},
        Case{"length_contraction", R"({"L0":"1 m","v":"2.99792458 m/s"})", "shortening=5e-17"},
        Case{"lorentz_factor", R"({"v":"-0.0 m/s"})", "beta=0.0"},
        // Rest energy, energy and momentum.
        Case{"rest_energy", R"({"m":"9.1093837139e-31 kg"})",
             "E=8.18710578797e-14 E_MeV=0.510998950692 E_kWh=2.27419605221e-20"},
        Case{"relativistic_momentum_energy", R"({"m":"9.1093837139e-31 kg","v":"179875474.79999998 m/s"})",
             "p=2.04819340084e-22 E=1.0233882235e-13 K=2.04677644699e-14 E0=8.18710578797e-14 gamma=1.25 "
             "E_MeV=0.638748688365 K_MeV=0.127749737673 pc_MeV=0.383249213019"},
        Case{"relativistic_energy_from_momentum", R"({"m":"1 kg","p":"224844343.5 kg*m/s"})",
             "E=1.12344397342e+17 K=2.24688794684e+16 v=179875474.8 beta=0.6 gamma=1.25 "
             "E_MeV=7.01198575476e+29 K_MeV=1.40239715095e+29"},
        Case{"relativistic_speed_from_kinetic_energy", R"({"m":"1 kg","K":"2.246887946842044e+16 J"})",
             "v=179875474.8 beta=0.6 gamma=1.25 p=224844343.5 pc_MeV=4.20719145285e+29"},
        Case{"rest_energy", R"({"m":"0.001 kg"})", "E=89875517873700.0 E_MeV=5.6095886038e+26 E_kWh=24965421.6316"},
        // K (K + 2 m c^2) beyond range: beta is 1 to the digits kept.
        Case{"relativistic_speed_from_kinetic_energy", R"({"m":"1 kg","K":"1e200 J"})",
             "v=299792458.0 beta=1.0 p=3.33564095198e+191"},
        Case{"relativistic_momentum_energy", R"({"m":"2 kg","v":"0 m/s"})",
             "p=0.0 K=0.0 K_MeV=0.0 pc_MeV=0.0 gamma=1.0 E=1.79751035747e+17 E0=1.79751035747e+17"},
        Case{"relativistic_energy_from_momentum", R"({"m":"1 kg","p":"0 kg*m/s"})",
             "E=8.98755178737e+16 K=0.0 v=0.0 beta=0.0 gamma=1.0"},
        Case{"relativistic_speed_from_kinetic_energy", R"({"m":"1 kg","K":"0 J"})",
             "v=0.0 beta=0.0 gamma=1.0 p=0.0 pc_MeV=0.0"},
        Case{"relativistic_momentum_energy", R"({"m":"1 kg","v":"239833966.4 m/s"})",
             "p=399723277.333 gamma=1.66666666667 K=5.99170119158e+16"},
        Case{"relativistic_speed_from_kinetic_energy", R"({"m":"1e-30 kg","K":"1 J"})",
             "v=299792458.0 beta=1.0 gamma=11126500560500.0 p=3.33564095198e-09"},
        Case{"relativistic_energy_from_momentum", R"({"m":"1e-30 kg","p":"1 kg*m/s"})", "beta=1.0 v=299792458.0"},
        // Velocity addition, Doppler shift, aberration.
        Case{"relativistic_velocity_addition", R"({"u_prime":"149896229 m/s","v":"149896229 m/s"})",
             "u=239833966.4 beta=0.8"},
        Case{"relativistic_velocity_addition", R"({"u_prime":"299792458 m/s","v":"149896229 m/s"})",
             "u=299792458.0 beta=1.0"},
        Case{"relativistic_velocity_addition", R"({"u_prime":"-299792458 m/s","v":"149896229 m/s"})",
             "u=-299792458.0 beta=-1.0"},
        Case{"relativistic_velocity_addition", R"({"u_prime":"269813212.2 m/s","v":"269813212.2 m/s"})",
             "u=298136146.077 beta=0.994475138122"},
        Case{"relativistic_doppler", R"({"f":"1e14 Hz","v":"179875474.79999998 m/s","motion":"approaching"})",
             "f_obs=200000000000000.0 ratio=2.0 z=-0.5"},
        Case{"relativistic_doppler", R"({"f":"1e14 Hz","v":"179875474.79999998 m/s","motion":"receding"})",
             "f_obs=50000000000000.0 ratio=0.5 z=1.0"},
        Case{"relativistic_doppler", R"({"f":"1e14 Hz","v":"0 m/s","motion":"receding"})", "ratio=1.0 z=0.0"},
        Case{"relativistic_aberration", R"({"theta":"1.5707963267948966 rad","v":"179875474.79999998 m/s"})",
             "theta_prime=2.21429743559 theta_prime_deg=126.869897646 doppler_factor=1.25"},
        Case{"relativistic_aberration", R"({"theta":"90 deg","v":"-179875474.79999998 m/s"})",
             "theta_prime=0.927295218002 theta_prime_deg=53.1301023542 doppler_factor=1.25"},
        Case{"relativistic_aberration", R"({"theta":"0 rad","v":"179875474.79999998 m/s"})",
             "theta_prime=0.0 theta_prime_deg=0.0 doppler_factor=0.5"},
        Case{"relativistic_aberration", R"({"theta":"180 deg","v":"179875474.79999998 m/s"})",
             "theta_prime=3.14159265359 theta_prime_deg=180.0 doppler_factor=2.0"},
        Case{"relativistic_aberration", R"({"theta":"1 rad","v":"0 m/s"})",
             "theta_prime=1.0 theta_prime_deg=57.2957795131 doppler_factor=1.0"},
        // On either side of |cos theta'| = 0.9, where acos gives way to the
        // half angles, and theta' a right angle exactly (cos theta' zero).
        Case{"relativistic_aberration", R"({"theta":"13 deg","v":"0.6 c"})", "theta_prime_deg=25.6737370564"},
        Case{"relativistic_aberration", R"({"theta":"14 deg","v":"0.6 c"})", "theta_prime_deg=27.5941168742"},
        Case{"relativistic_aberration", R"({"theta":"130 deg","v":"0.6 c"})", "theta_prime_deg=153.751463754"},
        Case{"relativistic_aberration", R"({"theta":"131 deg","v":"0.6 c"})", "theta_prime_deg=154.327144103"},
        Case{"relativistic_aberration", R"({"theta":"60 deg","v":"0.5 c"})", "theta_prime_deg=90.0"},
        // Spacetime interval.
        Case{"spacetime_interval", R"({"dt":"5 s","dx":"899377374 m"})",
             R"(s2=1.43800828598e+18 nature="timelike" tau=4.0 proper_length=0.0)"},
        Case{"spacetime_interval", R"({"dt":"-5 s","dx":"899377374 m"})",
             R"(s2=1.43800828598e+18 nature="timelike" tau=4.0 proper_length=0.0)"},
        Case{"spacetime_interval", R"({"dt":"5 s","dx":"-899377374 m"})",
             R"(s2=1.43800828598e+18 nature="timelike" tau=4.0 proper_length=0.0)"},
        Case{"spacetime_interval", R"({"dt":"1 s","dx":"299792458 m"})",
             R"(s2=0.0 nature="lightlike" tau=0.0 proper_length=0.0)"},
        Case{"spacetime_interval", R"({"dt":"1 s","dx":"299792458.0001 m"})", R"(nature="lightlike" s2=0.0)"},
        Case{"spacetime_interval", R"({"dt":"0 s","dx":"5 m"})",
             R"(s2=-25.0 nature="spacelike" tau=0.0 proper_length=5.0)"},
        Case{"spacetime_interval", R"({"dt":"1 s","dx":"4e8 m"})",
             R"(s2=-7.01244821263e+16 nature="spacelike" proper_length=264810275.719)"},
        Case{"spacetime_interval", R"({"dt":"5 s","dx":"0 m"})", R"(s2=2.24688794684e+18 nature="timelike" tau=5.0)"},
        // Invariant mass and fixed-target collisions.
        Case{"invariant_mass", R"({"E1":50,"p1":"30, 0, 40","E2":50,"p2":"-30, 0, -40"})",
             "M=100.0 P=0.0 beta_cm=0.0 gamma_cm=1.0"},
        Case{"invariant_mass", R"({"E1":10,"p1":"0, 0, 6","E2":10,"p2":"0, 0, 0"})",
             "M=19.0787840283 P=6.0 beta_cm=0.3 gamma_cm=1.04828483672"},
        Case{"invariant_mass", R"({"E1":4.9999999999999,"p1":"3, 0, 4","E2":10,"p2":"0, 0, 0"})", ""},
        Case{"invariant_mass", R"({"E1":5,"p1":"3, 0, 4","E2":5,"p2":"-3, 0, -4"})", "M=10.0 gamma_cm=1.0"},
        Case{"fixed_target_cm_energy", R"({"m1":1,"E1":7,"m2":1})",
             "sqrt_s=4.0 available=2.0 beta_cm=0.866025403784 gamma_cm=2.0"},
        Case{"fixed_target_cm_energy", R"({"m1":0.938272,"E1":7000,"m2":0.938272})",
             "sqrt_s=114.61923359 available=112.74268959 beta_cm=0.999865970125 gamma_cm=61.079960603"},
        Case{"fixed_target_cm_energy", R"({"m1":0,"E1":7,"m2":1})",
             "sqrt_s=3.87298334621 available=2.87298334621 beta_cm=0.875 gamma_cm=2.06559111798"},
        Case{"fixed_target_cm_energy", R"({"m1":1,"E1":1,"m2":1})",
             "sqrt_s=2.0 available=0.0 beta_cm=0.0 gamma_cm=1.0"},
        // Far from the usual magnitudes: no difference that cancels, no step
        // beyond the range of doubles where the answer is an ordinary number.
        Case{"relativistic_velocity_addition", R"({"u_prime":-299792458.0,"v":299792457.99700207})",
             "u=-299792458.0 beta=-1.0"},
        Case{"relativistic_doppler", R"({"f":1e14,"v":1,"motion":"approaching"})", "z=-3.33564094642e-09"},
        Case{"fixed_target_cm_energy", R"({"m1":1,"E1":1.0000000000001,"m2":1e-20})", "available=9.99200722163e-34"},
        Case{"time_dilation", R"({"t0":1e300,"v":1e-150})", "difference=5.56325028027e-18"},
        Case{"relativistic_momentum_energy", R"({"m":1e295,"v":1})", "K=5e+294 K_MeV=3.12075453723e+307"},
        Case{"relativistic_energy_from_momentum", R"({"m":1e200,"p":1e205})", "K=4.99999986092e+209"},
        Case{"relativistic_speed_from_kinetic_energy", R"({"m":1.4251134784927075e-210,"K":3.027363000947517e-159})",
             "beta=1.0 v=299792458.0 p=1.00981960025e-167"},
        Case{"spacetime_interval", R"({"dt":1e-300,"dx":1e-300})", R"(s2=0.0 nature="timelike" tau=1e-300)"},
        Case{"invariant_mass", R"({"E1":1e200,"p1":[1e200,0,0],"E2":1e200,"p2":[-1e200,0,0]})",
             "M=2e+200 beta_cm=0.0"}));

// Shared by the Refused tables of the other topics too, in the same way as the Solved body. Here
// the expected field is one whole message, blanks included, and is never split into pairs.
TEST_P(Refused, Message) {
  const Case& c = GetParam();
  ov::Json a = solve(std::string(R"({"key":")") + c.key + R"(","inputs":)" + c.inputs + "}");
  // An EXPECT, so that the message is still compared when the outcome is wrong; the two failures
  // together show which path the request took.
  EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << a.dump();
  // The match is exact, down to the final full stop. In the relativity rows the message is the
  // capability's title, a colon and the reason, so rewording a title or a reason means updating
  // each row that quotes it.
  EXPECT_EQ(a.find("message")->as_string(), c.expected) << c.key << " " << c.inputs;
}

// Rows that break two rules at once pin the order of the checks: a proper time of 0 s with v = 3e8
// m/s must be refused for the time, a frequency of 0 Hz at that speed for the frequency, and v =
// -6e8 m/s for its sign rather than its size. Other rows sit on a limit: v = c exactly is refused,
// while the Solved table accepts u_prime = c. Two particles with E = 5 and the same momentum (3,
// 0, 4) total E = 10 and |p| = 10, hence zero mass and no rest frame. 1e295 kg times c^2 is about
// 9e311, past the largest double.
INSTANTIATE_TEST_SUITE_P(
    Relativity, Refused,
    testing::Values(
        // An answer whose own value is beyond range is refused, not shown empty.
        Case{"rest_energy", R"({"m":"1e295 kg"})",
             "Rest energy (mass-energy equivalence): the result is beyond the range of numbers this program "
             "computes with (about 1.8e308); try less extreme inputs."},
        Case{"spacetime_interval", R"({"dt":"1 s","dx":"1e200 m"})",
             "Spacetime interval between two events: the result is beyond the range of numbers this program "
             "computes with (about 1.8e308); try less extreme inputs."},
        // An input typed beyond the doubles is that number: refused by the
        // body's own reason, or for a result beyond the doubles.
        Case{"time_dilation", R"({"t0":"1e400 s","v":"3e7 m/s"})",
             "Time dilation: the result is beyond the range of numbers this program computes with (about 1.8e308); "
             "try less extreme inputs."},
        Case{"lorentz_factor", R"({"v":"1e306 km/s"})",
             "Lorentz factor: the speed must be smaller than the speed of light (|v| < c)."},
        Case{"rest_energy", R"({"m":"1e400 kg"})",
             "Rest energy (mass-energy equivalence): the result is beyond the range of numbers this program "
             "computes with (about 1.8e308); try less extreme inputs."},
        Case{"time_dilation", R"({"t0":"0 s","v":"3e8 m/s"})", "Time dilation: the proper time must be positive."},
        Case{"length_contraction", R"({"L0":"-5 m","v":"239833966.4 m/s"})",
             "Length contraction: the proper length must be positive."},
        Case{"lorentz_factor", R"({"v":"-6e8 m/s"})", "Lorentz factor: give the speed as a magnitude (v >= 0)."},
        Case{"lorentz_factor", R"({"v":"3e8 m/s"})",
             "Lorentz factor: the speed must be smaller than the speed of light (|v| < c)."},
        Case{"lorentz_factor", R"({"v":"299792458 m/s"})",
             "Lorentz factor: the speed must be smaller than the speed of light (|v| < c)."},
        Case{"rest_energy", R"({"m":"0 kg"})", "Rest energy (mass-energy equivalence): the mass must be positive."},
        Case{"rest_energy", R"({"m":"-1 kg"})", "Rest energy (mass-energy equivalence): the mass must be positive."},
        Case{"relativistic_energy_from_momentum", R"({"m":"0 kg","p":"1 kg*m/s"})",
             "Relativistic energy from momentum: the mass must be positive."},
        Case{"relativistic_energy_from_momentum", R"({"m":"1 kg","p":"-1 kg*m/s"})",
             "Relativistic energy from momentum: give the momentum as a magnitude (p >= 0)."},
        Case{"relativistic_speed_from_kinetic_energy", R"({"m":"1 kg","K":"-5 J"})",
             "Speed from relativistic kinetic energy: the mass must be positive and the kinetic energy non-negative."},
        Case{"relativistic_speed_from_kinetic_energy", R"({"m":"0 kg","K":"5 J"})",
             "Speed from relativistic kinetic energy: the mass must be positive and the kinetic energy non-negative."},
        Case{"relativistic_momentum_energy", R"({"m":"1 kg","v":"449688687 m/s"})",
             "Relativistic momentum and energy: the speed must be smaller than the speed of light (|v| < c)."},
        Case{"relativistic_velocity_addition", R"({"u_prime":"149896229 m/s","v":"299792458 m/s"})",
             "Relativistic velocity addition: the speed must be smaller than the speed of light (|v| < c)."},
        Case{"relativistic_velocity_addition", R"({"u_prime":"3e8 m/s","v":"0 m/s"})",
             "Relativistic velocity addition: the object's speed in the moving frame cannot exceed c."},
        Case{"relativistic_doppler", R"({"f":"0 Hz","v":"3e8 m/s","motion":"approaching"})",
             "Relativistic Doppler shift: the source frequency must be positive."},
        Case{"relativistic_doppler", R"({"f":"1e14 Hz","v":"-179875474.8 m/s","motion":"receding"})",
             "Relativistic Doppler shift: give the speed as a magnitude and the direction as approaching or receding."},
        Case{"relativistic_aberration", R"({"theta":"200 deg","v":"179875474.8 m/s"})",
             "Relativistic aberration of light: the angle must lie between 0 and 180 degrees."},
        Case{"relativistic_aberration", R"({"theta":"-0.1 rad","v":"0 m/s"})",
             "Relativistic aberration of light: the angle must lie between 0 and 180 degrees."},
        Case{"spacetime_interval", R"({"dt":"0 s","dx":"0 m"})",
             "Spacetime interval between two events: the two events must be distinct."},
        Case{"invariant_mass", R"({"E1":1,"p1":"3, 0, 4","E2":50,"p2":"0, 0, 0"})",
             "Invariant mass of two particles: particle 1 needs E >= |p| (a real, non-negative mass)."},
        Case{"invariant_mass", R"({"E1":5,"p1":"3, 0, 4","E2":1,"p2":"0, 3, 0"})",
             "Invariant mass of two particles: particle 2 needs E >= |p| (a real, non-negative mass)."},
        Case{"invariant_mass", R"({"E1":0,"p1":"0, 0, 0","E2":1,"p2":"0, 0, 0"})",
             "Invariant mass of two particles: particle 1 needs E >= |p| (a real, non-negative mass)."},
        Case{"invariant_mass", R"({"E1":5,"p1":"3, 0, 4","E2":5,"p2":"3, 0, 4"})",
             "Invariant mass of two particles: the pair has no rest frame (zero invariant mass)."},
        Case{"fixed_target_cm_energy", R"({"m1":2,"E1":1,"m2":1})",
             "Centre-of-mass energy of a fixed-target collision: masses must be non-negative (target positive) "
             "and the beam energy at least the beam mass."},
        Case{"fixed_target_cm_energy", R"({"m1":1,"E1":7,"m2":0})",
             "Centre-of-mass energy of a fixed-target collision: masses must be non-negative (target positive) "
             "and the beam energy at least the beam mass."},
        Case{"fixed_target_cm_energy", R"({"m1":-1,"E1":7,"m2":1})",
             "Centre-of-mass energy of a fixed-target collision: masses must be non-negative (target positive) "
             "and the beam energy at least the beam mass."},
        Case{"fixed_target_cm_energy", R"({"m1":0,"E1":0,"m2":1})",
             "Centre-of-mass energy of a fixed-target collision: masses must be non-negative (target positive) "
             "and the beam energy at least the beam mass."}));

// A missing input has an outcome of its own, apart from INVALID_INPUT, which is for values that
// were given but cannot be used.
TEST(Solve, MissingInputQuotesTheStructuredExample) {
  // Only v is left out; t0 is present and valid, so the message has a single input to name.
  ov::Json a = solve(R"({"key":"time_dilation","inputs":{"t0":"1 s"}})");
  EXPECT_EQ(a.find("outcome")->as_string(), "NEEDS_INPUT");
  // The text combines the input's symbol, its description and a complete example call, so editing
  // any of these for time_dilation changes the expected string. The example speed appears with six
  // significant digits: 1.79875e+08 is 0.6 c, 179875474.8 m/s, shortened.
  EXPECT_EQ(a.find("message")->as_string(),
            "time_dilation needs v (speed of the clock (may be written as a fraction of c)). "
            "Example: solve('time_dilation', t0='1 s', v='1.79875e+08 m/s').");
}

// Every native procedure of the package has a dispatch row and at least one
// SOLVED documented question; every SOLVED question solves, and each of its
// checks is answered.
TEST(Solve, EveryProcedureHasADispatchRowAndSolvesItsForms) {
  const brellan::Model& model = brellan::get_model();
  // Capabilities, not questions, are collected: a key with several SOLVED forms is entered once,
  // which is what the lookup and the count at the end need.
  std::set<std::string> with_solved_form;
  for (const ov::Json& form : model.package.forms) {
    // Forms documented with another outcome are passed over completely, their checks included, and
    // do not count as the SOLVED question a native procedure must have.
    if (form.find("outcome")->as_string() != "SOLVED") continue;
    const std::string& key = form.find("key")->as_string();
    // The key is recorded before the question is solved. A form that then fails is reported by the
    // check on its answer, without a second, misleading complaint that the procedure has no SOLVED
    // question.
    with_solved_form.insert(key);
    // Only the key and the inputs go into the request; the question's wording plays no part here.
    // Dumping the object to text sends it through the same solve_json entry, parsing included, as
    // the requests written by hand in the tables.
    ov::Json request = ov::Json::object({{"key", *form.find("key")}, {"inputs", *form.find("inputs")}});
    ov::Json a = solve(request.dump());
    // Not an ASSERT, so one bad form does not hide the rest: the loop goes on, and a single run
    // lists each form that fails, with the answer it got.
    EXPECT_EQ(a.find("outcome")->as_string(), "SOLVED") << form.dump() << " -> " << a.dump();
    // A check is the question with one value changed, for the reader; the
    // documented ones may take a value the capability refuses, never one it
    // fails on.
    for (const ov::Json& check : form.find("checks")->items()) {
      // The check's inputs replace the form's and are not merged with them, so each check must
      // carry the full set of inputs, including the values it leaves unchanged.
      ov::Json r = ov::Json::object({{"key", *form.find("key")}, {"inputs", *check.find("inputs")}});
      // Held as a string of its own because the answer is a temporary, gone at the end of this
      // statement; a reference into it would dangle in the next line. The local name hides the
      // outcome() helper inside this loop.
      std::string outcome = solve(r.dump()).find("outcome")->as_string();
      // NEEDS_INPUT fails here as INTERNAL_ERROR does: a check that omits a required input is an
      // incomplete question, not a refused value.
      EXPECT_TRUE(outcome == "SOLVED" || outcome == "INVALID_INPUT") << check.dump() << " -> " << outcome;
    }
  }
  std::set<std::string> rows;
  // The keys are copied into a set so that the rows can be looked up by name, whatever order the
  // dispatch table and the package list them in.
  for (const brellan::ProcedureEntry& e : brellan::procedure_table()) rows.insert(std::string(e.key));
  // The comparison runs one way, from the package to the table: a native procedure without a row
  // is reported, whereas a row that no procedure of the package names goes unnoticed by this test.
  for (const ov::Procedure& proc : model.package.procedures) {
    // Procedures not marked native are exempt from both requirements, the dispatch row and the
    // documented question.
    if (!proc.native) continue;
    EXPECT_TRUE(rows.count(proc.key)) << proc.key << " has no dispatch row";
    // A new native procedure therefore needs a row and a SOLVED form in the package before this
    // test passes. Both checks are EXPECTs, so a procedure lacking both gets both messages.
    EXPECT_TRUE(with_solved_form.count(proc.key)) << proc.key << " has no SOLVED documented question";
  }
  // The loops above pass trivially when they have nothing to visit, so a package that loaded with
  // no forms and no procedures would slip through without this floor. Thirteen is also the number
  // of different capabilities in the Relativity table of Solved; it is a lower bound, so further
  // topics can add keys without touching it.
  EXPECT_GE(with_solved_form.size(), 13u);
}

}  // namespace
