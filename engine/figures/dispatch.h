// The table of figure kinds that the figure builder offers an answer to, in
// its fixed order, and of the sweep candidates it hands them. The standard
// table holds the real kinds; a test may put another in place on its thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "engine/figures/context.h"
#include "engine/figures/records.h"
#include "engine/figures/sampler.h"

namespace ov::fig {

struct FigureKinds {
  using Drawn = std::optional<DrawnFigure>;
  std::function<std::vector<SweepCandidate>(SamplerState&, const FigureContext&)> candidates;
  std::function<Drawn(SamplerState&, const FigureContext&, const SweepCandidate&, std::size_t)> range;
  std::function<Drawn(SamplerState&, const FigureContext&)> choice_sweep;
  std::function<Drawn(SamplerState&, const FigureContext&)> truth_table;
  std::function<std::vector<DrawnFigure>(SamplerState&, const FigureContext&)> genotype;
  std::function<Drawn(const FigureContext&)> network;
  std::function<Drawn(const FigureContext&)> plane;
  std::function<Drawn(SamplerState&, const FigureContext&, const SweepCandidate*)> roots;
  std::function<Drawn(const FigureContext&)> series;
  std::function<Drawn(const FigureContext&)> output_matrix;
  std::function<Drawn(const FigureContext&, std::size_t)> object_bars;
  std::function<Drawn(const FigureContext&)> letter_shift;
  std::function<Drawn(SamplerState&, const FigureContext&, const SweepCandidate&, const SweepCandidate&)>
      category_grid;
  std::function<Drawn(SamplerState&, const FigureContext&)> prefix;
  std::function<Drawn(const FigureContext&, std::size_t)> side_by_side;
};

// The real kinds.
const FigureKinds& standard_figure_kinds();
// The table in force on this thread: the standard one unless a test set another.
const FigureKinds& figure_kinds();

namespace test_hooks {
// Puts `kinds` in force on this thread (null restores the standard table);
// returns the table that was set before.
const FigureKinds* set_figure_kinds(const FigureKinds* kinds);
}  // namespace test_hooks

}  // namespace ov::fig
