// bench-deps: ov_ask brellan
// The question reader as a person uses it, the ask index already built:
// the worked question of every capability of the model description read
// in words (one benchmark per capability, named by its key), and the
// capability search on one more keystroke typed into a 12-character query.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "brellan/ask.h"
#include "data/embedded.h"
#include "engine/base/json.h"

namespace {

// (capability key, worked question) of every capability of the description
// that shows one, in the description's order.
std::vector<std::pair<std::string, std::string>> worked_questions() {
  std::vector<std::pair<std::string, std::string>> out;
  const ov::JsonParse parsed = ov::parse_json(ov::data::file("description.json"));
  if (!parsed.ok()) return out;
  const ov::Json* caps = parsed.value->find("caps");
  if (caps == nullptr) return out;
  for (const auto& [key, cap] : caps->members()) {
    const ov::Json* q = cap.find("question");
    if (q != nullptr && q->is_string() && !q->as_string().empty()) out.emplace_back(key, q->as_string());
  }
  return out;
}

void read_worked_question(benchmark::State& state, const std::string& question) {
  benchmark::DoNotOptimize(brellan::ask_index_for());
  const ov::Json first = brellan::read_question(question);
  for (auto _ : state) benchmark::DoNotOptimize(brellan::read_question(question));
  const ov::Json* outcome = first.find("outcome");
  state.SetLabel(outcome != nullptr && outcome->is_string() ? outcome->as_string() : "?");
}

// One search of the query with one more character typed; the 12-character
// query before it was searched already (the index is warm).
void search_keystroke(benchmark::State& state, const std::string& typed) {
  benchmark::DoNotOptimize(brellan::capability_search(typed.substr(0, typed.size() - 1), 20));
  for (auto _ : state) benchmark::DoNotOptimize(brellan::capability_search(typed, 20));
  state.SetLabel("\"" + typed + "\"");
}

const bool kRegistered = [] {
  for (const auto& [key, question] : worked_questions())
    benchmark::RegisterBenchmark(("BM_ReadWorkedQuestion/" + key).c_str(), read_worked_question, question)
        ->Unit(benchmark::kMicrosecond);
  const char* const typed[] = {"relativistic ", "relativistic e", "lorentz facto", "photon energy",
                               "fermi energy ", "hydrogen tran", "debye heat ca", "barrier trans"};
  for (const char* t : typed)
    benchmark::RegisterBenchmark((std::string("BM_SearchKeystroke/") + t).c_str(), search_keystroke,
                                 std::string(t))
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
