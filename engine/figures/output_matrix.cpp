// A matrix output as heat cells, one per entry, shaded by size and sign, its
// rows and columns counted from 1.
#include <string>
#include <vector>

#include "engine/figures/charts.h"
#include "engine/figures/kinds.h"
#include "engine/figures/plane.h"
#include "engine/figures/text.h"

namespace ov::fig {
namespace {

// Draws the first output that json_number_matrix accepts and that has more than one entry as a
// grid of shaded cells, with the matrix size in the title, and returns nullopt when no output
// qualifies.
constexpr std::size_t kTitleMeaningChars = 60;

std::vector<std::string> counting_labels(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back(std::to_string(i));
  return out;
}

}  // namespace

std::optional<DrawnFigure> output_matrix_figure(const FigureContext& context) {
  for (const OutputEntry& e : context.outputs) {
    // The network figure reads such an output as edges, and a list of node pairs like [[1, 2], [2,
    // 3]] would otherwise pass for a 2 x 2 matrix.
    if (e.symbol.find("edge") != std::string::npos) continue;
    const auto rows = json_number_matrix(e.value);
    if (!rows) continue;
    const std::size_t r = rows->size();
    // There is a first row, since json_number_matrix refuses an empty list.
    const std::size_t c = rows->front().size();
    if (r * c <= 1) continue;
    const std::string& label = e.meaning.empty() ? e.symbol : e.meaning;
    DrawnFigure figure;
    figure.title = computed_caption(shorten(label, kTitleMeaningChars)) + " (" + std::to_string(r) + " x " +
                   std::to_string(c) + ")";
    figure.body = heat_cells(*rows, counting_labels(r), counting_labels(c), context.headline);
    figure.caption = "Each cell is one entry of " + e.symbol + " for your inputs (row by row; shade by size and sign).";
    return figure;
  }
  return std::nullopt;
}

}  // namespace ov::fig
