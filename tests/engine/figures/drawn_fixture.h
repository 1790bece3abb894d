// Procedures for the figure kinds that draw from the request and the answer
// alone, served by the figure fixture's dispatcher (so its controls apply):
//
//   drawn_shapes   (no inputs) -> levels (a list of 5 numbers), rho (a 2 x 2
//                  matrix), amp (an object of two numbers)
//   drawn_object   (no inputs) -> info (an object of one number and a text)
//   drawn_caesar   t text -> c (t with every letter moved 3 places on)
//   drawn_route    g edges -> best_node (the node with the heaviest edges),
//                  dist (one number per node), names (the node names)
//   drawn_points   pts matrix, w vector, b text -> cls (a label per row),
//                  norm (a two-entry vector)
//   drawn_vectors  a vector -> twice (a doubled), turned (a turned left)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/pack.h"
#include "engine/core/solve.h"
#include "engine/figures/records.h"

namespace ov::figfix {

// The package of these procedures.
const Package& drawn_package();

// make_figures of the request, with its own answer at hand from one solve on
// this thread; empty when that solve is not SOLVED.
std::vector<fig::SvgFigure> drawn_figures(const std::string& key, const RequestInputs& inputs);

}  // namespace ov::figfix
