// Requests whose numbers, or whose errors, lie beyond the doubles: a phase
// of 1e301 rad, a list component whose square is below the subnormals, a
// temperature of 3e-298 K, an exponent that passes any double. Each answers
// with its right digits (from a reference at many digits), or is refused
// with a sentence true of its inputs; each row says why.
#include <gtest/gtest.h>

#include <string>

#include "tests/brellan/solve_cases.h"

namespace brellan::beyond_doubles_test {
namespace {

using testing_cases::ask;
using testing_cases::message;
using testing_cases::outcome;
using testing_cases::output;

struct Shown {
  const char* key;
  std::string inputs;
  const char* symbol;
  const char* right;
  const char* why;
};

TEST(BeyondDoubles, EachRequestShowsItsRightDigits) {
  const Shown rows[] = {
      {"larmor_precession", R"({"particle":"proton","B":"1 T","t":"1e301 s"})", "P_plus_x", "0.903940880596",
       "a phase of 2.7e309 rad, beyond the doubles: its cosine is decided on a run of the bits its size takes"},
      {"larmor_precession", R"({"particle":"proton","B":"1e1000 T","t":"1 us"})", "P_plus_x", "0.202410526173",
       "a field beyond the doubles: omega_L is refused as a number, the phase of 2.7e1002 rad is not"},
      {"larmor_precession", R"({"particle":"proton","B":"1 T","t":"1e19000 s"})", "P_plus_x", "0.208796713313",
       "a phase of 2.7e19008 rad, formed on 63,232 bits to 2^-83 rad: its cosines take the bits that leaves"},
      {"larmor_precession", R"({"particle":"proton","B":"1e19000 T","t":"1 s"})", "P_plus_x", "0.208796713313",
       "the same phase from a field beyond the doubles"},
      {"rabi_oscillation", R"({"Omega":"1e19690 rad/s","Delta":"3e19689 rad/s","t":"1 s"})", "P_excited",
       "0.114140202028", "a generalised phase of 5.2e19689 rad, near the most bits a step may ask for"},
      {"spin_half_measurement", R"({"theta":"1 rad","phi":"2e19000 rad","theta_n":"2 rad","phi_n":"-3e19000 rad"})",
       "P_up", "0.236966971303",
       "two long azimuths and two exact polar angles: the polar angles' sines and cosines take the bits the "
       "answer needs, not the 63,232 the azimuths are formed on"},
      {"chsh_bell_test", R"({"a":"1e19700 rad","a2":"2e19700 rad","b":"-3e19700 rad","b2":"4e19700 rad"})", "S",
       "-0.872324660151", "four differences of settings near 1e19700 rad, each a phase of its own"},
      {"rabi_oscillation", R"({"Omega":"1e1200 rad/s","Delta":"0 rad/s","t":"1 us"})", "P_excited",
       "0.216234147972", "a phase of 5e1193 rad"},
      {"qubit_entropy_purity", R"({"r":"1e-155, 0, 0"})", "S_bits", "1.0",
       "|r|^2 = 1e-310 is subnormal: S is 1 - 7e-311 on the bits it takes"},
      {"qubit_entropy_purity", R"({"r":"1e-310, 0, 0"})", "S_bits", "1.0", "a subnormal component, typed"},
      {"qubit_entropy_purity", R"({"r":[1e-310, 0, 0]})", "S_bits", "1.0", "the same as a JSON number"},
      {"qubit_entropy_purity", R"({"r":"1e-160, 0, 0.5"})", "S_bits", "0.811278124459",
       "a component whose square (1e-320) is far below the other's: weighed against the list's largest"},
      {"qubit_entropy_purity", R"({"r":[1e-160, 0, 0.5]})", "S_bits", "0.811278124459",
       "the same as JSON numbers"},
      {"qubit_fidelity", R"({"r":"1e-200, 0, 0.5","s":"0, 0, 0.5"})", "F", "1.0",
       "F = 1 - 2.5e-401: a square below the subnormals beside 0.25"},
      {"qubit_fidelity", R"({"r":"0, 0, 0.123456789011","s":"0, 0, 1"})", "F", "0.561728394506",
       "a pure state: the root of an exact 0 is an exact 0, and F = 0.5617283945055 exactly, a tie of the "
       "12th digit that exact inputs decide"},
      {"fermi_dirac_occupation", R"({"E":"5 eV","T":"3e-298 K","mu":"5 eV"})", "f", "0.5",
       "E - mu is an exact 0: x = 0 however small kT is"},
      {"spin_half_measurement", R"({"theta":"90 deg","phi":"0 deg","theta_n":"90 deg","phi_n":"7e-373 rad"})",
       "P_up", "1.0", "an azimuth below the subnormals: P_up = 1 - 1.2e-745"},
      {"qubit_state_bloch", R"({"a_re":1,"a_im":0,"b_re":0,"b_im":"4e-335"})", "phi", "1.57079632679",
       "beta = 4e-335 i, whose square leaves the doubles: its phase is pi/2 all the same"},
      {"qubit_state_bloch",
       R"({"a_re":4.3875928971661357e+260,"a_im":5.576341817233037e-162,"b_re":1.7976931348623153e+308,)"
       R"("b_im":1.4303518112022884})",
       "phi", "7.95659605894e-309",
       "a subnormal azimuth (the normalised b_im is 8e-309): the turn it is taken within is on the run's bits, "
       "not a double's"},
      {"qubit_state_bloch", R"({"a_re":0.0,"a_im":2.2590210566730458e-82,"b_re":"-1e-318","b_im":6.945341731514315e-10})",
       "phi", "1.43981396259e-309",
       "a typed b_re below the normal doubles: the azimuth b_re/b_im is subnormal, and so is its last turn"},
      {"two_level_thermodynamics", R"({"dE":"1e999 J","T":"6.5e214 K","g0":1,"g1":1})", "U_eV", "0.0",
       "x = dE/kT = 1.1e807: e^-x 1e999 is 0 in every double"},
      {"radioactive_decay_law", R"({"T_half":"1 s","N0":"1e301029996","t":"2e9 s"})", "N", "0.0",
       "N = 1e301029996 2^-2e9, about 1e-301029995"},
      {"planck_spectral_radiance", R"({"lam":"1e-86858900 m","T":"1 K"})", "B_lambda", "0.0",
       "hc/(lambda k T) = 1.4e86858898: the exponential's e^-x outweighs lambda^-5"},
  };
  for (const Shown& r : rows) {
    const ov::Json a = ask(r.key, r.inputs);
    ASSERT_EQ(outcome(a), "SOLVED") << r.key << " " << r.inputs << ": " << message(a);
    EXPECT_EQ(output(a, r.symbol), r.right) << r.key << " " << r.inputs << " (" << r.why << ")";
  }
}

// Inputs whose digits no run of the program holds, refused as such, the
// sentence naming what takes the bits.
TEST(BeyondDoubles, RefusedWhereTheDigitsNeedMoreBitsThanARunTakes) {
  const std::string nines = "0." + std::string(9900, '9') + " c";
  const struct {
    const char* key;
    std::string inputs;
    const char* message;
    const char* why;
  } rows[] = {
      {"larmor_precession", R"({"particle":"electron","B":"1 T","t":"1e19700 s"})",
       "Larmor precession of a spin-1/2: these inputs need more digits than this program computes with: t: a "
       "phase beyond 1e19711 rad takes 65,546 bits, and a run at most 65,536.",
       "a phase of 1.8e19711 rad: its last turn takes a few bits more than a step may ask for"},
      {"larmor_precession", R"({"particle":"proton","B":"1e10000 T","t":"1e10000 s"})",
       "Larmor precession of a spin-1/2: these inputs need more digits than this program computes with: B, t: a "
       "phase beyond 1e20008 rad takes 66,534 bits, and a run at most 65,536.",
       "both inputs beyond the doubles take the phase there: both are named"},
      {"lorentz_factor", R"({"v":")" + nines + R"("})",
       "Lorentz factor: these inputs need more digits than this program computes with: v has 9,901 digits, and "
       "a run holds 9,792.",
       "v < c is decided only by its last nine, which no run of 32,768 bits holds: never 'the speed must be "
       "smaller than the speed of light'"},
  };
  for (const auto& r : rows) {
    const ov::Json a = ask(r.key, r.inputs);
    EXPECT_EQ(outcome(a), "INVALID_INPUT") << r.key << " (" << r.why << ")";
    EXPECT_EQ(message(a), r.message) << r.key << " (" << r.why << ")";
  }
}

}  // namespace
}  // namespace brellan::beyond_doubles_test
