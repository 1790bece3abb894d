// The explanation templates of the model description filled as the desktop
// fills them after computing a worked example: the inputs as typed with the
// unit box's unit, the outputs as the answer gives them. The filled texts
// name each unit once and keep every number whole on its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "brellan/model.h"
#include "data/embedded.h"
#include "engine/base/json.h"
#include "engine/base/num.h"
#include "engine/core/pack.h"
#include "engine/core/solve_json.h"
#include "engine/figures/explain.h"
#include "tests/brellan/documents.h"

namespace {

using brellan::testing_documents::package;
using brellan::testing_documents::description;

// A value text typed as the form types it: a number when it reads as one.
ov::Json typed(const std::string& text) {
  if (ov::parse_decimal(text)) return ov::Json::number_text(text);
  return ov::Json::string(text);
}

struct Filled {
  std::string key;
  std::string which;
  std::string text;
};

// Every template of every capability, filled from its worked example.
std::vector<Filled> filled_templates() {
  std::vector<Filled> out;
  const ov::Json* explain = description().find("explain");
  for (const auto& [key, cap] : description().find("caps")->members()) {
    const ov::Json* templates = explain->find(key);
    if (templates == nullptr) continue;
    const ov::Procedure* proc = ov::find_procedure(package(), key);
    if (proc == nullptr) continue;
    std::vector<ov::Json::Member> request_inputs, inputs, outputs;
    for (const ov::InputSpec& in : proc->inputs) {
      const ov::Json* pair = cap.find("example")->find(in.symbol);
      if (pair == nullptr) continue;
      const std::string value = pair->items()[0].as_string();
      const std::string kind_unit = ov::kind_unit(package(), in.kind);
      std::string unit;
      if (!kind_unit.empty() && kind_unit != "1") {
        unit = pair->items()[1].as_string().empty() ? kind_unit : pair->items()[1].as_string();
      }
      request_inputs.emplace_back(in.symbol, ov::Json::string(unit.empty() ? value : value + " " + unit));
      inputs.emplace_back(in.symbol, ov::Json::object({{"value", typed(value)}, {"unit", ov::Json::string(unit)}}));
    }
    const ov::Json request =
        ov::Json::object({{"key", ov::Json::string(key)}, {"inputs", ov::Json::object(std::move(request_inputs))}});
    const ov::JsonParse answer = ov::parse_json(ov::solve_json(package(), request.dump()));
    if (!answer.ok() || answer.value->find("values") == nullptr) continue;
    for (const ov::Json& v : answer.value->find("values")->items()) {
      const ov::Json unit = v.items()[2].is_string() ? v.items()[2] : ov::Json::string("");
      outputs.emplace_back(v.items()[0].as_string(), ov::Json::object({{"value", v.items()[1]}, {"unit", unit}}));
    }
    const ov::Json result = ov::Json::object(
        {{"inputs", ov::Json::object(std::move(inputs))}, {"outputs", ov::Json::object(std::move(outputs))}});
    for (const char* which : {"standard", "short"}) {
      const ov::Json* t = templates->find(which);
      if (t == nullptr) continue;
      out.push_back(Filled{key, which, ov::fig::fill_explanation(t->as_string(), result).value_or("(does not fill)")});
    }
  }
  return out;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == ',' || c == ';' || c == ':' || c == '(' || c == ')') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  for (std::string& w : words)
    while (!w.empty() && (w.back() == '.')) w.pop_back();
  return words;
}

// Unit symbols and the names they are spelled out as.
const std::set<std::string> kUnitWords = {"s",          "second",
                                          "seconds",    "1/s",
                                          "Bq",         "becquerel",
                                          "becquerels", "J",
                                          "joule",      "joules",
                                          "eV",         "MeV",
                                          "GeV",        "keV",
                                          "m",          "metre",
                                          "metres",     "meter",
                                          "meters",     "nm",
                                          "pm",         "fm",
                                          "K",          "kelvin",
                                          "kelvins",    "rad",
                                          "radian",     "radians",
                                          "deg",        "degree",
                                          "degrees",    "Hz",
                                          "hertz",      "T",
                                          "tesla",      "teslas",
                                          "kg",         "kilogram",
                                          "kilograms",  "W",
                                          "watt",       "watts",
                                          "m/s",        "c",
                                          "kWh",        "kilowatt-hours",
                                          "day",        "days",
                                          "yr",         "years",
                                          "V",          "volt",
                                          "volts",      "u",
                                          "amu",        "1/m^3"};

bool is_number_word(std::string_view w) { return !w.empty() && ov::parse_decimal(std::string(w)).has_value(); }

// Unit names spelled out, which a filled value's own unit makes a repetition
// when they follow it ("1/s per second", "J in joules").
const std::set<std::string> kSpelledUnits = {"second", "seconds", "joule",   "joules",  "becquerel",    "becquerels",
                                             "metre",  "metres",  "meter",   "meters",  "kelvin",       "kelvins",
                                             "radian", "radians", "degree",  "degrees", "hertz",        "tesla",
                                             "teslas", "watt",    "watts",   "volt",    "volts",        "electronvolts",
                                             "pascal", "pascals"};

TEST(Explanations, EveryTemplateFillsWithEachUnitNamedOnce) {
  const std::vector<Filled> filled = filled_templates();
  EXPECT_EQ(filled.size(), 142u);
  const bool print = std::getenv("TAMSEL_PRINT_EXPLANATIONS") != nullptr;
  for (const Filled& f : filled) {
    if (print) std::cout << f.key << " / " << f.which << ":\n" << f.text << "\n\n";
    EXPECT_NE(f.text, "(does not fill)") << f.key << " " << f.which;
    const std::vector<std::string> words = words_of(f.text);
    for (std::size_t i = 1; i < words.size(); ++i) {
      EXPECT_FALSE(kUnitWords.count(words[i - 1]) && kUnitWords.count(words[i]) && i >= 2 &&
                   is_number_word(words[i - 2]))
          << f.key << " " << f.which << ": \"" << words[i - 2] << " " << words[i - 1] << " " << words[i]
          << "\" names its unit twice in\n"
          << f.text;
      if (!is_number_word(words[i - 1]) || !kUnitWords.count(words[i])) continue;
      // A value with its unit, then within four words (and before the next
      // number) the same kind of unit spelled out.
      for (std::size_t j = i + 1; j < std::min(words.size(), i + 5) && !is_number_word(words[j]); ++j) {
        EXPECT_FALSE(kSpelledUnits.count(words[j]))
            << f.key << " " << f.which << ": \"" << words[i - 1] << " " << words[i] << " ... " << words[j]
            << "\" names its unit twice in\n"
            << f.text;
      }
    }
  }
}

// "1 Bohr radii", "1 pure parent atoms": a unit or a thing counted once takes
// the singular, also a few words on (before the next number).
const std::set<std::string> kPluralUnits = {"radii",   "seconds", "metres",  "degrees",    "years",         "days",
                                            "radians", "joules",  "kelvins", "becquerels", "electronvolts", "nuclei",
                                            "atoms",   "photons"};

TEST(Explanations, OneTakesTheSingular) {
  for (const Filled& f : filled_templates()) {
    const std::vector<std::string> words = words_of(f.text);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i] != "1") continue;
      for (std::size_t j = i + 1; j < std::min(words.size(), i + 4) && !is_number_word(words[j]); ++j) {
        EXPECT_FALSE(kPluralUnits.count(words[j])) << f.key << " " << f.which << ": \"1 ... " << words[j] << "\" in\n"
                                                   << f.text;
      }
    }
  }
}

// A number and its unit stay on one line: the texts hold no line break of
// their own beside a digit.
TEST(Explanations, NoNumberIsBrokenAcrossALine) {
  for (const Filled& f : filled_templates()) {
    for (std::size_t i = f.text.find('\n'); i != std::string::npos; i = f.text.find('\n', i + 1)) {
      const bool digit_before = i > 0 && f.text[i - 1] >= '0' && f.text[i - 1] <= '9';
      const bool digit_after = i + 1 < f.text.size() && f.text[i + 1] >= '0' && f.text[i + 1] <= '9';
      EXPECT_FALSE(digit_before || digit_after) << f.key << " " << f.which << ":\n" << f.text;
    }
  }
}

}  // namespace
