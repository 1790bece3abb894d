// The finite well's route: the run each well's answer stands on, and the
// roots a run on more bits takes on from the run on doubles, kept on the
// thread, which never make a run's answer, route or work depend on what ran
// before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "brellan/route.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/solve_cases.h"

namespace brellan::finite_well_route {
namespace {

using namespace brellan::testing_cases;

// The inputs of a well of an electron 0.5 nm wide, `depth` deep.
std::string electron_well(const std::string& depth) {
  return R"({"V0":")" + depth + R"(","a":"0.5 nm","m":"9.1093837139e-31 kg"})";
}

// A well's answer as JSON text, the route it settled on and the work its
// solve charged.
struct Solved {
  ov::Json json;
  std::string answer;
  RouteReport route;
  std::uint64_t work = 0;
};
Solved solved(const std::string& inputs) {
  clear_route_report();
  const std::uint64_t before = ov::WORK_COUNT;
  Solved s;
  s.json = ask("finite_square_well", inputs);
  s.work = ov::WORK_COUNT - before;
  s.route = last_route_report();
  s.answer = s.json.dump();
  EXPECT_TRUE(s.route.ran) << inputs;
  return s;
}

// Each well settles on the run its digits need. Each energy shows its
// digits by its own bound, which its root's steps give (the list's own bound,
// weighed against its largest energy, would leave the lowest of a deep well
// known to a share of itself as many times larger as it is smaller than the
// highest); a rerun takes one of Newton's steps from the doubles' root on
// each root whose energy the doubles left in doubt, takes the others as the
// doubles found them, and stands at 128 bits.
TEST(FiniteWellRoute, EachWellSettlesWhereItsDigitsDo) {
  struct Case {
    const char* depth;
    double states;
    bool on_doubles;
    std::uint64_t bits;
    int runs;
    const char* why;
  };
  const Case cases[] = {
      {"10 eV", 3, true, 53, 0,
       "the worked example: E1 0.961042905305 lies 4.3e-14 of itself from a half unit of its 12th digit, its own "
       "bound 3.5e-15"},
      {"22 eV", 4, true, 53, 0, "E1 lies 3.4e-13 of itself from a half unit of its 12th digit, its own bound 3.2e-15"},
      {"540 eV", 19, true, 53, 0,
       "E1 lies 2.9e-12 of itself from a half unit of its 12th digit, its own bound 2.9e-15"},
      {"15 eV", 4, true, 53, 0,
       "E1 1.03761173965|499 lies 9.6e-15 of itself from a half unit of its 12th digit, beyond its own bound "
       "3.5e-15 (the list's, weighed against E4, 6.9e-14 of it)"},
      {"1000 eV", 26, false, 128, 1,
       "E26 950.813269923|50 lies 1.6e-15 of itself from a half unit of its 12th digit, within its own bound on "
       "doubles, 3.1e-15"},
      {"10000 eV", 82, false, 128, 1,
       "E5 37.0222836759|50035 lies 9.5e-16 of itself from a half unit of its 12th digit, within its own bound on "
       "doubles, 2.5e-15 (and E75 8296.96078466|49869, 1.6e-15 within 2.7e-15)"},
      {"24140.656222651807 eV", 127, true, 53, 0,
       "every energy beyond its own bound from a half unit of its 12th digit: 2.6e-15 of E1, 2.8e-15 of E127 (the "
       "list's, weighed against E127, 16000 times E1, 4.5e-11 of E1)"},
      {"3.898919609464237e-15 J", 128, true, 53, 0,
       "every energy beyond its own bound from a half unit of its 12th digit: 2.7e-15 of E1, 3.0e-15 of E128 (the "
       "list's, weighed against E128, 4.8e-11 of E1)"},
  };
  for (const Case& c : cases) {
    const Solved s = solved(electron_well(c.depth));
    EXPECT_EQ(number(s.json, "n_bound"), c.states) << c.depth;
    EXPECT_EQ(s.route.on_doubles, c.on_doubles) << c.depth << ": " << c.why;
    EXPECT_EQ(s.route.bits, c.bits) << c.depth << ": " << c.why;
    EXPECT_EQ(s.route.runs, c.runs) << c.depth << ": " << c.why;
  }
}

// The energies of a well as JSON numbers, read as doubles.
std::vector<double> energies(const ov::Json& list) {
  std::vector<double> out;
  if (list.is_array())
    for (const ov::Json& E : list.items()) out.push_back(E.to_double().value_or(-1.0));
  return out;
}

// Runs every solve's body once more at `bits` bits, forced, while it lives.
class ProofCheck {
 public:
  explicit ProofCheck(std::uint64_t bits) : before_(proof_check_bits()) { set_proof_check(bits); }
  ~ProofCheck() { set_proof_check(before_); }
  ProofCheck(const ProofCheck&) = delete;
  ProofCheck& operator=(const ProofCheck&) = delete;

 private:
  std::uint64_t before_;
};

// A rerun after the run on doubles takes on only the roots whose energies
// that run left in doubt (E26 of the 1000 eV well; E5 and E75 of the 10000
// eV one), and the other energies as it found them: it costs a small part of
// a run on doubles of a well of as many states (the 1000 eV well 23,789 units
// of work, the 1002 eV well 23,610), where taking every root on again cost
// half as much again (34,949). Its
// energies, both kinds, show what a run forced at 200 bits from the exact
// inputs shows, which follows no run on doubles and takes every root on from
// its search: its work is that of a whole run, not of a rerun's few roots.
TEST(FiniteWellRoute, ARerunTakesOnOnlyTheRootsInDoubt) {
  // A well that reruns, and one of as many states that settles on doubles.
  const std::pair<const char*, const char*> wells[] = {{"1000 eV", "1002 eV"}, {"10000 eV", "10001 eV"}};
  std::uint64_t unchecked[2] = {}, whole_run[2] = {};
  for (int i = 0; i < 2; ++i) {
    const auto& [rerun, on_doubles] = wells[i];
    const Solved r = solved(electron_well(rerun));
    const Solved d = solved(electron_well(on_doubles));
    unchecked[i] = r.work;
    whole_run[i] = d.work;
    ASSERT_FALSE(r.route.on_doubles) << rerun;
    ASSERT_TRUE(d.route.on_doubles) << on_doubles;
    EXPECT_EQ(number(r.json, "n_bound"), number(d.json, "n_bound")) << rerun;
    EXPECT_LT(static_cast<double>(r.work), 1.1 * static_cast<double>(d.work)) << rerun << " against " << on_doubles;
  }
  const ProofCheck check(200);
  for (int i = 0; i < 2; ++i) {
    const char* rerun = wells[i].first;
    const Solved r = solved(electron_well(rerun));
    // A solve on doubles is two runs on doubles, the self-check's second one
    // included; the rerun's roots in doubt cost a few hundred units.
    EXPECT_GT(r.work - unchecked[i], whole_run[i] / 4) << rerun << ": the forced run's work";
    const ov::JsonParse forced = ov::parse_json(r.route.forced);
    ASSERT_TRUE(forced.ok() && forced.value->find("energies_eV")) << r.route.forced;
    const ov::JsonParse shown = ov::parse_json(output(r.json, "energies_eV"));
    ASSERT_TRUE(shown.ok()) << r.answer;
    const std::vector<double> got = energies(*shown.value);
    EXPECT_EQ(got, energies(*forced.value->find("energies_eV"))) << rerun;
    EXPECT_EQ(got.size(), static_cast<std::size_t>(number(r.json, "n_bound"))) << rerun;
  }
}

// A run on doubles that left the doubles' normal range gives the rerun no
// energies, whatever their bounds say: m a^2 of an electron-like mass in a
// well 1e-146 m wide is subnormal on doubles (1e-323, within 1.2 % of
// itself), and so is each energy's factor, which no bound there describes.
// The rerun takes every root on and shows what the forced run shows (taking
// the doubles' energies showed E1 3.29927016953e+274 for 3.26011209423e+274).
TEST(FiniteWellRoute, ARunOnDoublesBeyondTheirRangeGivesTheRerunNothing) {
  const ProofCheck check(200);
  const Solved r = solved(R"({"V0":"3.55e258 J","a":"1e-146 m","m":"1e-31 kg"})");
  ASSERT_FALSE(r.route.on_doubles) << r.answer;
  const ov::JsonParse forced = ov::parse_json(r.route.forced);
  ASSERT_TRUE(forced.ok() && forced.value->find("energies_eV")) << r.route.forced;
  const ov::JsonParse shown = ov::parse_json(output(r.json, "energies_eV"));
  ASSERT_TRUE(shown.ok()) << r.answer;
  EXPECT_EQ(energies(*shown.value), energies(*forced.value->find("energies_eV")));
  EXPECT_EQ(number(r.json, "E1_eV"), 3.26011209423e+274);
}

// A well solved again, after another well or after itself, answers as it
// did the first time, on the same route, charging the same work: the run on
// doubles takes kept roots only of its own strength, and a run that takes
// them charges what their search charged.
TEST(FiniteWellRoute, AWellSolvesAlikeWhateverRanBefore) {
  // Each well beside one whose strength lies a few units of a double from
  // its own: the near one's roots are kept when the well runs again, and
  // its run on doubles does not take them.
  const std::pair<const char*, const char*> wells[] = {{"10 eV", "10.00000000000001 eV"},
                                                       {"1000 eV", "1000.000000000001 eV"},
                                                       {"3.898919609464237e-15 J", "3.898919609464241e-15 J"}};
  for (const auto& [depth, near] : wells) {
    solved(electron_well("7 eV"));
    const Solved first = solved(electron_well(depth));
    const Solved again = solved(electron_well(depth));
    solved(electron_well(near));
    const Solved after_near = solved(electron_well(depth));
    for (const Solved* s : {&again, &after_near}) {
      EXPECT_EQ(s->answer, first.answer) << depth;
      EXPECT_EQ(s->route.on_doubles, first.route.on_doubles) << depth;
      EXPECT_EQ(s->route.bits, first.route.bits) << depth;
      EXPECT_EQ(s->work, first.work) << depth;
    }
  }
}

// A work limit that ends a well's search partway ends it at the same step
// each time, though the first attempt kept the roots it found: a root taken
// from those charges its search's work again.
TEST(FiniteWellRoute, AWorkLimitEndsTheSearchAtTheSameStepEachTime) {
  const std::string inputs = electron_well("540 eV");
  const std::uint64_t whole = solved(inputs).work;
  solved(electron_well("7 eV"));
  Solved limited[2];
  for (Solved& s : limited) {
    ov::WorkBudget budget(whole / 3);
    s = solved(inputs);
    EXPECT_TRUE(budget.take_hit());
  }
  // The work limit is no answer's property: not computed, as the engine says.
  EXPECT_EQ(outcome(limited[0].json), "INTERNAL_ERROR") << limited[0].answer;
  EXPECT_EQ(limited[1].answer, limited[0].answer);
  EXPECT_EQ(limited[1].work, limited[0].work);
  EXPECT_EQ(solved(inputs).work, whole);
}

// A well whose mass is no double runs on more bits alone, its roots searched
// on doubles within that run; after a well of the same strength whose run on
// doubles kept its roots (its z0 a few units of a double from this one's),
// it takes those on and answers alike.
TEST(FiniteWellRoute, ARunOnMoreBitsTakesOnTheRootsOfANearStrength) {
  // m 10^-300 of an electron's, a 10^150 times as wide: the strength and the
  // energies of the 1000 eV well, 26 states.
  const std::string beyond = R"({"V0":"1000 eV","a":"5e140 m","m":"9.1093837139e-331 kg"})";
  solved(electron_well("7 eV"));
  const Solved alone = solved(beyond);
  EXPECT_FALSE(alone.route.on_doubles);
  EXPECT_EQ(alone.route.runs, 1);
  const Solved held = solved(electron_well("1000 eV"));
  const Solved after = solved(beyond);
  EXPECT_EQ(after.answer, alone.answer);
  EXPECT_EQ(after.route.bits, alone.route.bits);
  EXPECT_EQ(after.route.runs, alone.route.runs);
  EXPECT_EQ(output(alone.json, "energies_eV"), output(held.json, "energies_eV"));
  EXPECT_EQ(number(alone.json, "n_bound"), 26.0);
}

}  // namespace
}  // namespace brellan::finite_well_route
