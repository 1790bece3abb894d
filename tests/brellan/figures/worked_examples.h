// The figures of every capability's worked example in the model description,
// through solve_json and then figures_request on one thread with a frozen
// clock, as the desktop asks for them.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"
#include "engine/figures/entry.h"

namespace brellan::testing {

class FrozenClock final : public ov::fig::FigureClock {
 public:
  std::chrono::nanoseconds now() const override { return std::chrono::seconds(1); }
};

inline ov::Json read_json_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ov::JsonParse p = ov::parse_json(text.str());
  EXPECT_TRUE(p.ok()) << path;
  return p.ok() ? *p.value : ov::Json();
}

// The request of a worked example: every input as its value and unit text.
inline std::string example_request(const std::string& key, const ov::Json& example) {
  std::string out = "{\"key\":";
  ov::append_json_string(out, key);
  out += ",\"inputs\":{";
  bool first = true;
  for (const auto& [symbol, value_unit] : example.members()) {
    std::string text = value_unit.items()[0].as_string();
    const std::string& unit = value_unit.items()[1].as_string();
    if (!unit.empty()) text += " " + unit;
    out += first ? "" : ",";
    first = false;
    ov::append_json_string(out, symbol);
    out += ":";
    ov::append_json_string(out, text);
  }
  return out + "}}";
}

// Capability key -> its figure list (a JSON array of {slug, title, svg,
// caption}), for every worked example of the description's topic files.
inline std::map<std::string, ov::Json> worked_example_figure_lists() {
  std::map<std::string, ov::Json> out;
  const ov::Package& package = brellan::get_model().package;
  const std::filesystem::path dir = std::filesystem::path(TAMSEL_SOURCE_DIR) / "data" / "description";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  const FrozenClock clock;
  for (const auto& file : files) {
    const ov::Json doc = read_json_file(file);
    const ov::Json* caps = doc.find("caps");
    if (!caps) continue;
    for (const auto& [key, cap] : caps->members()) {
      const ov::Json* example = cap.find("example");
      if (!example || !example->is_object()) continue;
      const std::string request = example_request(key, *example);
      ov::solve_json(package, request);
      ov::JsonParse figures = ov::parse_json(ov::fig::figures_request(package, request, clock));
      EXPECT_TRUE(figures.ok()) << key;
      if (figures.ok()) out[key] = std::move(*figures.value);
    }
  }
  return out;
}

}  // namespace brellan::testing
