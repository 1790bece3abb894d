// The gate-list readers: one anchored token match per gate, left to right,
// and the angle reader they share.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "brellan/shared/exact.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_count.h"
#include "brellan/qubits/gates_ops.h"
#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/core/request_value.h"
#include "engine/script/re.h"

namespace brellan {

namespace {

using gates::call;
using gates::is_none;

constexpr std::size_t kMaxGates = 500;
constexpr std::string_view kGiveSingle =
    "give at least one gate (H, X, Y, Z, S, Sdg, T, Tdg, Rx(t), Ry(t), Rz(t), P(t))";
constexpr std::string_view kGivePair = "give at least one gate (H0, X1, Rz0(pi/2), CNOT01, CNOT10, CZ, SWAP, ...)";

ov::PyResult compile(std::string_view text, std::int64_t flags) {
  return ov::re_compile_value(ov::value_from_str(text), flags);
}

// m.group(k).
Term group(const Term& m, int k) { return call(m, "group", {k}); }

// Fails the running body with the Value error of the message.
void refuse(const std::string& message) {
  if (!Body::halted()) Body::fail(ov::err_value(message));
}

// x.upper().
Term upper(const Term& x) { return call(x, "upper", {}); }

// The text of a Str value.
std::string text_of(const Term& s) { return s.ok() && s.value().is_str() ? s.value().as_str() : std::string(); }

// The canonical name a Str holds (one the patterns admit, upper-cased).
GateName name_of(const Term& name) {
  const std::string text = text_of(name);
  for (std::size_t i = 0; i < std::size(kGateNames); ++i)
    if (text == kGateNames[i]) return static_cast<GateName>(i);
  return GateName::I;
}

bool takes_angle(GateName name) {
  return name == GateName::RX || name == GateName::RY || name == GateName::RZ || name == GateName::P;
}

// The stripped text, or the refusal `give` when it is not a Str or blank.
Term stripped(const Term& gates, std::string_view give) {
  if (!gates.ok()) return gates;
  if (!gates.value().is_str()) {
    refuse(std::string(give));
    return Term::stand_in();
  }
  Term s = call(gates, "strip", {});
  if (s.ok() && s.value().as_str().empty()) refuse(std::string(give));
  return s;
}

// Where the token match m ends, in bytes.
std::size_t token_end(const Term& m) { return m.value().match().spans[0].end; }

// The token at byte offset `at` of s, or the refusal quoting the next 12
// characters. The position is kept in bytes from token to token, so a long
// list reads in time linear in its length; the refusal charges the one
// addition (the position plus 12) that finding its end in characters costs.
Term token_at(const ov::PyResult& pattern, const Term& s, std::size_t at, bool valid_utf8) {
  if (!pattern.ok()) return Term(pattern);
  const ov::CompiledPattern& p = pattern.value().pattern();
  Term m = notation::apply([&] { return ov::re_match_from_byte(p, s.value(), at, valid_utf8); });
  if (Body::halted()) return m;
  if (is_none(m) || token_end(m) == at) {
    if (!charge_operations(1)) return Term::stand_in();
    const std::string_view rest = std::string_view(s.value().as_str()).substr(at);
    const ov::Value next = ov::value_from_str(rest.substr(0, ov::uni::byte_offset(rest, 12)));
    refuse("cannot read the gate at " + ov::value_repr(next));
    return Term::stand_in();
  }
  return m;
}

// Reads a whole list: each token's match goes to `read`, which appends its
// gate; the count is tested once the whole text has been read, so a fault
// anywhere is reported before it. A list that the plain scan finds sound
// and too long is refused before it is read. Each token's test of the
// position against the length is charged as one comparison.
template <class Read>
std::vector<Gate> read_list(const Term& gates, const ov::PyResult& pattern, GateLanguage language,
                            std::string_view give, Read read) {
  std::vector<Gate> out;
  Term s = stripped(gates, give);
  if (Body::halted()) return out;
  const std::string_view text = s.value().as_str();
  const std::optional<std::size_t> counted = count_sound_gates(text, language);
  if (counted && *counted > kMaxGates) {
    refuse("at most 500 gates");
    return out;
  }
  const bool valid_utf8 = ov::uni::valid_utf8(text);
  std::size_t at = 0;
  while (!Body::halted() && charge_operations(1) && at < text.size()) {
    Term m = token_at(pattern, s, at, valid_utf8);
    read(m, out);
    if (Body::halted()) break;
    at = token_end(m);
  }
  if (out.size() > kMaxGates) refuse("at most 500 gates");
  return out;
}

// The angle pattern's match of the whole text: None when it does not match.
Term angle_match(const Term& text) {
  const ov::PyResult& pattern = angle_pattern();
  if (!pattern.ok()) return Term(pattern);
  return call(Term(pattern.value()), "fullmatch", {text});
}

// A group of the angle's match that matched: its text; empty otherwise.
std::string matched_text(const Term& m, int k) {
  Term g = group(m, k);
  return is_none(g) ? std::string() : text_of(g);
}

// The parts of an angle text: its sign, its number and its denominator as
// written (empty where it has none), and whether it has pi.
struct AngleParts {
  bool minus = false;
  std::string number;
  bool pi = false;
  std::string denominator;
};

// The double of a number of the angle language (digits with a point).
double double_of(const std::string& text) { return ov::parse_decimal(text).value_or(0.0); }

// The angle's parts from its match, or the refusal naming the text. The
// text is refused on the doubles of its numbers: the number (1 without
// one), times pi when the text has pi, over the denominator, where the
// denominator reads as zero or the quotient as NaN (an angle of no number),
// or the angle as infinite (too large to hold).
AngleParts read_angle_parts(const Term& m, const Term& text) {
  AngleParts parts;
  if (Body::halted()) return parts;
  const bool matched = !is_none(m);
  if (matched) {
    parts.number = matched_text(m, 2);
    parts.pi = !is_none(group(m, 3));
  }
  // The text as every message quotes a request's text, cut when long.
  const std::string quoted = ov::cut_quoted(ov::value_repr(text.value()));
  const std::string unreadable = "cannot read the angle " + quoted + " (write e.g. 0.5, pi/4, -3pi/2)";
  if (!matched || (parts.number.empty() && !parts.pi)) refuse(unreadable);
  if (Body::halted()) return parts;
  parts.denominator = matched_text(m, 4);
  parts.minus = matched_text(m, 1) == "-";
  double v = parts.number.empty() ? 1.0 : double_of(parts.number);
  if (parts.pi) v *= std::numbers::pi;
  if (!parts.denominator.empty()) {
    const double d = double_of(parts.denominator);
    if (d == 0.0) refuse(unreadable);
    v /= d;
  }
  if (std::isnan(v)) refuse(unreadable);
  if (std::isinf(v))
    refuse("the angle " + quoted + " is beyond the range of numbers this program computes with (about 1.8e308)");
  return parts;
}

// The radians the parts write: the number, times pi, over the denominator,
// negated for a "-"; on doubles the runtime's float of each number, so that
// the angle is the double the steps hold.
Term radians(const AngleParts& parts) {
  if (Body::halted()) return Term::stand_in();
  Term v = parts.number.empty() ? Term(1) : decimal(parts.number);
  if (parts.pi) v = v * PI;
  if (!parts.denominator.empty()) v = v / decimal(parts.denominator);
  return parts.minus ? Term(-v) : v;
}

// The multiple of pi the parts write, as an exact fraction: the number (1
// without one) over the denominator, negated for a "-"; None where the text
// has no pi.
Term half_turns(const AngleParts& parts) {
  if (Body::halted() || !parts.pi) return Term();
  Term q = parts.number.empty() ? Term(1) : Term(exact::fraction(Term(ov::value_from_str(parts.number))));
  if (!parts.denominator.empty()) q = q / exact::fraction(Term(ov::value_from_str(parts.denominator)));
  return parts.minus ? Term(-q) : q;
}

// The angle of an angle text, or its refusal.
Term angle_of(const Term& text) { return radians(read_angle_parts(angle_match(text), text)); }

// The gate named `name` on `qubit`, with its angle text (None without
// parentheses): its angle read for an angle gate, which needs one; a fixed
// gate takes none. `digit` is the qubit as written, "" in the one-qubit
// language.
Gate one_qubit_gate(const Term& name, const Term& angle_text, int qubit, const std::string& digit) {
  Gate g{name_of(name), qubit, 0, Term(), Term()};
  if (Body::halted()) return g;
  const std::string n = text_of(name);
  if (!takes_angle(g.name)) {
    if (!is_none(angle_text)) refuse(n + " takes no angle");
    return g;
  }
  if (is_none(angle_text)) {
    refuse(n + " needs an angle, e.g. " + n + digit + "(pi/2)");
    return g;
  }
  const AngleParts parts = read_angle_parts(angle_match(angle_text), angle_text);
  g.angle = radians(parts);
  g.turns = half_turns(parts);
  return g;
}

// A new Tuple of the fields.
Term record(std::initializer_list<Term> fields) { return gates::tuple_of(fields); }

// The matrix of a gate as the runtime's values: the fixed gates' table, or
// the angle gate's matrix of its angle.
Term runtime_matrix(const Gate& g) {
  Term name(literal_str(kGateNames[static_cast<int>(g.name)]));
  if (!takes_angle(g.name)) return item(Term(fixed_gates()), name);
  return notation::apply([&] { return gate_matrix(name.value(), g.angle.value()); });
}

// A gate list as the runtime's List of steps or records.
template <class Step>
ov::PyResult runtime_list(const std::vector<Gate>& read, Step step) {
  if (Body::halted()) return Body::first_error();
  std::vector<ov::Value> steps = ov::item_buffers::take(read.size());
  for (const Gate& g : read) {
    Term s = step(g);
    if (Body::halted()) return Body::first_error();
    steps.push_back(std::move(s).result().value());
  }
  return ov::list_from_vec(std::move(steps));
}

// The angle of a step: the gate's angle, or None.
Term step_angle(const Gate& g) { return takes_angle(g.name) ? g.angle : Term(); }

}  // namespace

const ov::PyResult& gate_pattern() {
  static thread_local const ov::PyResult pattern = compile(kGatePatternText, ov::kReIgnoreCase);
  return pattern;
}

const ov::PyResult& pair_gate_pattern() {
  static thread_local const ov::PyResult pattern = compile(kPairGatePatternText, ov::kReIgnoreCase);
  return pattern;
}

const ov::PyResult& angle_pattern() {
  static thread_local const ov::PyResult pattern = compile(kAnglePatternText, 0);
  return pattern;
}

ov::PyResult parse_angle(const ov::Value& text_value) {
  Body body;
  return as_result(angle_of(Term(text_value)));
}

std::vector<Gate> read_gates_single(const Term& gates) {
  return read_list(gates, gate_pattern(), GateLanguage::Single, kGiveSingle,
                   [](const Term& m, std::vector<Gate>& out) {
    if (Body::halted()) return;
    out.push_back(one_qubit_gate(upper(group(m, 1)), group(m, 2), 0, ""));
  });
}

std::vector<Gate> read_gates_pair(const Term& gates) {
  return read_list(gates, pair_gate_pattern(), GateLanguage::Pair, kGivePair,
                   [](const Term& m, std::vector<Gate>& out) {
    if (Body::halted()) return;
    if (holds(group(m, 1))) {
      const std::string digits = matched_text(m, 2);
      out.push_back(Gate{GateName::CNOT, digits[0] - '0', digits[1] - '0', Term(), Term()});
    } else if (holds(group(m, 3))) {
      out.push_back(Gate{GateName::CZ, 0, 1, Term(), Term()});
    } else if (holds(group(m, 4))) {
      out.push_back(Gate{GateName::SWAP, 0, 1, Term(), Term()});
    } else {
      const std::string digit = matched_text(m, 6);
      out.push_back(one_qubit_gate(upper(group(m, 5)), group(m, 7), digit[0] - '0', digit));
    }
  });
}

ov::PyResult parse_gates_single(const ov::Value& gates_value) {
  Body body;
  const std::vector<Gate> read = read_gates_single(Term(gates_value));
  return runtime_list(read, [](const Gate& g) {
    return record({Term(literal_str(kGateNames[static_cast<int>(g.name)])), step_angle(g), runtime_matrix(g)});
  });
}

ov::PyResult parse_gates_pair(const ov::Value& gates_value) {
  Body body;
  const std::vector<Gate> read = read_gates_pair(Term(gates_value));
  return runtime_list(read, [](const Gate& g) {
    Term name(literal_str(kGateNames[static_cast<int>(g.name)]));
    switch (g.name) {
      case GateName::CNOT: return record({name, g.qubit, g.target});
      case GateName::CZ:
      case GateName::SWAP: return record({name, 0, 1});
      default: return record({name, g.qubit, step_angle(g), runtime_matrix(g)});
    }
  });
}

}  // namespace brellan
