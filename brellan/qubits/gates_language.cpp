// The gate-list readers: one anchored token match per gate, left to right,
// and the angle reader they share. The text is read once for the runs of a
// solve (each run of a body reads the same list): what it writes is kept,
// and each run takes its gates from there, their angles at its precision.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brellan/qubits/gates.h"
#include "brellan/qubits/gates_count.h"
#include "brellan/qubits/gates_ops.h"
#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/core/request_value.h"
#include "engine/script/methods.h"
#include "engine/script/re.h"

namespace brellan {

namespace {

using ov::PyResult;
using ov::Value;

constexpr std::size_t kMaxGates = 500;
constexpr std::string_view kGiveSingle =
    "give at least one gate (H, X, Y, Z, S, Sdg, T, Tdg, Rx(t), Ry(t), Rz(t), P(t))";
constexpr std::string_view kGivePair = "give at least one gate (H0, X1, Rz0(pi/2), CNOT01, CNOT10, CZ, SWAP, ...)";

PyResult compile(std::string_view text, std::int64_t flags) {
  return ov::re_compile_value(ov::value_from_str(text), flags);
}

// ---- The text, read once ---------------------------------------------------------

// A gate as its text writes it, the same on every run; an angle gate's
// `angle` is the place of its angle text among its list's (-1: none).
struct WrittenGate {
  GateName name = GateName::I;
  int qubit = 0;
  int target = 0;
  int angle = -1;
};

// A gate list as its text writes it. Reading it charges a unit of work for
// each test of the position against the text's length: one before each
// gate, and one where the reading ends (`closing_units`, with one more for
// the message of a token that does not read). Where the text does not read,
// `error` ends the list after its gates.
struct WrittenList {
  std::vector<WrittenGate> gates;
  std::vector<AngleParts> angles;  // each angle text once
  std::uint64_t closing_units = 0;
  std::optional<ov::PyError> error;
};

// One reading of a text with plain runtime values; its first error ends it.
struct Reading {
  WrittenList list;
  std::unordered_map<std::string, int> angle_texts;  // the number of each in list.angles

  bool failed() const { return list.error.has_value(); }
  void fail(const ov::PyError& e) {
    if (!failed()) list.error = e;
  }
  void refuse(const std::string& message) { fail(ov::err_value(message)); }
  // r's value; where r failed, None, and r's error ends the reading.
  Value take(const PyResult& r) {
    if (r.ok()) return r.value();
    fail(r.error());
    return Value();
  }
};

// m.group(k), and its text ("" where the group did not match).
Value group(Reading& r, const Value& m, int k) {
  if (r.failed()) return Value();
  return r.take(ov::method_call(m, "group", {Value::from_int(k)}));
}
std::string text_of(const Value& s) { return s.is_str() ? s.as_str() : std::string(); }
std::string group_text(Reading& r, const Value& m, int k) { return text_of(group(r, m, k)); }
bool group_matched(Reading& r, const Value& m, int k) { return !group(r, m, k).is_none(); }

// The canonical name a Str holds (one the patterns admit, upper-cased).
GateName name_of(const std::string& text) {
  for (std::size_t i = 0; i < std::size(kGateNames); ++i)
    if (text == kGateNames[i]) return static_cast<GateName>(i);
  return GateName::I;
}

bool takes_angle(GateName name) {
  return name == GateName::RX || name == GateName::RY || name == GateName::RZ || name == GateName::P;
}

// The double of a number of the angle language (digits with a point).
double double_of(const std::string& text) { return ov::parse_decimal(text).value_or(0.0); }

// The angle pattern's match of the whole text: None when it does not match.
Value angle_match(Reading& r, const Value& text) {
  const PyResult& pattern = angle_pattern();
  if (!pattern.ok()) return r.take(pattern);
  return r.take(ov::method_call(pattern.value(), "fullmatch", {text}));
}

// Refuses an angle whose number the doubles cannot hold: a zero
// denominator, a quotient that is NaN (an angle of no number) or an
// infinite angle. The text is refused on the doubles of its numbers: the
// number (1 without one), times pi when the text has pi, over the
// denominator.
void refuse_unheld_angle(Reading& r, const AngleParts& parts, const std::string& quoted,
                         const std::string& unreadable) {
  double v = parts.number.empty() ? 1.0 : double_of(parts.number);
  if (parts.pi) v *= std::numbers::pi;
  if (!parts.denominator.empty()) {
    const double d = double_of(parts.denominator);
    if (d == 0.0) r.refuse(unreadable);
    v /= d;
  }
  if (std::isnan(v)) r.refuse(unreadable);
  if (std::isinf(v))
    r.refuse("the angle " + quoted + " is beyond the range of numbers this program computes with (about 1.8e308)");
}

// The parts of an angle text, or its refusal naming the text.
AngleParts read_angle(Reading& r, const Value& text) {
  AngleParts parts;
  const Value m = angle_match(r, text);
  if (r.failed()) return parts;
  const bool matched = !m.is_none();
  if (matched) {
    parts.number = group_text(r, m, 2);
    parts.pi = group_matched(r, m, 3);
  }
  // The text as every message quotes a request's text, cut when long.
  const std::string quoted = ov::cut_quoted(ov::value_repr(text));
  const std::string unreadable = "cannot read the angle " + quoted + " (write e.g. 0.5, pi/4, -3pi/2)";
  if (!matched || (parts.number.empty() && !parts.pi)) r.refuse(unreadable);
  if (r.failed()) return parts;
  parts.denominator = group_text(r, m, 4);
  parts.minus = group_text(r, m, 1) == "-";
  refuse_unheld_angle(r, parts, quoted, unreadable);
  return parts;
}

// The gate named `name` (as written) on `qubit`, with its angle text (None
// without parentheses): an angle gate needs one, a fixed gate takes none.
// `digit` is the qubit as written, "" in the one-qubit language.
void read_one_qubit_gate(Reading& r, const Value& name_written, const Value& angle_text, int qubit,
                         const std::string& digit) {
  const std::string n = text_of(r.take(ov::method_call(name_written, "upper", {})));
  if (r.failed()) return;
  WrittenGate g{name_of(n), qubit, 0, -1};
  if (!takes_angle(g.name)) {
    if (angle_text.is_none()) r.list.gates.push_back(std::move(g));
    else r.refuse(n + " takes no angle");
    return;
  }
  if (angle_text.is_none()) {
    r.refuse(n + " needs an angle, e.g. " + n + digit + "(pi/2)");
    return;
  }
  const auto [kept, fresh] = r.angle_texts.try_emplace(text_of(angle_text), static_cast<int>(r.list.angles.size()));
  if (fresh) {
    r.list.angles.push_back(read_angle(r, angle_text));
    if (r.failed()) return;
  }
  g.angle = kept->second;
  r.list.gates.push_back(std::move(g));
}

// The token at byte offset `at` of s, or the refusal quoting the next 12
// characters, whose message takes a unit of work (the position plus 12).
// The position is kept in bytes from token to token, so a long list reads
// in time linear in its length.
Value token_at(Reading& r, const PyResult& pattern, const Value& s, std::size_t at, bool valid_utf8,
               std::uint64_t& units) {
  if (!pattern.ok()) return r.take(pattern);
  Value m = r.take(ov::re_match_from_byte(pattern.value().pattern(), s, at, valid_utf8));
  if (r.failed()) return m;
  if (m.is_none() || m.match().spans[0].end == at) {
    ++units;
    const std::string_view rest = std::string_view(s.as_str()).substr(at);
    const Value next = ov::value_from_str(rest.substr(0, ov::uni::byte_offset(rest, 12)));
    r.refuse("cannot read the gate at " + ov::value_repr(next));
  }
  return m;
}

// The stripped text, or the refusal `give` where it is not a Str or blank.
Value stripped(Reading& r, const Value& gates, std::string_view give) {
  if (!gates.is_str()) {
    r.refuse(std::string(give));
    return Value();
  }
  Value s = r.take(ov::method_call(gates, "strip", {}));
  if (!r.failed() && s.as_str().empty()) r.refuse(std::string(give));
  return s;
}

// Reads the tokens of a stripped text: each token's match goes to
// `read_token`, which adds its gate. The count is tested once the whole
// text has been read, so a fault anywhere is reported before it.
template <class ReadToken>
void read_tokens(Reading& r, const Value& s, const PyResult& pattern, ReadToken read_token) {
  const std::string_view text = s.as_str();
  const bool valid_utf8 = ov::uni::valid_utf8(text);
  std::size_t at = 0;
  for (;;) {
    std::uint64_t units = 1;
    if (at >= text.size()) {
      r.list.closing_units = units;
      break;
    }
    const Value m = token_at(r, pattern, s, at, valid_utf8, units);
    if (!r.failed()) read_token(r, m);
    if (r.failed()) {
      r.list.closing_units = units;
      return;
    }
    at = m.match().spans[0].end;
  }
  if (r.list.gates.size() > kMaxGates) r.refuse("at most 500 gates");
}

// Reads a whole list. A list that the plain scan finds sound and too long
// is refused before it is read.
template <class ReadToken>
WrittenList read_list(const Value& gates, const PyResult& pattern, GateLanguage language, std::string_view give,
                      ReadToken read_token) {
  Reading r;
  const Value s = stripped(r, gates, give);
  if (r.failed()) return std::move(r.list);
  const std::optional<std::size_t> counted = count_sound_gates(s.as_str(), language);
  if (counted && *counted > kMaxGates) {
    r.refuse("at most 500 gates");
    return std::move(r.list);
  }
  read_tokens(r, s, pattern, read_token);
  return std::move(r.list);
}

WrittenList read_single(const Value& gates) {
  return read_list(gates, gate_pattern(), GateLanguage::Single, kGiveSingle, [](Reading& r, const Value& m) {
    const Value name = group(r, m, 1), angle_text = group(r, m, 2);
    if (!r.failed()) read_one_qubit_gate(r, name, angle_text, 0, "");
  });
}

WrittenList read_pair(const Value& gates) {
  return read_list(gates, pair_gate_pattern(), GateLanguage::Pair, kGivePair, [](Reading& r, const Value& m) {
    if (group_matched(r, m, 1)) {
      const std::string digits = group_text(r, m, 2);
      if (!r.failed()) r.list.gates.push_back({GateName::CNOT, digits[0] - '0', digits[1] - '0', -1});
    } else if (group_matched(r, m, 3)) {
      r.list.gates.push_back({GateName::CZ, 0, 1, -1});
    } else if (group_matched(r, m, 4)) {
      r.list.gates.push_back({GateName::SWAP, 0, 1, -1});
    } else if (!r.failed()) {
      const std::string digit = group_text(r, m, 6);
      const Value name = group(r, m, 5), angle_text = group(r, m, 7);
      if (!r.failed()) read_one_qubit_gate(r, name, angle_text, digit[0] - '0', digit);
    }
  });
}

// The list a text of a language writes, read once for the runs of a solve:
// the last text read in each language on this thread is kept with its list.
const WrittenList& written_list(const Value& gates, GateLanguage language) {
  struct Kept {
    std::optional<std::string> text;  // none for a value that is no Str
    bool ready = false;
    WrittenList list;
  };
  static thread_local Kept kept[2];
  Kept& k = kept[language == GateLanguage::Single ? 0 : 1];
  std::optional<std::string> text;
  if (gates.is_str()) text = gates.as_str();
  if (k.ready && k.text == text) return k.list;
  k.ready = false;
  k.list = language == GateLanguage::Single ? read_single(gates) : read_pair(gates);
  k.text = std::move(text);
  k.ready = true;
  return k.list;
}

// ---- Each run's gates -------------------------------------------------------------

// The gates of a written list on this run, charging the reading's work
// (one unit before each gate, the closing units after them); the list's
// error, where it has one, then ends the running body.
GateList gates_of(const WrittenList& list) {
  GateList out;
  if (Body::halted()) return out;
  out.angles.reserve(list.angles.size());
  for (const AngleParts& parts : list.angles) out.angles.emplace_back(parts);
  out.gates.reserve(list.gates.size());
  for (const WrittenGate& w : list.gates) {
    if (!charge_operations(1)) return out;
    Gate g{w.name, w.qubit, w.target, nullptr};
    if (w.angle >= 0) {
      g.angle = &out.angles[static_cast<std::size_t>(w.angle)];
      g.angle->read();
    }
    out.gates.push_back(g);
    if (Body::halted()) return out;
  }
  if (charge_operations(list.closing_units) && list.error) Body::fail(*list.error);
  return out;
}

// The angle of an angle text on this run, or its refusal.
Term angle_of(const Value& text) {
  Reading r;
  GateAngle angle(read_angle(r, text));
  if (r.failed()) {
    Body::fail(*r.list.error);
    return Term::stand_in();
  }
  angle.read();
  return angle.radians();
}

// ---- The runtime's values of a gate list ------------------------------------------

// A new Tuple of the fields.
Term record(std::initializer_list<Term> fields) { return gates::tuple_of(fields); }

// The matrix of a gate as the runtime's values: the fixed gates' table, or
// the angle gate's matrix of its angle.
Term runtime_matrix(const Gate& g) {
  Term name(literal_str(kGateNames[static_cast<int>(g.name)]));
  if (!takes_angle(g.name)) return item(Term(fixed_gates()), name);
  return notation::apply([&] { return gate_matrix(name.value(), g.angle->radians().value()); });
}

// A gate list as the runtime's List of steps or records.
template <class Step>
PyResult runtime_list(const GateList& read, Step step) {
  if (Body::halted()) return Body::first_error();
  std::vector<Value> steps = ov::item_buffers::take(read.gates.size());
  for (const Gate& g : read) {
    Term s = step(g);
    if (Body::halted()) return Body::first_error();
    steps.push_back(std::move(s).result().value());
  }
  return ov::list_from_vec(std::move(steps));
}

// The angle of a step: the gate's angle, or None.
Term step_angle(const Gate& g) { return g.angle ? g.angle->radians() : Term(); }

}  // namespace

const PyResult& gate_pattern() {
  static thread_local const PyResult pattern = compile(kGatePatternText, ov::kReIgnoreCase);
  return pattern;
}

const PyResult& pair_gate_pattern() {
  static thread_local const PyResult pattern = compile(kPairGatePatternText, ov::kReIgnoreCase);
  return pattern;
}

const PyResult& angle_pattern() {
  static thread_local const PyResult pattern = compile(kAnglePatternText, 0);
  return pattern;
}

PyResult parse_angle(const Value& text_value) {
  Body body;
  return as_result(angle_of(text_value));
}

GateList read_gates_single(const Term& gates) {
  if (!gates.ok()) return {};
  return gates_of(written_list(gates.value(), GateLanguage::Single));
}

GateList read_gates_pair(const Term& gates) {
  if (!gates.ok()) return {};
  return gates_of(written_list(gates.value(), GateLanguage::Pair));
}

PyResult parse_gates_single(const Value& gates_value) {
  Body body;
  const GateList read = read_gates_single(Term(gates_value));
  return runtime_list(read, [](const Gate& g) {
    return record({Term(literal_str(kGateNames[static_cast<int>(g.name)])), step_angle(g), runtime_matrix(g)});
  });
}

PyResult parse_gates_pair(const Value& gates_value) {
  Body body;
  const GateList read = read_gates_pair(Term(gates_value));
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
