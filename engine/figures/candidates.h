// The inputs worth varying: collected from the request as sweep candidates,
// then (in sweep_candidates, kinds.h) trimmed to the sampling budget, probed
// with a few sample solves and ranked by how strongly the answer responds.
#pragma once

#include <string>
#include <vector>

#include "engine/figures/context.h"

namespace ov::fig {

// The most candidates collected, and the most taken from vector entries and
// numbers inside texts.
inline constexpr std::size_t kMaxSweepCandidates = 10;
inline constexpr std::size_t kMaxSecondaryCandidates = 8;

// The candidates of the request's inputs in request order: numbers and
// integers first, then vector entries and numbers inside texts while fewer
// than 10; matrix entries only when there is nothing else. Candidates whose
// value names a node of an edges input are left out as keep_sweep_candidate
// says.
std::vector<SweepCandidate> collect_sweep_candidates(const FigureContext& context);

// The node names of the request's edges inputs (first 200 edges of each),
// distinct, in order of appearance.
std::vector<std::string> request_node_names(const FigureContext& context);

}  // namespace ov::fig
