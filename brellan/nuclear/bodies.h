// The nuclear and particle capabilities of the model, one row per body: its
// key, the body and its inputs in the package's order (reading the
// package checks them). A new capability of the topic adds its row here
// and its procedure to the data.
#pragma once

#include <array>

#include "brellan/shared/procedure.h"
#include "brellan/nuclear/procedures.h"

namespace brellan {

inline constexpr auto kNuclearBodies = std::to_array<ProcedureEntry>({
    procedure<&two_body_decay_body>("two_body_decay", {"M", "m1", "m2", optional_input("unit", "MeV")}),
    procedure<&nuclear_reaction_threshold_body>("nuclear_reaction_threshold", {"m_a", "m_X", "m_Y", "m_b"}),
    procedure<&coulomb_barrier_body>("coulomb_barrier", {"Z1", "A1", "Z2", "A2", "r0"}),
    procedure<&semi_empirical_mass_formula_body>("semi_empirical_mass_formula", {"Z", "A"}),
    procedure<&particle_decay_length_body>("particle_decay_length", {"particle", "p"}),
    procedure<&radioactive_decay_law_body>("radioactive_decay_law", {"T_half", "N0", "t"}),
    procedure<&radioactive_dating_age_body>("radioactive_dating_age", {"fraction", "T_half"}),
    procedure<&nuclide_decay_body>("nuclide_decay", {"nuclide", "t"}),
    procedure<&decay_chain_parent_daughter_body>("decay_chain_parent_daughter", {"T_half_P", "T_half_D", "N0", "t"}),
});

}  // namespace brellan
