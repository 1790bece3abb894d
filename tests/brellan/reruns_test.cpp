// The route each of the requests that once cost far more than a run on
// doubles settles on (bench/reruns.cpp times them): on the doubles, or the
// bits and the number of runs on multiprecision numbers, each with its
// reason, so that a rerun that comes back shows here and not only in a
// benchmark.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "brellan/model.h"
#include "brellan/route.h"
#include "engine/core/solve_json.h"

namespace brellan::reruns_test {
namespace {

// A request's route: `bits` 53 and `runs` 0 on the doubles. `at_most`: the
// route may also be shorter (fewer bits and runs).
struct Pin {
  const char* name;
  std::string request;
  std::uint64_t bits;
  int runs;
  bool at_most;
  const char* why;
};
constexpr std::uint64_t kDoubles = 53;

std::string request(std::string_view key, std::string_view inputs) {
  return R"({"key":")" + std::string(key) + R"(","inputs":)" + std::string(inputs) + "}";
}

std::string well(std::string_view V0) {
  return request("finite_square_well",
                 R"({"V0":")" + std::string(V0) + R"(","a":"0.5 nm","m":"9.1093837139e-31 kg"})");
}

std::string gates(std::string_view key, std::string_view start, std::string_view gate, int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += std::string(gate) + ' ';
  const std::string from = start.empty() ? std::string() : R"("start":")" + std::string(start) + R"(",)";
  return request(key, "{" + from + R"("gates":")" + list + R"("})");
}

void expect_routes(const Pin* pins, std::size_t n) {
  const ov::Package& package = get_model().package;
  for (const Pin* p = pins; p != pins + n; ++p) {
    const std::string answer = ov::solve_json(package, p->request);
    EXPECT_TRUE(answer.starts_with(R"({"outcome":"SOLVED")")) << p->name << ": " << answer.substr(0, 200);
    const RouteReport r = last_route_report();
    const std::uint64_t bits = r.on_doubles ? kDoubles : r.bits;
    if (p->at_most) {
      EXPECT_LE(bits, p->bits) << p->name << ": " << p->why;
      EXPECT_LE(r.runs, p->runs) << p->name << ": " << p->why;
    } else {
      EXPECT_EQ(bits, p->bits) << p->name << ": " << p->why;
      EXPECT_EQ(r.runs, p->runs) << p->name << ": " << p->why;
    }
  }
}

TEST(Reruns, EachRequestSettlesWhereItsDigitsNeed) {
  const Pin pins[] = {
      {"larmor_precession", request("larmor_precession", R"({"particle":"proton","B":"1 T","t":"1 us"})"), 128, 1,
       false, "a shown digit lies within a few units of the doubles' last bit of a tie: one run on 128 bits settles it"},
      {"fermi_gas_chemical_potential",
       request("fermi_gas_chemical_potential", R"({"n":"1e28 m^-3","T":"50000 K","m":"9.109e-31 kg"})"), kDoubles,
       0, false, "the bounds of the doubles' root show every digit"},
      {"finite_square_well_worked_example", well("10 eV"), kDoubles, 0, false,
       "the roots of a shallow well stand within their steps' bounds"},
      {"clebsch_gordan", request("clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1.0,"M":0.0})"),
       kDoubles, 0, false, "a Racah sum of a few exact terms"},
      {"wigner_3j_symbol",
       request("wigner_3j_symbol", R"({"j1":1.0,"m1":1.0,"j2":1.0,"m2":-1.0,"J":0.0,"M":0.0})"), kDoubles, 0,
       false, "a Racah sum of a few exact terms"},
  };
  expect_routes(pins, std::size(pins));
}

// A phase of many turns: the run that forms it takes the bits its step asks
// for, once, and its sines and cosines only those their results are worth.
TEST(Reruns, ALongPhaseSettlesOnTheBitsItsStepAsksFor) {
  const Pin pins[] = {
      {"larmor_precession_1e19000_s",
       request("larmor_precession", R"({"particle":"proton","B":"1 T","t":"1e19000 s"})"), 63232, 2, false,
       "no double holds t: on 128 bits the phase of 2.7e19008 rad loses its turns and its step asks for 63,211 "
       "bits, whose run forms it to 2^-83 rad and stands"},
  };
  expect_routes(pins, std::size(pins));
}

// Wells whose energies each show their digits by their own bound, which
// their roots' steps give: a well settles on the doubles unless an energy
// lies within its own bound of a half unit of its 12th digit, and then in
// one run on 128 bits, which takes the doubles' root of each such energy on
// by one Newton step and the other energies as the doubles found them.
TEST(Reruns, WellsSettleWhereTheirEnergiesOwnBoundsAllow) {
  const char* beyond = "every energy lies beyond its own bound on doubles (about 3e-15) from a half unit of its 12th "
                       "digit";
  const char* within = "an energy lies within its own bound on doubles of a half unit of its 12th digit; one step "
                       "from its doubles' root on 128 bits, the other energies as the doubles found them";
  const Pin pins[] = {
      {"finite_square_well_4_states", well("15 eV"), kDoubles, 0, false, beyond},
      {"finite_square_well_26_states", well("1000 eV"), 128, 1, false, within},
      {"finite_square_well_82_states", well("10000 eV"), 128, 1, false, within},
      {"finite_square_well_127_states", well("24140.656222651807 eV"), kDoubles, 0, false, beyond},
      {"finite_square_well_128_states", well("24300 eV"), kDoubles, 0, false, beyond},
  };
  expect_routes(pins, std::size(pins));
}

// A list of unitary gates carries a bound of its error's norm that grows by
// about 3 units of the run a gate (its arithmetic's rounding, and its
// entries rounded once from more bits): where its outputs' digits stand
// beyond that bound as the read-out grows it, the list settles on the
// doubles, and otherwise in one run on 128 bits, at every length.
TEST(Reruns, LongGateListsSettleInOneRunAtMost) {
  const char* axis = "the rotation's angle and axis are formed from U through its determinant's root, which carries "
                     "the norm's bound (3.2 units a gate) past a half unit of a 12th digit: one run on 128 bits";
  const char* rephased = "beta rephased by alpha's phase, formed of alpha's parts, carries several times the norm's "
                         "bound (3.1 units a gate): a 12th digit of beta is open on the doubles, one run on 128 bits";
  const Pin pins[] = {
      {"gate_rotation_axis_100_Rx", gates("gate_rotation_axis", "", "Rx(1.5)", 100), 128, 1, false, axis},
      {"gate_rotation_axis_500_Rx", gates("gate_rotation_axis", "", "Rx(1.5)", 500), 128, 1, false, axis},
      {"single_qubit_circuit_100_Rz", gates("single_qubit_circuit", "+", "Rz(1)", 100), 128, 1, false, rephased},
      {"single_qubit_circuit_500_Rz", gates("single_qubit_circuit", "+", "Rz(1)", 500), 128, 1, false, rephased},
      {"two_qubit_circuit_100_Rz0", gates("two_qubit_circuit", "00", "Rz0(pi/2)", 100), kDoubles, 0, false,
       "3.44 units a gate (the cosine and sine of pi/4 rounded once): 344 units leave p00 = 1.0 and the zeros "
       "certain"},
      {"two_qubit_circuit_400_Rz0", gates("two_qubit_circuit", "00", "Rz0(pi/2)", 400), kDoubles, 0, false,
       "1380 units (1.5e-13) leave p00 = 1.0 certain, whose half unit below is 5e-13 (its bound grew by 12.4 units "
       "a gate when the entries carried pi's rounding and the sine's allowance, and the list ran again)"},
      {"two_qubit_circuit_400_H0_CX01", gates("two_qubit_circuit", "00", "H0 CX01", 200), kDoubles, 0, false,
       "200 H of 3.44 units (1/sqrt 2 rounded once) and exact CNOTs: 690 units leave 0.25, 0.5 and the "
       "concurrence 1.0 certain"},
  };
  expect_routes(pins, std::size(pins));
}

// Angles typed in degrees or turns at the edges of their domain: an exact
// multiple of pi, whose comparison with pi, sine and cosine are exact on
// every run, so that no rounding of both sides leaves a tie to rerun.
TEST(Reruns, ExactEdgesOfTheAberrationAreNoTies) {
  const char* why = "the angle is pi exactly: its comparison with pi and its half angle's cosine are exact";
  const Pin pins[] = {
      {"relativistic_aberration_180_deg",
       request("relativistic_aberration", R"({"theta":"180 deg","v":"0.6 c"})"), kDoubles, 0, false,
       "180 deg exactly is an edge with an exact answer, not a tie"},
      {"relativistic_aberration_half_rev",
       request("relativistic_aberration", R"({"theta":"0.5 rev","v":"0.6 c"})"), kDoubles, 0, false,
       "as for 180 deg"},
      {"relativistic_aberration_180_deg_at_rest",
       request("relativistic_aberration", R"({"theta":"180 deg","v":"0 c"})"), kDoubles, 0, false, why},
      {"relativistic_aberration_180_deg_receding",
       request("relativistic_aberration", R"({"theta":"180 deg","v":"-0.6 c"})"), kDoubles, 0, false, why},
      {"compton_scattering_180_deg", request("compton_scattering", R"({"lam":"71 pm","theta":"180 deg"})"),
       kDoubles, 0, false, why},
      {"spin_half_measurement_180_deg",
       request("spin_half_measurement", R"({"theta":"180 deg","phi":"0 deg","theta_n":"0 deg","phi_n":"0 deg"})"),
       kDoubles, 0, false, why},
      {"spin_rotation_wigner_d_180_deg",
       request("spin_rotation_wigner_d", R"({"j":0.5,"mp":0.5,"m":0.5,"beta":"180 deg"})"), kDoubles, 0, false,
       "cos(beta/2) is an exact zero at half a turn"},
      {"chsh_bell_test_180_deg",
       request("chsh_bell_test", R"({"a":"0 deg","a2":"90 deg","b":"180 deg","b2":"90 deg"})"), kDoubles, 0,
       false, "the settings' differences are whole quarter turns, whose cosines are exact"},
  };
  expect_routes(pins, std::size(pins));
}

}  // namespace
}  // namespace brellan::reruns_test
