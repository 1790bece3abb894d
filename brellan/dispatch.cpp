#include "brellan/dispatch.h"

#include <algorithm>
#include <array>
#include <vector>

#include "brellan/relativity/procedures.h"
#include "brellan/wrapper.h"
#include "engine/core/bridge.h"

namespace brellan {

namespace {

// One row per procedure body that exists; each topic adds its rows.
constexpr auto kRows = std::to_array<ProcedureEntry>({
    // Special relativity.
    procedure<&lorentz_factor_body>("lorentz_factor", {"v"}),
    procedure<&time_dilation_body>("time_dilation", {"t0", "v"}),
    procedure<&length_contraction_body>("length_contraction", {"L0", "v"}),
    procedure<&rest_energy_body>("rest_energy", {"m"}),
    procedure<&relativistic_momentum_energy_body>("relativistic_momentum_energy", {"m", "v"}),
    procedure<&relativistic_energy_from_momentum_body>("relativistic_energy_from_momentum", {"m", "p"}),
    procedure<&relativistic_speed_from_kinetic_energy_body>("relativistic_speed_from_kinetic_energy", {"m", "K"}),
    procedure<&relativistic_velocity_addition_body>("relativistic_velocity_addition", {"u_prime", "v"}),
    procedure<&relativistic_doppler_body>("relativistic_doppler", {"f", "v", "motion"}),
    procedure<&relativistic_aberration_body>("relativistic_aberration", {"theta", "v"}),
    procedure<&spacetime_interval_body>("spacetime_interval", {"dt", "dx"}),
    procedure<&invariant_mass_body>("invariant_mass", {"E1", "p1", "E2", "p2"}),
    procedure<&fixed_target_cm_energy_body>("fixed_target_cm_energy", {"m1", "E1", "m2"}),
    // Photons and matter waves.
    // Hydrogen atom.
    // Angular momentum.
    // Quantum wells: particle in a box and harmonic oscillator.
    // Quantum wells: finite wells, steps, barriers and field emission.
    // Quantum gates: gate circuits.
    // Quantum gates: spin and qubit states.
    // Nuclear and particle physics.
    // Statistical physics: radiation and occupations.
    // Statistical physics: quantum gases and solids.
});

constexpr auto sorted_rows() {
  auto rows = kRows;
  std::sort(rows.begin(), rows.end(), entry_before);
  return rows;
}

constexpr auto kSorted = sorted_rows();

}  // namespace

std::span<const ProcedureEntry> procedure_table() { return kSorted; }

const ProcedureEntry* find_entry(std::span<const ProcedureEntry> sorted, std::string_view key) {
  if (sorted.empty()) return nullptr;
  const std::size_t n = key.size();
  if (n < sorted.front().key.size() || n > sorted.back().key.size()) return nullptr;
  // The first row of this length, then each row of the length in byte order.
  auto it = std::partition_point(sorted.begin(), sorted.end(),
                                 [n](const ProcedureEntry& e) { return e.key.size() < n; });
  for (; it != sorted.end() && it->key.size() == n; ++it)
    if (it->key == key) return &*it;
  return nullptr;
}

ov::NativeOutcome dispatch_in(std::span<const ProcedureEntry> sorted, std::string_view key,
                              const ov::ArgMap& args) {
  const ProcedureEntry* proc = find_entry(sorted, key);
  if (!proc) return ov::NativeOutcome::not_computed();
  std::vector<ov::Value> values;
  values.reserve(proc->arity());
  for (const InputDecl& in : proc->declared()) {
    auto found = args.find(in.symbol);
    if (found != args.end()) {
      values.push_back(ov::input_to_value(found->second));
    } else if (in.optional) {
      values.push_back(ov::value_from_str(in.default_text));
    } else {
      return ov::NativeOutcome::not_computed();  // the values made so far are released
    }
  }
  if (proc->trailing_false) values.push_back(ov::Value::from_bool(false));
  ov::PyResult first = proc->body(values);
  values.clear();
  return wrap_result(std::move(first), args, *proc);
}

ov::NativeOutcome native_dispatch(std::string_view key, const ov::ArgMap& args) {
  return dispatch_in(kSorted, key, args);
}

}  // namespace brellan
