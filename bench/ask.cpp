// bench-deps: ov_ask
// Documented-question matching as the question reader runs it for every
// question: tokenize the text, trim it, and match it against every template
// of the ask index (here 300 templates built from fixture forms).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ask/docq.h"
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
  state.counters["templates"] = static_cast<double>(templates.size());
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

}  // namespace
