/*
 * Keeps the table of figure functions and a per-thread override of it. Callers go through
 * figure_kinds(), which prefers the override and otherwise falls back to the one shared standard
 * table.
 */
#include "engine/figures/dispatch.h"

#include <utility>

#include "engine/figures/kinds.h"
#include "engine/figures/side_by_side.h"

namespace ov::fig {
namespace {

// Not owned: the table set here must outlive its use on this thread.
thread_local const FigureKinds* kinds_override = nullptr;

}  // namespace

const FigureKinds& standard_figure_kinds() {
  static const FigureKinds kinds{
      .candidates = &sweep_candidates,
      .range = &range_figure,
      .choice_sweep = &choice_sweep_figure,
      .truth_table = &truth_table_figure,
      .genotype = &genotype_figures,
      .network = &network_figure,
      .plane = &plane_figure,
      .roots = &roots_figure,
      .series = &series_figure,
      .output_matrix = &output_matrix_figure,
      .object_bars = &object_bars_figure,
      .letter_shift = &letter_shift_figure,
      .category_grid = &category_grid_figure,
      .prefix = &prefix_figure,
      .side_by_side = &values_side_by_side,
  };
  return kinds;
}

const FigureKinds& figure_kinds() { return kinds_override ? *kinds_override : standard_figure_kinds(); }

namespace test_hooks {
// Passing the returned pointer back in restores the earlier state, so overrides can nest.
const FigureKinds* set_figure_kinds(const FigureKinds* kinds) { return std::exchange(kinds_override, kinds); }
}  // namespace test_hooks

}  // namespace ov::fig
