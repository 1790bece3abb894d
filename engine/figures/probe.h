// Probing sweep candidates: a few sample solves per candidate tell whether
// the answer responds to it at all, over which kind of range, which output to
// plot and which short text to shade by; the responsive ones are ranked by
// the size of the response.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/figures/context.h"
#include "engine/figures/sampler.h"

namespace ov::fig {

// At most this many remaining samples take the low-budget path: no probing.
inline constexpr std::uint64_t kLowBudgetSamples = 9;

// The first candidate alone, unprobed, with score 1: it plots the context's
// selectors and shades by its text output; with very few samples left it
// gets a few fixed samples below or around its value.
SweepCandidate low_budget_candidate(const SamplerState& state, const FigureContext& context,
                                    SweepCandidate candidate);

// The candidates that respond to probing, best first; probing stops when the
// samples run short.
std::vector<SweepCandidate> probe_and_rank(SamplerState& state, const FigureContext& context,
                                           std::vector<SweepCandidate> candidates);

}  // namespace ov::fig
