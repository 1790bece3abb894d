// The fixed patterns of the engine and the model (edge lists, gate lists,
// angles, the expression reader's rewriting) must stay far inside the search
// limits on their longest legal inputs. Each search those readers make is
// repeated here with the engine directly to find the smallest limits it needs.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/unicode.h"
#include "engine/script/notation.h"
#include "engine/script/re.h"

namespace ov {
namespace {

// Takes the whitespace after a separator but not before it, and each separator splits on its own,
// so ";;" leaves an empty piece between.
constexpr const char* kSeparator = "[;,]\\s*";
// Groups 1 and 2 are the node names, which cannot contain whitespace, a hyphen or an en dash;
// group 3 is an optional weight set off by whitespace. "x – y −1.5" gives x, y and −1.5.
constexpr const char* kDashForm =
    "\\s*([^\\s\\-–]+)\\s*[-–]\\s*([^\\s\\-–]+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
// Names here are any run without whitespace, dashes included, so this form is tried after the dash
// form has failed. "node1 node2 2.5e-3" has no dash between its names and is read here.
constexpr const char* kSpaceForm = "\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
// Group 1 is the gate and group 2 the text between the parentheses. The ending needs a comma,
// whitespace or the end of the text, so "HX" is not read as H. In "H X" the greedy \s* first takes
// the space, then gives it back for the ending to match.
constexpr const char* kGate = "\\s*(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)(?:\\s*\\(([^)]*)\\))?\\s*(?:,|\\s|$)";
// The groups are sign, number, pi and divisor: "-3 * π / 2" gives -, 3, π and 2. Every part is
// optional, so an empty text matches as well.
constexpr const char* kAngle =
    "\\s*([-+]?)\\s*(\\d+(?:\\.\\d*)?|\\.\\d+)?\\s*\\*?\\s*(pi|π)?\\s*(?:/\\s*(\\d+(?:\\.\\d*)?))?\\s*";
// Groups 1 and 2 hold CNOT or CX with its two digits, 3 is CZ, 4 is SWAP, and 5 to 7 are a
// one-qubit gate, its digit and its angle. "Rz1(pi/2)" fills 5 to 7 with Rz, 1 and pi/2.
constexpr const char* kPairGate =
    "\\s*(?:(CNOT|CX)(01|10)|(CZ)|(SWAP)|(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)([01])(?:\\s*\\(([^)]*)\\))?)\\s*"
    "(?:,|\\s|$)";

// The largest limits any recorded search needed.
struct Needs {
  // The two maxima are kept apart and may come from different searches.
  std::uint32_t match = 0;
  std::uint32_t depth = 0;
};

// Runs one search under the given limits and tells whether it ended without hitting one. Finding
// no match counts as passing, since the cost is measured and not the answer. The start is a byte
// offset, as PCRE2 works in 8-bit units here.
bool passes(const RegexCode& code, std::string_view text, std::size_t start, std::uint32_t options,
            std::uint32_t match_limit, std::uint32_t depth_limit) {
  pcre2_match_context* mc = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(mc, match_limit);
  pcre2_set_depth_limit(mc, depth_limit);
  // The heap limit stays at the engine's own value; it is not searched for, but running into it
  // counts as a failure.
  pcre2_set_heap_limit(mc, kRegexHeapLimitKib);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code.get(), nullptr);
  int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, options, md, mc);
  pcre2_match_data_free(md);
  pcre2_match_context_free(mc);
  return rc != PCRE2_ERROR_MATCHLIMIT && rc != PCRE2_ERROR_DEPTHLIMIT && rc != PCRE2_ERROR_HEAPLIMIT;
}

// Smallest limit (match or depth) with which the search completes.
std::uint32_t smallest(const RegexCode& code, std::string_view text, std::size_t start, std::uint32_t options,
                       bool depth) {
  std::uint32_t lo = 1;
  std::uint32_t hi = depth ? kRegexDepthLimit : kRegexMatchLimit;
  auto ok = [&](std::uint32_t v) {
    return depth ? passes(code, text, start, options, kRegexMatchLimit, v)
                 : passes(code, text, start, options, v, kRegexDepthLimit);
  };
  // If even the engine's limit is too small, the value one above it is returned, which then fails
  // the margin check.
  if (!ok(hi)) return hi + 1;
  // Bisection: hi always passes and everything below lo fails. With a need of 3 and hi at 8, mid
  // is 4 (passes), 2 (fails), then 3 (passes), and lo and hi meet at 3.
  while (lo < hi) {
    std::uint32_t mid = lo + (hi - lo) / 2;
    if (ok(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

void probe(Needs& n, const RegexCode& code, std::string_view text, std::size_t start, std::uint32_t options) {
  // Each limit is lowered with the other left at the engine's value, and the larger need is kept
  // across calls.
  n.match = std::max(n.match, smallest(code, text, start, options, false));
  n.depth = std::max(n.depth, smallest(code, text, start, options, true));
}

Rc<CompiledPattern> fixed_pattern(const char* text, std::int64_t flags = 0) {
  auto r = re_compile(text, flags);
  EXPECT_TRUE(r.ok()) << text;
  return r.value();
}

// Repeats whole units up to the given number of characters, not bytes: "x – y −1.5;" counts as 11
// although it takes 15 bytes. The unit must not be empty, or the loop would never end.
std::string repeat_to(std::string_view unit, std::size_t chars) {
  std::string s;
  while (uni::count_chars(s) + uni::count_chars(unit) <= chars) s += unit;
  return s;
}

// The anchored match of a gate reader at character position pos, as the
// readers call it, with the search it makes recorded.
Value gate_match(Needs& n, const CompiledPattern& p, const Value& s, std::int64_t pos) {
  PyResult r = re_match(p, "match", s, pos);
  EXPECT_TRUE(r.ok());
  // Script positions count characters, while PCRE2 wants a byte offset.
  std::size_t start = char_range_to_bytes(s.as_str(), pos);
  // The probe uses the match form at the start of the text and the search form with PCRE2_ANCHORED
  // further on, where the match must begin exactly at start.
  if (start == 0) probe(n, p.match_form, s.as_str(), 0, 0);
  else probe(n, p.search_form, s.as_str(), start, PCRE2_ANCHORED);
  return r.ok() ? r.value() : Value();
}

std::int64_t end_of(const Value& m) {
  PyResult r = match_method(m.match(), "end", {});
  return r.value().as_int();
}

// Reads a gate list the way the gate readers do; every gate must read.
void read_gates(Needs& n, const CompiledPattern& gate, int angle_group, const std::string& text) {
  auto angle = fixed_pattern(kAngle);
  Value s = value_from_str(uni::trim(text));
  const std::int64_t len = static_cast<std::int64_t>(uni::count_chars(s.as_str()));
  std::int64_t pos = 0;
  int gates = 0;
  while (pos < len) {
    Value m = gate_match(n, gate, s, pos);
    ASSERT_TRUE(m.is_match()) << "no gate at " << pos << " of " << text.substr(0, 40);
    // Every match has to move the position forward, which also guarantees that the loop ends.
    ASSERT_GT(end_of(m), pos);
    PyResult a = match_group(m.match(), Value::from_int(angle_group));
    // A gate without parentheses, such as H, leaves its angle group unset and has no angle to
    // read.
    if (a.ok() && a.value().is_str()) {
      PyResult f = re_match(*angle, "fullmatch", a.value(), 0);
      ASSERT_TRUE(f.ok() && f.value().is_match()) << a.value().as_str().substr(0, 40);
      probe(n, angle->fullmatch_form, a.value().as_str(), 0, 0);
    }
    pos = end_of(m);
    ++gates;
  }
  // An empty text would skip the loop and check nothing.
  EXPECT_GT(gates, 0);
}

// The searches of a successive-match operation (split, findall, sub): one
// from the start and one after each match.
void probe_successive(Needs& n, const CompiledPattern& p, std::string_view text) {
  auto matches = re_collect_matches(p, text);
  ASSERT_TRUE(matches.ok());
  probe(n, p.search_form, text, 0, 0);
  for (const MatchSpans& m : matches.value()) {
    // After an empty match the next search starts one byte further, or it would find the same
    // place again. A match over 3 to 5 continues at 5, an empty one at 5 continues at 6, and a
    // start past the end is left out.
    std::size_t next = m[0].end > m[0].start ? m[0].end : m[0].end + 1;
    if (next <= text.size()) probe(n, p.search_form, text, next, 0);
  }
}

// Reads an edge list the way input coercion does; every edge must read.
void read_edges(Needs& n, const std::string& text) {
  auto sep = fixed_pattern(kSeparator);
  auto dash = fixed_pattern(kDashForm);
  auto space = fixed_pattern(kSpaceForm);
  Value t = value_from_str(uni::trim(text));
  probe_successive(n, *sep, t.as_str());
  PyResult pieces = re_split(*sep, t, 0);
  ASSERT_TRUE(pieces.ok());
  int edges = 0;
  for (const Value& piece : pieces.value().list_items()) {
    // Repeated or trailing separators leave blank pieces, which are no edges.
    if (uni::is_blank(piece.as_str())) continue;
    Value trimmed = value_from_str(uni::trim(piece.as_str()));
    PyResult d = re_match(*dash, "fullmatch", trimmed, 0);
    ASSERT_TRUE(d.ok());
    probe(n, dash->fullmatch_form, trimmed.as_str(), 0, 0);
    // The dash form's failed search is recorded too, since a failure can cost more than a match.
    if (d.value().is_none()) {
      PyResult s = re_match(*space, "fullmatch", trimmed, 0);
      ASSERT_TRUE(s.ok());
      probe(n, space->fullmatch_form, trimmed.as_str(), 0, 0);
      ASSERT_TRUE(s.value().is_match()) << trimmed.as_str().substr(0, 40);
    }
    ++edges;
  }
  EXPECT_GT(edges, 0);
}

// Both limits exceed what the fixed patterns need by this factor at least.
constexpr std::uint32_t kMargin = 20;

void expect_well_inside(const Needs& n, const char* what) {
  std::printf("%s: match limit needed %u of %u, depth %u of %u\n", what, n.match, kRegexMatchLimit, n.depth,
              kRegexDepthLimit);
  // The product is taken in 64 bits, so that a large need cannot wrap around and seem small.
  EXPECT_LE(static_cast<std::uint64_t>(n.match) * kMargin, kRegexMatchLimit) << what;
  EXPECT_LE(static_cast<std::uint64_t>(n.depth) * kMargin, kRegexDepthLimit) << what;
}

TEST(ReFixedPatterns, OneQubitGateListsOf4000Characters) {
  // Case is ignored because the lists below also write gates as "Rz" or "sdg"; the 2 passed to
  // read_gates is the angle group of this pattern.
  auto gate = fixed_pattern(kGate, kReIgnoreCase);
  Needs n;
  read_gates(n, *gate, 2, repeat_to("H ", 4000));
  read_gates(n, *gate, 2, repeat_to("Rz(pi/2), ", 4000));
  read_gates(n, *gate, 2, repeat_to("sdg\t rx ( -3 * π / 2 )\n", 4000));
  // The long runs of blanks or digits make the greedy repeats cover nearly the whole text in one
  // search, unlike the short repeated gates above.
  read_gates(n, *gate, 2, "H" + std::string(3998, ' ') + "X");
  read_gates(n, *gate, 2, "Rx(" + std::string(3990, ' ') + "pi/2)");
  read_gates(n, *gate, 2, "Ry(" + std::string(3990, '7') + ".5)");
  read_gates(n, *gate, 2, "P(" + std::string(1000, ' ') + "-" + std::string(1000, ' ') + "3" +
                              std::string(1000, ' ') + "pi" + std::string(980, ' ') + "/ 4)");
  expect_well_inside(n, "one-qubit gates");
}

TEST(ReFixedPatterns, TwoQubitGateListsOf4000Characters) {
  auto gate = fixed_pattern(kPairGate, kReIgnoreCase);
  Needs n;
  // The angle is group 7 in the two-qubit pattern.
  read_gates(n, *gate, 7, repeat_to("CNOT01 ", 4000));
  read_gates(n, *gate, 7, repeat_to("H0, cx10,CZ , swap,Rz1(pi/2)\n", 4000));
  read_gates(n, *gate, 7, "Rx0 (" + std::string(3990, ' ') + "pi)");
  read_gates(n, *gate, 7, "SWAP" + std::string(3990, ' ') + "cz");
  expect_well_inside(n, "two-qubit gates");
}

TEST(ReFixedPatterns, EdgeLists) {
  Needs n;
  read_edges(n, repeat_to("A-B 4; ", 8000));
  read_edges(n, repeat_to("node1 node2 2.5e-3, ", 8000));
  read_edges(n, repeat_to("x – y −1.5;", 8000));
  read_edges(n, std::string(5000, 'A') + "-" + std::string(5000, 'B') + " " + std::string(5000, '9'));
  // Without any dash the first form has to fail on the long text before the space form reads it.
  read_edges(n, std::string(5000, 'A') + std::string(5000, ' ') + std::string(5000, 'B'));
  // Each of the 10000 semicolons is a separator of its own, while in the next text a single
  // separator takes all 10000 spaces.
  read_edges(n, "A-B 4" + std::string(10000, ';') + "C-D 1");
  read_edges(n, "A-B 4;" + std::string(10000, ' ') + "C-D 1");
  expect_well_inside(n, "edge lists");
}

TEST(ReFixedPatterns, ExpressionRewriting) {
  Needs n;
  const std::vector<std::string> texts = {
      repeat_to("sin**2(x)+", 300),       repeat_to("2x**2+3x ", 300),
      repeat_to("(x+1) (x-1)", 300),      repeat_to("arctan ** 12 (t)*", 300),
      std::string(300, '1'),              std::string(299, ' ') + "x",
      repeat_to("2 e5 2e-3 2 E+ ", 300),  repeat_to("abc_def", 300),
  };
  for (const char* pattern :
       {function_power_pattern().c_str(), kLetterRunPattern, kDigitProductPattern, kBracketProductPattern}) {
    auto p = fixed_pattern(pattern);
    // Every pattern runs over every text, including those it does not match, so the cost of failed
    // searches is counted as well.
    for (const std::string& t : texts) probe_successive(n, *p, t);
  }
  expect_well_inside(n, "expression rewriting");
}

}  // namespace
}  // namespace ov
