// The qubit and spin capabilities of the model, one row per body: its
// key, the body and its inputs in the package's order (reading the
// package checks them). A new capability of the topic adds its row here
// and its procedure to the data.
#pragma once

#include <array>

#include "brellan/shared/procedure.h"
#include "brellan/qubits/gates.h"
#include "brellan/qubits/spin.h"

namespace brellan {

inline constexpr auto kQubitsBodies = std::to_array<ProcedureEntry>({
    // Quantum gates: gate circuits.
    procedure<&single_qubit_circuit_body>("single_qubit_circuit", {"start", "gates"}, true),
    procedure<&two_qubit_circuit_body>("two_qubit_circuit", {"start", "gates"}, true),
    procedure<&gate_rotation_axis_body>("gate_rotation_axis", {"gates"}),
    // Quantum gates: spin and qubit states.
    procedure<&spin_rotation_wigner_d_body>("spin_rotation_wigner_d", {"j", "mp", "m", "beta"}),
    procedure<&spin_half_measurement_body>("spin_half_measurement", {"theta", "phi", "theta_n", "phi_n"}),
    procedure<&larmor_precession_body>("larmor_precession", {"particle", "B", "t"}),
    procedure<&qubit_state_bloch_body>("qubit_state_bloch", {"a_re", "a_im", "b_re", "b_im"}),
    procedure<&qubit_fidelity_body>("qubit_fidelity", {"r", "s"}),
    procedure<&qubit_entropy_purity_body>("qubit_entropy_purity", {"r"}),
    procedure<&grover_search_body>("grover_search", {"n_qubits", "M", "k"}),
    procedure<&chsh_bell_test_body>("chsh_bell_test", {"a", "a2", "b", "b2"}),
    procedure<&rabi_oscillation_body>("rabi_oscillation", {"Omega", "Delta", "t"}),
});

}  // namespace brellan
