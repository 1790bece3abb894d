// bench-deps: ov_ask brellan
// The question reader's hot paths. Documented-question matching as it runs
// for every question: tokenize the text, trim it, and match it against every
// template of the ask index (here 300 templates built from fixture forms).
// Building the ask index of the built-in package, and the capability search
// on every keystroke of a typed query against the warm index. Matching one
// question against each of 12 fixture procedures, as the reader does for the
// capabilities retrieval proposes. What a row's input holds (templates,
// tokens) is its label, not a counter: the CSV output takes the counters of
// its first row as its columns and stops at a row with another.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brellan/ask.h"
#include "brellan/model.h"
#include "engine/ask/cache.h"
#include "engine/ask/capability.h"
#include "engine/ask/docq.h"
#include "engine/ask/index.h"
#include "engine/ask/search.h"
#include "engine/ask/forms.h"
#include "engine/ask/tokens.h"
#include "engine/base/json.h"
#include "engine/core/pack.h"

namespace {

// 300 answered forms of a few shapes and lengths, each with one check per
// input, as a package documents its capabilities.
std::vector<ov::ask::DocQuestion> fixture_templates() {
  const ov::Package package;
  std::vector<ov::ask::DocQuestion> out;
  const char* shapes[] = {
      "Capability {}: E = {} eV, V0 = 2 eV, a = 0.5 nm, m = 9.109e-31 kg",
      "What is the kinetic energy of a {} kg object moving at {} m/s?",
      "Find the wavelength {}: lambda = {} nm",
      "Rotate the vector (30, {}, 40) by {} degrees in plane {}",
  };
  auto fill = [](std::string text, int a, int b) {
    for (int v : {a, b, a}) {
      const auto at = text.find("{}");
      if (at == std::string::npos) break;
      text.replace(at, 2, std::to_string(v));
    }
    return text;
  };
  for (int i = 0; static_cast<int>(out.size()) < 300; ++i) {
    const std::string shape = shapes[i % 4];
    const std::string q = fill(shape, i + 1, i + 1000);
    const std::string check = fill(shape, i + 1, i + 2000);
    const std::string form = "{\"q\": \"" + q + "\", \"outcome\": \"SOLVED\", \"key\": \"cap_" + std::to_string(i) +
                             "\", \"inputs\": {\"x\": " + std::to_string(i + 1000) + "}, \"checks\": [{\"q\": \"" +
                             check + "\", \"inputs\": {\"x\": " + std::to_string(i + 2000) + "}}]}";
    auto doc = ov::ask::build_doc_question(package, *ov::parse_json(form).value);
    if (doc) out.push_back(std::move(*doc));
  }
  return out;
}

std::size_t match_all(const std::vector<ov::ask::DocQuestion>& templates, const std::string& question) {
  const std::vector<ov::ask::WordToken> tokens = ov::ask::tokenize_words(question);
  const auto [start, end] = ov::ask::trim_question(tokens);
  const std::span<const ov::ask::WordToken> trimmed(tokens.data() + start, end - start);
  std::size_t hits = 0;
  for (const ov::ask::DocQuestion& doc : templates)
    if (ov::ask::match_doc_question(doc, trimmed)) ++hits;
  return hits;
}

// A question of 2000 characters of ordinary words and numbers.
void BM_AskDocLongQuestion(benchmark::State& state) {
  const auto templates = fixture_templates();
  std::string question = "Please, what is the kinetic energy of ";
  for (int i = 0; question.size() < 2000; ++i) question += "a " + std::to_string(i) + " kg object, ";
  question.resize(2000);
  for (auto _ : state) benchmark::DoNotOptimize(match_all(templates, question));
  state.SetLabel(std::to_string(templates.size()) + " templates");
}
BENCHMARK(BM_AskDocLongQuestion)->Unit(benchmark::kMicrosecond);

// A short question with the shape of 75 of the templates, so that those are
// compared token by token and one of them matches.
void BM_AskDocShortQuestion(benchmark::State& state) {
  const auto templates = fixture_templates();
  const std::string question = "Please find the wavelength 3: lambda = 600 nm.";
  for (auto _ : state) benchmark::DoNotOptimize(match_all(templates, question));
}
BENCHMARK(BM_AskDocShortQuestion)->Unit(benchmark::kMicrosecond);

// Building the 300 templates (done once per package when the index is built).
void BM_AskBuildTemplates(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fixture_templates());
}
BENCHMARK(BM_AskBuildTemplates)->Unit(benchmark::kMillisecond);

// The ask index of the built-in package, built from scratch.
void BM_AskIndexBuiltIn(benchmark::State& state) {
  const ov::Package& package = brellan::get_model().package;
  for (auto _ : state) benchmark::DoNotOptimize(ov::ask::build_ask_index(package));
  state.SetLabel(std::to_string(package.procedures.size() + package.relations.size()) + " capabilities");
}
BENCHMARK(BM_AskIndexBuiltIn)->Unit(benchmark::kMillisecond);

// One search per prefix of a typed query ("l", "lo", ... "lorentz factor "),
// the index already built; the argument is the prefix's length.
void BM_CapabilitySearchPrefix(benchmark::State& state) {
  const ov::Package& package = brellan::get_model().package;
  const std::string query = std::string("lorentz factor ").substr(0, static_cast<std::size_t>(state.range(0)));
  benchmark::DoNotOptimize(ov::ask::ask_index_for(package));
  for (auto _ : state) benchmark::DoNotOptimize(ov::ask::capability_search(package, query, 20));
  state.SetLabel("\"" + query + "\"");
}
BENCHMARK(BM_CapabilitySearchPrefix)->DenseRange(1, 15)->Unit(benchmark::kMicrosecond);

// 12 procedures of two to four inputs (masses, speeds, energies, lengths,
// pure numbers, a choice and a vector) with two or three outputs each.
ov::Package matching_package() {
  ov::Package p;
  for (auto [name, unit] : {std::pair{"mass", "kg"}, {"speed", "m/s"}, {"energy", "J"}, {"length", "m"}}) {
    ov::Kind k;
    k.name = name;
    k.unit = unit;
    k.dim = ov::read_unit(unit).value().dim;
    p.kinds.emplace(k.name, k);
  }
  const char* subjects[] = {"ball", "electron", "photon", "proton", "rocket", "atom",
                            "neutron", "muon", "car", "planet", "ion", "nucleus"};
  for (int i = 0; i < 12; ++i) {
    const std::string s = subjects[i];
    ov::Procedure proc;
    proc.key = "cap_" + std::to_string(i);
    proc.name = "Kinetic energy of a moving " + s;
    proc.topic = "mechanics";
    proc.keywords = {s + " energy", "motion"};
    auto add = [&proc](std::string symbol, std::string kind, ov::InputType type, std::string meaning) {
      ov::InputSpec in;
      in.symbol = std::move(symbol);
      in.kind = std::move(kind);
      in.type = type;
      in.meaning = std::move(meaning);
      proc.inputs.push_back(std::move(in));
    };
    add("m", "mass", ov::InputType::Number, "mass of the " + s);
    add("v", "speed", ov::InputType::Number, "speed of the " + s);
    if (i % 3 == 0) add("n", "", ov::InputType::Integer, "number of " + s + "s");
    if (i % 4 == 1) add("mode", "", ov::InputType::Choice, "how the " + s + " moves");
    if (i % 4 == 1) proc.inputs.back().choices = {"linear", "circular motion"};
    if (i % 5 == 2) add("r", "", ov::InputType::Vector, "position of the " + s);
    for (auto [symbol, meaning] : {std::pair{"KE", "kinetic energy of the "}, {"p", "momentum of the "},
                                   {"E_total", "total energy of the "}}) {
      ov::OutputSpec out;
      out.symbol = symbol;
      out.meaning = meaning + s;
      proc.outputs.push_back(std::move(out));
    }
    proc.primary = "KE";
    p.procedures.push_back(std::move(proc));
  }
  return p;
}

// A question of 60 tokens matched against each of the 12 procedures, the
// index built once.
void BM_AskMatchCapability(benchmark::State& state) {
  const ov::Package package = matching_package();
  const ov::ask::AskIndex index = ov::ask::build_ask_index(package);
  const std::vector<ov::ask::WordToken> tokens = ov::ask::tokenize_words(
      "A 3 kg ball moves at 4 m/s along a circular motion path, and a second ball of 2 kg follows it at "
      "5 m/s, positions [1, 2, 3]. Given m = 3 kg and n = 4, what is the total "
      "kinetic energy of the moving ball, per KE / mass?");
  for (auto _ : state)
    for (const ov::Procedure& proc : package.procedures)
      benchmark::DoNotOptimize(ov::ask::match_capability(package, index, proc, tokens));
  state.SetLabel(std::to_string(tokens.size()) + " tokens, " + std::to_string(package.procedures.size()) + " procedures");
}
BENCHMARK(BM_AskMatchCapability)->Unit(benchmark::kMicrosecond);

// A whole question read on the built-in package with a warm ask index: a
// documented question (argument 0), a free question (1) and a worst case of
// 2000 characters, many stated values and rare words, below the token limit
// (2).
std::string question_case(std::int64_t which) {
  if (which == 0) return "Velocity addition: u_prime = 0.5 c, v = 0.5 c";
  if (which == 1) return "A proton moves at 0.8 c. What is its relativistic kinetic energy?";
  std::string q;
  const char* words[] = {"relativistic", "photon", "momentum", "wavelength", "tunnelling", "entropy"};
  for (int i = 0; q.size() < 1960; ++i) q += std::string(words[i % 6]) + " energy of " + std::to_string(i) + ".5 kg ";
  q += "What is the relativistic energy?";
  q.resize(2000, ' ');
  return q;
}

void BM_ReadQuestion(benchmark::State& state) {
  const std::string question = question_case(state.range(0));
  benchmark::DoNotOptimize(brellan::read_question(question));
  for (auto _ : state) benchmark::DoNotOptimize(brellan::read_question(question));
  state.SetLabel(brellan::read_question(question).find("outcome")->as_string() + ", " +
                 std::to_string(ov::ask::tokenize_words(question).size()) + " tokens");
}
BENCHMARK(BM_ReadQuestion)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
