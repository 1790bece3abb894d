// The figure kinds that the figure builder offers an answer to, and the
// ranked sweep candidates it hands them. Each kind decides by itself whether
// it applies and returns a drawn figure or none; the kinds that re-solve do
// so through the sampler.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/figures/context.h"
#include "engine/figures/records.h"
#include "engine/figures/sampler.h"

namespace ov::fig {

// The inputs worth varying, probed and ranked, best first.
std::vector<SweepCandidate> sweep_candidates(SamplerState& state, const FigureContext& context);

// The answer over a range of one input, with `count` samples.
std::optional<DrawnFigure> range_figure(SamplerState& state, const FigureContext& context,
                                        const SweepCandidate& candidate, std::size_t count);
// One bar per value of the first boolean or choice input that gives one.
std::optional<DrawnFigure> choice_sweep_figure(SamplerState& state, const FigureContext& context);
// A truth table or Karnaugh map over the truth values written in a text input.
std::optional<DrawnFigure> truth_table_figure(SamplerState& state, const FigureContext& context);
// The genotype figures, in the order made (0, 1 or 2).
std::vector<DrawnFigure> genotype_figures(SamplerState& state, const FigureContext& context);
// The graph of an edges input.
std::optional<DrawnFigure> network_figure(const FigureContext& context);
// Points and vectors of the answer in the plane.
std::optional<DrawnFigure> plane_figure(const FigureContext& context);
// Complex outputs in the complex plane, traced over the candidate when given.
std::optional<DrawnFigure> roots_figure(SamplerState& state, const FigureContext& context,
                                        const SweepCandidate* candidate);
// List outputs against their entry numbers.
std::optional<DrawnFigure> series_figure(const FigureContext& context);
// A matrix output as shaded cells.
std::optional<DrawnFigure> output_matrix_figure(const FigureContext& context);
// The numbers of an object output as bars, when at least `least_count`.
std::optional<DrawnFigure> object_bars_figure(const FigureContext& context, std::size_t least_count);
// How far each letter moved along the alphabet from input to output text.
std::optional<DrawnFigure> letter_shift_figure(const FigureContext& context);
// A text output's categories over a grid of two candidates.
std::optional<DrawnFigure> category_grid_figure(SamplerState& state, const FigureContext& context,
                                                const SweepCandidate& a, const SweepCandidate& b);
// The answer over growing prefixes of one or two letter texts.
std::optional<DrawnFigure> prefix_figure(SamplerState& state, const FigureContext& context);

}  // namespace ov::fig
