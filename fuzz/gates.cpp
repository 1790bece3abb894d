// Reads arbitrary bytes as a gate list of both circuit languages, as the
// circuit capabilities take it: whole UTF-8 of at most 4,000 characters. Each
// reader gives a List of 1 to 500 well-formed steps, or refuses with a Value
// error (a zero denominator in an angle: ZeroDivision); nothing else happens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "brellan/qubits/gates.h"
#include "engine/base/unicode.h"
#include "engine/script/value.h"

namespace {

// The most characters a gates input allows.
constexpr std::size_t kMaxGatesText = 4000;
constexpr std::size_t kMaxGates = 500;

bool is_one_of(const ov::Value& v, std::initializer_list<std::string_view> names) {
  if (!v.is_str()) return false;
  for (std::string_view n : names)
    if (v.as_str() == n) return true;
  return false;
}

bool is_angle_gate(const ov::Value& name) { return is_one_of(name, {"RX", "RY", "RZ", "P"}); }
bool is_fixed_gate(const ov::Value& name) {
  return is_one_of(name, {"I", "H", "X", "Y", "Z", "S", "SDG", "T", "TDG"});
}

// A Tuple of two rows of two numbers.
bool is_matrix(const ov::Value& m) {
  if (!m.is_tuple() || m.tuple_items().size() != 2) return false;
  for (const ov::Value& row : m.tuple_items()) {
    if (!row.is_tuple() || row.tuple_items().size() != 2) return false;
    for (const ov::Value& x : row.tuple_items())
      if (!x.is_small_int() && !x.is_float() && !x.is_complex()) return false;
  }
  return true;
}

// The angle and matrix of a one-qubit step, by its name.
bool angle_and_matrix_fit(const ov::Value& name, const ov::Value& angle, const ov::Value& matrix) {
  if (is_angle_gate(name)) return angle.is_float() && is_matrix(matrix);
  return is_fixed_gate(name) && angle.is_none() && is_matrix(matrix);
}

// (NAME, angle or None, matrix).
bool is_single_step(const ov::Value& s) {
  if (!s.is_tuple() || s.tuple_items().size() != 3) return false;
  const auto& f = s.tuple_items();
  return angle_and_matrix_fit(f[0], f[1], f[2]);
}

bool is_qubit(const ov::Value& q) { return q.is_int() && (q.as_int() == 0 || q.as_int() == 1); }

// ("CNOT", c, t), ("CZ", 0, 1), ("SWAP", 0, 1) or (NAME, q, angle or None, matrix).
bool is_pair_step(const ov::Value& s) {
  if (!s.is_tuple()) return false;
  const auto& f = s.tuple_items();
  if (f.size() == 3) {
    if (!is_qubit(f[1]) || !is_qubit(f[2]) || f[1].as_int() == f[2].as_int()) return false;
    return is_one_of(f[0], {"CNOT"}) || (is_one_of(f[0], {"CZ", "SWAP"}) && f[1].as_int() == 0);
  }
  return f.size() == 4 && is_qubit(f[1]) && angle_and_matrix_fit(f[0], f[2], f[3]);
}

// A reader's result: a List of 1 to 500 steps of the given form, or a
// refusal.
void check(const ov::PyResult& r, bool (*is_step)(const ov::Value&)) {
  if (!r.ok()) {
    const ov::PyError& e = r.error();
    if (e.kind == ov::PyErrorKind::ZeroDivision) return;
    if (e.kind != ov::PyErrorKind::Value || e.message.empty()) std::abort();
    return;
  }
  if (!r->is_list()) std::abort();
  const auto& steps = r->list_items();
  if (steps.empty() || steps.size() > kMaxGates) std::abort();
  for (const ov::Value& s : steps)
    if (!is_step(s)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!ov::uni::valid_utf8(text) || ov::uni::count_chars(text) > kMaxGatesText) return 0;
  const ov::Value gates = ov::value_from_str(text);
  check(brellan::parse_gates_single(gates), is_single_step);
  check(brellan::parse_gates_pair(gates), is_pair_step);
  return 0;
}
