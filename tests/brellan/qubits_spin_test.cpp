// Spin and qubit states and Grover's search end to end through solve_json
// (values, refusals, internal errors), the bodies and the dispatcher called
// directly where a request cannot reach them, the working precision around
// the spin rotation, and answers on many threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "brellan/dispatch.h"
#include "brellan/model.h"
#include "engine/ask/forms.h"
#include "brellan/qubits/spin.h"
#include "engine/base/json.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/doubles.h"
#include "tests/brellan/solve_cases.h"

namespace {

using namespace brellan::testing_cases;
using ov::Value;
using brellan::testing_doubles::kPi;

// A request has no way to carry this value, since JSON has no literal for it and the text 'nan' is
// refused while the input is read. The tests below hand it to the dispatcher or to a body instead,
// as j, as mp and as a component of a Bloch vector.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The bare wording, as a body or the dispatcher gives it. The same refusal seen through a request
// has the problem's title and a colon in front and a full stop behind, which is why the Refused
// tables spell the sentence out again.
const char* const kHalf = "j must be a whole or half-whole number";
// Bare wording as well. One message covers several faults: a negative j, a projection larger than
// j, and a projection that differs from j by a half, such as j = 1 with m = 0.5.
const char* const kNeed = "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole";

// The Wigner inputs object with beta in degrees, as a literal.
#define WIGNER(j, mp, m, deg) "{\"j\":" j ",\"mp\":" mp ",\"m\":" m ",\"beta\":\"" deg " deg\"}"

// Most rows can be checked by hand. For j = 1/2 the diagonal element is cos(beta/2), so 90 degrees
// gives 0.7071. For j = 1, mp = 1, m = 0 it is -sin(beta)/sqrt(2), so 60 degrees gives -0.6124 and
// its square 0.375. For j = mp = m = 20 at 90 degrees it is cos(45 deg)^40 = 2^-20 = 9.54e-07.
// Swapping mp and m flips the sign when they differ by an odd number, which the pairs at 90 and
// 180 degrees hold in place. A j of 0.5000000004 counts as 0.5. At 180 degrees the vanishing
// elements must come out as a plain 0.0.
INSTANTIATE_TEST_SUITE_P(
    SpinRotation, Solved,
    testing::Values(
        Case{"spin_rotation_wigner_d", R"({"j":0.5,"mp":0.5,"m":0.5,"beta":"1.5707963267948966 rad"})",
             "d=0.707106781187 probability=0.5"},
        Case{"spin_rotation_wigner_d", R"({"j":0.5,"mp":0.5,"m":0.5,"beta":"1.5708 rad"})",
             "d=0.707105482511 probability=0.499998163397"},
        Case{"spin_rotation_wigner_d", R"({"j":0.5000000004,"mp":0.5,"m":0.5,"beta":"1.5708 rad"})",
             "d=0.707105482511 probability=0.499998163397"},
        Case{"spin_rotation_wigner_d", WIGNER("1", "1", "0", "90"), "d=-0.707106781187"},
        Case{"spin_rotation_wigner_d", WIGNER("1", "1", "0", "60"), "d=-0.612372435696 probability=0.375"},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "0.5", "-0.5", "90"), "d=-0.707106781187"},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "-0.5", "0.5", "90"), "d=0.707106781187"},
        Case{"spin_rotation_wigner_d", WIGNER("1", "1", "1", "60"), "d=0.75"},
        Case{"spin_rotation_wigner_d", WIGNER("1", "-1", "1", "90"), "d=0.5"},
        Case{"spin_rotation_wigner_d", WIGNER("0", "0", "0", "37"), "d=1.0 probability=1.0"},
        Case{"spin_rotation_wigner_d", WIGNER("20", "0", "0", "0"), "d=1.0"},
        Case{"spin_rotation_wigner_d", WIGNER("20", "1", "0", "0"), "d=0.0 probability=0.0"},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "0.5", "0.5", "180"), "d=0.0 probability=0.0"},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "-0.5", "0.5", "180"), "d=1.0"},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "0.5", "-0.5", "180"), "d=-1.0"},
        Case{"spin_rotation_wigner_d", WIGNER("1", "0", "0", "180"), "d=-1.0"},
        Case{"spin_rotation_wigner_d", WIGNER("20", "20", "20", "180"), "d=0.0"},
        Case{"spin_rotation_wigner_d", WIGNER("20", "20", "20", "90"),
             "d=9.53674316406e-07 probability=9.09494701773e-13"},
        Case{"spin_rotation_wigner_d", WIGNER("19.5", "19.5", "-19.5", "90"),
             "d=-1.34869915235e-06 probability=1.81898940355e-12"},
        Case{"spin_rotation_wigner_d", WIGNER("20", "0", "20", "90"),
             "d=0.354077233975 probability=0.12537068762"},
        // Strong cancellation among the terms: exact factorials keep every digit.
        Case{"spin_rotation_wigner_d", WIGNER("20", "0", "0", "90"),
             "d=0.176197052002 probability=0.0310454011342"},
        // Tiny, but no rounding of beta makes them so: a high power of sin(beta/2).
        Case{"spin_rotation_wigner_d", R"({"j":20,"mp":20,"m":-20,"beta":"0.001 rad"})",
             "d=9.0949318595e-133 probability=8.27177855289e-265"},
        Case{"spin_rotation_wigner_d", R"({"j":0.5,"mp":-0.5,"m":0.5,"beta":"1e-13 rad"})",
             "d=5e-14 probability=2.5e-27"}));

INSTANTIATE_TEST_SUITE_P(
    SpinRotation, Refused,
    testing::Values(
        Case{"spin_rotation_wigner_d", WIGNER("1", "2", "0", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): "
             "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole."},
        Case{"spin_rotation_wigner_d", WIGNER("-0.5", "0.5", "0.5", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): "
             "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole."},
        Case{"spin_rotation_wigner_d", WIGNER("1", "1", "0.5", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): "
             "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole."},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "1", "0.5", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): "
             "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole."},
        Case{"spin_rotation_wigner_d", WIGNER("25", "0", "30", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): "
             "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole."},
        Case{"spin_rotation_wigner_d", WIGNER("0.3333333333333333", "0.5", "0.5", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): j must be a whole or half-whole number."},
        Case{"spin_rotation_wigner_d", WIGNER("0.79", "0.5", "0.5", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): j must be a whole or half-whole number."},
        Case{"spin_rotation_wigner_d", WIGNER("0.500000001", "0.5", "0.5", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): j must be a whole or half-whole number."},
        Case{"spin_rotation_wigner_d", WIGNER("0.79", "0.79", "0.79", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): j must be a whole or half-whole number."},
        Case{"spin_rotation_wigner_d", WIGNER("\"inf/1\"", "0.5", "0.5", "90"), "j: 'inf/1' is not a finite number."},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "0.79", "0.5", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): mp must be a whole or half-whole number."},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "0.5", "0.79", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): m must be a whole or half-whole number."},
        Case{"spin_rotation_wigner_d", WIGNER("0.5", "0.79", "0.79", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): m must be a whole or half-whole number."},
        Case{"spin_rotation_wigner_d", WIGNER("20.5", "0.5", "0.5", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): j must be at most 20."},
        Case{"spin_rotation_wigner_d", WIGNER("25", "0", "0", "90"),
             "Spin rotation amplitude (Wigner small-d matrix): j must be at most 20."}));

// For the measurement, P_up is (1 + cos g)/2 with g the angle between the two directions: 60
// degrees gives 0.75, and the expectation is P_up - P_down = 0.5. P_down has to be formed as
// sin^2(g/2) or its equal, because 1 - P_up would turn 2.5e-17 into 0. Larmor depends on the
// product of field and time, so 2 T for 1 us and 1 T for 2 us share one Sx_mean, and P_plus_x is
// (1 + Sx_mean)/2. Rabi uses W = sqrt(Omega^2 + Delta^2) and P_max = Omega^2/W^2, so equal Omega
// and Delta give 0.5 and the sign of Delta does not matter.
INSTANTIATE_TEST_SUITE_P(
    SpinMeasurement, Solved,
    testing::Values(
        Case{"spin_half_measurement", R"({"theta":"60 deg","phi":"0 deg","theta_n":"0 deg","phi_n":"0 deg"})",
             "P_up=0.75 P_down=0.25 expectation=0.5"},
        Case{"spin_half_measurement",
             R"({"theta":"1.5707963267948966 rad","phi":"0 rad","theta_n":"0 rad","phi_n":"0 rad"})",
             "P_up=0.5 P_down=0.5 expectation=0.0"},
        // cos(1.5708) of the decimal typed, not of its double.
        Case{"spin_half_measurement", R"({"theta":"1.5708 rad","phi":"0 rad","theta_n":"0 rad","phi_n":"0 rad"})",
             "P_up=0.499998163397 P_down=0.500001836603 expectation=-3.67320510337e-06"},
        // A small probability keeps its digits; 180 degrees against 0 stays 0.
        Case{"spin_half_measurement", R"({"theta":1e-8,"phi":0,"theta_n":2e-8,"phi_n":0})",
             "P_up=1.0 P_down=2.5e-17 expectation=1.0"},
        // sin^2(pi/360000) of the degrees typed.
        Case{"spin_half_measurement", R"({"theta":"180 deg","phi":"0 deg","theta_n":"0.001 deg","phi_n":"0 deg"})",
             "P_up=7.61543549447e-11 P_down=0.999999999924"},
        // An azimuth of 1e18 degrees is a whole number of turns and 80 degrees.
        Case{"spin_half_measurement", R"({"theta":"90 deg","phi":"1e18 deg","theta_n":"90 deg","phi_n":"0 deg"})",
             "P_up=0.586824088833"},
        Case{"spin_half_measurement", R"({"theta":"180 deg","phi":"0 deg","theta_n":"0 deg","phi_n":"0 deg"})",
             "P_up=0.0 P_down=1.0 expectation=-1.0"},
        Case{"spin_half_measurement", R"({"theta":"73 deg","phi":"29 deg","theta_n":"73 deg","phi_n":"29 deg"})",
             "P_up=1.0 P_down=0.0 expectation=1.0"},
        Case{"spin_half_measurement", R"({"theta":"60 deg","phi":"-90 deg","theta_n":"0 deg","phi_n":"720 deg"})",
             "P_up=0.75 P_down=0.25 expectation=0.5"},
        // Larmor precession.
        Case{"larmor_precession", R"({"particle":"proton","B":"1 T","t":"0 s"})",
             "omega_L=267522187.08 f_L=42577478.4605 Sx_mean=1.0 P_plus_x=1.0"},
        Case{"larmor_precession", R"({"particle":"proton","B":"1 T","t":"1 us"})",
             "Sx_mean=-0.88382894995 P_plus_x=0.0580855250252"},
        Case{"larmor_precession", R"({"particle":"proton","B":"2 T","t":"1 us"})",
             "omega_L=535044374.16 f_L=85154956.9211 Sx_mean=0.562307225538 P_plus_x=0.781153612769"},
        Case{"larmor_precession", R"({"particle":"proton","B":"1 T","t":"2 us"})",
             "omega_L=267522187.08 f_L=42577478.4605 Sx_mean=0.562307225538 P_plus_x=0.781153612769"},
        Case{"larmor_precession", R"({"particle":"electron","B":"1 T","t":"0 s"})",
             "omega_L=176085962784.0 f_L=28024951386.2"},
        Case{"larmor_precession", R"({"particle":" Electron ","B":"1 T","t":"0 s"})", "omega_L=176085962784.0"},
        // Rabi oscillation.
        Case{"rabi_oscillation", R"({"Omega":"1000000 rad/s","Delta":"0 rad/s","t":"3.1415926535897933e-06 s"})",
             "P_excited=1.0 W=1000000.0 P_max=1.0 period=6.28318530718e-06"},
        Case{"rabi_oscillation", R"({"Omega":"1000000 rad/s","Delta":"0 rad/s","t":"1.5707963267948966 us"})",
             "P_excited=0.5 W=1000000.0 P_max=1.0 period=6.28318530718e-06"},
        Case{"rabi_oscillation", R"({"Omega":"1000000 rad/s","Delta":"0 rad/s","t":"0 s"})",
             "P_excited=0.0 W=1000000.0 P_max=1.0 period=6.28318530718e-06"},
        Case{"rabi_oscillation", R"({"Omega":"1000000 rad/s","Delta":"0 rad/s","t":"6.283185307179586 us"})",
             "P_excited=0.0 W=1000000.0"},
        Case{"rabi_oscillation", R"({"Omega":"1e6 rad/s","Delta":"1e6 rad/s","t":"1 us"})",
             "W=1414213.56237 P_max=0.5"},
        Case{"rabi_oscillation", R"({"Omega":"1e6 rad/s","Delta":"-1e6 rad/s","t":"3 us"})",
             "W=1414213.56237 P_max=0.5"},
        // A small probability early on stays.
        Case{"rabi_oscillation", R"({"Omega":"1e6 rad/s","Delta":"0 rad/s","t":"1e-15 s"})", "P_excited=2.5e-19"},
        // A drive of 1.2e10 rad per minute is 2e8 rad/s exactly: a phase of 3e7 rad.
        Case{"rabi_oscillation", R"({"Omega":"1.2e10 rad/min","Delta":"0 rad/s","t":"0.3 s"})",
             "P_excited=0.929547231326"},
        // Long phases of exact doubles, against sin^2 at 5000 bits: the phase's
        // rounding as a product of doubles reaches the digits shown.
        // A phase of 5e7 rad (1e9 rad/s for 0.1 s).
        Case{"rabi_oscillation", R"({"Omega":1e9,"Delta":0,"t":0.1})", "P_excited=0.681692547264"},
        // Detuned, 5.2e10 rad: W itself is irrational and needs the bits too.
        Case{"rabi_oscillation", R"({"Omega":1e9,"Delta":3e8,"t":100})", "P_excited=0.13226075257"},
        // A phase of 1e300 rad, where no digit of the doubles' product is left.
        Case{"rabi_oscillation", R"({"Omega":1e150,"Delta":0,"t":2e150})", "P_excited=0.686280912944"},
        // Near a whole period the sine is small, and even at a phase of pi the
        // rounding of the phase reaches its sixth digit.
        Case{"rabi_oscillation", R"({"Omega":1e6,"Delta":0,"t":6.2831853e-6})", "P_excited=1.28866159684e-17"},
        // An output beyond the doubles is null beside the others; the asked
        // one is a double.
        Case{"larmor_precession", R"({"particle":"electron","B":"1e300 T","t":"0 s"})",
             "omega_L=null f_L=null Sx_mean=1.0 P_plus_x=1.0"},
        Case{"rabi_oscillation", R"({"Omega":1.7e308,"Delta":1.7e308,"t":0})",
             "P_excited=0.0 W=null P_max=0.5 period=2.61346055186e-308"},
        Case{"rabi_oscillation", R"({"Omega":5e-324,"Delta":5e-324,"t":5e-324})", "P_max=0.5 period=null"}));

// The limits are closed where the Solved rows use them: a polar angle of exactly 180 degrees and a
// time of 0 are accepted, while a field of 0 and a drive of 0 are refused. Azimuths and the
// detuning have no range check in these rows or above, where -90 and 720 degrees pass. With both
// polar angles out of range the message names theta, the first one. An unknown particle is turned
// away when the input is read, so that message lists the choices and carries no title.
INSTANTIATE_TEST_SUITE_P(
    SpinMeasurement, Refused,
    testing::Values(
        Case{"spin_half_measurement", R"({"theta":"200 deg","phi":"0 deg","theta_n":"0 deg","phi_n":"0 deg"})",
             "Spin-1/2 measurement along an axis: theta (polar angle) must lie between 0 and 180 degrees."},
        Case{"spin_half_measurement", R"({"theta":"-1 deg","phi":"0 deg","theta_n":"0 deg","phi_n":"0 deg"})",
             "Spin-1/2 measurement along an axis: theta (polar angle) must lie between 0 and 180 degrees."},
        Case{"spin_half_measurement", R"({"theta":"60 deg","phi":"0 deg","theta_n":"190 deg","phi_n":"0 deg"})",
             "Spin-1/2 measurement along an axis: theta_n (polar angle) must lie between 0 and 180 degrees."},
        Case{"spin_half_measurement", R"({"theta":"-5 deg","phi":"0 deg","theta_n":"190 deg","phi_n":"0 deg"})",
             "Spin-1/2 measurement along an axis: theta (polar angle) must lie between 0 and 180 degrees."},
        Case{"larmor_precession", R"({"particle":"proton","B":"-1 T","t":"1 s"})",
             "Larmor precession of a spin-1/2: the field must be positive and the time non-negative."},
        Case{"larmor_precession", R"({"particle":"proton","B":"0 T","t":"1 s"})",
             "Larmor precession of a spin-1/2: the field must be positive and the time non-negative."},
        Case{"larmor_precession", R"({"particle":"proton","B":"1 T","t":"-1 s"})",
             "Larmor precession of a spin-1/2: the field must be positive and the time non-negative."},
        Case{"larmor_precession", R"({"particle":"muon","B":"1 T","t":"1 s"})",
             "particle: one of electron, proton; got 'muon'."},
        Case{"rabi_oscillation", R"({"Omega":"0 rad/s","Delta":"0 rad/s","t":"1 us"})",
             "Rabi oscillation of a driven two-level system: "
             "the Rabi frequency must be positive and the time non-negative."},
        Case{"rabi_oscillation", R"({"Omega":"-1e6 rad/s","Delta":"0 rad/s","t":"1 us"})",
             "Rabi oscillation of a driven two-level system: "
             "the Rabi frequency must be positive and the time non-negative."},
        Case{"rabi_oscillation", R"({"Omega":"1e6 rad/s","Delta":"0 rad/s","t":"-1 us"})",
             "Rabi oscillation of a driven two-level system: "
             "the Rabi frequency must be positive and the time non-negative."}));

// The first row by hand: a = 0.6 and b = 0.8i give p0 = 0.36, y = 2 * 0.6 * 0.8 = 0.96 and z =
// 0.36 - 0.64 = -0.28. In the second the squares sum to 2, so p0 = 1.36/2 and norm = sqrt(2): the
// state is normalised first and the original length reported. The angle phi runs from 0 up to 2
// pi, so b = -i gives 4.712 and not -1.571, and it is 0 at the poles, where it has no meaning. A
// phase of -1e-16 must show as 0.0 and not wrap round to 6.283.
INSTANTIATE_TEST_SUITE_P(
    QubitStates, Solved,
    testing::Values(
        Case{"qubit_state_bloch", R"({"a_re":0.6,"a_im":0,"b_re":0,"b_im":0.8})",
             "p0=0.36 p1=0.64 x=0.0 y=0.96 z=-0.28 theta=1.854590436 phi=1.57079632679 norm=1.0"},
        Case{"qubit_state_bloch", R"({"a_re":0.6,"a_im":1,"b_re":0,"b_im":0.8})",
             "p0=0.68 p1=0.32 x=0.8 y=0.48 z=0.36 theta=1.20252843336 phi=0.540419500271 norm=1.41421356237"},
        Case{"qubit_state_bloch", R"({"a_re":3,"a_im":4,"b_re":0,"b_im":0})",
             "p0=1.0 p1=0.0 z=1.0 theta=0.0 phi=0.0 norm=5.0"},
        Case{"qubit_state_bloch", R"({"a_re":0,"a_im":0,"b_re":1,"b_im":1})",
             "p0=0.0 p1=1.0 z=-1.0 theta=3.14159265359 phi=0.0"},
        Case{"qubit_state_bloch", R"({"a_re":1,"a_im":0,"b_re":-1,"b_im":0})", "x=-1.0 phi=3.14159265359"},
        Case{"qubit_state_bloch", R"({"a_re":1,"a_im":0,"b_re":0,"b_im":-1})", "y=-1.0 phi=4.71238898038"},
        Case{"qubit_state_bloch", R"({"a_re":1,"a_im":1e-16,"b_re":1,"b_im":0})", "phi=0.0"},
        Case{"qubit_state_bloch", R"({"a_re":1,"a_im":0,"b_re":1e-13,"b_im":0})", "p1=1e-26 x=2e-13 theta=2e-13 phi=0.0"},
        // Amplitudes whose squares leave the double range.
        Case{"qubit_state_bloch", R"({"a_re":1e-170,"a_im":-1e-170,"b_re":1e-170,"b_im":1e-170})",
             "p0=0.5 p1=0.5 x=0.0 y=1.0 z=0.0 phi=1.57079632679 norm=2e-170"},
        Case{"qubit_state_bloch", R"({"a_re":1e154,"a_im":0,"b_re":1e154,"b_im":0})",
             "p0=0.5 p1=0.5 x=1.0 norm=1.41421356237e+154"},
        Case{"qubit_state_bloch", R"({"a_re":1e200,"a_im":0,"b_re":0,"b_im":0})",
             "p0=1.0 p1=0.0 z=1.0 theta=0.0 norm=1e+200"},
        Case{"qubit_state_bloch", R"({"a_re":1.7e308,"a_im":1.7e308,"b_re":0,"b_im":0})",
             "p0=1.0 p1=0.0 x=0.0 y=0.0 z=1.0 theta=0.0 phi=0.0 norm=null"},
        Case{"qubit_state_bloch", R"({"a_re":5e-324,"a_im":5e-324,"b_re":5e-324,"b_im":5e-324})",
             "p0=0.5 p1=0.5 x=1.0 y=0.0 z=0.0 norm=1e-323"},
        Case{"qubit_state_bloch", R"({"a_re":1e-310,"a_im":1e-310,"b_re":1e-310,"b_im":0})",
             "p0=0.666666666667 p1=0.333333333333 x=0.666666666667 y=-0.666666666667 z=0.333333333333 "
             "norm=1.73205080757e-310"},
        // Two phases near pi whose difference is far below their rounding.
        Case{"qubit_state_bloch",
             R"({"a_re":-3.950653064760982e-90,"a_im":3.0924648419577947e-121,"b_re":-0.8809119896664037,"b_im":0})",
             "phi=7.82773073531e-32"},
        // Fidelity.
        Case{"qubit_fidelity", R"({"r":"0, 0, 1","s":"1, 0, 0"})",
             "F=0.5 sqrt_F=0.707106781187 trace_distance=0.707106781187"},
        Case{"qubit_fidelity", R"({"r":"0, 0, 1","s":"0, 0, -1"})", "F=0.0 sqrt_F=0.0 trace_distance=1.0"},
        Case{"qubit_fidelity", R"({"r":"0.6, 0, 0.8","s":"0.6, 0, 0.8"})", "F=1.0 sqrt_F=1.0 trace_distance=0.0"},
        Case{"qubit_fidelity", R"({"r":"0, 0, 0","s":"0, 0, 0"})", "F=1.0 sqrt_F=1.0 trace_distance=0.0"},
        Case{"qubit_fidelity", R"({"r":"0, 0, 0","s":"0, 0, 1"})",
             "F=0.5 sqrt_F=0.707106781187 trace_distance=0.5"},
        Case{"qubit_fidelity", R"({"r":"0.5, 0, 0","s":"0, 0.5, 0"})",
             "F=0.875 sqrt_F=0.935414346693 trace_distance=0.353553390593"},
        Case{"qubit_fidelity", R"({"r":"0, 0, 1.000000000001","s":"0, 0, 1"})",
             "F=1.0 sqrt_F=1.0 trace_distance=0.0"},
        // Lengths within the accepted 1e-12 above 1 count as 1; distances of any size.
        Case{"qubit_fidelity", R"({"r":[0,0,1.0000000000005],"s":[0,0,-0.9998675928274241]})",
             "F=6.62035862879e-05 sqrt_F=0.00813655862684 trace_distance=0.999933796414"},
        Case{"qubit_fidelity", R"({"r":[1e-200,0,0],"s":[0,0,0]})", "F=1.0 trace_distance=5e-201"},
        // r longer than 1 by 2.9e-17, within a double's rounding of its length:
        // it is taken as the unit vector along it, which moves the distance to
        // a nearly equal s in its 8th digit.
        Case{"qubit_fidelity",
             R"({"r":[-0.6479507867851996,-0.4067439980802592,-0.6439868771412404],)"
             R"("s":[-0.6479507864576015,-0.4067439980802561,-0.643986877141226]})",
             "F=0.999999999894 trace_distance=1.63799020806e-10"},
        // Purity and entropy.
        Case{"qubit_entropy_purity", R"({"r":"0.6, 0, 0"})",
             "length=0.6 purity=0.68 S_bits=0.721928094887 lambda_max=0.8 lambda_min=0.2"},
        Case{"qubit_entropy_purity", R"({"r":"0.92, 0, 0"})",
             "length=0.92 purity=0.9232 S_bits=0.242292189082 lambda_max=0.96 lambda_min=0.04"},
        Case{"qubit_entropy_purity", R"({"r":"0.5, 0.5, 0.5"})",
             "length=0.866025403784 purity=0.875 S_bits=0.354578902665 lambda_max=0.933012701892 "
             "lambda_min=0.0669872981078"},
        Case{"qubit_entropy_purity", R"({"r":[3e-200,4e-200,0]})", "length=5e-200 purity=0.5 S_bits=1.0"},
        Case{"qubit_entropy_purity", R"({"r":"0, 0, 0"})",
             "length=0.0 purity=0.5 S_bits=1.0 lambda_max=0.5 lambda_min=0.5"},
        Case{"qubit_entropy_purity", R"({"r":"1, 0, 0"})",
             "length=1.0 purity=1.0 S_bits=0.0 lambda_max=1.0 lambda_min=0.0"},
        Case{"qubit_entropy_purity", R"({"r":"1.0000000000005, 0, 0"})",
             "length=1.0 purity=1.0 S_bits=0.0 lambda_max=1.0 lambda_min=0.0"},
        // The components as typed: lambda_min is 1e-13 exactly.
        Case{"qubit_entropy_purity", R"({"r":"0.9999999999998, 0, 0"})",
             "length=1.0 purity=1.0 S_bits=4.46277602744e-12 lambda_max=1.0 lambda_min=1e-13"},
        Case{"qubit_entropy_purity", R"({"r":"0.99999999999, 0, 0"})", "S_bits=1.94919520423e-10"}));

// The length limit has a tolerance that ends between 1.000000000001, accepted above, and
// 1.000000000002, refused here. Vectors such as (1, 0, 1) and (0, 1, 1) are there so that a length
// which left out one component would show: without z the first has length 1 and would pass. Both r
// and s get such rows. The zero state is refused because dividing by its norm has no result. The
// short list and the 'nan' text are stopped while the input is read, so they name the input and
// not the problem.
INSTANTIATE_TEST_SUITE_P(
    QubitStates, Refused,
    testing::Values(
        Case{"qubit_state_bloch", R"({"a_re":0,"a_im":0,"b_re":0,"b_im":0})",
             "Qubit state on the Bloch sphere: the state needs at least one non-zero amplitude."},
        Case{"qubit_fidelity", R"({"r":"0, 0, 1.000000000002","s":"0, 0, 1"})",
             "Fidelity and trace distance of two qubit states: a Bloch vector has length at most 1."},
        Case{"qubit_fidelity", R"({"r":"1, 0, 1","s":"1, 0, 0"})",
             "Fidelity and trace distance of two qubit states: a Bloch vector has length at most 1."},
        Case{"qubit_fidelity", R"({"r":"0, 1, 1","s":"1, 0, 0"})",
             "Fidelity and trace distance of two qubit states: a Bloch vector has length at most 1."},
        Case{"qubit_fidelity", R"({"r":"0, 0, 2","s":"1, 0, 0"})",
             "Fidelity and trace distance of two qubit states: a Bloch vector has length at most 1."},
        Case{"qubit_fidelity", R"({"r":"0, 0, 1","s":"2, 0, 0"})",
             "Fidelity and trace distance of two qubit states: a Bloch vector has length at most 1."},
        Case{"qubit_fidelity", R"({"r":"0, 0, 1","s":"1, 1, 0"})",
             "Fidelity and trace distance of two qubit states: a Bloch vector has length at most 1."},
        Case{"qubit_fidelity", R"({"r":"0, 0, 1","s":"1, 0, 1"})",
             "Fidelity and trace distance of two qubit states: a Bloch vector has length at most 1."},
        Case{"qubit_fidelity", R"({"r":"1, 0","s":"1, 0, 0"})", "r: needs at least 3 entries, got 2."},
        Case{"qubit_fidelity", R"({"r":"0, 0, nan","s":"1, 0, 0"})", "r: 'nan' is not a finite number."},
        Case{"qubit_entropy_purity", R"({"r":"1.000000000002, 0, 0"})",
             "Purity and entropy of a qubit state: a Bloch vector has length at most 1."},
        Case{"qubit_entropy_purity", R"({"r":"0.6, 1, 0"})",
             "Purity and entropy of a qubit state: a Bloch vector has length at most 1."},
        Case{"qubit_entropy_purity", R"({"r":"0.6, 0, 1"})",
             "Purity and entropy of a qubit state: a Bloch vector has length at most 1."}));

// With N = 2^n_qubits, theta is asin(sqrt(M/N)) and the success probability is sin^2((2k+1)
// theta). For N = 4 and M = 1, theta is pi/6, so k = 1 gives sin^2(pi/2) = 1 and k = 2 gives
// sin^2(5 pi/6) = 0.25: going past the best count loses probability. The limit of 10^7 holds for
// the k asked about and not for k_opt, which is 843314856 at 60 qubits. In the CHSH rows E is -cos
// of the angle difference and S = E_ab - E_ab2 + E_a2b + E_a2b2, so four values of size 0.7071 add
// up to -2.8284.
INSTANTIATE_TEST_SUITE_P(
    GroverAndBell, Solved,
    testing::Values(
        Case{"grover_search", R"({"n_qubits":2,"M":1,"k":1})",
             "P_success=1.0 k_opt=1.0 P_at_k_opt=1.0 theta=0.523598775598"},
        Case{"grover_search", R"({"n_qubits":2,"M":1,"k":2})",
             "P_success=0.25 k_opt=1.0 P_at_k_opt=1.0 theta=0.523598775598"},
        Case{"grover_search", R"({"n_qubits":4,"M":1,"k":3})",
             "P_success=0.961318969727 k_opt=3.0 P_at_k_opt=0.961318969727 theta=0.252680255142"},
        Case{"grover_search", R"({"n_qubits":4,"M":1,"k":4})",
             "P_success=0.581704139709 k_opt=3.0 P_at_k_opt=0.961318969727 theta=0.252680255142"},
        Case{"grover_search", R"({"n_qubits":5,"M":1,"k":3})",
             "P_success=0.896936535835 k_opt=4.0 P_at_k_opt=0.999182315543 theta=0.177710600845"},
        Case{"grover_search", R"({"n_qubits":4,"M":2,"k":3})",
             "P_success=0.330078125 k_opt=2.0 P_at_k_opt=0.9453125 theta=0.361367123907"},
        Case{"grover_search", R"({"n_qubits":3,"M":3,"k":0})",
             "P_success=0.375 k_opt=1.0 P_at_k_opt=0.84375 theta=0.659058035826"},
        Case{"grover_search", R"({"n_qubits":60,"M":1,"k":0})",
             "P_success=8.67361737988e-19 k_opt=843314856.0 P_at_k_opt=1.0 theta=9.31322574615e-10"},
        Case{"grover_search", R"({"n_qubits":3,"M":1,"k":10000000})",
             "P_success=0.722356364398 k_opt=2.0 P_at_k_opt=0.9453125 theta=0.361367123907"},
        // M/N just below 1/2: theta just below pi/4, so the best count is 1.
        Case{"grover_search", R"({"n_qubits":60,"M":576460752303423487,"k":0})",
             "P_success=0.5 k_opt=1.0 P_at_k_opt=0.5 theta=0.785398163397"},
        // CHSH.
        Case{"chsh_bell_test", R"({"a":"0 deg","a2":"90 deg","b":"45 deg","b2":"135 deg"})",
             R"(S=-2.82842712475 abs_S=2.82842712475 E_ab=-0.707106781187 E_ab2=0.707106781187 )"
             R"(E_a2b=-0.707106781187 E_a2b2=-0.707106781187 violates="yes")"},
        Case{"chsh_bell_test",
             R"({"a":"0 rad","a2":"1.5707963267948966 rad","b":"0.7853981633974483 rad","b2":"2.356194490192345 rad"})",
             R"(S=-2.82842712475 abs_S=2.82842712475 E_ab2=0.707106781187 violates="yes")"},
        Case{"chsh_bell_test", R"({"a":"30 deg","a2":"30 deg","b":"30 deg","b2":"30 deg"})",
             R"(S=-2.0 abs_S=2.0 E_ab=-1.0 E_ab2=-1.0 E_a2b=-1.0 E_a2b2=-1.0 violates="no")"},
        Case{"chsh_bell_test", R"({"a":"0 deg","a2":"0 deg","b":"90 deg","b2":"90 deg"})",
             R"(S=0.0 abs_S=0.0 E_ab=0.0 E_ab2=0.0 E_a2b=0.0 E_a2b2=0.0 violates="no")"},
        Case{"chsh_bell_test", R"({"a":"-720 deg","a2":"450 deg","b":"-315 deg","b2":"855 deg"})",
             R"(S=-2.82842712475 violates="yes")"},
        // A difference of two angles near the end of the doubles, formed on
        // more digits.
        Case{"chsh_bell_test", R"({"a":"1e306 rad","a2":"0 rad","b":"-1e306 rad","b2":"0 rad"})",
             R"(S=-1.78194765276 E_ab=-0.781947652757 E_ab2=-0.943914099046 E_a2b2=-1.0 violates="no")"},
        // A small angle beside a large one keeps its part in S.
        Case{"chsh_bell_test",
             R"({"a":"5.187608727878939e-08 rad","a2":"0 rad","b":"0 rad","b2":"9649695340.690878 rad"})",
             R"(S=-2.00000004915 violates="yes")"}));

// Half the search space is itself refused: 4 of 8 and 2 of 4 fail. With one qubit the half is 1,
// so no M can pass although n_qubits = 1 is a valid input. Two layers answer here. A negative k
// and a qubit count outside 1 to 60 are caught by the input's own bounds and name the input, while
// k = 10000001 gets through to the body, whose message carries the title.
INSTANTIATE_TEST_SUITE_P(
    GroverAndBell, Refused,
    testing::Values(
        Case{"grover_search", R"({"n_qubits":3,"M":4,"k":1})",
             "Success probability of Grover's search: "
             "the number of marked items must be at least 1 and less than half the search space."},
        Case{"grover_search", R"({"n_qubits":2,"M":2,"k":1})",
             "Success probability of Grover's search: "
             "the number of marked items must be at least 1 and less than half the search space."},
        Case{"grover_search", R"({"n_qubits":1,"M":1,"k":0})",
             "Success probability of Grover's search: "
             "the number of marked items must be at least 1 and less than half the search space."},
        Case{"grover_search", R"({"n_qubits":3,"M":1,"k":10000001})",
             "Success probability of Grover's search: the number of iterations must be between 0 and 10^7."},
        Case{"grover_search", R"({"n_qubits":3,"M":1,"k":-1})", "k: must be at least 0, got -1."},
        Case{"grover_search", R"({"n_qubits":0,"M":1,"k":1})", "n_qubits: must be at least 1, got 0."},
        Case{"grover_search", R"({"n_qubits":61,"M":1,"k":1})", "n_qubits: must be at most 60, got 61."}));

// ---- Bodies and the dispatcher ------------------------------------------------------

using Kind = ov::NativeOutcome::Kind;
using In = ov::CoercedInput;

// Gives a body its argument as a plain double. Units, decimal text and the bounds on inputs belong
// to the request and are bypassed, so the angles passed this way are in radians.
Value f(double x) { return Value::from_float(x); }

// The bodies take j, mp, m and beta in that order. Comparisons with NaN are false, so a test of
// the form "further from a half-whole number than the tolerance" would let NaN through. These
// calls hold the check to a form that stops it.
TEST(SpinRotation, NotANumberOrInfiniteQuantumNumbersAreRefused) {
  ov::NativeOutcome nan_j = dispatch("spin_rotation_wigner_d", {{"j", In::number(kNan)}, {"mp", In::number(0.5)},
                                                                 {"m", In::number(0.5)}, {"beta", In::number(1.0)}});
  // The body's error has to arrive as a refusal with its reason, and not as an internal failure of
  // the dispatcher.
  EXPECT_EQ(nan_j.kind, Kind::Refused);
  EXPECT_EQ(nan_j.message, kHalf);
  // The infinity sits in the third place, so the message must name m. Infinity minus its own
  // rounding is NaN, which makes it the same kind of trap as the calls around it.
  EXPECT_EQ(message_of(brellan::spin_rotation_wigner_d_body(f(0.5), f(0.5), f(INFINITY), f(1.0))),
            "m must be a whole or half-whole number");
  // Here j and m are valid, so the check goes on to mp. With m bad as well, the message would name
  // m.
  EXPECT_EQ(message_of(brellan::spin_rotation_wigner_d_body(f(0.5), f(kNan), f(0.5), f(1.0))),
            "mp must be a whole or half-whole number");
  // Whole numbers throughout, so the half-whole checks pass and the refusal comes from |m| = 2
  // being larger than j = 1.
  EXPECT_EQ(message_of(brellan::spin_rotation_wigner_d_body(f(1.0), f(0.0), f(-2.0), f(1.0))), kNeed);
}

// The rotation changes the working precision while it sums. Three ways out are tried in turn: a
// finished answer, a refusal before the sum, and a stop by the work limit in the middle of it.
// After each one the caller's setting must be back, or later arithmetic would run at the wrong
// number of bits.
TEST(SpinRotation, TheWorkingPrecisionComesBackOnEveryWayOut) {
  // Undoes this test's own changes. The ASSERT macros return from the test at once, so a plain
  // reset at the end would be skipped on failure and the tests that follow would inherit 100 bits.
  struct Restore {
    // Read when the object is made, so the object must stand before the first set_precision below.
    std::uint64_t bits = ov::get_precision();
    // Runs on a normal end and on an early return alike.
    ~Restore() { ov::set_precision(bits); }
  } restore;
  // An unusual value on purpose: a body that went back to a fixed 53 bits, and did not restore
  // what it found, would be caught by the checks for 100.
  ov::set_precision(100);
  // The element with strong cancellation among its terms, the same as the j = 20 row at 90 degrees
  // in the table above.
  ov::PyResult ok = brellan::spin_rotation_wigner_d_body(f(20.0), f(0.0), f(0.0), f(kPi / 2));
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(ov::get_precision(), 100u);
  // With j = 25 and zero projections the earlier checks pass and the cap stops the call, which
  // makes this the early way out.
  ov::PyResult refused = brellan::spin_rotation_wigner_d_body(f(25.0), f(0.0), f(0.0), f(1.0));
  EXPECT_EQ(message_of(refused), "j must be at most 20");
  EXPECT_EQ(ov::get_precision(), 100u);

  // The counter keeps running from call to call, so the cost of one call is a difference of two
  // readings. The same call has already run once above, so work done on a first call alone does
  // not inflate the measure.
  const std::uint64_t before = ov::WORK_COUNT;
  ASSERT_TRUE(brellan::spin_rotation_wigner_d_body(f(20.0), f(0.0), f(0.0), f(kPi / 2)).ok());
  // The cost is measured and not written down as a number, so the ceiling below still falls inside
  // the sum when the amount of work per call changes.
  const std::uint64_t work = ov::WORK_COUNT - before;
  {
    // A ceiling well inside the sum.
    ov::WorkBudget budget(work * 3 / 4);
    // The same call as the one measured, with three quarters of its cost allowed, so it has to
    // stop before it can finish. The budget is a local of this block and ends at the closing
    // brace, before the request further down.
    ov::PyResult stopped = brellan::spin_rotation_wigner_d_body(f(20.0), f(0.0), f(0.0), f(kPi / 2));
    // An ASSERT, because error() is read on the next lines and there is none to read when the call
    // succeeds.
    ASSERT_FALSE(stopped.ok());
    // Running out of work has its own kind of error and its own text, so it can be told apart from
    // a refusal of the inputs.
    EXPECT_EQ(stopped.error().kind, ov::PyErrorKind::Unsupported);
    EXPECT_EQ(stopped.error().message, "work limit");
  }
  // The hardest of the three cases: the error leaves from inside the sum, while the precision is
  // raised, so the reset cannot sit only at the end of the body.
  EXPECT_EQ(ov::get_precision(), 100u);

  // Now the whole route from the request to its answer, starting from 53 bits. A layer above the
  // body that raised the precision without putting it back would show here.
  ov::set_precision(53);
  EXPECT_EQ(outcome(ask("spin_rotation_wigner_d", WIGNER("20", "0", "0", "90"))), "SOLVED");
  EXPECT_EQ(ov::get_precision(), 53u);
}

// Compares with exact equality at the two times where the cosine is -1 and 0. The times are
// rounded doubles, so the phase is not exactly pi or pi/2, yet the outputs must be the clean
// values.
TEST(SpinMeasurement, LarmorHalfAndQuarterPeriods) {
  // The proton's ratio in rad/s per tesla. The field below is 1 T, so it is also the precession
  // frequency and pi / omega is half a period.
  const double omega = 267522187.08;
  auto at = [&](double t) {
    // EXPECT and not ASSERT follows this call, because ASSERT contains a bare return and does not
    // compile in a function that gives back a value.
    ov::PyResult r = brellan::larmor_precession_body(ov::value_from_str("proton"), f(1.0), f(t));
    EXPECT_TRUE(r.ok());
    const auto& items = r.value().dict_items();
    // Picks the outputs by position: omega_L, f_L, Sx_mean, P_plus_x. Adding or reordering outputs
    // in the body shifts these indices.
    return std::make_pair(items[2].second.as_float(), items[3].second.as_float());
  };
  // Half a period turns the spin from +x to -x: Sx_mean is -1 and the chance of finding +x is 0.
  EXPECT_EQ(at(kPi / omega), std::make_pair(-1.0, 0.0));
  // A quarter period leaves the spin at right angles to x. The cosine of the double nearest pi/2
  // is about 6e-17, so a body that passed on such a rounding remainder would fail this comparison
  // with 0.0.
  EXPECT_EQ(at(kPi / (2 * omega)), std::make_pair(0.0, 0.5));
}

// A missing input is neither refused nor an error: the outcome asks for it by name, says what it
// means and shows a complete example. The example is part of the expected text, so rewording it in
// the problem's description means changing this row too.
INSTANTIATE_TEST_SUITE_P(
    SpinMeasurement, Fails,
    testing::Values(Failing{R"({"key":"larmor_precession","inputs":{"particle":"proton","B":"1 T"}})", "NEEDS_INPUT",
                            "larmor_precession needs t (time since the spin pointed along +x). "
                            "Example: solve('larmor_precession', particle='proton', B='1 T', t='0 s')."}));

// The gyromagnetic table is made on a thread only once a call passes the
// checks, and then kept.
TEST(SpinMeasurement, GyromagneticTableIsPerThread) {
  // A new thread starts without the table, whatever earlier tests have done on the main one. The
  // join at the end waits for it, so its failures are recorded before the test is over.
  std::thread([] {
    // Stopped by the check on the field, with a particle the table does know, so the reason for
    // the failure is the -1 and not the name.
    ov::PyResult refused = brellan::larmor_precession_body(ov::value_from_str("proton"), f(-1.0), f(0.0));
    EXPECT_FALSE(refused.ok());
    // Held by reference for the comparison at the end, where a second request must lead to the
    // same contents.
    const Value& table = brellan::gyromagnetic_ratios();
    // ASSERT guards the indexing below. In this lambda, which returns nothing, it leaves the
    // lambda and the join still completes.
    ASSERT_EQ(table.dict_items().size(), 2u);
    EXPECT_EQ(table.dict_items()[0].first.as_str(), "electron");
    // The position counts: electron first, proton second. The value is the double nearest the
    // decimal 267522187.08; a request starts from the decimal itself, as a later table row shows.
    EXPECT_EQ(table.dict_items()[1].second.as_float(), 267522187.08);
    // Asks whether both calls share one stored table. Two tables with equal entries made anew on
    // each call would not be enough.
    EXPECT_TRUE(brellan::gyromagnetic_ratios().same_payload(table));
  }).join();
}

// The norm beyond the doubles is infinite, shown as null; the state is not.
TEST(QubitStates, NormBeyondRangeIsNullBesideTheState) {
  // Each amplitude is a double, but the length sqrt(2) * 1.7e308 = 2.4e308 is above the largest
  // one, about 1.8e308. The probabilities and the vector are ratios and stay ordinary numbers.
  const ov::Json a = ask("qubit_state_bloch", R"({"a_re":1.7e308,"a_im":0,"b_re":1.7e308,"b_im":0})");
  ASSERT_EQ(outcome(a), "SOLVED") << message(a);
  // JSON cannot write an infinity, so null takes its place and the other outputs are still given.
  EXPECT_EQ(output(a, "norm"), "null");
  EXPECT_EQ(output(a, "p0"), "0.5");
  EXPECT_EQ(output(a, "x"), "1.0");
  // The body called directly must succeed as well, so the overflow of one output is not turned
  // into an error further down.
  ov::PyResult r = brellan::qubit_state_bloch_body(f(1.7e308), f(0.0), f(1.7e308), f(0.0));
  ASSERT_TRUE(r.ok()) << r.error().message;
}

// The bodies check for exactly three components themselves and do not rely on the request's check,
// which speaks of at least three.
TEST(QubitStates, VectorLengthsAreCheckedInTheBodies) {
  Value two = ov::list_from_floats(std::vector<double>{1.0, 0.0});
  Value four = ov::list_from_floats(std::vector<double>{1.0, 0.0, 0.0, 0.0});
  // Both vectors have the wrong length here, and the message names r, which is looked at first.
  EXPECT_EQ(message_of(brellan::qubit_fidelity_body(two, four)), "r needs three components");
  // With a good r the check moves on to s. Four components are too many, not merely more than
  // needed.
  EXPECT_EQ(message_of(brellan::qubit_fidelity_body(ov::list_from_floats(std::vector<double>{0.0, 0.0, 1.0}), four)),
            "s needs three components");
  EXPECT_EQ(message_of(brellan::qubit_entropy_purity_body(two)), "r needs three components");

  // A NaN component is no number: no run holds a digit of the outputs.
  ov::NativeOutcome nan =
      dispatch("qubit_fidelity", {{"r", In::vector({0.0, 0.0, kNan})}, {"s", In::vector({1.0, 0.0, 0.0})}});
  // The NaN goes in through the dispatcher because a request's 'nan' text is refused on reading.
  // It must end as a refusal: a NaN length is not greater than 1, so the length check alone need
  // not catch it.
  ASSERT_EQ(nan.kind, Kind::Refused);
  EXPECT_EQ(nan.message, "these inputs need more digits than this program computes with");
}

// Calls the body with values that a request's bounds on n_qubits and k would have stopped, so that
// the body stays correct when something other than a request calls it.
TEST(GroverAndBell, GroverBodyKeepsItsOwnLimits) {
  // The arguments are whole-number values in the order qubits, marked items, iterations. Only the
  // message is kept, so each line below is about which limit answers.
  auto grover = [](std::int64_t n, std::int64_t M, std::int64_t k) {
    return message_of(brellan::grover_search_body(Value::from_int(n), Value::from_int(M), Value::from_int(k)));
  };
  // Through a request this k gives "k: must be at least 0, got -1."; here the body's own wording
  // covers both ends of the range.
  EXPECT_EQ(grover(3, 1, -1), "the number of iterations must be between 0 and 10^7");
  // Must be caught before 2^n is used: with n = 0 the space has one item, and the message would
  // otherwise be about the marked items.
  EXPECT_EQ(grover(0, 1, 1), "the register must have 1 to 60 qubits");
  EXPECT_EQ(grover(61, 1, 1), "the register must have 1 to 60 qubits");
  // With nothing marked, theta would be 0, and a best count that divides by theta would have no
  // value.
  EXPECT_EQ(grover(3, 0, 1), "the number of marked items must be at least 1 and less than half the search space");
}

// The classical bound is |S| = 2, and the verdict turns to "yes" only past a margin of 1e-9, so
// that rounding at the bound is not reported as a violation. The two runs lie on either side of
// that margin, and both have |S| above 2.
TEST(GroverAndBell, ViolationNeedsMoreThanTwoPlusTheMargin) {
  // With a = 0, a' = 2t, b = t, b' = 3t: |S| = 3 cos t - cos 3t, about 2 + 3 t^2.
  auto run = [](double excess) {
    // Solves 2 + 3 t^2 = 2 + excess for t. An excess of 5e-10 gives t of about 1.3e-5, where the
    // terms left out, of order t^4, are near 1e-20 and do not matter.
    const double t = std::sqrt(excess / 3);
    // The order is a, a', b, b'. Three of the differences have size t and the one between a and b'
    // has size 3t, which is the term that enters S with the opposite sign.
    ov::PyResult r = brellan::chsh_bell_test_body(f(0.0), f(2 * t), f(t), f(3 * t));
    EXPECT_TRUE(r.ok());
    const auto& items = r.value().dict_items();
    // By position again: abs_S is second and the verdict seventh, after S and the four
    // correlations.
    return std::make_pair(items[1].second.as_float(), items[6].second.as_str());
  };
  // Half the margin: above 2, yet not called a violation.
  auto [just_above, verdict] = run(5e-10);
  EXPECT_GT(just_above, 2.0);
  // Confirms that the input really landed inside the margin. Without it, a "no" could come from a
  // |S| that never got above 2 by the right amount.
  EXPECT_LE(just_above, 2.0 + 1e-9);
  EXPECT_EQ(verdict, "no");
  // Three times the margin, far enough out that rounding of the angles cannot bring |S| back under
  // 2 + 1e-9.
  auto [beyond, yes] = run(3e-9);
  EXPECT_GT(beyond, 2.0 + 1e-9);
  EXPECT_EQ(yes, "yes");
}

// Every documented question of the topic is a SOLVED one.
TEST(SpinAndQubits, FourteenSolvedDocumentedQuestions) {
  const std::vector<const ov::Json*> forms =
      forms_of({"spin_rotation_wigner_d", "spin_half_measurement", "larmor_precession", "qubit_state_bloch",
                "qubit_fidelity", "qubit_entropy_purity", "grover_search", "chsh_bell_test", "rabi_oscillation"});
  // Pins the number found. The loop below would pass without checking anything if the lookup came
  // back empty.
  EXPECT_EQ(forms.size(), 14u);
  // Reads the outcome recorded with the question; nothing is solved here. On failure the whole
  // form is printed, since the loop index alone would not say which one it was.
  for (const ov::Json* form : forms) EXPECT_EQ(form->find("outcome")->as_string(), "SOLVED") << form->dump();
}

// One request for each of the nine problems. They include the rotation, which changes the working
// precision, and the precession, which uses the table kept per thread, so state that leaked
// between threads would show as a differing answer.
TEST(SpinAndQubits, EightThreadsAnswerAsOne) {
  const std::vector<std::string> requests = {
      R"({"key":"spin_rotation_wigner_d","inputs":{"j":20,"mp":0,"m":0,"beta":"90 deg"}})",
      R"({"key":"spin_half_measurement","inputs":{"theta":"60 deg","phi":"0 deg","theta_n":"0 deg","phi_n":"0 deg"}})",
      R"({"key":"larmor_precession","inputs":{"particle":"proton","B":"1 T","t":"1 us"}})",
      R"({"key":"qubit_state_bloch","inputs":{"a_re":0.6,"a_im":1,"b_re":0,"b_im":0.8}})",
      R"({"key":"qubit_fidelity","inputs":{"r":"0.5, 0, 0","s":"0, 0.5, 0"}})",
      R"({"key":"qubit_entropy_purity","inputs":{"r":"0.5, 0.5, 0.5"}})",
      R"({"key":"grover_search","inputs":{"n_qubits":5,"M":1,"k":3}})",
      R"({"key":"chsh_bell_test","inputs":{"a":"0 deg","a2":"90 deg","b":"45 deg","b2":"135 deg"}})",
      R"({"key":"rabi_oscillation","inputs":{"Omega":"1e6 rad/s","Delta":"1e6 rad/s","t":"1 us"}})",
  };
  // A first pass on this thread alone, so a request that fails by itself is named here and is not
  // mistaken for a threading problem.
  for (const std::string& r : requests) EXPECT_EQ(outcome(solve(r)), "SOLVED") << r;
  expect_threads_answer_as_one(requests, 10);
}


// ---- Numbers as typed ----------------------------------------------------------------

// 3 2^1030 + 7 2^950 written out in decimal: a number beyond the doubles that
// 160 bits hold exactly, so its answers are those of the number typed. (A
// power of ten beyond the doubles is not held exactly; see the body test
// below for one that is.)
std::string beyond_doubles() {
  // 3 * 2^1030 lies above 2^1024, where the doubles end, so it cannot be read as a finite double.
  mpz_class n = mpz_class(3) << 1030;
  // The second term reaches 82 bits below the top of the number, further than the 53 bits of a
  // double's fraction. A route that kept a double's digits with a wider exponent would lose it and
  // get a different sine.
  n += mpz_class(7) << 950;
  // Decimal digits without exponent or unit. The rows below put it inside quotes with rad or T
  // behind it.
  return n.get_str();
}

// Each request's answer is the one its numbers as typed give, right to every
// digit shown: the expected values are 50-digit references (mpmath) rounded
// to the 12 digits an answer keeps, or the nearest double below the normal
// doubles.
TEST(SpinAndQubits, AnswersForTheNumbersAsTyped) {
  // Built once and shared by the rows, where it serves as an angle, an azimuth and a magnetic
  // field.
  const std::string huge = beyond_doubles();
  // Each row asks about one output of one request; a request with two outputs of interest has two
  // rows.
  const struct {
    const char* key;
    std::string inputs;
    const char* symbol;
    // Written with at most the 12 digits an answer keeps, so the literal and the answer are read
    // to the same double and can be compared without a tolerance.
    double right;
    // Shown when the row fails. It says which loss of digits the row guards against, which the
    // numbers alone do not tell.
    const char* why;
  } rows[] = {
      {"spin_rotation_wigner_d", R"({"j":0.5,"mp":0.5,"m":0.5,"beta":")" + huge + R"( rad"})", "d", 0.946571918365,
       "an angle beyond the doubles is halved with every bit it is held with, not at 40 digits"},
      {"spin_rotation_wigner_d", R"({"j":20,"mp":20,"m":-20,"beta":")" + huge + R"( rad"})", "d", 2.19179885047e-20,
       "a small element of an angle typed beyond the doubles: no rounding of it made the element small"},
      {"spin_rotation_wigner_d", R"({"j":0.5,"mp":-0.5,"m":0.5,"beta":"1e-320 rad"})", "d", 5e-321,
       "a subnormal angle typed as text: sin(beta/2) as its nearest double"},
      {"spin_half_measurement", R"({"theta":1,"phi":")" + huge + R"( rad","theta_n":0.5,"phi_n":-2})", "P_up",
       0.782578369845, "an azimuth beyond the doubles enters its sine and cosine as it is held"},
      {"spin_half_measurement", R"({"theta":1,"phi":")" + huge + R"( rad","theta_n":0.5,"phi_n":-2})",
       "expectation", 0.565156739689, "the same"},
      {"spin_half_measurement",
       R"({"theta":7.280873640892136e-160,"phi":0,"theta_n":1.362136284477554e-159,"phi_n":-0.759363512569053})",
       "P_down", 2.36736e-319, "a probability among the subnormals, rounded once on the formulas' rerun"},
      {"larmor_precession", R"({"particle":"electron","B":1.3,"t":0.7})", "Sx_mean", -0.857198209671,
       "a phase of 1.6e11 rad: the doubles' product had lost the fifth digit"},
      {"larmor_precession", R"({"particle":"electron","B":1.3,"t":0.7})", "P_plus_x", 0.0714008951645, "the same"},
      {"larmor_precession", R"({"particle":"proton","B":1,"t":1})", "Sx_mean", -0.969416400537,
       "the proton's ratio as its decimal 267522187.08, not its double"},
      {"larmor_precession", R"({"particle":"electron","B":1e9,"t":1e3})", "P_plus_x", 0.794863772793,
       "a phase of 1.8e23 rad, formed again at the bits its size needs"},
      {"larmor_precession", R"({"particle":"proton","B":")" + huge + R"( T","t":9.332636185032189e-302})",
       "Sx_mean", 0.95187046139, "a field beyond the doubles: a phase of 6e35 rad, past the rerun's 40 digits"},
      {"qubit_state_bloch", R"({"a_re":0,"a_im":0.4407811399499759,"b_re":-2.5e-323,"b_im":0})", "theta", 1.14e-322,
       "a subnormal polar angle, rounded once on the formulas' rerun"},
      {"qubit_state_bloch", R"({"a_re":-2239108914725.2515,"a_im":-7.326889069635376e+83,"b_re":0,"b_im":"-4.6e-388"})",
       "phi", 3.05601585263e-72, "the phase of an amplitude typed below the subnormals is not that of zero"},
      {"qubit_state_bloch", R"({"a_re":"1e-400","a_im":0,"b_re":0,"b_im":"1e-400"})", "y", 1.0,
       "amplitudes typed below the subnormals are not zero"},
      {"qubit_fidelity", R"({"r":[-1e-323,5e-324,-5e-324],"s":[-1e-323,-5e-324,5e-324]})", "trace_distance", 5e-324,
       "a subnormal distance, rounded once"},
      {"qubit_entropy_purity", R"({"r":[5e-324,-5e-324,5e-324]})", "length", 1e-323,
       "a subnormal length, rounded once"},
      {"chsh_bell_test", R"({"a":1e307,"a2":0,"b":"-1.41111e-359 rad","b2":1})", "E_ab2", 0.564804328282,
       "1e307 - 1 keeps its 1 beside an angle typed below the subnormals"},
  };
  // Goes through the full request, because the numbers exist in this form only as text: as doubles
  // the huge ones would be infinite and the smallest ones zero.
  for (const auto& r : rows) {
    const ov::Json a = ask(r.key, r.inputs);
    // Stops the test at the first request without an answer, as there would be no number to read
    // on the next line.
    ASSERT_EQ(outcome(a), "SOLVED") << r.key << " " << r.inputs << ": " << message(a);
    // Exact equality, also for the subnormals. Their spacing is about 5e-324, so a result rounded
    // twice can land one step away, which is a large relative error there.
    EXPECT_EQ(number(a, r.symbol), r.right) << r.key << " " << r.inputs << " (" << r.why << ")";
  }
}

// Numbers beyond the doubles refused, each with a reason true of them.
TEST(SpinAndQubits, NumbersBeyondTheDoublesRefusedWithATrueReason) {
  // As doubles both numbers would be infinite and fail the half-whole check with a reason that is
  // not true of them. Kept as typed they are whole, so j = 1e400 meets the cap of 20 and mp =
  // -1e400 the relation |m'| <= j.
  const struct {
    const char* key;
    const char* inputs;
    const char* message;
  } rows[] = {
      // 1e400 is a whole number (not an infinity), and too large for j.
      {"spin_rotation_wigner_d", R"({"j":"1e400","mp":0,"m":0,"beta":1})",
       "Spin rotation amplitude (Wigner small-d matrix): j must be at most 20."},
      {"spin_rotation_wigner_d", R"({"j":2,"mp":"-1e400","m":0,"beta":1})",
       "Spin rotation amplitude (Wigner small-d matrix): "
       "need j >= 0, |m|, |m'| <= j with j - m and j - m' whole."},
  };
  // Compares the complete message, title and full stop included.
  for (const auto& r : rows) EXPECT_EQ(message(ask(r.key, r.inputs)), r.message) << r.key << " " << r.inputs;
  // Phases no run holds a digit of: their sines are never formed (reducing
  // 1e1000000 rad would take seconds), and the route refuses, naming the
  // phase where a step asked for its bits.
  const struct {
    const char* key;
    const char* inputs;
    // A piece of the message that names the phase and, in some rows, the bits. The phase is the
    // one that enters the sine: 1e20000 T times the proton's ratio is past 1e20008 rad, and a
    // drive of 1e300000000 rad/s for 1 s is halved to 5e299999999.
    const char* ending;
  } beyond[] = {
      {"spin_rotation_wigner_d", R"({"j":0.5,"mp":0.5,"m":0.5,"beta":"1e20000 rad"})",
       "a phase beyond 1e19999 rad takes 66,503 bits"},
      {"spin_half_measurement", R"({"theta":1,"phi":"-1e20000 rad","theta_n":1,"phi_n":0})",
       "computes with: phi: a phase beyond 1e19999 rad takes 66,504 bits, and a run at most 65,536."},
      {"chsh_bell_test", R"({"a":0,"a2":0,"b":"1e20000 rad","b2":0})", "a phase beyond 1e19999 rad takes 66,505 bits"},
      {"larmor_precession", R"({"particle":"proton","B":"1e20000 T","t":1})",
       "a phase beyond 1e20008 rad takes 66,533 bits"},
      {"larmor_precession", R"({"particle":"electron","B":1.3,"t":"1e1000000 s"})", "a phase beyond 1e1000011 rad"},
      {"rabi_oscillation", R"({"Omega":"1e300000000 rad/s","Delta":"0 rad/s","t":"1 s"})",
       "a phase beyond 1e299999999 rad"},
  };
  // A number of size 1e20000 has about 66,439 bits before the binary point, already more than the
  // 65,536 a run may use, so no fraction of a turn could be known.
  for (const auto& r : beyond) {
    const std::string m = message(ask(r.key, r.inputs));
    // The colon in front ties the phrase to the place after the title. It is searched for and not
    // compared whole, because the rest of the message differs from row to row.
    EXPECT_NE(m.find(": these inputs need more digits than this program computes with"), std::string::npos)
        << r.key << " " << r.inputs << ": " << m;
    // Checked apart from the general phrase, so a refusal that named the wrong phase or bit count
    // would still fail.
    EXPECT_NE(m.find(r.ending), std::string::npos) << r.key << " " << r.inputs << ": " << m;
  }
  // Angles of 1e308 rad that are exact (JSON doubles, typed decimals) and a
  // difference of them that a run of enough bits holds exactly: no rounding
  // of a phase of 3.4e308 rad, and S from its 50-digit value.
  EXPECT_EQ(output(ask("chsh_bell_test", R"({"a":1.7e308,"a2":0,"b":-1.7e308,"b2":1})"), "S"), "-1.70191708881");
  // The difference a - b is 2e308, above the largest double, though both angles are below it. With
  // a2 and b2 at 0 the terms in cos(1e308) cancel and S = -1 - cos(2e308), so the answer rests on
  // that one difference.
  EXPECT_EQ(output(ask("chsh_bell_test", R"({"a":"1e308 rad","a2":"0 rad","b":"-1e308 rad","b2":"0 rad"})"), "S"),
            "-0.759351510204");
}

}  // namespace
