// Quantum gate circuits: the gate-list languages for one and two qubits, the
// gate matrices, the one- and two-qubit simulators, and the bodies of
// single_qubit_circuit, two_qubit_circuit and gate_rotation_axis.
//
// The readers give the bodies each gate as a `Gate`: its name, its qubits
// and its angle as the number its text writes (a decimal, times pi, over a
// decimal), which the bodies turn into a matrix of amplitudes
// (brellan/qubits/amplitude.h) on doubles and on more digits alike.
//
// The same readers also give a gate list as the runtime's values: a gate
// matrix is then a Tuple of two row Tuples whose elements are Int, Float or
// Complex, and the kind of every element and the sign of every zero follow
// the runtime's arithmetic. The patterns, the fixed-gate table and the start
// states are built once per thread on first use and never shared.
//
// A single-qubit gate step is the Tuple (NAME, angle or None, matrix); a
// two-qubit record is ("CNOT", c, t), ("CZ", 0, 1), ("SWAP", 0, 1) or
// (NAME, qubit, angle or None, matrix). A two-qubit state is a List of four
// amplitudes indexed 2 q0 + q1.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "brellan/shared/body.h"
#include "brellan/qubits/gates_angle.h"
#include "engine/script/value.h"

namespace brellan {

// The token pattern of the single-qubit language (IGNORECASE).
inline constexpr std::string_view kGatePatternText =
    R"(\s*(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)(?:\s*\(([^)]*)\))?\s*(?:,|\s|$))";
// The token pattern of the two-qubit language (IGNORECASE).
inline constexpr std::string_view kPairGatePatternText =
    R"(\s*(?:(CNOT|CX)(01|10)|(CZ)|(SWAP)|(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)([01])(?:\s*\(([^)]*)\))?)\s*(?:,|\s|$))";
// The angle pattern (case-sensitive): sign, number, pi, denominator. Every
// run of blanks is possessive, so a text that does not read fails in time
// linear in its length.
inline constexpr std::string_view kAnglePatternText =
    R"(\s*+([-+]?)\s*+(\d+(?:\.\d*)?|\.\d+)?\s*+\*?\s*+(pi|π)?\s*+(?:/\s*+(\d+(?:\.\d*)?))?\s*+)";

// The thread's compiled patterns (a Pattern, or the compile error).
const ov::PyResult& gate_pattern();
const ov::PyResult& pair_gate_pattern();
const ov::PyResult& angle_pattern();

// The thread's Dict of the nine gates without an angle, by upper-case name.
const ov::Value& fixed_gates();
// The matrix of an angle gate: "RX", "RY", "RZ", any other name the phase
// gate P. An infinite angle fails with Value "math domain error".
ov::PyResult gate_matrix(const ov::Value& name, const ov::Value& theta);

// An angle text ("pi/4", "-3pi/2", "0.5") in radians; a text that does not
// read is refused, and so is one with a zero denominator, one whose
// number and denominator are too large to divide (NaN) and one whose number
// is too large to hold (an infinite angle). These tests are made on the
// doubles of the text's numbers, on every run alike.
ov::PyResult parse_angle(const ov::Value& text);

// The canonical gate names, in the order of the table kGateNames.
enum class GateName : std::uint8_t { I, H, X, Y, Z, S, SDG, T, TDG, RX, RY, RZ, P, CNOT, CZ, SWAP };
inline constexpr const char* kGateNames[] = {"I",  "H",  "X",  "Y",  "Z", "S",    "SDG",  "T",
                                             "TDG", "RX", "RY", "RZ", "P", "CNOT", "CZ",   "SWAP"};

// One gate of a gate list as a body takes it: its name, its qubits, and an
// angle gate's angle on the run (gates_angle.h), which the gates of the list
// that write the same angle text share.
struct Gate {
  GateName name = GateName::I;
  int qubit = 0;   // the qubit of a one-qubit gate (two qubits); a CNOT's control
  int target = 0;  // a CNOT's target
  GateAngle* angle = nullptr;
};

// The gates of a gate list on one run, in the order written, and the angles
// they take (made first: the gates point to them).
struct GateList {
  std::vector<GateAngle> angles;
  std::vector<Gate> gates;

  GateList() = default;
  GateList(GateList&&) = default;
  GateList(const GateList&) = delete;
  GateList& operator=(const GateList&) = delete;
  auto begin() const { return gates.begin(); }
  auto end() const { return gates.end(); }
};

// The gates of a single-qubit and of a two-qubit gate list, read once for
// the runs of a solve (the last text of each language is kept on the
// thread), each run taking them at its precision with the work their
// reading charges; where the reader refuses the list, the running body
// fails with its refusal (and the list read so far is of no use).
GateList read_gates_single(const Term& gates);
GateList read_gates_pair(const Term& gates);

// A single-qubit gate list: a List of 1 to 500 gate steps, or a refusal.
ov::PyResult parse_gates_single(const ov::Value& gates);
// A two-qubit gate list: a List of 1 to 500 records, or a refusal.
ov::PyResult parse_gates_pair(const ov::Value& gates);

// The thread's Dict of the six named single-qubit start states.
const ov::Value& start_states();
// A new state List after one gate step (only its matrix is used).
ov::PyResult apply_gate_step(const ov::Value& state, const ov::Value& step);
// A new four-amplitude List after one two-qubit record; `state` is not changed.
ov::PyResult apply_pair_gate(const ov::Value& op, const ov::Value& state);

// The bodies. `reverse` is always False and has no effect.
ov::PyResult single_qubit_circuit_body(const Term& start, const Term& gates, const Term& reverse);
ov::PyResult two_qubit_circuit_body(const Term& start, const Term& gates, const Term& reverse);
ov::PyResult gate_rotation_axis_body(const Term& gates);

}  // namespace brellan
