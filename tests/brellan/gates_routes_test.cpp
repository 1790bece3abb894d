// The routes gate lists and coupling coefficients settle on, and what makes
// them: the normwise bound of a list of unitary gates (linear in the gate
// count, and sound after every gate), a gate list read once for the runs of
// a solve with the work of reading it each time, and an angle made once a
// run with the work of making it at each gate.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "brellan/qubits/gate_action.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_norm.h"
#include "brellan/route.h"
#include "engine/mp/mpfloat.h"
#include "engine/mp/numbers.h"
#include "engine/base/num.h"
#include "engine/script/arith.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/solve_cases.h"

namespace brellan::gate_routes {
namespace {

using ov::Value;

// `gate` n times, separated by blanks.
std::string times(const std::string& gate, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + gate;
  return out;
}

// ---- Routes --------------------------------------------------------------------------

struct RouteRow {
  const char* key;
  std::string inputs;  // the request's inputs object
  bool doubles;
  std::uint64_t bits;
  int runs;
  const char* why;
};

std::string gates_of(const std::string& start, const std::string& gates) {
  return (start.empty() ? std::string("{") : R"({"start":")" + start + R"(",)") + R"("gates":")" + gates + R"("})";
}

std::vector<RouteRow> route_rows() {
  return {
      // A list of unitary gates: its error's norm grows by about 3 units of
      // the run a gate: the rounding of its arithmetic (2 (|c| + |s|), at
      // most 2.83) and its entries' (each rounded once from more bits: 0.2
      // to 0.6). Rx(1.5): 3.23, Rz(1): 3.10, Rz(pi/2) and H: 3.44.
      {"gate_rotation_axis", gates_of("", times("Rx(1.5)", 500)), false, 128, 1,
       "500 gates: 1620 units (1.8e-13) in U, which the determinant's root and the quotients of the axis "
       "carry into the angle and axis: a 12th digit is left open on the doubles; at 128 bits they are far below it"},
      {"gate_rotation_axis", gates_of("", times("Rx(1.5)", 100)), false, 128, 1,
       "100 gates: 323 units (3.6e-14) in U, grown as above, reach a half unit of a 12th digit this list shows"},
      {"gate_rotation_axis", gates_of("", times("Rx(1.5)", 10)), true, 53, 0,
       "10 gates: about 32 units settle on the doubles, where the parts' own bounds did not"},
      {"single_qubit_circuit", gates_of("0", times("Rz(1)", 500)), true, 53, 0,
       "500 gates: 1550 units (1.7e-13) leave |alpha| = 1.0 certain (its half unit below 1.0 is 5e-13), and beta "
       "stays an exact 0"},
      {"single_qubit_circuit", gates_of("0", times("Rz(1)", 100)), true, 53, 0,
       "100 gates: 310 units leave every digit of 1.0 and of the chopped zeros certain"},
      {"single_qubit_circuit", gates_of("+", times("Rz(1)", 500)), false, 128, 1,
       "beta rephased by alpha's phase, formed of alpha's parts, carries several times the norm's bound: a 12th "
       "digit of beta is open on the doubles"},
      {"single_qubit_circuit", gates_of("+i", times("Rx(1.5)", 500)), false, 128, 1, "500 gates, as above"},
      {"two_qubit_circuit", gates_of("00", times("Rz0(pi/2)", 400)), true, 53, 0,
       "400 gates of 3.44 units (the cosine and sine of pi/4 rounded once from more bits): 1380 units (1.5e-13) "
       "leave p00 = 1.0 certain"},
      {"two_qubit_circuit", gates_of("00", times("Rz0(pi/2)", 100)), true, 53, 0,
       "100 gates: 344 units leave 1.0 and the zeros certain"},
      {"two_qubit_circuit", gates_of("00", times("H0 CX01", 250)), true, 53, 0,
       "250 H of 3.44 units (1/sqrt 2 rounded once) and CNOTs that round nothing: 861 units leave 0.25, 0.5 "
       "and the concurrence 1.0 certain"},
      {"two_qubit_circuit", gates_of("00", times("H0 CNOT01 Ry1(0.7)", 100)), false, 128, 1,
       "200 gates that round, about 630 units (7e-14), against p10 = 0.00300..., shown to units of 1e-14"},
      // Short lists settle on the doubles.
      {"single_qubit_circuit", gates_of("0", "H"), true, 53, 0, "the worked example"},
      {"two_qubit_circuit", gates_of("00", "H0 CNOT01"), true, 53, 0, "the worked example"},
      {"gate_rotation_axis", gates_of("", "H"), true, 53, 0, "the worked example"},
      {"single_qubit_circuit", gates_of("0", "H T H Rz(pi/3) Sdg"), true, 53, 0, "an ordinary list"},
      {"two_qubit_circuit", gates_of("00", "H0 Ry1(pi/5) CNOT01 CZ SWAP"), true, 53, 0, "an ordinary list"},
      {"gate_rotation_axis", gates_of("", "H T Rx(0.3)"), true, 53, 0, "an ordinary list"},
      {"single_qubit_circuit", gates_of("0", "Rx(0.00000000001)"), true, 53, 0,
       "beta is 5e-12: its own bound (a few units of itself) is kept, where the norm's (a few units of 1) would "
       "leave its digits open"},
      {"single_qubit_circuit", gates_of("+", times("X Y Z S", 125)), true, 53, 0,
       "500 gates that round nothing: the bound stays that of the start"},
      // Coupling coefficients: exact sums, one rounding of the square.
      {"clebsch_gordan", R"({"j1":0.5,"m1":0.5,"j2":0.5,"m2":-0.5,"J":1.0,"M":0.0})", true, 53, 0,
       "the worked example"},
      {"wigner_3j_symbol", R"({"j1":1.0,"m1":1.0,"j2":1.0,"m2":-1.0,"J":0.0,"M":0.0})", true, 53, 0,
       "the worked example"},
      {"clebsch_gordan", R"({"j1":2.0,"m1":1.0,"j2":3.5,"m2":1.5,"J":6.5,"M":2.5})", true, 53, 0,
       "J > j1 + j2: the exact zero, whose square is exact too (it ran five times to 2048 bits)"},
      {"clebsch_gordan", R"({"j1":3000,"m1":-1,"j2":3000,"m2":0,"J":3000,"M":-1})", true, 53, 0,
       "the largest j: an exact square rounded once"},
      {"wigner_3j_symbol", R"({"j1":10000,"m1":1,"j2":10000,"m2":0,"J":10000,"M":-1})", true, 53, 0,
       "the largest j: an exact square rounded once"},
  };
}

TEST(GateRoutes, EachRequestSettlesWhereItsBoundsSay) {
  for (const RouteRow& row : route_rows()) {
    const ov::Json answer = testing_cases::ask(row.key, row.inputs);
    const RouteReport r = last_route_report();
    const std::string what = std::string(row.key) + " " + row.inputs.substr(0, 60) + ": " + row.why;
    EXPECT_EQ(testing_cases::outcome(answer), "SOLVED") << what;
    EXPECT_EQ(r.on_doubles, row.doubles) << what;
    EXPECT_EQ(r.bits, row.bits) << what;
    EXPECT_EQ(r.runs, row.runs) << what;
  }
}

// ---- The normwise bound holds ----------------------------------------------------------

// A random list of one-qubit gates of every kind, angles as decimals and as
// multiples of pi.
std::string random_list(std::mt19937& rng, int n) {
  static const char* const kFixed[] = {"H", "T", "Tdg", "S", "Sdg", "X", "Y", "Z", "I"};
  static const char* const kAngle[] = {"Rx", "Ry", "Rz", "P"};
  std::uniform_int_distribution<int> pick(0, 12), digits(1, 999), numerator(-40, 40), denominator(1, 61);
  std::string out;
  for (int i = 0; i < n; ++i) {
    const int k = pick(rng);
    if (k < 9) {
      out += std::string(kFixed[k]) + " ";
      continue;
    }
    const bool pi = digits(rng) % 2 == 0;
    const std::string angle = pi ? std::to_string(numerator(rng)) + "pi/" + std::to_string(denominator(rng))
                                 : std::to_string(digits(rng) / 100) + "." + std::to_string(digits(rng));
    out += std::string(kAngle[k - 9]) + "(" + angle + ") ";
  }
  return out;
}

// The four parts of a qubit after a list from |+>, on a run of `bits` bits
// (53: on doubles), and the absolute error each part's bound allows.
struct Parts {
  std::array<Value, 4> values;
  std::array<double, 4> allowed;
};
Parts run_list(const std::string& list, std::uint64_t bits) {
  const Route::Run mode(bits > 53, bits);
  const ov::PrecisionScope precision;
  ov::set_precision(bits);
  Body body;
  const GateList gates = read_gates_single(Term(ov::value_from_str(list)));
  const Term r = inverse_root_two();
  Amplitude a0 = real_amplitude(r), a1 = real_amplitude(r);
  NormwiseBound bound(a0, a1);
  for (const Gate& g : gates) bound.after_gate(act(g, r, a0, a1), a0, a1);
  Parts p;
  const Term* parts[] = {&a0.re, &a0.im, &a1.re, &a1.im};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(parts[i]->ok()) << list;
    p.values[i] = parts[i]->value();
    p.allowed[i] = bound::absolute({parts[i]->value(), parts[i]->bound()}) * Route::unit();
  }
  return p;
}

TEST(GateRoutes, TheBoundOfEveryPartHoldsAgainstARunOfManyBits) {
  std::mt19937 rng(96);
  for (int list = 0; list < 40; ++list) {
    const int n = list < 20 ? 12 : 500;
    const std::string text = random_list(rng, n);
    const Parts doubles = run_list(text, 53);
    const Parts exact = run_list(text, 320);
    const ov::PrecisionScope precision;
    ov::set_precision(320);
    for (int i = 0; i < 4; ++i) {
      const ov::PyResult d = ov::value_sub(exact.values[i], doubles.values[i]);
      ASSERT_TRUE(d.ok());
      const double off = std::fabs(ov::value_to_f64(d.value()).value());
      EXPECT_LE(off, doubles.allowed[i]) << "part " << i << " of " << text.substr(0, 120);
      // Linear in the gates: at most 4 units of 2^-53 a gate (2.83 of
      // rounding, and entries rounded once), and the start's.
      EXPECT_LE(doubles.allowed[i], 4 * (n + 1) * 0x1p-53) << "part " << i << " of " << text.substr(0, 120);
    }
  }
}

// ---- The entries of an angle gate ---------------------------------------------------------

// The cosine and sine a gate takes of its angle, on doubles, against their
// exact values: within their bounds, and (below 2^20 rad) rounded once,
// within a unit of 2^-53 of themselves.
TEST(GateRoutes, AnAnglesCosineAndSineAreRoundedOnceWithinTheirBounds) {
  const struct {
    const char* gate;
    bool half;
    const char* cos;
    const char* sin;
    bool once;
  } rows[] = {
      {"Rx(pi/4)", true, "0.9238795325112867561281832", "0.38268343236508977172846", true},
      {"Ry(-3pi/7)", true, "0.7818314824680298087084445", "-0.6234898018587335305250049", true},
      {"P(2pi/3)", false, "-0.5", "0.8660254037844386467637232", true},
      {"Rz(1.5)", true, "0.7316888688738208863118388", "0.681638760023334166733242", true},
      {"Rx(0.3)", true, "0.988771077936042286734981", "0.1494381324735992214977254", true},
      {"Rx(-123456.789)", true, "-0.7251456862984154062335146", "-0.6885954789590185183142392", true},
      {"P(7pi/1000003)", false, "0.9999999997581961430083738", "0.00002199108260010823749611678", true},
      // 1.5e6 rad: past 2^20, the run's own cosine and sine of its angle.
      {"Rx(3000000)", true, "-0.8595814760909294876216614", "0.5109987142462677641568205", false},
  };
  for (const auto& row : rows) {
    const Route::Run mode(false);
    Body body;
    GateList gates = read_gates_single(Term(ov::value_from_str(row.gate)));
    ASSERT_EQ(gates.gates.size(), 1u) << row.gate;
    const Amplitude& trig = gates.gates[0].angle->trig(row.half);
    const std::pair<const Term*, const char*> parts[] = {{&trig.re, row.cos}, {&trig.im, row.sin}};
    for (const auto& [part, exact] : parts) {
      ASSERT_TRUE(part->ok() && part->value().is_float()) << row.gate;
      const double x = part->value().as_float(), e = part->bound();
      const double off = std::fabs(x - ov::parse_decimal(exact).value());  // the reference's double, 2^-53 of it off
      EXPECT_LE(off, (e + 1) * std::fabs(x) * 0x1p-53) << row.gate << " " << exact;
      if (row.once) {
        EXPECT_LE(e, 1 + 0x1p-20) << row.gate << " " << exact;
      }
    }
  }
}

// ---- Reading once, charging each time --------------------------------------------------

// The result and the work of a single-qubit body on a list, under a budget
// where one is given.
struct Worked {
  std::string result;
  std::uint64_t work;
};
Worked circuit(const std::string& gates, std::optional<std::uint64_t> budget = std::nullopt) {
  const std::uint64_t before = ov::WORK_COUNT;
  std::optional<ov::WorkBudget> limit;
  if (budget) limit.emplace(*budget);
  const ov::PyResult r =
      single_qubit_circuit_body(ov::value_from_str("+"), ov::value_from_str(gates), Value::from_bool(false));
  limit.reset();
  return {r.ok() ? ov::value_repr(r.value()) : r.error().message, ov::WORK_COUNT - before};
}

TEST(GateRoutes, AListReadBeforeChargesAsItsFirstReading) {
  const std::vector<std::string> lists = {
      times("Rx(1.5) H Rz(pi/3) T", 40),
      times("H Ry(0.25)", 30) + " Q",             // refused at its last token
      "H Rx(pi/4) S Rz(pi/0) X",                   // refused at an angle
      "Rx(0.1) P(2pi) " + times("Z", 499),         // over the limit after its reading
      times("Rz(-3pi/4) Rx(3pi/4)", 25) + " H()",  // a fixed gate with an angle
  };
  for (const std::string& text : lists) {
    circuit("H");  // another list read last
    const Worked first = circuit(text);
    const Worked again = circuit(text);
    EXPECT_EQ(again.result, first.result) << text.substr(0, 80);
    EXPECT_EQ(again.work, first.work) << text.substr(0, 80);
    for (const std::uint64_t budget : {first.work / 3, first.work / 2, first.work - 1}) {
      circuit("H");
      const Worked cut_first = circuit(text, budget);
      const Worked cut_again = circuit(text, budget);
      EXPECT_EQ(cut_again.result, cut_first.result) << budget << " " << text.substr(0, 80);
      EXPECT_EQ(cut_again.work, cut_first.work) << budget << " " << text.substr(0, 80);
    }
  }
}

TEST(GateRoutes, AnAngleMadeOnceChargesAtEachGateThatTakesIt) {
  // The same angles, written alike (made once) and each in its own way.
  const Worked alike = circuit("Rx(0.3) Ry(0.3) Rx(0.3) P(pi/8) Rz(pi/8) P(pi/8)");
  const Worked apart = circuit("Rx(0.3) Ry(.3) Rx(0.30) P(pi/8) Rz(1pi/8) P(1*pi/8)");
  EXPECT_EQ(alike.result, apart.result);
  EXPECT_EQ(alike.work, apart.work);
}

}  // namespace
}  // namespace brellan::gate_routes
