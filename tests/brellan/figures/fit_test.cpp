// Every figure of every worked example fits: each text lies inside the 520 x
// 340 figure and no two texts cover each other, measured with the figure
// font's advance widths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/brellan/figures/worked_examples.h"
#include "tests/engine/figures/text_boxes.h"

namespace {

using ov::fig::testing::TextBox;

std::string where(const std::string& key, const ov::Json& figure) {
  return key + " / " + figure.find("title")->as_string();
}

std::string describe(const TextBox& b) {
  return "\"" + b.text + "\" (" + b.css_class + ", x " + std::to_string(b.left) + ".." + std::to_string(b.right) +
         ", y " + std::to_string(b.top) + ".." + std::to_string(b.bottom) + ")";
}

TEST(WorkedExampleFigures, EveryTextFitsAndNoneCoversAnother) {
  const char* dump = std::getenv("TAMSEL_DUMP_FIGURES");
  std::size_t figures = 0;
  for (const auto& [key, list] : brellan::testing::worked_example_figure_lists()) {
    std::size_t n = 0;
    for (const ov::Json& figure : list.items()) {
      ++figures;
      const std::string svg = figure.find("svg")->as_string();
      if (dump) std::ofstream(std::filesystem::path(dump) / (key + "-" + std::to_string(++n) + ".svg")) << svg;
      const std::vector<TextBox> boxes = ov::fig::testing::text_and_swatch_boxes(svg);
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TextBox& a = boxes[i];
        EXPECT_TRUE(a.left >= 0 && a.right <= 520 && a.top >= 0 && a.bottom <= 340)
            << where(key, figure) << ": " << describe(a) << " runs past the edge";
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
          EXPECT_FALSE(a.overlaps(boxes[j])) << where(key, figure) << ": " << describe(a) << " covers "
                                             << describe(boxes[j]);
        }
      }
    }
  }
  EXPECT_GT(figures, 100u);
}

// A quantum number is swept as points, and no figure sweeps a digit of a
// gate list ("H0 CNOT01"), which names a qubit rather than counts anything.
TEST(WorkedExampleFigures, WholeNumbersArePointsAndNamesAreNotSwept) {
  const auto lists = brellan::testing::worked_example_figure_lists();
  const ov::Json& bohr = lists.at("bohr_energy_level");
  ASSERT_FALSE(bohr.items().empty());
  const std::string svg = bohr.items()[0].find("svg")->as_string();
  EXPECT_NE(bohr.items()[0].find("title")->as_string().find("principal quantum number"), std::string::npos);
  EXPECT_EQ(svg.find("<path class=\"ovp-c"), std::string::npos);
  EXPECT_NE(svg.find("<circle class=\"ovp-d\""), std::string::npos);
  for (const ov::Json& figure : lists.at("two_qubit_circuit").items()) {
    EXPECT_EQ(figure.find("title")->as_string().find("the number"), std::string::npos)
        << figure.find("title")->as_string();
  }
}

}  // namespace
