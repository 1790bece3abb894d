// The explanation templates of the model filled as the desktop fills them,
// at the inputs a student might type: each capability's form with one input
// changed at a time (a whole number at 1, 2 and a large value, a choice at
// every option, a quantity at a small, its worked and a large value), and at
// the inputs that take a capability into each of its regimes, the request
// built from the form, solved, and both templates filled from the answer.
// Every filled text is read as a sentence about those inputs.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "brellan/model.h"
#include "desktop/model/compute.h"
#include "desktop/model/form.h"
#include "desktop/model/model_data.h"
#include "engine/base/json.h"
#include "engine/base/num.h"
#include "engine/core/solve_json.h"
#include "engine/core/units.h"
#include "engine/figures/explain.h"

namespace tamsel {
namespace {

// --- Filling at varied inputs ------------------------------------------------------------

struct Filled {
  std::string key;
  std::string which;   // "standard" or "short"
  std::string inputs;  // what was changed from the worked example ("n = 1"), or "worked example"
  std::string text;
  CapabilityForm form;  // as computed
  ov::Json data;        // the inputs and outputs the text was filled from
};

std::string number_text(double x) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  return std::string(buffer, end);
}

// The values a row is tried at besides its worked example.
std::vector<std::string> tried_values(const FormRow& row) {
  if (row.type == "choice") return row.choices;
  if (row.type == "integer") return {"1", "2", "1000"};
  if (row.type != "number") return {};
  const std::optional<double> x = ov::parse_decimal(row.value);
  if (!x || *x == 0) return {};
  std::vector<std::string> values = {number_text(*x * 1e-3), number_text(*x * 1e3)};
  if (*x == std::floor(*x)) values.insert(values.end(), {"1", "2", "1000"});
  if (*x > 0 && *x < 1) values.push_back("0.5");
  return values;
}

// Inputs that take a capability into a regime its other cases may not
// reach: its rows set to these values and units.
struct RegimeCase {
  const char* key;
  const char* regime;
  std::vector<std::array<const char*, 3>> rows;  // symbol, value, unit
};

const RegimeCase kRegimes[] = {
    {"spacetime_interval", "timelike", {{"dt", "1", "s"}, {"dx", "1", "m"}}},
    {"spacetime_interval", "spacelike", {{"dt", "1", "s"}, {"dx", "1e9", "m"}}},
    {"spacetime_interval", "lightlike", {{"dt", "1", "s"}, {"dx", "299792458", "m"}}},
    {"spacetime_interval", "timelike, dt < 0", {{"dt", "-1", "s"}, {"dx", "1", "m"}}},
    {"spacetime_interval", "spacelike, dt < 0", {{"dt", "-1", "s"}, {"dx", "1e9", "m"}}},
    {"step_potential", "E below V0", {{"E", "1", "eV"}, {"V0", "3", "eV"}}},
    {"step_potential", "E at V0", {{"E", "3", "eV"}, {"V0", "3", "eV"}}},
    {"step_potential", "E above V0", {{"E", "4", "eV"}, {"V0", "3", "eV"}}},
    {"barrier_transmission", "E below V0", {{"E", "1", "eV"}, {"V0", "2", "eV"}}},
    {"barrier_transmission", "E above V0", {{"E", "3", "eV"}, {"V0", "2", "eV"}}},
    // The two wavelengths equal to the digits shown, and far apart.
    {"de_broglie_accelerated", "proton at 1 kV", {{"V", "1", "kV"}, {"particle", "proton", ""}}},
    {"de_broglie_accelerated", "electron at 1 MV", {{"V", "1", "MV"}, {"particle", "electron", ""}}},
};

// The explanation data of the form's computed answer; none when it is not solved.
std::optional<ov::Json> solved_data(const CapabilityForm& form) {
  const RequestParts parts = build_request(form);
  ov::JsonParse parsed = ov::parse_json(ov::solve_json(brellan::get_model().package, parts.text));
  if (!parsed.ok()) return std::nullopt;
  const ov::Json* outcome = parsed.value->find("outcome");
  if (outcome == nullptr || !outcome->is_string() || outcome->as_string() != "SOLVED") return std::nullopt;
  return explanation_data(parts.explanation_inputs, response_outputs(*parsed.value, form.target));
}

const ModelDescription& description() { return model_description(*model_position(kModelId)); }

// The form at a regime's inputs.
CapabilityForm regime_form(CapabilityForm form, const RegimeCase& regime) {
  for (const auto& [symbol, value, unit] : regime.rows) {
    for (FormRow& row : form.rows) {
      if (row.symbol != symbol) continue;
      row.value = value;
      if (*unit != '\0') row.unit = unit;
    }
  }
  return form;
}

// The worked example, each changed input and each regime, by what was changed.
std::vector<std::pair<std::string, CapabilityForm>> tried_forms(const std::string& key, const CapabilityForm& base) {
  std::vector<std::pair<std::string, CapabilityForm>> cases = {{"worked example", base}};
  for (std::size_t i = 0; i < base.rows.size(); ++i) {
    for (const std::string& value : tried_values(base.rows[i])) {
      if (value == base.rows[i].value) continue;
      CapabilityForm changed = base;
      changed.rows[i].value = value;
      cases.emplace_back(base.rows[i].symbol + " = " + value, std::move(changed));
    }
  }
  for (const RegimeCase& regime : kRegimes) {
    if (regime.key == key) cases.emplace_back(regime.regime, regime_form(base, regime));
  }
  return cases;
}

// Every template of every capability, filled at the worked example, at
// each changed input and in each regime the capability solves.
const std::vector<Filled>& filled_templates() {
  static const std::vector<Filled> filled = [] {
    std::vector<Filled> out;
    for (const auto& [key, templates] : description().explain) {
      const std::optional<CapabilityForm> form = build_form(key);
      if (!form) continue;
      for (const auto& [inputs, changed] : tried_forms(key, *form)) {
        const std::optional<ov::Json> data = solved_data(changed);
        if (!data) continue;
        for (const auto& [which, tmpl] : {std::pair{"standard", &templates.standard}, {"short", &templates.short_}}) {
          if (!*tmpl) continue;
          out.push_back(Filled{key, which, inputs,
                               ov::fig::fill_explanation(**tmpl, *data).value_or("(does not fill)"), changed, *data});
        }
      }
    }
    return out;
  }();
  return filled;
}

// --- Reading a filled text ---------------------------------------------------------------

// One blank-separated word of a text, without the brackets and punctuation
// around it; `ends_clause` when a comma, semicolon, colon or full stop ends it.
struct Word {
  std::string text;
  bool ends_clause = false;
  bool ends_sentence = false;  // a full stop followed it
  bool closes = false;         // a closing bracket followed it
};

std::vector<Word> words_of(std::string_view text) {
  std::vector<Word> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", pos), text.size());
    std::string_view w = text.substr(pos, end - pos);
    pos = end + 1;
    while (!w.empty() && (w.front() == '(' || w.front() == '"')) w.remove_prefix(1);
    bool ends_clause = false, ends_sentence = false, closes = false;
    while (!w.empty() && std::string_view(".,;:)\"").find(w.back()) != std::string_view::npos) {
      ends_clause = ends_clause || w.back() != ')';
      ends_sentence = ends_sentence || w.back() == '.';
      closes = closes || w.back() == ')';
      w.remove_suffix(1);
    }
    if (!w.empty()) words.push_back(Word{std::string(w), ends_clause, ends_sentence, closes});
  }
  return words;
}

bool is_number_word(std::string_view w) { return !w.empty() && ov::parse_decimal(std::string(w)).has_value(); }

// A unit the engine reads, its squares and cubes written as superscripts too.
bool is_unit_word(std::string w) {
  for (const auto& [sup, caret] : {std::pair{"²", "^2"}, {"³", "^3"}})
    for (std::size_t at = w.find(sup); at != std::string::npos; at = w.find(sup)) w.replace(at, 3, caret);
  return !w.empty() && !is_number_word(w) && ov::read_unit(w).ok();
}

// Unit names spelled out, which a filled value's own unit makes a repetition
// when they follow it ("1/s per second", "J in joules").
const std::set<std::string> kSpelledUnits = {
    "second", "seconds", "joule",  "joules",  "becquerel", "becquerels", "metre",  "metres", "meter",
    "meters", "kelvin",  "kelvins", "radian", "radians",   "degree",     "degrees", "hertz", "tesla",
    "teslas", "watt",    "watts",   "volt",   "volts",     "electronvolts", "pascal", "pascals", "kilowatt-hours"};

// Plural nouns that do not end in "s", and words ending in "s" that are no
// plural noun where they may follow a number (besides singulars in "-ss" and
// "-us").
const std::set<std::string> kIrregularPlurals = {"nuclei", "radii", "quanta", "half-lives"};
const std::set<std::string> kNotPlural = {"is", "was", "has", "its", "this", "thus", "plus", "as", "times", "less",
                                          "lies", "holds", "gives", "equals", "means", "remains", "corresponds"};

bool is_plural_noun(const std::string& w) {
  if (kIrregularPlurals.count(w)) return true;
  if (w.size() < 4 || w.back() != 's' || w.ends_with("ss") || w.ends_with("us") || kNotPlural.count(w)) return false;
  for (char c : w)
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  return true;
}

// --- The faults a filled text may show ------------------------------------------------------

// "1 photons", "1 bound states": a count of one before a plural noun, at
// once or after one word. A one that names ("level 1", "Z = 1") or that a
// unit follows ("1 m moves") counts nothing.
const std::set<std::string> kLinkWords = {"in", "of", "to", "from", "at", "the", "a", "an", "and", "or", "with", "for", "by"};

std::optional<std::string> one_before_plural(const std::vector<Word>& words) {
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i].text != "1" || words[i].ends_clause || words[i].closes) continue;
    if (i > 0 && (words[i - 1].text == "=" || words[i - 1].text == "level")) continue;
    if (is_unit_word(words[i + 1].text)) continue;
    for (std::size_t j = i + 1; j < std::min(words.size(), i + 3); ++j) {
      if (is_number_word(words[j].text) || kLinkWords.count(words[j].text)) break;
      if (is_plural_noun(words[j].text)) return "\"1 ... " + words[j].text + "\"";
      if (words[j].ends_clause) break;
    }
  }
  return std::nullopt;
}

// "5 kWh kilowatt-hours", "1 s seconds": a value with its unit symbol, then
// within four words the unit named again.
std::optional<std::string> unit_named_twice(const std::vector<Word>& words) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!is_number_word(words[i - 1].text) || words[i - 1].closes || !is_unit_word(words[i].text)) continue;
    for (std::size_t j = i + 1; j < std::min(words.size(), i + 5) && !is_number_word(words[j].text); ++j) {
      if (kSpelledUnits.count(words[j].text) || (j == i + 1 && is_unit_word(words[j].text)))
        return "\"" + words[i - 1].text + " " + words[i].text + " ... " + words[j].text + "\"";
      if (words[j].ends_clause) break;
    }
  }
  return std::nullopt;
}

// "starting from 1" for the choice "01": a chosen option that the text names
// appears as it is written among the choices.
std::optional<std::string> choice_rewritten(const Filled& f, std::string_view tmpl, const std::vector<Word>& words) {
  for (const FormRow& row : f.form.rows) {
    if (row.type != "choice" || tmpl.find("{in:" + row.symbol + "}") == std::string_view::npos) continue;
    bool found = false;
    for (const Word& w : words) found = found || w.text == row.value;
    if (!found) return "the choice " + row.symbol + " = " + row.value + " is not written as it is";
  }
  return std::nullopt;
}

// "[0.0864729] eV": a list of numbers written in brackets.
std::optional<std::string> bracketed_list(std::string_view text) {
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    const char next = at + 1 < text.size() ? text[at + 1] : ' ';
    if ((next >= '0' && next <= '9') || next == '-' || next == '.') return "\"" + std::string(text.substr(at, 12)) + "\"";
  }
  return std::nullopt;
}

// The unit a dimensionless input's label names ("momentum in GeV/c"), when it
// is a unit of a dimension; empty otherwise.
std::string label_unit(std::string_view meaning) {
  const std::size_t in = meaning.rfind(" in ");
  if (in == std::string_view::npos) return {};
  std::string_view unit = meaning.substr(in + 4);
  unit = unit.substr(0, unit.find_first_of("), "));
  const ov::Fallible<ov::Unit> read = ov::read_unit(unit);
  if (!read.ok() || read.value().dim == ov::Dimension{}) return {};
  return std::string(unit);
}

// "converts the input momentum 1 into": the value of a quantity that carries
// no unit of its own in the data (a dimensionless input whose label names a
// unit, an output the description gives a unit) written without any unit
// after it.
std::optional<std::string> value_without_unit(const Filled& f, const std::vector<Word>& words) {
  std::vector<std::pair<std::string, std::string>> quantities;  // value text, unit
  for (const FormRow& row : f.form.rows) {
    const ov::Json* entry = f.data.find("inputs")->find(row.symbol);
    if (entry == nullptr || !entry->find("unit")->as_string().empty()) continue;
    if (const std::string unit = label_unit(row.meaning); !unit.empty())
      quantities.emplace_back(ov::fig::value_text(*entry->find("value")).value_or(""), unit);
  }
  const CapData& cap = description().caps.at(f.key);
  for (const Output& out : cap.outputs) {
    const ov::Json* entry = f.data.find("outputs")->find(out.symbol);
    if (entry == nullptr || out.unit.empty() || out.unit == "1") continue;
    if (!entry->find("unit")->is_string() || !entry->find("unit")->as_string().empty()) continue;
    quantities.emplace_back(ov::fig::value_text(*entry->find("value")).value_or(""), out.unit);
  }
  for (const auto& [value, unit] : quantities) {
    bool seen = false, with_unit = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].text != value) continue;
      seen = true;
      with_unit = with_unit || (i + 1 < words.size() && !words[i].ends_clause && is_unit_word(words[i + 1].text));
    }
    if (seen && !with_unit) return "\"" + value + "\" without its unit " + unit;
  }
  return std::nullopt;
}

// "-3.4 eV below the limit", "z = -0.5 is positive", "-1 s apart in time": a
// negative value said, in its own clause, to lie below, to be positive or
// to be a distance apart.
std::optional<std::string> negative_said_positive(const std::vector<Word>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].text.size() < 2 || words[i].text[0] != '-' || !is_number_word(words[i].text)) continue;
    for (std::size_t j = i; j < words.size() && (j == i || !words[j - 1].ends_clause); ++j) {
      if (j > i && (words[j].text == "below" || words[j].text == "apart"))
        return "\"" + words[i].text + " ... " + words[j].text + "\"";
      if (j > i && words[j].text == "positive" && words[j - 1].text == "is")
        return "\"" + words[i].text + " ... is positive\"";
    }
  }
  return std::nullopt;
}

// "0.000905 nm; ... it is 0.000905 nm, slightly shorter": a value written
// a second time in its sentence, with the same unit, and then said to be
// shorter, larger or the like within the next few words.
const std::set<std::string> kComparatives = {"shorter", "longer", "smaller", "larger", "bigger",
                                             "higher",  "lower",  "greater", "less",   "more"};

std::optional<std::string> equal_values_said_to_differ(const std::vector<Word>& words) {
  std::size_t sentence = 0;  // where the sentence of word j begins
  for (std::size_t j = 0; j < words.size(); ++j) {
    if (j > 0 && words[j - 1].ends_sentence) sentence = j;
    if (!is_number_word(words[j].text) || words[j].ends_sentence || j + 1 == words.size()) continue;
    bool repeated = false;
    for (std::size_t i = sentence; i < j && !repeated; ++i)
      repeated = words[i].text == words[j].text && words[i + 1].text == words[j + 1].text;
    if (!repeated) continue;
    for (std::size_t k = j + 1; k < std::min(words.size(), j + 5) && !words[k - 1].ends_sentence; ++k)
      if (kComparatives.count(words[k].text)) return "\"" + words[j].text + " ... " + words[k].text + "\"";
  }
  return std::nullopt;
}

// The sentences of a template that write `symbol`'s value ({out:...} or
// {val:...}), with every placeholder in them replaced by "#".
std::vector<std::string> sentences_writing(std::string_view tmpl, const std::string& symbol) {
  std::vector<std::string> sentences;
  for (std::size_t begin = 0; begin < tmpl.size();) {
    const std::size_t stop = tmpl.find(". ", begin);
    const std::size_t end = stop == std::string_view::npos ? tmpl.size() : stop + 1;
    const std::string sentence(tmpl.substr(begin, end - begin));
    begin = end;
    if (sentence.find("{out:" + symbol + "}") == std::string::npos &&
        sentence.find("{val:" + symbol + "}") == std::string::npos)
      continue;
    std::string plain;
    for (std::size_t at = 0; at < sentence.size(); ++at) {
      const std::optional<ov::fig::Placeholder> ph =
          sentence[at] == '{' ? ov::fig::parse_placeholder(std::string_view(sentence).substr(at + 1)) : std::nullopt;
      plain += ph ? '#' : sentence[at];
      if (ph) at += ph->consumed;
    }
    sentences.push_back(plain);
  }
  return sentences;
}

// "measures the proper time 0 s" of a spacelike pair: an output that the
// description gives as 0 outside its own case ("proper time (timelike; else
// 0)"), written as 0 in a sentence that does not say when it is 0.
std::optional<std::string> stand_in_zero_unexplained(const Filled& f, std::string_view tmpl) {
  static const std::regex stands_in(R"(else 0|\(0 (when|above|below)\b)");
  static const std::regex zero(R"((^|[\s(=])0([\s,;:.)]|$))");
  for (const Output& out : description().caps.at(f.key).outputs) {
    const ov::Json* entry = f.data.find("outputs")->find(out.symbol);
    if (entry == nullptr || !std::regex_search(out.meaning, stands_in)) continue;
    if (ov::fig::value_text(*entry->find("value")) != "0") continue;
    for (const std::string& sentence : sentences_writing(tmpl, out.symbol))
      if (!std::regex_search(sentence, zero)) return out.symbol + " = 0 in \"" + sentence + "\"";
  }
  return std::nullopt;
}

// A number and its unit stay on one line: no line break beside a digit.
std::optional<std::string> number_broken_across_lines(std::string_view text) {
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    const bool digit_before = i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9';
    const bool digit_after = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (digit_before || digit_after) return "a line break beside a digit";
  }
  return std::nullopt;
}

std::string_view template_of(const Filled& f) {
  const Explain& e = description().explain.at(f.key);
  return f.which == std::string("standard") ? *e.standard : *e.short_;
}

// --- The tests ----------------------------------------------------------------------------

TEST(Explanations, EveryTemplateFillsAtTheWorkedExampleAndBeyond) {
  std::set<std::string> at_example, beyond;
  for (const Filled& f : filled_templates()) {
    EXPECT_NE(f.text, "(does not fill)") << f.key << " " << f.which << " at " << f.inputs;
    (f.inputs == "worked example" ? at_example : beyond).insert(f.key + " " + f.which);
  }
  EXPECT_EQ(at_example.size(), 142u);
  for (const RegimeCase& regime : kRegimes) {
    EXPECT_TRUE(std::any_of(filled_templates().begin(), filled_templates().end(), [&](const Filled& f) {
      return f.key == regime.key && f.inputs == regime.regime;
    })) << regime.key << " " << regime.regime << " is not solved";
  }
  // Every template is also filled at changed inputs, but for the three
  // capabilities whose inputs are all vectors or gate texts.
  EXPECT_EQ(beyond.size(), 136u);
}

TEST(Explanations, ReadRightForTheInputsGiven) {
  // One failure per capability, template and kind of fault: its first case.
  std::set<std::string> reported;
  const bool print = std::getenv("TAMSEL_PRINT_EXPLANATIONS") != nullptr;
  for (const Filled& f : filled_templates()) {
    if (print) std::cout << f.key << " / " << f.which << " at " << f.inputs << ":\n" << f.text << "\n\n";
    const std::vector<Word> words = words_of(f.text);
    const std::pair<const char*, std::optional<std::string>> faults[] = {
        {"one before a plural", one_before_plural(words)},
        {"unit named twice", unit_named_twice(words)},
        {"choice rewritten", choice_rewritten(f, template_of(f), words)},
        {"list in brackets", bracketed_list(f.text)},
        {"value without its unit", value_without_unit(f, words)},
        {"negative said below, positive or apart", negative_said_positive(words)},
        {"equal values said to differ", equal_values_said_to_differ(words)},
        {"a stand-in zero unexplained", stand_in_zero_unexplained(f, template_of(f))},
        {"number broken", number_broken_across_lines(f.text)},
    };
    for (const auto& [what, fault] : faults) {
      if (!fault || !reported.insert(f.key + f.which + what).second) continue;
      ADD_FAILURE() << f.key << " " << f.which << " at " << f.inputs << ": " << what << ": " << *fault << " in\n"
                    << f.text;
    }
  }
}

// A value typed with the unit its label names is read as the label says: the
// answer is the plain number's, and the explanation names the unit once.
TEST(Explanations, TheUnitALabelNamesIsAccepted) {
  const struct {
    const char *key, *symbol, *typed, *plain, *explained;
  } cases[] = {
      {"particle_decay_length", "p", "1 GeV/c", "1", "the input momentum 1 GeV/c into"},
      {"radioactive_dating_age", "fraction", "25 %", "0.25", "the remaining fraction of 0.25,"},
      // Any unit of the kind of the label's, converted to it.
      {"particle_decay_length", "p", "1000 MeV/c", "1", "the input momentum 1 GeV/c into"},
      {"fixed_target_cm_energy", "m2", "938.272 MeV/c^2", "0.938272", "a target of mass 0.938272 GeV/c² at rest"},
      {"invariant_mass", "E1", "50000 MeV", "50", "the energy 50 GeV and"},
  };
  const ov::Package& package = brellan::get_model().package;
  for (const auto& c : cases) {
    CapabilityForm form = *build_form(c.key);
    auto run_with = [&](const char* value) {
      for (FormRow& row : form.rows)
        if (row.symbol == c.symbol) row.value = value;
      return run_capability(package, &description(), form).result;
    };
    const ComputeResult typed = run_with(c.typed), plain = run_with(c.plain);
    ASSERT_TRUE(typed.solved) << c.typed << ": " << typed.message;
    ASSERT_EQ(typed.rows.size(), plain.rows.size());
    for (std::size_t i = 0; i < typed.rows.size(); ++i) EXPECT_EQ(typed.rows[i].full_text, plain.rows[i].full_text);
    EXPECT_NE(typed.explanation.value_or("").find(c.explained), std::string::npos) << *typed.explanation;
  }
}

// A unit of another kind than the one a label names is refused with the unit
// the input takes; a label whose unit the engine does not read ("u") keeps
// that unit alone.
TEST(Explanations, AUnitOfAnotherKindThanTheLabelsIsRefused) {
  const struct {
    const char *key, *symbol, *typed, *message;
  } cases[] = {
      {"fixed_target_cm_energy", "m1", "7 GeV",
       "m1 is a plain number or a number in GeV/c^2: its unit must be like GeV/c^2, not 'GeV'."},
      {"invariant_mass", "E2", "50 GeV/c",
       "E2 is a plain number or a number in GeV: its unit must be like GeV, not 'GeV/c'."},
      {"particle_decay_length", "p", "1 GeV", "p is a plain number or a number in GeV/c: its unit must be like GeV/c, "
                                              "not 'GeV'."},
      {"radioactive_dating_age", "fraction", "0.5 rad",
       "fraction is a plain number or a number in %: its unit must be like %, not 'rad'."},
      {"nuclear_reaction_threshold", "m_a", "1.6e-27 kg", "m_a='1.6e-27 kg' is not a number."},
  };
  const ov::Package& package = brellan::get_model().package;
  for (const auto& c : cases) {
    CapabilityForm form = *build_form(c.key);
    for (FormRow& row : form.rows)
      if (row.symbol == c.symbol) row.value = c.typed;
    const ComputeResult result = run_capability(package, &description(), form).result;
    EXPECT_EQ(result.outcome, "INVALID_INPUT") << c.key;
    EXPECT_EQ(result.message, c.message) << c.key;
  }
}

// --- Numbers that their digits would show as another ------------------------------------

// The form with one number row typed anew; the unit its value is shown in.
struct TypedAnew {
  CapabilityForm form;
  std::string symbol, number, unit;
};

// Every capability's number rows, one at a time, typed where 6 digits would
// read as a landmark the number is not: just below 1 (0.9999999 c is no
// speed of light), below the doubles (1e-400 m/s is no standstill) and just
// below c in m/s (the last one's double is c).
std::vector<TypedAnew> typed_anew() {
  std::vector<TypedAnew> out;
  for (const auto& [key, templates] : description().explain) {
    const std::optional<CapabilityForm> base = build_form(key);
    if (!base) continue;
    for (std::size_t i = 0; i < base->rows.size(); ++i) {
      const FormRow& row = base->rows[i];
      if (row.type != "number") continue;
      const std::string unit = row.kind_unit.empty() || row.kind_unit == "1" ? "" : row.unit;
      std::vector<std::string> numbers = {"1e-400"};
      if (unit.empty() || unit == "c") numbers.push_back("0.9999999");
      if (unit == "m/s") numbers.insert(numbers.end(), {"299792457", "299792457.99999999"});
      for (const std::string& number : numbers) {
        TypedAnew t{*base, row.symbol, number, unit};
        t.form.rows[i].value = number;
        out.push_back(std::move(t));
      }
    }
  }
  return out;
}

// Whether 6 digits of a number in a unit read as a landmark it is not: 0; 1
// of no dimension; c in m/s.
bool misread_at_6(double x, const std::string& unit) {
  const std::string t = ov::format_number(std::fabs(x), 6);
  if (t == "0") return x != 0;
  if (unit.empty() || unit == "1") return t == "1" && std::fabs(x) != 1;
  return unit == "m/s" && t == ov::format_number(299792458, 6) && std::fabs(x) != 299792458;
}

TEST(Explanations, NoValueShowsAsALandmarkItIsNot) {
  const ov::Package& package = brellan::get_model().package;
  std::size_t echoes = 0, values = 0;
  for (const TypedAnew& t : typed_anew()) {
    const std::optional<ov::Json> data = solved_data(t.form);
    if (!data) continue;
    // The input, wherever a template writes it, as typed.
    const std::string typed = t.number + (t.unit.empty() ? "" : " " + t.unit);
    const Explain& e = description().explain.at(t.form.key);
    for (const std::optional<std::string>* tmpl : {&e.standard, &e.short_}) {
      if (!*tmpl || (*tmpl)->find("{in:" + t.symbol + "}") == std::string::npos) continue;
      // A template that an answer beyond the doubles leaves unfilled is not shown.
      const std::optional<std::string> text = ov::fig::fill_explanation(**tmpl, *data);
      if (!text) continue;
      EXPECT_NE(text->find(typed), std::string::npos) << t.form.key << " at " << typed << ":\n" << *text;
      ++echoes;
    }
    // Each answer's value, in an explanation and in its row, told apart.
    const ComputeResult result = run_capability(package, &description(), t.form).result;
    for (const auto& [symbol, entry] : data->find("outputs")->members()) {
      const ov::Json* value = entry.find("value");
      const std::string unit = entry.find("unit")->as_string();
      if (!value->is_number() || !misread_at_6(*value->to_double(), unit)) continue;
      ++values;
      const std::string misread = ov::format_number(*value->to_double(), 6) + (unit.empty() ? "" : " " + unit);
      EXPECT_NE(ov::fig::fill_explanation("{out:" + symbol + "}", *data), misread) << t.form.key << " at " << typed;
      for (const ResultRow& row : result.rows) {
        if (row.symbol != symbol) continue;
        EXPECT_NE(row.text, ov::format_number(*value->to_double(), 6)) << t.form.key;
      }
    }
  }
  EXPECT_GT(echoes, 50u);
  EXPECT_GT(values, 5u);
}

}  // namespace
}  // namespace tamsel
