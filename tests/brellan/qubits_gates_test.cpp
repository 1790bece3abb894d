// Quantum gate circuits: the gate matrices and the gate-list readers bit for
// bit, the simulators' states, and single_qubit_circuit, two_qubit_circuit
// and gate_rotation_axis end to end through solve_json.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "brellan/dispatch.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_count.h"
#include "engine/base/json.h"
#include "engine/base/unicode.h"
#include "engine/script/re.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"
#include "tests/brellan/doubles.h"
#include "tests/brellan/solve_cases.h"

namespace {

using namespace brellan::testing_cases;
using ov::Value;
using brellan::testing_doubles::kPi;

// These are the titles that solve_json puts in front of a refusal raised by a gate reader. The
// readers' own messages carry no title and no final period, so an end-to-end text is title +
// reader message + ".". That is why kAngleHint ends in a period while the parse_angle tests expect
// the same hint without one.
const char* const kSingle = "State of a qubit after a sequence of gates: ";
const char* const kPair = "Two-qubit circuit: probabilities and entanglement: ";
const char* const kRotation = "Bloch-sphere rotation of a single-qubit gate sequence: ";
const std::string kAngleHint = " (write e.g. 0.5, pi/4, -3pi/2).";

// The inputs text is pasted in as it stands, so it must already be a JSON object. The key is not
// escaped either, which holds for the plain procedure names used here.
std::string request(const std::string& key, const std::string& inputs) {
  return "{\"key\":\"" + key + "\",\"inputs\":" + inputs + "}";
}

// The inputs object of a gate list (and a start), the text JSON-escaped.
std::string gates_inputs(const std::string& gates, const std::string& start = "") {
  // Going through Json::dump escapes newlines, tabs and quotes in the gate text. The start is
  // inserted raw and so must need no escaping. An empty start leaves the member out of the object,
  // the form used for gate_rotation_axis, which takes the gates alone.
  ov::Json text = ov::Json::string(gates);
  std::string out = "{";
  if (!start.empty()) out += R"("start":")" + start + R"(",)";
  return out + R"("gates":)" + text.dump() + "}";
}

// The unit's own separator is repeated too, so repeated("H ", 500) ends in a blank. The readers
// take that trailing blank without counting another gate. With n of zero the result is empty.
std::string repeated(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

// ---- Values compared bit for bit -------------------------------------------------

bool same_double(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The kind is checked before the bits, so an int 0 does not pass for 0.0. Comparing bits also
// tells 0.0 from -0.0, which == would not, and makes a NaN equal to the same NaN pattern alone. A
// failed ASSERT here leaves this helper but not the calling test, whose next lines still run.
void expect_float(const Value& v, double x, const char* what) {
  ASSERT_TRUE(v.is_float()) << what << ": " << ov::value_repr(v);
  EXPECT_TRUE(same_double(v.as_float(), x)) << what << ": " << ov::value_repr(v);
}
// Both parts are compared with their signs of zero, so (-0.0, -1.0) and (0.0, -1.0) count as
// different values. A float or int in place of a complex fails on its kind, even when it is
// numerically equal.
void expect_complex(const Value& v, double re, double im, const char* what) {
  ASSERT_TRUE(v.is_complex()) << what << ": " << ov::value_repr(v);
  EXPECT_TRUE(same_double(v.complex_re(), re) && same_double(v.complex_im(), im))
      << what << ": " << ov::value_repr(v);
}
// Exact entries of the matrices stay ints. The kind matters because it carries on into the
// products: int times int gives an int amplitude, while a complex entry makes the amplitude
// complex.
void expect_int(const Value& v, std::int64_t i, const char* what) {
  ASSERT_TRUE(v.is_int()) << what << ": " << ov::value_repr(v);
  EXPECT_EQ(v.as_int(), i) << what;
}

// A matrix is a tuple of row tuples. The reference points into m's payload, so it must not be kept
// longer than that payload lives; with a temporary such as matrix_of(...) it is good to the end of
// the full expression.
const Value& element(const Value& m, int i, int j) { return m.tuple_items()[i].tuple_items()[j]; }

Value str(const char* s) { return ov::value_from_str(s); }

// EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one. On failure the test is marked and a default Value comes back in place
// of a matrix.
Value matrix_of(const char* name, double theta) {
  ov::PyResult m = brellan::gate_matrix(str(name), Value::from_float(theta));
  EXPECT_TRUE(m.ok()) << name;
  return m.ok() ? m.value() : Value();
}

// The lookup result is dereferenced unchecked, so the name must be one of the table's keys, in
// upper case. The returned Value shares its payload with the table's entry; the same_payload
// checks on parsed steps below depend on that.
Value fixed(const char* name) { return *ov::dict_get(brellan::fixed_gates(), str(name)); }

// This is 1/sqrt(2) as a rounded division gives it, one step below the nearest double,
// 0.7071067811865476. The difference shows in the simulator tests: kR * kR + kR * kR is
// 0.9999999999999998, not 1.0.
constexpr double kR = 0.7071067811865475;

// The key order is part of the expectation, since the vector is filled in the Dict's own order.
// The -0.0 real parts of Y (0,1) and SDG (1,1) are what negating 1j as a whole gives: both signs
// flip, so 0+1j becomes -0-1j. Writing those entries as 0.0 - 1.0i would fail here.
TEST(GateMatrices, FixedGatesHoldTheirKindsAndSignsOfZero) {
  const Value& table = brellan::fixed_gates();
  std::vector<std::string> keys;
  for (const auto& [k, v] : table.dict_items()) keys.push_back(k.as_str());
  EXPECT_EQ(keys, (std::vector<std::string>{"I", "H", "X", "Y", "Z", "S", "SDG", "T", "TDG"}));
  expect_float(element(fixed("H"), 1, 1), -kR, "H (1,1)");
  expect_int(element(fixed("Y"), 0, 0), 0, "Y (0,0)");
  expect_complex(element(fixed("Y"), 0, 1), -0.0, -1.0, "Y (0,1)");
  expect_complex(element(fixed("Y"), 1, 0), 0.0, 1.0, "Y (1,0)");
  expect_complex(element(fixed("SDG"), 1, 1), -0.0, -1.0, "SDG (1,1)");
  expect_int(element(fixed("Z"), 1, 1), -1, "Z (1,1)");
  expect_complex(element(fixed("T"), 1, 1), 0.7071067811865476, 0.7071067811865475, "T (1,1)");
  expect_complex(element(fixed("TDG"), 1, 1), 0.7071067811865476, -0.7071067811865475, "TDG (1,1)");
  // The same Dict on every use on a thread.
  EXPECT_TRUE(brellan::fixed_gates().same_payload(table));
}

// RX, RY and RZ work on half the angle and P on the whole one. RX(pi) therefore has cos(pi/2) on
// its diagonal, which is 6.123233995736766e-17 and not 0, because the double kPi is slightly less
// than pi. Rounding such entries to zero would change the bits expected here.
TEST(GateMatrices, AngleGatesFollowTheRuntimesArithmetic) {
  Value rx = matrix_of("RX", kPi);
  expect_float(element(rx, 0, 0), 6.123233995736766e-17, "RX(pi) diagonal");
  expect_complex(element(rx, 0, 1), 0.0, -1.0, "RX(pi) off-diagonal");
  expect_complex(element(rx, 1, 0), 0.0, -1.0, "RX(pi) off-diagonal");
  // The off-diagonal entry is minus sin(theta/2) in the imaginary part, so at angle 0 it becomes
  // -0.0 while the real part stays +0.0. This differs from Y's entry, where the real part is the
  // negative zero.
  Value rx0 = matrix_of("RX", 0.0);
  expect_complex(element(rx0, 0, 1), 0.0, -0.0, "RX(0) off-diagonal");

  Value ry = matrix_of("RY", kPi / 2);
  expect_float(element(ry, 0, 0), 0.7071067811865476, "RY (0,0)");
  expect_float(element(ry, 0, 1), -0.7071067811865475, "RY (0,1)");
  expect_float(element(ry, 1, 0), 0.7071067811865475, "RY (1,0)");

  Value p = matrix_of("P", kPi / 4);
  expect_complex(element(p, 1, 1), 0.7071067811865476, 0.7071067811865475, "P(pi/4) equals T");
  // The entries of P that do not depend on the angle stay ints. The (1,1) entry is complex at
  // angle 0 as well, although its value is one, so the kinds in the matrix do not depend on the
  // angle.
  Value p0 = matrix_of("P", 0.0);
  expect_int(element(p0, 0, 0), 1, "P(0) (0,0)");
  expect_int(element(p0, 0, 1), 0, "P(0) (0,1)");
  expect_complex(element(p0, 1, 1), 1.0, 0.0, "P(0) (1,1)");

  // The diagonal holds cos(pi/2) - i sin(pi/2) at (0,0), so the tiny cosine stays visible here
  // too. The zeros off the diagonal are ints, unlike those of RX.
  Value rz = matrix_of("RZ", kPi);
  expect_complex(element(rz, 0, 0), 6.123233995736766e-17, -1.0, "RZ(pi) (0,0)");
  expect_int(element(rz, 1, 0), 0, "RZ(pi) (1,0)");
}

// These angles can come only from a direct call, since parse_angle refuses texts that are too
// large or that name no number. An infinite angle raises the runtime's domain error as a Value
// error, whereas NaN passes through cos and sin without one. The NaN entries are tested with isnan
// because their exact bits are not fixed.
TEST(GateMatrices, InfiniteAndNanAngles) {
  for (const char* name : {"RX", "RY", "RZ", "P"}) {
    ov::PyResult inf = brellan::gate_matrix(str(name), Value::from_float(INFINITY));
    ASSERT_FALSE(inf.ok()) << name;
    EXPECT_EQ(inf.error().kind, ov::PyErrorKind::Value) << name;
    EXPECT_EQ(inf.error().message, "math domain error") << name;
  }
  Value ry = matrix_of("RY", NAN);
  EXPECT_TRUE(std::isnan(element(ry, 0, 0).as_float()));
  Value rx = matrix_of("RX", NAN);
  EXPECT_TRUE(std::isnan(element(rx, 0, 1).complex_im()));
}

// ---- The angle reader ----------------------------------------------------------------

TEST(GateAngles, ReadsNumbersMultiplesOfPiAndQuotients) {
  // A text is an optional sign, an optional number, an optional * and pi, and an optional
  // quotient, with blanks allowed between the parts. "-3pi/2" is 3 * pi = 9.42477796076938, halved
  // to 4.71238898038469 and then negated. The number may lack digits on one side of its point, as
  // ".5" and "3." do, and a blank may part the sign from its number, as in " - 1 ".
  const std::pair<const char*, double> cases[] = {
      {"0.5", 0.5},   {".5", 0.5},        {"3.", 3.0},    {"+1", 1.0},
      {"π", kPi},     {"3 / 4", 0.75},    {"2 * pi", 6.283185307179586},
      {"2*pi", 6.283185307179586},        {"pi/4", 0.7853981633974483},
      {"-3pi/2", -4.71238898038469},      {" - 1 ", -1.0},
  };
  for (const auto& [text, want] : cases) {
    ov::PyResult r = brellan::parse_angle(str(text));
    ASSERT_TRUE(r.ok()) << text << ": " << r.error().message;
    expect_float(r.value(), want, text);
  }
}

// Texts that do not read, and those that read but name no angle: a zero
// denominator (also one that only reads as zero) and a quotient of two
// numbers too large to hold, which is NaN.
// An ASCII text as a message quotes it: in quotes, its first 200 characters
// (the opening quote one of them) and "…" when it is longer.
std::string quoted(const std::string& text) {
  // The cut is made in bytes, hence the limit to ASCII texts. The closing quote is lost with the
  // rest: a text of 198 characters has a repr of exactly 200 and is kept whole, while one of 199
  // already ends in "…". For the 401 digits of 1e400 the opening quote, the 1 and 198 zeros
  // remain.
  std::string repr = ov::str_repr(text);
  if (repr.size() > 200) repr.replace(200, std::string::npos, "…");
  return repr;
}

// Each text fails for its own reason. "" and "-" would match a pattern whose parts are all
// optional, yet they hold no number and no pi; "pi*2" has its factor on the wrong side; "PI/2"
// shows that pi is read in lower case only. The denominator with 400 zeros after its point is
// about 1e-401, which underflows to zero. 1e400/1e400 is infinity over infinity, so NaN.
TEST(GateAngles, RefusesWhatDoesNotRead) {
  const std::string huge = std::string("1").append(400, '0');
  const std::vector<std::string> texts = {"1e-3",      "pi*2", "-",   "pi/2pi", "",    "PI/2",
                                          "x",         "pi/0", "1/0.0", "0/0",  "-pi / 00.",
                                          "1/0." + std::string(400, '0') + "1", huge + "/" + huge,
                                          huge + "pi/" + huge};
  for (const std::string& text : texts) {
    ov::PyResult r = brellan::parse_angle(ov::value_from_str(text));
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().kind, ov::PyErrorKind::Value) << text;
    EXPECT_EQ(r.error().message, "cannot read the angle " + quoted(text) +
                                     " (write e.g. 0.5, pi/4, -3pi/2)");
  }
  // A number too large to hold reads, and is refused for its size: as
  // radians and as turns of pi alike, in both circuit languages.
  for (const std::string& text : {huge, "-" + huge + "pi", huge + "pi/2"}) {
    // Infinity stays infinite through the sign, the factor pi and the division by 2, so these
    // three get the message about range. It must stay distinct from the unreadable message above,
    // which huge/huge gets because its quotient is NaN.
    ov::PyResult big = brellan::parse_angle(ov::value_from_str(text));
    ASSERT_FALSE(big.ok()) << text;
    EXPECT_EQ(big.error().message, "the angle " + quoted(text) +
                                       " is beyond the range of numbers this program computes with (about 1.8e308)");
  }
  EXPECT_FALSE(brellan::parse_gates_single(ov::value_from_str("H Rx(" + huge + ")")).ok());
  EXPECT_FALSE(brellan::parse_gates_pair(ov::value_from_str("H0 Rz1(" + huge + "pi)")).ok());
  // Small denominators still read.
  ov::PyResult r = brellan::parse_angle(str("1/0.001"));
  ASSERT_TRUE(r.ok());
  expect_float(r.value(), 1000.0, "1/0.001");
}

// The group spans of a fullmatch, or "none".
std::string spans(const ov::PyResult& pattern, const std::string& text) {
  // The pattern must have compiled, since its value is taken unchecked. A group that took no part
  // is written "_", which keeps it apart from one that matched an empty stretch, such as a missing
  // sign at "0-0". A matcher error becomes text as well, so an error from one pattern alone shows
  // up as a difference.
  ov::PyResult m = ov::re_match(pattern.value().pattern(), "fullmatch", ov::value_from_str(text), 0);
  if (!m.ok()) return "error " + m.error().message;
  if (m.value().is_none()) return "none";
  std::string out;
  for (const ov::GroupSpan& g : m.value().match().spans)
    out += g.matched ? std::to_string(g.start) + "-" + std::to_string(g.end) + " " : "_ ";
  return out;
}

// The pattern as first written, whose blanks can be shared out among its
// runs in many ways; on short texts it is fast enough to compare with.
const char* const kBacktrackingAngle =
    R"(\s*([-+]?)\s*(\d+(?:\.\d*)?|\.\d+)?\s*\*?\s*(pi|π)?\s*(?:/\s*(\d+(?:\.\d*)?))?\s*)";

// The two patterns have to agree on the span of each group, not just on whether the text matches,
// because the sign, number, pi and denominator are told apart by group. Blanks taken possessively
// are not given back; that changes no match because none of the parts that follow a run can begin
// with a blank.
TEST(GateAngles, PossessiveBlanksMatchLikeThePlainPattern) {
  ov::PyResult plain = ov::re_compile_value(ov::value_from_str(kBacktrackingAngle), 0);
  const ov::PyResult& mended = brellan::angle_pattern();
  ASSERT_TRUE(plain.ok() && mended.ok());
  // The blanks include a no-break space and an em space, as \s also matches Unicode blanks. Both
  // spellings of pi are present, and "x" fits nowhere in the pattern, so it forces failed matches,
  // which are the ones that make a pattern backtrack.
  const std::vector<std::string> pieces = {" ", "\t", "\u00a0", "\u2003", "+", "-", "2", ".",
                                           "*", "pi", "π", "/", "x"};
  // Every text of up to four pieces.
  std::vector<std::string> texts = {""};
  std::size_t from = 0;
  // Each round extends the texts of the round before, which lie in [from, to). Taking `to` before
  // the loop keeps the texts added in this round from being extended in it. The 13 pieces give 1 +
  // 13 + 169 + 2197 + 28561 = 30941 texts.
  for (int length = 1; length <= 4; ++length) {
    std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (const std::string& p : pieces) texts.push_back(texts[i] + p);
    from = to;
  }
  // And random longer ones.
  std::mt19937 random(40);
  // The seed is constant and the standard fixes mt19937's output, so a failure shows up again on
  // the next run. The texts have 0 to 11 pieces, which goes past the four of the full enumeration
  // but stays short enough for the backtracking pattern.
  for (int n = 0; n < 20000; ++n) {
    std::string t;
    for (int k = random() % 12; k > 0; --k) t += pieces[random() % pieces.size()];
    texts.push_back(t);
  }
  for (const std::string& t : texts) ASSERT_EQ(spans(mended, t), spans(plain, t)) << "'" << t << "'";
}

// ---- The single-qubit reader -------------------------------------------------------

std::vector<std::string> step_names(const ov::PyResult& steps) {
  // The reader must have succeeded, since its value is taken unchecked. Item 0 of a step is the
  // gate's name in upper case, whatever the case in the text.
  std::vector<std::string> names;
  for (const Value& s : steps.value().list_items()) names.push_back(s.tuple_items()[0].as_str());
  return names;
}

// A step is the tuple (name, angle or None, matrix). For a gate without an angle the matrix is the
// table's own payload, not an equal copy, so a list of fixed gates builds no matrices of its own.
// The references h and step point into the results one and rz, which have to stay alive while they
// are used.
TEST(SingleQubitGates, ReadsStepsWithNamesAnglesAndMatrices) {
  ov::PyResult one = brellan::parse_gates_single(str("  h  "));
  ASSERT_TRUE(one.ok());
  const Value& h = one.value().list_items()[0];
  EXPECT_EQ(h.tuple_items()[0].as_str(), "H");
  EXPECT_TRUE(h.tuple_items()[1].is_none());
  EXPECT_TRUE(h.tuple_items()[2].same_payload(fixed("H")));

  ov::PyResult rz = brellan::parse_gates_single(str("rz(pi/2)"));
  ASSERT_TRUE(rz.ok());
  const Value& step = rz.value().list_items()[0];
  EXPECT_EQ(step.tuple_items()[0].as_str(), "RZ");
  expect_float(step.tuple_items()[1], 1.5707963267948966, "RZ angle");
  expect_complex(element(step.tuple_items()[2], 1, 1), 0.7071067811865476, 0.7071067811865475, "RZ(pi/2) (1,1)");

  EXPECT_EQ(step_names(brellan::parse_gates_single(str("Sdg, Tdg"))), (std::vector<std::string>{"SDG", "TDG"}));
  EXPECT_EQ(step_names(brellan::parse_gates_single(str("H,\nX"))), (std::vector<std::string>{"H", "X"}));
}

// The step keeps the angle as read, and its matrix is that angle's; the
// circuits take the angle as its text writes it, so that 1000001pi/2 acts as
// pi/2 and 250000 turns do.
TEST(SingleQubitGates, AnAngleOfManyTurnsKeepsItsValueAndActsAsItsText) {
  // 1000001 is 4 * 250000 + 1, so the text names pi/2 plus whole turns. The step itself still
  // carries the plain product and quotient in doubles, with nothing reduced. Comparing the reprs
  // of the two matrices is enough for equality, as a float's repr reads back to the same double.
  ov::PyResult far = brellan::parse_gates_single(str("Rx(1000001pi/2)"));
  ASSERT_TRUE(far.ok());
  const auto& far_step = far.value().list_items()[0].tuple_items();
  expect_float(far_step[1], 1000001 * 3.141592653589793 / 2, "the angle as read");
  EXPECT_EQ(ov::value_repr(far_step[2]), ov::value_repr(matrix_of("RX", 1000001 * 3.141592653589793 / 2)));
  // The circuits must not use the step's rounded angle: at this size it can be off by about 1e-10
  // rad, which would show in values given to 12 digits. Equal dumps of the values therefore show
  // that the turns were taken off exactly, from the fraction in the text.
  for (const char* key : {"single_qubit_circuit", "gate_rotation_axis"}) {
    const std::string start = std::string(key) == "single_qubit_circuit" ? "0" : "";
    const ov::Json turns = solve(request(key, gates_inputs("Rx(1000001pi/2)", start)));
    const ov::Json quarter = solve(request(key, gates_inputs("Rx(pi/2)", start)));
    EXPECT_EQ(turns.find("values")->dump(), quarter.find("values")->dump()) << key;
  }
}

// Five hundred is the largest count that reads; GateCount tests the refusal at 501. A value that
// is not a str is refused with the same message as a blank list, not with an error about its type.
TEST(SingleQubitGates, FiveHundredGatesReadAndANonStrIsRefused) {
  ov::PyResult many = brellan::parse_gates_single(ov::value_from_str(repeated("H ", 500)));
  ASSERT_TRUE(many.ok());
  EXPECT_EQ(many.value().list_items().size(), 500u);
  ov::PyResult number = brellan::parse_gates_single(Value::from_int(3));
  ASSERT_FALSE(number.ok());
  EXPECT_EQ(number.error().message,
            "give at least one gate (H, X, Y, Z, S, Sdg, T, Tdg, Rx(t), Ry(t), Rz(t), P(t))");
}

// ---- The gate count before reading ---------------------------------------------------

// What the reader of the language makes of a text: its number of steps, or
// none when it refuses the text.
std::optional<std::size_t> read_count(const std::string& text, brellan::GateLanguage language) {
  ov::PyResult r = language == brellan::GateLanguage::Single ? brellan::parse_gates_single(ov::value_from_str(text))
                                                             : brellan::parse_gates_pair(ov::value_from_str(text));
  if (!r.ok()) return std::nullopt;
  return r.value().list_items().size();
}

// An empty result from the counter is no refusal: it means that the full reader has to decide.
// Some of these texts do read, such as the long s form of Sdg and the 101-digit number, which is
// far inside the range of doubles. What the counter must not do is give a number for a text that
// the reader refuses or counts differently.
TEST(GateCount, VouchesOnlyForTextsTheReadersRead) {
  using brellan::GateLanguage;
  // One digit more than the 100 nines in the vouched case below, so the two cases together pin the
  // longest number the counter takes on.
  const std::string long_number(101, '1');
  // Separators are blanks, a comma, or both, and one trailing comma is allowed, as the count of 4
  // for the list ending in "Ry(2*pi)," shows. The long s is split into two literals because d is a
  // hex digit and would otherwise be read as part of the \xBF escape.
  const std::vector<std::tuple<GateLanguage, std::string, std::optional<std::size_t>>> cases = {
      {GateLanguage::Single, "H", 1},
      {GateLanguage::Single, "h  x,Y ,z\n\ts", 5},
      {GateLanguage::Single, "Rx(pi/2) rz (  -3 pi / 2 ) P(.5),Ry(2*pi),", 4},
      {GateLanguage::Single, "Sdg, Tdg tdg I p(3.) ry(+1/4.5)", 6},
      {GateLanguage::Single, "Rx(" + std::string(100, '9') + "pi/0.5)", 1},
      {GateLanguage::Pair, "H0 CNOT01 cx10 CZ SWAP rz1 (2*pi) sdg0,P1(1)", 8},
      // Faults and forms left to the reader.
      {GateLanguage::Single, "HX", std::nullopt},
      {GateLanguage::Single, "H,,X", std::nullopt},
      {GateLanguage::Single, "Rx", std::nullopt},
      {GateLanguage::Single, "H(0.5)", std::nullopt},
      {GateLanguage::Single, "H ()", std::nullopt},
      {GateLanguage::Single, "Rx()", std::nullopt},
      {GateLanguage::Single, "Rz(PI/2)", std::nullopt},
      {GateLanguage::Single, "Rz(2PI)", std::nullopt},
      {GateLanguage::Single, "Rx(pi/0)", std::nullopt},
      {GateLanguage::Single, "Rx(1/0.000)", std::nullopt},
      {GateLanguage::Single, "Rx(1e-3)", std::nullopt},
      {GateLanguage::Single, "Rx(pi", std::nullopt},
      {GateLanguage::Single, "Rx (pi/2)H", std::nullopt},
      {GateLanguage::Single, "H Q", std::nullopt},
      {GateLanguage::Single, "H\x1cX", std::nullopt},
      {GateLanguage::Single, "\xC5\xBF" "dg", std::nullopt},  // a long s, which folds to S
      {GateLanguage::Single, "Rx(" + long_number + ")", std::nullopt},
      {GateLanguage::Single, "H0", std::nullopt},
      {GateLanguage::Pair, "CZ01", std::nullopt},
      {GateLanguage::Pair, "H2", std::nullopt},
      {GateLanguage::Pair, "H 0", std::nullopt},
      {GateLanguage::Pair, "CNOT00", std::nullopt},
      {GateLanguage::Pair, "CZ(1)", std::nullopt},
      {GateLanguage::Pair, "H0(pi)", std::nullopt},
      {GateLanguage::Pair, "Rz0(1/0)", std::nullopt},
      {GateLanguage::Pair, "H", std::nullopt},
  };
  for (const auto& [language, text, want] : cases) {
    // The reader is consulted only when a count came back. With an empty result nothing is
    // asserted about the reader, since both outcomes are allowed there.
    const std::optional<std::size_t> counted = brellan::count_sound_gates(text, language);
    EXPECT_EQ(counted, want) << text;
    if (counted) {
      EXPECT_EQ(read_count(text, language), counted) << text;
    }
  }
}

// Texts pieced together at random from the languages' parts: wherever the
// count vouches for a text, the reader reads it with that many steps.
TEST(GateCount, AgreesWithTheReadersOnRandomTexts) {
  // The parts are fragments, not whole gates, so that pieces such as "R" "z" "(" "pi" ")"
  // sometimes join into a sound gate and more often into a near miss. Names in mixed case and
  // numbers such as "2." and ".5" are among them.
  const std::vector<std::string> parts = {"H", "x",  "Sdg", "t", "R", "z", "y",    "(",  ")",  "pi", "/", "0",
                                          "1", "2.", " ",   ",", "*", "-", "CNOT", "cx", "CZ", "SWAP", "P", ".5"};
  std::mt19937 random(60);
  std::size_t vouched = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int n = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < n; ++k) text += parts[random() % parts.size()];
    // The counter gets the text without its outer blanks and the reader gets it whole, and both
    // must reach the same number of steps. The view points into text, so text must not change
    // while it is in use.
    const std::string_view trimmed = ov::uni::trim(text);
    for (const brellan::GateLanguage language : {brellan::GateLanguage::Single, brellan::GateLanguage::Pair}) {
      const std::optional<std::size_t> counted = brellan::count_sound_gates(trimmed, language);
      if (!counted) continue;
      ++vouched;
      EXPECT_EQ(read_count(text, language), counted) << text;
    }
  }
  EXPECT_GT(vouched, 500u);  // the texts reach the counted path
}

// A sound list over the limit is refused on its count; a fault anywhere in
// it is still reported first.
TEST(GateCount, TheLimitAndFaultsInLongLists) {
  // The 5000-gate text has 10000 characters, more than the 4000 that solve allows, and reaches the
  // limit on gates only because the reader is called directly. Both texts end in a blank, which
  // does not count.
  for (const std::string& text : {repeated("Rz(pi/3) ", 501), repeated("H ", 5000)}) {
    ov::PyResult r = brellan::parse_gates_single(ov::value_from_str(text));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "at most 500 gates");
  }
  // Two gates in each of 251 repeats make 502, so two-qubit gates count as one gate each towards
  // the limit.
  ov::PyResult pair = brellan::parse_gates_pair(ov::value_from_str(repeated("CX01 SWAP ", 251)));
  ASSERT_FALSE(pair.ok());
  EXPECT_EQ(pair.error().message, "at most 500 gates");
  // Each list holds at least 600 sound gates, so the limit would apply if it were looked at first.
  // The fault must win both at the front and at the very end. The quote in the first case is the
  // 12 characters from the fault on: "Q" followed by " H" five times and a blank.
  const std::vector<std::pair<std::string, std::string>> faults = {
      {"Q " + repeated("H ", 600), "cannot read the gate at 'Q H H H H H '"},
      {repeated("H ", 600) + "Rx", "RX needs an angle, e.g. RX(pi/2)"},
      {repeated("H ", 600) + "Rz(1/0)", "cannot read the angle '1/0' (write e.g. 0.5, pi/4, -3pi/2)"},
      {repeated("H ", 600) + "H(1)", "H takes no angle"},
  };
  for (const auto& [text, message] : faults) {
    ov::PyResult r = brellan::parse_gates_single(ov::value_from_str(text));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, message);
  }
}

// ---- The single-qubit simulator ------------------------------------------------------

// The amplitudes after the gate list, before the read-out.
std::vector<Value> final_state(const char* start, const char* gates) {
  // The start must be a key of start_states, as the lookup is dereferenced unchecked. The state
  // begins as a new list made from the table's tuple and is replaced by the result of each step,
  // in the order of the text. No normalising and no removal of a phase happens here, so rounding
  // errors stay visible.
  ov::PyResult steps = brellan::parse_gates_single(str(gates));
  EXPECT_TRUE(steps.ok());
  const Value& initial = *ov::dict_get(brellan::start_states(), str(start));
  Value state = ov::list_from_vec(initial.tuple_items());
  for (const Value& step : steps.value().list_items()) state = brellan::apply_gate_step(state, step).value();
  return state.list_items();
}

// H Z H acts as X, so it takes |1> to |0>, but alpha is kR * kR twice, 0.9999999999999998, while
// the two halves of beta cancel to exactly 0.0. The answer given through solve for the same list
// shows 1.0.
TEST(SingleQubitSimulator, StatesBeforeTheReadOut) {
  std::vector<Value> hzh = final_state("1", "H Z H");
  expect_float(hzh[0], 0.9999999999999998, "H Z H alpha");
  expect_float(hzh[1], 0.0, "H Z H beta");
  // Alpha is (1 + e^(i pi/4)) / 2 and still carries a global phase. Its modulus is
  // sqrt(0.853553390593) = 0.923879532511, the real alpha that the end-to-end case reports with
  // alpha_im=0.0. Beta is turned by the same phase there and becomes -0.382683432365i.
  std::vector<Value> hth = final_state("0", "H T H");
  expect_complex(hth[0], 0.8535533905932736, 0.3535533905932737, "H T H alpha");
  expect_complex(hth[1], 0.14644660940672616, -0.3535533905932737, "H T H beta");
  // On |0> this gate changes nothing but the global phase, e^(-i pi/4). It is present in the
  // amplitudes here and gone from the end-to-end answer, where alpha is 1.0.
  std::vector<Value> rz = final_state("0", "Rz(pi/2)");
  expect_complex(rz[0], 0.7071067811865476, -0.7071067811865475, "Rz alpha");
  expect_complex(rz[1], 0.0, 0.0, "Rz beta");
  // X and the basis states hold ints, so the amplitudes stay ints. A start or matrix entry turned
  // into a float would fail here although the state would be the same.
  std::vector<Value> x = final_state("1", "X");
  expect_int(x[0], 1, "X alpha");
  expect_int(x[1], 0, "X beta");
}

// A request gives two inputs, start and gates, while the body takes three arguments; the entry's
// flag makes the dispatcher add a False at the end. The arity counts that argument, which is why
// work_of below passes it by hand when it calls the body directly. gate_rotation_axis takes the
// gate list alone.
TEST(SingleQubitSimulator, TheDispatcherPassesAFalseThirdValue) {
  const brellan::ProcedureEntry* entry = brellan::find_entry(brellan::procedure_table(), "single_qubit_circuit");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->trailing_false);
  EXPECT_EQ(entry->arity(), 3u);
  const brellan::ProcedureEntry* pair = brellan::find_entry(brellan::procedure_table(), "two_qubit_circuit");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->arity(), 3u);
  EXPECT_EQ(brellan::find_entry(brellan::procedure_table(), "gate_rotation_axis")->arity(), 1u);
}

// ---- The two-qubit reader and simulator ----------------------------------------------

TEST(TwoQubitGates, ReadsRecords) {
  // Records come in two shapes. A gate on one qubit is (name, qubit, angle or None, matrix), and a
  // gate on two is (name, first, second) with no matrix. For CNOT the first number is the control
  // and the second the target. CX is stored under the name CNOT, and CZ and SWAP carry 0 and 1
  // although their texts have no digits.
  ov::PyResult bell = brellan::parse_gates_pair(str("H0 CNOT01"));
  ASSERT_TRUE(bell.ok());
  const std::vector<Value>& ops = bell.value().list_items();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ov::value_repr(ops[0].tuple_items()[0]), "'H'");
  expect_int(ops[0].tuple_items()[1], 0, "H0 qubit");
  EXPECT_TRUE(ops[0].tuple_items()[2].is_none());
  EXPECT_TRUE(ops[0].tuple_items()[3].same_payload(fixed("H")));
  EXPECT_EQ(ov::value_repr(ops[1]), "('CNOT', 0, 1)");

  EXPECT_EQ(ov::value_repr(brellan::parse_gates_pair(str("cx10")).value()), "[('CNOT', 1, 0)]");
  EXPECT_EQ(ov::value_repr(brellan::parse_gates_pair(str("cz, Swap")).value()), "[('CZ', 0, 1), ('SWAP', 0, 1)]");
  // A blank may stand between the qubit's digit and the angle's bracket. Between the name and the
  // digit it may not: "H 0" is among the refused lists below.
  for (const char* text : {"rz1(pi/2)", "Rz1 (pi/2)"}) {
    ov::PyResult rz = brellan::parse_gates_pair(str(text));
    ASSERT_TRUE(rz.ok()) << text;
    const Value& op = rz.value().list_items()[0];
    EXPECT_EQ(op.tuple_items()[0].as_str(), "RZ");
    expect_int(op.tuple_items()[1], 1, text);
    expect_float(op.tuple_items()[2], 1.5707963267948966, text);
  }
}

Value complex_zero() { return Value::from_complex(0.0, 0.0); }

// This builds the record that the reader would return for a gate without an angle, so the
// simulator can be tested apart from the reader. The gate must be one in the fixed table.
Value op_on(const char* name, int qubit) {
  return ov::tuple_from_vec({str(name), Value::from_int(qubit), Value(), fixed(name)});
}

TEST(TwoQubitSimulator, AppliesRecordsToANewList) {
  // An amplitude's index is 2 * q0 + q1, so q0 is the high bit and X on q0 moves the amplitude
  // from index 0 to index 2. Multiplying by a matrix makes it complex, (1+0j), although the start
  // holds the float 1.0. The start list is printed again afterwards to show that the gate did not
  // write into it.
  Value start = ov::list_from_vec({Value::from_float(1.0), complex_zero(), complex_zero(), complex_zero()});
  ov::PyResult x = brellan::apply_pair_gate(op_on("X", 0), start);
  ASSERT_TRUE(x.ok());
  EXPECT_EQ(ov::value_repr(x.value()), "[0j, 0j, (1+0j), 0j]");
  expect_complex(x.value().list_items()[2], 1.0, 0.0, "moved amplitude");
  EXPECT_EQ(ov::value_repr(start), "[1.0, 0j, 0j, 0j]");

  // H twice is the identity up to rounding: index 0 becomes kR * kR twice, 0.9999999999999998, and
  // the other entries cancel to a positive zero in both parts. The simulator does not correct the
  // norm between gates.
  ov::PyResult h = brellan::apply_pair_gate(op_on("H", 0), start);
  ov::PyResult hh = brellan::apply_pair_gate(op_on("H", 0), h.value());
  expect_complex(hh.value().list_items()[0], 0.9999999999999998, 0.0, "H H index 0");
  for (int i = 1; i < 4; ++i) expect_complex(hh.value().list_items()[i], 0.0, 0.0, "H H elsewhere");

  // q1 is the low bit, so H on it spreads |00> over indices 0 and 1, where H on q0 would use 0 and
  // 2.
  ov::PyResult h1 = brellan::apply_pair_gate(op_on("H", 1), start);
  expect_complex(h1.value().list_items()[1], kR, 0.0, "H on q1");

  // This is |10>, index 2. CNOT01 finds its control q0 set and flips q1, which leads to index 3.
  // The amplitude prints as 1.0 and not as (1+0j): two-qubit gates move amplitudes without
  // multiplying them by a matrix.
  Value ten = ov::list_from_vec({complex_zero(), complex_zero(), Value::from_float(1.0), complex_zero()});
  Value cnot01 = brellan::parse_gates_pair(str("CNOT01")).value().list_items()[0];
  EXPECT_EQ(ov::value_repr(brellan::apply_pair_gate(cnot01, ten).value()), "[0j, 0j, 0j, 1.0]");
  // This is |01>, index 1. CNOT10 has q1 as control, so it flips q0 and leads to index 3, while
  // CNOT01 finds q0 clear and leaves the state alone. The pair would fail if control and target
  // were exchanged. SWAP exchanges indices 1 and 2.
  Value one = ov::list_from_vec({complex_zero(), Value::from_float(1.0), complex_zero(), complex_zero()});
  Value cnot10 = brellan::parse_gates_pair(str("CNOT10")).value().list_items()[0];
  EXPECT_EQ(ov::value_repr(brellan::apply_pair_gate(cnot10, one).value()), "[0j, 0j, 0j, 1.0]");
  EXPECT_EQ(ov::value_repr(brellan::apply_pair_gate(cnot01, one).value()), "[0j, 1.0, 0j, 0j]");
  Value swap = brellan::parse_gates_pair(str("SWAP")).value().list_items()[0];
  EXPECT_EQ(ov::value_repr(brellan::apply_pair_gate(swap, one).value()), "[0j, 0j, 1.0, 0j]");
  // |11> at index 3 is the one basis state that CZ changes. The sign flips on the float itself,
  // giving -1.0, with no complex product involved.
  Value eleven = ov::list_from_vec({complex_zero(), complex_zero(), complex_zero(), Value::from_float(1.0)});
  Value cz = brellan::parse_gates_pair(str("CZ")).value().list_items()[0];
  EXPECT_EQ(ov::value_repr(brellan::apply_pair_gate(cz, eleven).value()), "[0j, 0j, 0j, -1.0]");
  EXPECT_EQ(ov::value_repr(one), "[0j, 1.0, 0j, 0j]");
}

// ---- End to end ------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    QuantumGates, Solved,
    testing::Values(
        // One qubit.
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"H"})j",
             "alpha_re=0.707106781187 alpha_im=0.0 beta_re=0.707106781187 beta_im=0.0 p0=0.5 p1=0.5 bx=1.0 by=0.0 "
             "bz=0.0"},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"H T H"})j",
             "alpha_re=0.923879532511 alpha_im=0.0 beta_re=0.0 beta_im=-0.382683432365 p0=0.853553390593 "
             "p1=0.146446609407 bx=0.0 by=-0.707106781187 bz=0.707106781187"},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"h,t,h"})j",
             "alpha_re=0.923879532511 alpha_im=0.0 beta_re=0.0 beta_im=-0.382683432365 p0=0.853553390593 "
             "p1=0.146446609407 bx=0.0 by=-0.707106781187 bz=0.707106781187"},
        Case{"single_qubit_circuit", R"j({"start":"1","gates":"H Z H"})j",
             "alpha_re=1.0 alpha_im=0.0 beta_re=0.0 beta_im=0.0 p0=1.0 p1=0.0 bx=0.0 by=0.0 bz=1.0"},
        Case{"single_qubit_circuit", R"j({"start":"1","gates":"X"})j", "alpha_re=1.0 p0=1.0 bz=1.0"},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"Rz(pi/2)"})j",
             "alpha_re=1.0 alpha_im=0.0 beta_re=0.0 beta_im=0.0 p0=1.0 p1=0.0 bx=0.0 by=0.0 bz=1.0"},
        Case{"single_qubit_circuit", R"j({"start":"1","gates":"S"})j", "beta_re=1.0 beta_im=0.0 p1=1.0 bz=-1.0"},
        Case{"single_qubit_circuit", R"j({"start":"-","gates":"I"})j", "beta_re=-0.707106781187"},
        Case{"single_qubit_circuit", R"j({"start":" +I ","gates":"H"})j",
             "alpha_re=0.707106781187 alpha_im=0.0 beta_re=0.0 beta_im=-0.707106781187 p0=0.5 p1=0.5 bx=0.0 "
             "by=-1.0 bz=0.0"},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"H, Rz(pi/2)"})j",
             "alpha_re=0.707106781187 beta_im=0.707106781187 by=1.0 p0=0.5 p1=0.5"},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"\u017fdg"})j", "beta_re=0.0 p0=1.0"},
        // Multiples of pi of many turns: the matrix is formed two turns at most
        // from the identity, on the exact fraction the text writes.
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"Rx(10001pi/2)"})j",
             "alpha_re=0.707106781187 beta_im=-0.707106781187 p0=0.5 p1=0.5 by=-1.0 bz=0.0"},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"Rx(-1000001.5pi/3)"})j",
             "alpha_re=0.965925826289 beta_im=-0.258819045103 by=-0.5 bz=0.866025403784"},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"Rx(99999999999999999999pi)"})j",
             "alpha_re=0.0 beta_re=1.0 beta_im=0.0 p1=1.0 bz=-1.0"},
        // Two qubits.
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0 CNOT01"})j",
             "p00=0.5 p01=0.0 p10=0.0 p11=0.5 concurrence=1.0 p_q0_is_1=0.5 p_q1_is_1=0.5"},
        Case{"two_qubit_circuit", R"j({"start":"01","gates":"X0 CNOT01"})j",
             "p00=0.0 p01=0.0 p10=1.0 p11=0.0 concurrence=0.0 p_q0_is_1=1.0 p_q1_is_1=0.0"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0"})j", "p00=0.5 p10=0.5 p_q0_is_1=0.5 p_q1_is_1=0.0"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"X1"})j", "p01=1.0 p_q1_is_1=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"10","gates":"CNOT01"})j", "p11=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"01","gates":"CNOT10"})j", "p11=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"01","gates":"SWAP"})j", "p10=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"11","gates":"CZ"})j", "p11=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0 H1 CZ"})j",
             "p00=0.25 p01=0.25 p10=0.25 p11=0.25 concurrence=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0 H1"})j",
             "p00=0.25 p01=0.25 p10=0.25 p11=0.25 concurrence=0.0"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"Ry0(pi/3) CNOT01"})j",
             "p00=0.75 p11=0.25 concurrence=0.866025403784 p_q0_is_1=0.25 p_q1_is_1=0.25"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0 H0"})j",
             "p00=1.0 p01=0.0 p10=0.0 p11=0.0 concurrence=0.0 p_q0_is_1=0.0 p_q1_is_1=0.0"},
        Case{"two_qubit_circuit", R"j({"start":"01","gates":"cx10"})j", "p11=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"rz1(pi/2)"})j", "p00=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"Rz1 (pi/2)"})j", "p00=1.0"},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"Ry0(1000001pi/3) CNOT01"})j",
             "p00=0.75 p11=0.25 concurrence=0.866025403784"},
        // The rotation of a gate list.
        Case{"gate_rotation_axis", R"j({"gates":"H"})j",
             "angle=3.14159265359 angle_deg=180.0 nx=0.707106781187 ny=0.0 nz=0.707106781187"},
        Case{"gate_rotation_axis", R"j({"gates":"S"})j", "angle=1.57079632679 angle_deg=90.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"T"})j", "angle=0.785398163397 angle_deg=45.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Sdg"})j", "angle=1.57079632679 angle_deg=90.0 nx=0.0 ny=0.0 nz=-1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"H S"})j",
             "angle=2.09439510239 angle_deg=120.0 nx=-0.57735026919 ny=-0.57735026919 nz=-0.57735026919"},
        Case{"gate_rotation_axis", R"j({"gates":"H T"})j",
             "angle=2.59356424597 angle_deg=148.60028519 nx=-0.678598344546 ny=-0.281084637715 nz=-0.678598344546"},
        Case{"gate_rotation_axis", R"j({"gates":"Ry(pi/3) Rz(pi/5)"})j",
             "angle=1.20599602365 angle_deg=69.0984822648 nx=-0.272446837798 ny=0.838505147447 nz=0.471891765428"},
        Case{"gate_rotation_axis", R"j({"gates":"X"})j", "angle=3.14159265359 angle_deg=180.0 nx=1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Y"})j", "angle=3.14159265359 angle_deg=180.0 nx=0.0 ny=1.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Z"})j", "angle=3.14159265359 angle_deg=180.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"S S"})j", "angle=3.14159265359 angle_deg=180.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"X Y"})j", "angle=3.14159265359 angle_deg=180.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"P(pi)"})j", "angle=3.14159265359 angle_deg=180.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rz(pi)"})j", "angle=3.14159265359 angle_deg=180.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"I"})j", "angle=0.0 angle_deg=0.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"H H"})j", "angle=0.0 angle_deg=0.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"T T T T T T T T"})j", "angle=0.0 angle_deg=0.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(2pi)"})j", "angle=0.0 angle_deg=0.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(pi/2)"})j", "angle=1.57079632679 angle_deg=90.0 nx=1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(-pi/2)"})j",
             "angle=1.57079632679 angle_deg=90.0 nx=-1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(3pi/2)"})j",
             "angle=1.57079632679 angle_deg=90.0 nx=-1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(pi)"})j", "angle=3.14159265359 angle_deg=180.0 nx=1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(1000001pi/2)"})j",
             "angle=1.57079632679 angle_deg=90.0 nx=1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(-pi)"})j", "angle=3.14159265359 angle_deg=180.0 nx=1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(3.1415926535)"})j",
             "angle=3.1415926535 angle_deg=179.999999995 nx=1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(-3.1415926535)"})j",
             "angle=3.1415926535 angle_deg=179.999999995 nx=1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(3.14159)"})j",
             "angle=3.14159 angle_deg=179.999847961 nx=1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rx(-3.14159)"})j",
             "angle=3.14159 angle_deg=179.999847961 nx=-1.0 ny=0.0 nz=0.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rz(0.000000000001)"})j",
             "angle=0.0 angle_deg=0.0 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rz(0.000000000002)"})j",
             "angle=2e-12 angle_deg=1.14591559026e-10 nx=0.0 ny=0.0 nz=1.0"},
        Case{"gate_rotation_axis", R"j({"gates":"Rz(0.00000000001)"})j",
             "angle=1e-11 angle_deg=5.72957795131e-10 nx=0.0 ny=0.0 nz=1.0"}));

// Gate lists that read like "H X".
TEST(SingleQubitCircuit, SeparatorsAndBlanksBeforeAnAngle) {
  // The whole answers are compared, not just the values, so nothing in an answer may depend on how
  // the list was spaced. A comma with blanks on either side counts as one separator; two commas do
  // not, as the refusal of "H,,X" shows.
  const std::string want = solve(request("single_qubit_circuit", gates_inputs("H X", "0"))).dump();
  for (const char* text : {"H,X", "H , X", "H, X", "H\nX", "H\tX"})
    EXPECT_EQ(solve(request("single_qubit_circuit", gates_inputs(text, "0"))).dump(), want) << text;
  EXPECT_EQ(solve(request("single_qubit_circuit", gates_inputs("Rx (pi/2)", "0"))).dump(),
            solve(request("single_qubit_circuit", gates_inputs("Rx(pi/2)", "0"))).dump());
  // One comma at the end is accepted as a separator with nothing after it. A comma at the front is
  // refused, as ",H0" shows in the refused cases.
  EXPECT_EQ(solve(request("single_qubit_circuit", gates_inputs("H,", "0"))).dump(),
            solve(request("single_qubit_circuit", gates_inputs("H", "0"))).dump());
  EXPECT_EQ(solve(request("single_qubit_circuit", gates_inputs("\u017f" "dg", "0"))).dump(),
            solve(request("single_qubit_circuit", gates_inputs("Sdg", "0"))).dump());
}

// A reader's refusal has the procedure's title in front, while the engine's refusals begin with
// the input's name, as in "gates: needs at least 1 entries". An unreadable gate is quoted from
// where reading stopped, at most 12 characters and not bytes: after the Q come 11 Greek letters
// and the twelfth is dropped. "H()" is refused for having brackets at all, "Rx()" for an empty
// angle.
INSTANTIATE_TEST_SUITE_P(
    QuantumGates, Refused,
    testing::Values(
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"H Q"})j",
             "State of a qubit after a sequence of gates: cannot read the gate at 'Q'."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"H X Y Z S T Q R S T U V W X"})j",
             "State of a qubit after a sequence of gates: cannot read the gate at 'Q R S T U V '."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"SX"})j",
             "State of a qubit after a sequence of gates: cannot read the gate at 'SX'."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"HX"})j",
             "State of a qubit after a sequence of gates: cannot read the gate at 'HX'."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"H,,X"})j",
             "State of a qubit after a sequence of gates: cannot read the gate at ',X'."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"Rx(pi/2)H"})j",
             "State of a qubit after a sequence of gates: cannot read the gate at 'Rx(pi/2)H'."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"Rx"})j",
             "State of a qubit after a sequence of gates: RX needs an angle, e.g. RX(pi/2)."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"p"})j",
             "State of a qubit after a sequence of gates: P needs an angle, e.g. P(pi/2)."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"H(0.5)"})j",
             "State of a qubit after a sequence of gates: H takes no angle."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"H()"})j",
             "State of a qubit after a sequence of gates: H takes no angle."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"Rx()"})j",
             "State of a qubit after a sequence of gates: cannot read the angle '' (write e.g. 0.5, pi/4, -3pi/2)."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"Rz(PI/2)"})j",
             "State of a qubit after a sequence of gates: cannot read the angle 'PI/2' (write e.g. 0.5, pi/4, "
             "-3pi/2)."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"   "})j",
             "State of a qubit after a sequence of gates: give at least one gate (H, X, Y, Z, S, Sdg, T, Tdg, Rx(t), "
             "Ry(t), Rz(t), P(t))."},
        Case{"single_qubit_circuit", R"j({"start":"0","gates":"\u0130"})j",
             "State of a qubit after a sequence of gates: cannot read the gate at '\u0130'."},
        // Characters of several bytes before the fault and in its quote.
        Case{"single_qubit_circuit",
             R"j({"start":"0","gates":"\u017fdg Rz(\u03c0/2) Q\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7)j"
             R"j(\u03b8\u03b9\u03ba\u03bb\u03bc"})j",
             "State of a qubit after a sequence of gates: cannot read the gate at "
             "'Q\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9\u03ba\u03bb'."},
        // Refused by the engine before the body runs.
        Case{"single_qubit_circuit", R"j({"start":"0","gates":""})j", "gates: needs at least 1 entries, got 0."},
        Case{"single_qubit_circuit", R"j({"start":"2","gates":"H"})j", "start: one of 0, 1, +, -, +i, -i; got '2'."},
        Case{"two_qubit_circuit", R"j({"start":"2","gates":"H0"})j", "start: one of 00, 01, 10, 11; got '2'."},
        // Two qubits.
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H2"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'H2'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0X1"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'H0X1'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0,,X1"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at ',X1'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":",H0"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at ',H0'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H 0"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'H 0'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"CNOT00"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'CNOT00'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"CNOT 01"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'CNOT 01'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"CZ01"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'CZ01'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"SWAP10"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'SWAP10'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0 this is not a gate"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'this is not '."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"Rz0(pi/2"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the gate at 'Rz0(pi/2'."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"Rx0"})j",
             "Two-qubit circuit: probabilities and entanglement: RX needs an angle, e.g. RX0(pi/2)."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"p1"})j",
             "Two-qubit circuit: probabilities and entanglement: P needs an angle, e.g. P1(pi/2)."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"H0(pi)"})j",
             "Two-qubit circuit: probabilities and entanglement: H takes no angle."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"h0()"})j",
             "Two-qubit circuit: probabilities and entanglement: H takes no angle."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"Sdg1(0)"})j",
             "Two-qubit circuit: probabilities and entanglement: SDG takes no angle."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":"Rz0()"})j",
             "Two-qubit circuit: probabilities and entanglement: cannot read the angle '' (write e.g. 0.5, pi/4, "
             "-3pi/2)."},
        Case{"two_qubit_circuit", R"j({"start":"00","gates":" \t "})j",
             "Two-qubit circuit: probabilities and entanglement: give at least one gate (H0, X1, Rz0(pi/2), CNOT01, "
             "CNOT10, CZ, SWAP, ...)."},
        // The rotation.
        Case{"gate_rotation_axis", R"j({"gates":"Rx"})j",
             "Bloch-sphere rotation of a single-qubit gate sequence: RX needs an angle, e.g. RX(pi/2)."},
        Case{"gate_rotation_axis", R"j({"gates":"  "})j",
             "Bloch-sphere rotation of a single-qubit gate sequence: give at least one gate (H, X, Y, Z, S, Sdg, T, "
             "Tdg, Rx(t), Ry(t), Rz(t), P(t))."}));

// Long texts: the gate limit, far unreadable places and long angle texts.
TEST(QuantumGateLists, LongTexts) {
  struct Long {
    const char* key;
    std::string gates;
    std::string message;
  };
  // The lengths keep each text under the 4000 characters that solve allows, so the reader and not
  // the engine answers. Long runs of blanks ahead of an "x" are the worst case for a pattern that
  // can share blanks out in many ways. b199 and b198 are what remains of a quote of 200 characters
  // after the opening quote, and after the quote and the "2".
  const std::string b3000(3000, ' '), b1900(1900, ' '), b199(199, ' '), b198(198, ' ');
  const std::vector<Long> cases = {
      {"single_qubit_circuit", repeated("H ", 501), std::string(kSingle) + "at most 500 gates."},
      {"single_qubit_circuit", repeated("H ", 500) + "Q", std::string(kSingle) + "cannot read the gate at 'Q'."},
      {"single_qubit_circuit", "H Q" + std::string(3990, ' ') + "Q",
       std::string(kSingle) + "cannot read the gate at 'Q           '."},
      // An angle text is quoted as every request text is: its first 200
      // characters (the opening quote one of them) and "…".
      {"single_qubit_circuit", "Rx(" + b3000 + "x)", std::string(kSingle) + "cannot read the angle '" + b199 + "…" + kAngleHint},
      {"single_qubit_circuit", "Rx(2" + b1900 + "*" + b1900 + "x)",
       std::string(kSingle) + "cannot read the angle '2" + b198 + "…" + kAngleHint},
      {"two_qubit_circuit", repeated("H0 ", 501), std::string(kPair) + "at most 500 gates."},
      {"two_qubit_circuit", repeated("H0 ", 500) + "Q", std::string(kPair) + "cannot read the gate at 'Q'."},
      {"two_qubit_circuit", "Rz0(" + b3000 + "x)", std::string(kPair) + "cannot read the angle '" + b199 + "…" + kAngleHint},
      {"gate_rotation_axis", repeated("H ", 501), std::string(kRotation) + "at most 500 gates."},
      {"single_qubit_circuit", "Rx(1" + std::string(400, '0') + ")",
       std::string(kSingle) + "the angle '1" + std::string(198, '0') +
           "… is beyond the range of numbers this program computes with (about 1.8e308)."},
  };
  for (const Long& c : cases) {
    // The start has to suit the procedure: two digits for a pair, one for a single qubit, and none
    // for the rotation, where gates_inputs then leaves the member out.
    std::string start = std::string(c.key) == "two_qubit_circuit" ? "00" : std::string(c.key) == "single_qubit_circuit" ? "0" : "";
    ov::Json a = solve(request(c.key, gates_inputs(c.gates, start)));
    // The failure output gives the length of the list in place of its text, which can run to
    // almost 4000 characters.
    EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << c.key << " " << c.gates.size();
    EXPECT_EQ(message(a), c.message) << c.key << " " << c.gates.size();
  }
  // Exactly 500 gates read, and a long valid angle text reads.
  EXPECT_EQ(solve(request("single_qubit_circuit", gates_inputs(repeated("H ", 500), "0"))).find("outcome")->as_string(),
            "SOLVED");
  EXPECT_EQ(solve(request("two_qubit_circuit", gates_inputs(repeated("H0 ", 500), "00"))).find("outcome")->as_string(),
            "SOLVED");
  // With 1990 blanks on both sides the text has 3 + 1990 + 4 + 1990 + 1 = 3988 characters, just
  // inside the input limit of 4000. Its answer must equal that of the short form in full.
  const std::string b1990(1990, ' ');
  EXPECT_EQ(solve(request("gate_rotation_axis", gates_inputs("Rx(" + b1990 + "pi/2" + b1990 + ")"))).dump(),
            solve(request("gate_rotation_axis", gates_inputs("Rx(pi/2)"))).dump());
}

// An angle that names no number is refused as unreadable in every language,
// wherever it stands in the list.
TEST(QuantumGateLists, AnglesThatNameNoNumberAreUnreadable) {
  const std::string huge = std::string("1").append(400, '0');
  // Both numbers overflow to infinity, so the quotient is NaN, not infinity, and gets the
  // unreadable message instead of the one about range. The text has 803 characters, which is why
  // the expected messages go through quoted().
  const std::string nan = huge + "/" + huge;
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      {"single_qubit_circuit", "0", "Rx(pi/0)", std::string(kSingle) + "cannot read the angle 'pi/0'" + kAngleHint},
      {"single_qubit_circuit", "0", "H, Rz(1/0)", std::string(kSingle) + "cannot read the angle '1/0'" + kAngleHint},
      {"single_qubit_circuit", "0", "P(" + nan + ") Q",
       std::string(kSingle) + "cannot read the angle " + quoted(nan) + kAngleHint},
      {"two_qubit_circuit", "00", "Rx0(pi/0)", std::string(kPair) + "cannot read the angle 'pi/0'" + kAngleHint},
      {"two_qubit_circuit", "00", "H0 CNOT01 Rz1(-3pi / 0.0)",
       std::string(kPair) + "cannot read the angle '-3pi / 0.0'" + kAngleHint},
      {"two_qubit_circuit", "00", "P1(" + nan + ")",
       std::string(kPair) + "cannot read the angle " + quoted(nan) + kAngleHint},
      {"gate_rotation_axis", "", "Ry(0/0)", std::string(kRotation) + "cannot read the angle '0/0'" + kAngleHint},
      // Before the count of a list that is too long.
      {"two_qubit_circuit", "00", "Rx0(pi/0) " + repeated("H0 ", 500),
       std::string(kPair) + "cannot read the angle 'pi/0'" + kAngleHint},
  };
  // The outcome is checked along with the message: such an angle counts as the user's input at
  // fault, and must neither be solved with NaN values nor end as an internal error. In the "P(...)
  // Q" case the first fault from the left is the one reported.
  for (const auto& [key, start, gates, want] : cases) {
    ov::Json a = solve(request(key, gates_inputs(gates, start)));
    EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << gates;
    EXPECT_EQ(message(a), want) << gates;
  }
}

TEST(QuantumGateLists, EngineRefusalsAndInternalErrors) {
  // The engine counts characters as entries and refuses before the reader runs. Otherwise the run
  // of H would be refused as an unreadable gate.
  ov::Json too_long = solve(request("single_qubit_circuit", gates_inputs(std::string(4001, 'H'), "0")));
  EXPECT_EQ(message(too_long), "gates: allows at most 4000 entries, got 4001.");
  ov::Json missing = solve(request("single_qubit_circuit", R"j({"start":"0"})j"));
  EXPECT_EQ(missing.find("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_EQ(message(missing),
            "single_qubit_circuit needs gates (gates applied left to right, e.g. 'H T Rz(pi/2) X'). Example: "
            "solve('single_qubit_circuit', start='0', gates='H').");
  // The full text pins the order of the members as well as their content. A refusal has a null
  // unit and still names p0 as solved_for, whereas the solved rotation below does carry its unit.
  ov::Json refused = solve(request("single_qubit_circuit", gates_inputs("H Q", "0")));
  EXPECT_EQ(refused.dump(),
            R"({"outcome":"INVALID_INPUT","message":"State of a qubit after a sequence of gates: cannot read the gate )"
            R"(at 'Q'.","value":null,"unit":null,"solved_for":"p0"})");
  ov::Json rotation = solve(request("gate_rotation_axis", gates_inputs("H")));
  EXPECT_EQ(rotation.find("unit")->as_string(), "rad");
}

// ---- Work and threads -------------------------------------------------------------------

std::uint64_t work_of(const std::string& gates) {
  // WORK_COUNT runs on from call to call, so the work of one list is a difference of two readings.
  // The body is called directly, which keeps the work of reading the request and of dispatch out
  // of the figure.
  const std::uint64_t before = ov::WORK_COUNT;
  ov::PyResult r = brellan::single_qubit_circuit_body(ov::value_from_str("0"), ov::value_from_str(gates),
                                                      Value::from_bool(false));
  EXPECT_TRUE(r.ok());
  return ov::WORK_COUNT - before;
}

TEST(QuantumGateLists, WorkGrowsWithTheGatesAndStopsAtTheCeiling) {
  // The lists differ by 499 gates, so the bound asks for at least 6 units of work per further
  // gate, 2994 in total. Without work that grows with the list, the budgets below would not stop
  // the long one.
  const std::uint64_t one = work_of("Rz(1)");
  const std::uint64_t many = work_of(repeated("Rz(1) ", 500));
  EXPECT_GE(many - one, 6u * 499u);
  {
    // Half of the measured work is bound to run out part of the way through this same list. The
    // two budgets stand in blocks of their own so that the first is gone before the second is
    // made.
    ov::WorkBudget budget(many / 2);
    ov::PyResult r = brellan::single_qubit_circuit_body(
        ov::value_from_str("0"), ov::value_from_str(repeated("Rz(1) ", 500)), Value::from_bool(false));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ov::PyErrorKind::Unsupported);
    EXPECT_EQ(r.error().message, "work limit");
  }
  {
    // The same stop seen through solve is an internal error and not INVALID_INPUT, because the
    // list itself is sound and the fault does not lie with the user.
    ov::WorkBudget budget(many / 2);
    ov::Json a = solve(request("single_qubit_circuit", gates_inputs(repeated("Rz(1) ", 500), "0")));
    EXPECT_EQ(a.find("outcome")->as_string(), "INTERNAL_ERROR");
  }
}

TEST(QuantumGateLists, EightThreadsAnswerAsOne) {
  // One request for each procedure, mixing fixed gates, angle gates and two-qubit gates. The fixed
  // table is checked above to be the same Dict within one thread, so answers must not depend on
  // which thread's table was used.
  const std::vector<std::string> requests = {
      request("single_qubit_circuit", R"j({"start":"0","gates":"H T H Rz(pi/3) Sdg"})j"),
      request("two_qubit_circuit", R"j({"start":"00","gates":"H0 Ry1(pi/5) CNOT01 CZ SWAP"})j"),
      request("gate_rotation_axis", R"j({"gates":"H T Rx(0.3)"})j"),
  };
  expect_threads_answer_as_one(requests, 20);
}

}  // namespace
