// The titles and axis labels of every worked example's figures show the
// formulas of the meanings they quote whole: no operator without its operand
// ("s^2 =^2 - dx^2", "1/ as", "hc/"), no function without its argument (a
// lone "sqrt"), no empty brackets. A text shortened with "…" or "..." may end
// inside a formula; the ellipsis stands for the rest.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/brellan/figures/worked_examples.h"
#include "tests/engine/figures/text_boxes.h"

namespace {

bool binary_only(char c) { return c == '=' || c == '/' || c == '^' || c == '*'; }
bool is_operator(char c) { return binary_only(c) || c == '+' || c == '-'; }
bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The first character after `at` that is not a blank; 0 at the end.
char next_after(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i)
    if (text[i] != ' ') return text[i];
  return 0;
}

// What is wrong with the operator at `at`, or nothing.
std::string operator_fault(std::string_view text, std::size_t at) {
  const char c = text[at];
  const char before = at > 0 ? text[at - 1] : 0;
  const char after = next_after(text, at);
  const bool right_missing = after == 0 || after == ')' || after == ']' || after == ',' || binary_only(after);
  // A sign written against a name ("pi+,", "mu-") is no operator.
  if (binary_only(c) ? right_missing : right_missing && before == ' ') return "an operator without its right operand";
  if ((c == '/' || c == '^') && at + 1 < text.size() && text[at + 1] == ' ' && before != ' ')
    return "an operator followed by a blank";
  if (binary_only(c) && (before == 0 || before == '(' || before == '[')) return "an operator without its left operand";
  return {};
}

// Where the text holds a formula cut open, what is wrong; empty when nothing
// is.
std::string cut_formula(std::string_view text) {
  static const std::vector<std::string_view> kFunctions = {"sqrt", "exp", "asin", "acos", "atan", "sin", "cos",
                                                            "tan",  "floor", "ceil", "zeta", "ln", "log"};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_operator(c)) {
      if (std::string fault = operator_fault(text, i); !fault.empty()) return fault;
    } else if ((c == '(' || c == '[') && (next_after(text, i) == ')' || next_after(text, i) == ']')) {
      return "empty brackets";
    } else if (word_char(c) && (i == 0 || !word_char(text[i - 1]))) {
      std::size_t end = i;
      while (end < text.size() && word_char(text[end])) ++end;
      const std::string_view word = text.substr(i, end - i);
      for (std::string_view f : kFunctions)
        if (word == f && (end == text.size() || text[end] != '(')) return "a function without its argument";
    }
  }
  return {};
}

TEST(WorkedExampleFigures, FormulaCheckFindsCutFormulas) {
  for (const char* cut : {"Interval s^2 =^2 - dx^2 as time between the events varies",
                          "Occupation probability 1/ as energy of the state varies",
                          "Centre-of-mass energy sqrt as beam particle total energy varies", "Tr =/2",
                          "integral_0^ x^4 e^x/^2 dx", "Wien's constant b = hc/", "/kT", "Width () (m)"}) {
    EXPECT_NE(cut_formula(cut), "") << cut;
  }
  for (const char* whole : {"Interval s^2 = (c dt)^2 - dx^2 as time between the events varies",
                            "Centre-of-mass energy sqrt(s) as beam particle total energy (GeV) varies",
                            "The particle (pi+, K+, K_S0, mu-, ...)", "Dx dp / hbar", "Redshift z = f/f_obs - 1",
                            "Tr(rho^2) = (1 + |r|^2)/2", "Interval s^2 = (c dt)^2 -\u2026", "Initial state |+>, |->"}) {
    EXPECT_EQ(cut_formula(whole), "") << whole;
  }
}

TEST(WorkedExampleFigures, TitlesAndAxisLabelsKeepTheirFormulasWhole) {
  std::size_t checked = 0;
  for (const auto& [key, list] : brellan::testing::worked_example_figure_lists()) {
    for (const ov::Json& figure : list.items()) {
      const std::string title = figure.find("title")->as_string();
      EXPECT_EQ(cut_formula(title), "") << key << " title: " << title;
      ++checked;
      for (const auto& box : ov::fig::testing::text_boxes(figure.find("svg")->as_string())) {
        if (box.css_class != "ovp-l") continue;
        EXPECT_EQ(cut_formula(box.text), "") << key << " / " << title << " axis label: " << box.text;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 300u);
}

}  // namespace
