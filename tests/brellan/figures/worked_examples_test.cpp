// The figures of every capability's worked example in the model description,
// through solve_json and then figures_request on one thread, with a frozen
// clock: every document parses and renders, and the answers whose outputs
// are more than numbers get the figures that show them as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/brellan/figures/worked_examples.h"
#include "tests/engine/figures/render_check.h"

namespace {

// Capability key -> the titles of its figures, for every worked example.
std::map<std::string, std::vector<std::string>> worked_example_figures() {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [key, figures] : brellan::testing::worked_example_figure_lists()) {
    std::vector<std::string>& titles = out[key];
    for (const ov::Json& f : figures.items()) {
      titles.push_back(f.find("title")->as_string());
      const auto r = ov::fig::testing::render_svg(f.find("svg")->as_string());
      EXPECT_TRUE(r.parsed && r.rendered) << key << " / " << titles.back() << ": " << r.error;
    }
  }
  return out;
}

TEST(WorkedExampleFigures, EveryDocumentRenders) {
  const auto figures = worked_example_figures();
  EXPECT_EQ(figures.size(), 75u);
  // A list output is drawn entry by entry beside the range figures.
  const std::vector<std::string>& well = figures.at("finite_square_well");
  EXPECT_NE(std::find(well.begin(), well.end(), "The computed all bound-state energies above the bottom (eV..."),
            well.end());
}

}  // namespace
