// The gate-list readers: one anchored token match per gate, left to right,
// and the angle reader they share.
#include <cmath>
#include <optional>
#include <string>

#include "brellan/shared/exact.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_count.h"
#include "brellan/qubits/gates_ops.h"
#include "engine/base/unicode.h"
#include "engine/core/request_value.h"
#include "engine/script/re.h"

namespace brellan {

namespace {

using gates::call;
using gates::is_none;

constexpr int kMaxGates = 500;
constexpr std::string_view kGiveSingle =
    "give at least one gate (H, X, Y, Z, S, Sdg, T, Tdg, Rx(t), Ry(t), Rz(t), P(t))";
constexpr std::string_view kGivePair = "give at least one gate (H0, X1, Rz0(pi/2), CNOT01, CNOT10, CZ, SWAP, ...)";

ov::PyResult compile(std::string_view text, std::int64_t flags) {
  return ov::re_compile_value(ov::value_from_str(text), flags);
}

// m.group(k).
Term group(const Term& m, int k) { return call(m, "group", {k}); }

// The angle gates, which take their angle in parentheses.
bool takes_angle(const Term& name) {
  static thread_local const ov::Value names =
      ov::tuple_from_vec({ov::value_from_str("RX"), ov::value_from_str("RY"), ov::value_from_str("RZ"),
                          ov::value_from_str("P")});
  if (!name.ok()) return false;
  ov::PyResultOf<bool> in = ov::contains(names, name.value());
  return in.ok() && in.value();
}

// Fails the running body with the Value error of the message.
void refuse(const std::string& message) {
  if (!Body::halted()) Body::fail(ov::err_value(message));
}

// x.upper().
Term upper(const Term& x) { return call(x, "upper", {}); }

bool is_nan(const Term& x) { return x.ok() && x.value().is_float() && std::isnan(x.value().as_float()); }
bool is_infinite(const Term& x) { return x.ok() && x.value().is_float() && std::isinf(x.value().as_float()); }

// The text of a Str value.
std::string text_of(const Term& s) { return s.ok() && s.value().is_str() ? s.value().as_str() : std::string(); }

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
// step; the count is tested once the whole text has been read, so a fault
// anywhere is reported before it. A list that the plain scan finds sound
// and too long is refused before it is read. Each token's test of the
// position against the length is charged as one comparison.
template <class Read>
ov::PyResult read_list(const ov::Value& gates_value, const ov::PyResult& pattern, GateLanguage language,
                       std::string_view give, Read read) {
  Body body;
  Term s = stripped(Term(gates_value), give);
  if (Body::halted()) return Body::first_error();
  const std::string_view text = s.value().as_str();
  const std::optional<std::size_t> counted = count_sound_gates(text, language);
  if (counted && *counted > static_cast<std::size_t>(kMaxGates)) {
    refuse("at most 500 gates");
    return Body::first_error();
  }
  Term steps(ov::list_from_vec({}));
  const bool valid_utf8 = ov::uni::valid_utf8(text);
  std::size_t at = 0;
  while (!Body::halted() && charge_operations(1) && at < text.size()) {
    Term m = token_at(pattern, s, at, valid_utf8);
    read(m, steps);
    if (Body::halted()) break;
    at = token_end(m);
  }
  refuse_when(kMaxGates < ov::builtin_len(steps.value()), "at most 500 gates");
  return as_result(steps);
}

// A new Tuple of the fields.
Term record(const std::vector<Term>& fields) {
  return notation::apply([&] {
    std::vector<ov::Value> values = ov::item_buffers::take(fields.size());
    for (const Term& f : fields) values.push_back(f.value());
    return ov::PyResult(ov::tuple_from_vec(std::move(values)));
  });
}

// The angle pattern's match of the whole text: None when it does not match.
Term angle_match(const Term& text) {
  const ov::PyResult& pattern = angle_pattern();
  if (!pattern.ok()) return Term(pattern);
  return call(Term(pattern.value()), "fullmatch", {text});
}

// The radians of an angle text from its match, or the refusal naming the
// text: the number (1.0 without one), times the Float pi when the text has
// pi, over the denominator, negated for a "-".
Term angle_radians(const Term& m, const Term& text) {
  if (Body::halted()) return Term::stand_in();
  Term number = is_none(m) ? Term(ov::Value::none()) : group(m, 2);
  Term pi = is_none(m) ? Term(ov::Value::none()) : group(m, 3);
  // The text as every message quotes a request's text, cut when long.
  const std::string quoted = ov::cut_quoted(ov::value_repr(text.value()));
  const std::string unreadable = "cannot read the angle " + quoted + " (write e.g. 0.5, pi/4, -3pi/2)";
  if (is_none(m) || (is_none(number) && is_none(pi))) refuse(unreadable);
  if (Body::halted()) return Term::stand_in();
  Term v = is_none(number) ? Term(1.0) : Term(ov::builtin_float(number.value()));
  if (!is_none(pi)) v = v * PI;
  Term denominator = group(m, 4);
  if (!Body::halted() && !is_none(denominator)) {
    // A zero denominator (one that reads as zero, too) names no angle.
    Term d(ov::builtin_float(denominator.value()));
    refuse_when(d == 0.0, unreadable);
    if (!Body::halted()) v = v / d;
  }
  // Neither does a quotient of two numbers too large to hold (NaN).
  if (!Body::halted() && is_nan(v)) refuse(unreadable);
  // A number too large to hold is an angle no matrix can be formed from.
  if (!Body::halted() && is_infinite(v))
    refuse("the angle " + quoted + " is beyond the range of numbers this program computes with (about 1.8e308)");
  if (holds(group(m, 1) == "-")) v = -v;
  return v;
}

// The angle a gate's matrix is formed from: theta, the angle as read from
// the match m, except for a multiple of pi of two turns or more. Every gate
// matrix repeats after two turns, so that one is taken modulo two turns on
// the exact fraction its text writes before pi enters; pi times the multiple
// in doubles would carry pi's rounding, a multiple of it, into the amplitudes
// (10001pi/2 into the 12th digit). A check of plain code keeps every other
// angle as it was.
Term matrix_angle(const Term& m, const Term& theta) {
  if (!finite_float(theta) || std::fabs(theta.value().as_float()) < 4 * PI.value) return theta;
  if (is_none(group(m, 3))) return theta;
  Term number = group(m, 2);
  Term denominator = group(m, 4);
  Term half_turns = is_none(number) ? Term(1) : Term(exact::fraction(number));
  if (!is_none(denominator)) half_turns = half_turns / exact::fraction(denominator);
  if (holds(group(m, 1) == "-")) half_turns = -half_turns;
  return to_float(mod(half_turns, 4)) * PI;
}

// The step of an angle gate NAME (with its qubit in the two-qubit language).
Term angle_step(const Term& name, const Term& angle_text, const std::string& qubit_digit,
                std::initializer_list<Term> head) {
  if (is_none(angle_text)) {
    std::string n = text_of(name);
    refuse(n + " needs an angle, e.g. " + n + qubit_digit + "(pi/2)");
    return Term::stand_in();
  }
  Term match = angle_match(angle_text);
  Term theta = angle_radians(match, angle_text);
  Term angle = matrix_angle(match, theta);
  Term m = notation::apply([&] { return gate_matrix(name.value(), angle.value()); });
  std::vector<Term> fields(head);
  fields.push_back(theta);
  fields.push_back(m);
  return record(fields);
}

// The step of a fixed gate NAME.
Term fixed_step(const Term& name, const Term& angle_text, std::initializer_list<Term> head) {
  if (!is_none(angle_text)) refuse(text_of(name) + " takes no angle");
  Term m = item(Term(fixed_gates()), name);
  std::vector<Term> fields(head);
  fields.push_back(Term(ov::Value::none()));
  fields.push_back(m);
  return record(fields);
}

// The step of a one-qubit gate NAME with its angle text (None without
// parentheses); `head` holds the fields before the angle.
Term one_qubit_step(const Term& name, const Term& angle_text, const std::string& qubit_digit,
                    std::initializer_list<Term> head) {
  if (Body::halted()) return Term::stand_in();
  return takes_angle(name) ? angle_step(name, angle_text, qubit_digit, head) : fixed_step(name, angle_text, head);
}

void append(const Term& steps, const Term& step) { call(steps, "append", {step}); }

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
  const Term text(text_value);
  return as_result(angle_radians(angle_match(text), text));
}

ov::PyResult parse_gates_single(const ov::Value& gates_value) {
  return read_list(gates_value, gate_pattern(), GateLanguage::Single, kGiveSingle,
                   [](const Term& m, const Term& steps) {
    if (Body::halted()) return;
    Term name = upper(group(m, 1));
    append(steps, one_qubit_step(name, group(m, 2), "", {name}));
  });
}

ov::PyResult parse_gates_pair(const ov::Value& gates_value) {
  return read_list(gates_value, pair_gate_pattern(), GateLanguage::Pair, kGivePair,
                   [](const Term& m, const Term& steps) {
    if (Body::halted()) return;
    Term cnot = group(m, 1);
    if (holds(cnot)) {
      Term digits = group(m, 2);
      Term control = int_of(item(digits, 0));
      Term target = int_of(item(digits, 1));
      append(steps, gates::tuple_of({"CNOT", control, target}));
    } else if (holds(group(m, 3))) {
      append(steps, gates::tuple_of({"CZ", 0, 1}));
    } else if (holds(group(m, 4))) {
      append(steps, gates::tuple_of({"SWAP", 0, 1}));
    } else {
      Term name = upper(group(m, 5));
      Term digit = group(m, 6);
      Term q = int_of(digit);
      append(steps, one_qubit_step(name, group(m, 7), text_of(digit), {name, q}));
    }
  });
}

}  // namespace brellan
