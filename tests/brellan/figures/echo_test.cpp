// The figures of every capability's worked example with one number input at
// a time typed where its digits, cut short, would read as a landmark it is
// not: just below 1 ("0.9999999 c" is no speed of light), below the doubles
// ("1e-400 m/s" is no standstill), just below c in m/s. No caption, marked
// point or headline shows the input, or an answer's value of no dimension or
// speed, as that landmark.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/num.h"
#include "engine/core/pack.h"
#include "tests/brellan/figures/worked_examples.h"

namespace {

// A worked example with one input typed anew: its request, and the input's
// symbol, number and unit.
struct Changed {
  std::string key, request, symbol, number, unit;

  // Whether the number's digits, cut to 4, read as a landmark it is not in
  // the unit it is shown in (its kind's where it is typed without one).
  bool misleads(const ov::Package& package) const {
    if (number != "0.9999999") return true;  // 1e-400 (whose double is 0), and 299792457 m/s
    const ov::Procedure* proc = ov::find_procedure(package, key);
    const ov::InputSpec* decl = proc ? ov::find_input(*proc, symbol) : nullptr;
    const std::string shown_unit = !unit.empty() || !decl ? unit : ov::kind_unit(package, decl->kind);
    return shown_unit.empty() || shown_unit == "1" || shown_unit == "c";
  }
};

std::vector<Changed> changed_requests() {
  std::vector<Changed> out;
  const std::filesystem::path dir = std::filesystem::path(TAMSEL_SOURCE_DIR) / "data" / "description";
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    const ov::Json doc = brellan::testing::read_json_file(file.path());
    const ov::Json* caps = doc.find("caps");
    if (!caps) continue;
    for (const auto& [key, cap] : caps->members()) {
      const ov::Json* example = cap.find("example");
      if (!example || !example->is_object()) continue;
      for (const auto& [symbol, value_unit] : example->members()) {
        if (!ov::parse_decimal(value_unit.items()[0].as_string())) continue;
        const std::string& unit = value_unit.items()[1].as_string();
        std::vector<std::string> numbers = {"0.9999999", "1e-400"};
        if (unit == "m/s") numbers.push_back("299792457");
        for (const std::string& number : numbers) {
          std::vector<ov::Json::Member> members = example->members();
          for (auto& [s, v] : members)
            if (s == symbol) v = ov::Json::array({ov::Json::string(number), ov::Json::string(unit)});
          out.push_back(Changed{key, brellan::testing::example_request(key, ov::Json::object(std::move(members))),
                                symbol, number, unit});
        }
      }
    }
  }
  return out;
}

// The caption and the texts drawn in a figure, no-break spaces as blanks.
std::vector<std::string> figure_texts(const ov::Json& figure) {
  std::vector<std::string> texts = {figure.find("caption")->as_string()};
  static const std::regex text_element("<text[^>]*>([^<]*)</text>");
  const std::string& svg = figure.find("svg")->as_string();
  for (std::sregex_iterator it(svg.begin(), svg.end(), text_element), end; it != end; ++it)
    texts.push_back((*it)[1]);
  static const std::regex no_break("\u00A0");
  for (std::string& t : texts) t = std::regex_replace(t, no_break, " ");
  return texts;
}

// Whether a text at 4 digits reads as a landmark of a unit (0; 1 of no
// dimension; c in m/s) that the number x is not.
bool misread(double x, const std::string& unit) {
  const std::string t = ov::format_number(std::fabs(x), 4);
  if (t == "0") return x != 0;
  if (unit.empty() || unit == "1") return t == "1" && std::fabs(x) != 1;
  return unit == "m/s" && t == ov::format_number(299792458, 4) && std::fabs(x) != 299792458;
}

// The texts that would show a value as such a landmark: "S = 1" and, as the
// figure of the values side by side names it, "S (meaning) = 1".
std::vector<std::string> misreadings(const std::string& symbol, const std::string& meaning, const ov::Json& value,
                                     const std::string& unit) {
  if (!value.is_number()) return {};
  const std::optional<double> x = value.to_double();
  if (!x || !misread(*x, unit)) return {};
  const std::string shown = ov::format_number(*x, 4);
  return {symbol + " = " + shown, symbol + " (" + meaning + ") = " + shown};
}

bool holds_number_at(const std::string& text, const std::string& head) {
  for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    const std::size_t end = at + head.size();
    if (end == text.size() || std::string_view("0123456789.e").find(text[end]) == std::string_view::npos) return true;
  }
  return false;
}

TEST(FigureEchoes, NoNumberShowsAsALandmarkItIsNot) {
  const ov::Package& package = brellan::get_model().package;
  const brellan::testing::FrozenClock clock;
  std::size_t marks = 0, values = 0;
  std::set<std::string> reported;
  for (const Changed& c : changed_requests()) {
    const ov::JsonParse answer = ov::parse_json(ov::solve_json(package, c.request));
    if (!answer.ok() || answer.value->find("outcome")->as_string() != "SOLVED") continue;
    const ov::JsonParse figures = ov::parse_json(ov::fig::figures_request(package, c.request, clock));
    ASSERT_TRUE(figures.ok()) << c.request;
    const ov::Procedure* proc = ov::find_procedure(package, c.key);
    std::vector<std::string> wrong;
    for (const ov::Json& row : answer.value->find("values")->items()) {
      const std::string symbol = row.items()[0].as_string();
      const ov::OutputSpec* output = proc ? ov::find_output(*proc, symbol) : nullptr;
      const std::string unit = row.items()[2].is_string() ? row.items()[2].as_string() : "";
      for (std::string& w : misreadings(symbol, output ? output->meaning : "", row.items()[1], unit)) {
        wrong.push_back(std::move(w));
        ++values;
      }
    }
    for (const ov::Json& figure : figures.value->items()) {
      for (const std::string& text : figure_texts(figure)) {
        for (const std::string& w : wrong)
          if (holds_number_at(text, w) && reported.insert(c.request + w).second)
            ADD_FAILURE() << c.request << ": \"" << w << "\" in\n" << text;
        if (!c.misleads(package)) continue;
        // The entered value marked: "your v = ...", "at v = ...".
        for (const std::string& lead : {"your " + c.symbol + " = ", " at " + c.symbol + " = "}) {
          const std::size_t at = text.find(lead);
          if (at == std::string::npos) continue;
          ++marks;
          const std::size_t from = at + lead.size();
          EXPECT_EQ(text.substr(from, text.find(' ', from) - from), c.number) << c.request << "\n" << text;
        }
      }
    }
  }
  // The sweep reaches marked inputs and answers that would read as landmarks.
  EXPECT_GT(marks, 100u);
  EXPECT_GT(values, 10u);
}

}  // namespace
