// bench-deps: tamsel_model
// The desktop's question glue with the ask index already built: one search
// that misses the one-entry cache for each prefix of "relativistic energy"
// (as the search panel runs it while the user types), and one ask of the
// worked question of every capability of the built-in description (one
// benchmark per capability, named by its key, labelled with what it gave).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "brellan/ask.h"
#include "desktop/model/ask_glue.h"
#include "desktop/model/model_data.h"
#include "desktop/model/search_glue.h"

namespace {

constexpr std::string_view kTyped = "relativistic energy";

// The limit alternates between two values, so that every search misses the
// cache that the one before it filled.
void search_prefix(benchmark::State& state, const std::string& prefix) {
  benchmark::DoNotOptimize(brellan::ask_index_for());
  std::size_t limit = 20;
  for (auto _ : state) {
    limit = limit == 20 ? 21 : 20;
    benchmark::DoNotOptimize(tamsel::search(prefix, limit));
  }
  state.SetLabel("\"" + prefix + "\"");
}

void ask_worked_question(benchmark::State& state, const std::string& question) {
  benchmark::DoNotOptimize(brellan::ask_index_for());
  const tamsel::AskResult first = tamsel::ask(question);
  for (auto _ : state) benchmark::DoNotOptimize(tamsel::ask(question));
  const auto* reading = std::get_if<tamsel::AskReading>(&first);
  state.SetLabel(reading != nullptr ? reading->capability.key + " " + reading->outcome : "notice");
}

// (capability key, worked question) of the carried model's description, by key.
std::vector<std::pair<std::string, std::string>> worked_questions() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, cap] : tamsel::model_description(0).caps) {
    if (!cap.question.empty()) out.emplace_back(key, cap.question);
  }
  std::sort(out.begin(), out.end());
  return out;
}

const bool kRegistered = [] {
  for (std::size_t n = 1; n <= kTyped.size(); ++n) {
    const std::string prefix(kTyped.substr(0, n));
    benchmark::RegisterBenchmark(("BM_SearchMiss/" + prefix).c_str(), search_prefix, prefix)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const auto& [key, question] : worked_questions())
    benchmark::RegisterBenchmark(("BM_Ask/" + key).c_str(), ask_worked_question, question)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
