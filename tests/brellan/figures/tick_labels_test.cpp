// The tick labels of a sweep's x axis stand apart: the thermal de Broglie
// wavelength over the particle's mass labelled "1.2e-30" and "1.4e-30" so
// close that they read "1.2e-301.4e-30".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brellan/model.h"
#include "engine/core/solve_json.h"
#include "engine/figures/entry.h"
#include "engine/figures/measure.h"
#include "tests/brellan/figures/worked_examples.h"
#include "tests/engine/figures/text_boxes.h"

namespace {

using ov::fig::testing::TextBox;

// The labels under the x axis, left to right.
std::vector<TextBox> x_tick_labels(const std::string& svg) {
  std::vector<TextBox> out;
  for (TextBox& box : ov::fig::testing::text_boxes(svg))
    if (box.css_class == "ovp-t" && box.bottom > 290) out.push_back(std::move(box));
  return out;
}

TEST(TickLabels, TheMassSweepsLabelsStandApart) {
  const ov::Package& package = brellan::get_model().package;
  const std::string request =
      R"({"key":"thermal_de_broglie_wavelength","inputs":{"m":"9.1093837139e-31 kg","T":"300 K"}})";
  ov::solve_json(package, request);
  const brellan::testing::FrozenClock clock;
  const ov::JsonParse figures = ov::parse_json(ov::fig::figures_request(package, request, clock));
  ASSERT_TRUE(figures.ok());
  const double blank = ov::fig::text_width(" ", ov::fig::class_style("ovp-t"));
  bool mass_sweep = false;
  for (const ov::Json& figure : figures.value->items()) {
    const std::string svg = figure.find("svg")->as_string();
    const std::vector<TextBox> labels = x_tick_labels(svg);
    const std::string title = figure.find("title")->as_string();
    if (title.find("mass") != std::string::npos && labels.size() > 1) mass_sweep = true;
    for (std::size_t i = 0; i + 1 < labels.size(); ++i)
      EXPECT_GE(labels[i + 1].left - labels[i].right, blank - 0.1)
          << title << ": \"" << labels[i].text << "\" and \"" << labels[i + 1].text << "\"";
  }
  EXPECT_TRUE(mass_sweep);
}

}  // namespace
