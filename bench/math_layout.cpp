// bench-deps: tamsel_math tamsel_desktop_deps
// Laying out formulas: every formula of the built-in description (main
// formulas at 21 px in display style, conditions at 15.5 px), as the
// capability pages and the self-test do, on a headless font atlas.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "data/embedded.h"
#include "desktop/math/box.h"
#include "desktop/math/imgui_text.h"
#include "desktop/math/tree.h"
#include "engine/base/json.h"

namespace {

using namespace tamsel::math;

// The tree is held by value, so a formula outlives the parse result it was taken from.
struct Formula {
  ov::Json tree;
  MathStyle style;
};

// Built on the first call and shared by both benchmarks. It is allocated with new and never
// deleted, so no destructor runs at exit. 21 and 15.5 are the sizes that the formulas below ask
// for.
const HeadlessFormulaFonts& fonts() {
  static const HeadlessFormulaFonts* f = new HeadlessFormulaFonts({10.5f, 15.5f, 21.0f, 36.75f});
  return *f;
}

// Takes the formulas out of the embedded description. A document that is empty, does not parse or
// has no caps object gives an empty list and no error; the row then lays out nothing and its
// formulas counter shows 0.
std::vector<Formula> description_formulas() {
  std::vector<Formula> out;
  const std::string_view doc = ov::data::file("description.json");
  if (doc.empty()) return out;
  ov::JsonParse parsed = ov::parse_json(doc);
  if (!parsed.ok()) return out;
  const ov::Json* caps = parsed.value->find("caps");
  if (caps == nullptr || !caps->is_object()) return out;
  for (const auto& member : caps->members()) {
    const ov::Json& cap = member.second;
    // check_math_node has to come back false for a formula to be taken, so a tree it objects to is
    // left out and never reaches layout_math.
    if (const ov::Json* math = cap.find("math"); math && !math->is_null() && !check_math_node(*math))
      out.push_back({*math, MathStyle{21, 21, true}});
    // A capability has at most one main formula but can add several conditions, each tested on its
    // own.
    if (const ov::Json* cond = cap.find("cond_math"); cond && cond->is_array())
      for (const ov::Json& c : cond->items())
        if (!c.is_null() && !check_math_node(c)) out.push_back({c, MathStyle{15.5f, 15.5f, false}});
  }
  return out;
}

// A fixed set of typical formulas, so the figure means something in a build
// whose description is still small.
std::vector<Formula> sample_formulas() {
  // The delimiter j is needed because the matrix formula contains a parenthesis followed by a
  // quote, which would end a plain raw string early.
  const char* texts[] = {
      R"j(["g", [["_", ["i", "E"], ["g", [["n", "0"]]]], ["o", "="], ["i", "m"],
                 ["^", ["i", "c"], ["g", [["n", "2"]]]]]])j",
      R"j(["g", [["i", "γ"], ["o", "="], ["f", ["n", "1"], ["q", ["g", [["n", "1"], ["o", "−"],
                 ["f", ["^", ["i", "v"], ["n", "2"]], ["^", ["i", "c"], ["n", "2"]]]]]]]]])j",
      R"j(["g", [["i", "x"], ["o", "="], ["f", ["g", [["o", "−"], ["i", "b"], ["o", "±"],
                 ["q", ["g", [["^", ["i", "b"], ["n", "2"]], ["o", "−"], ["n", "4"], ["i", "a"],
                 ["i", "c"]]]]]], ["g", [["n", "2"], ["i", "a"]]]]]])j",
      R"j(["g", [["L", "∑", ["g", [["i", "n"], ["o", "="], ["n", "1"]]], ["i", "N"]],
                 ["f", ["n", "1"], ["^", ["i", "n"], ["n", "2"]]], ["o", "="],
                 ["f", ["^", ["i", "π"], ["n", "2"]], ["n", "6"]]]])j",
      R"j(["g", [["i", "U"], ["o", "="], ["m", [[["r", "cos"], ["o", "−"], ["r", "sin"]],
                 [["r", "sin"], ["r", "cos"]]], "(", ")", "c"], ["p", ","], ["s", 1.0],
                 ["a", "vec", ["i", "p"]], ["o", "="], ["d", "[", "]", ["f", ["i", "h"], ["i", "λ"]]]]])j",
  };
  std::vector<Formula> out;
  // The value is read without a test of ok(), so each text has to stay valid JSON when it is
  // edited.
  for (const char* t : texts) out.push_back({*ov::parse_json(t).value, MathStyle{21, 21, true}});
  // One condition in the smaller style joins the five main formulas, so the sample covers both
  // styles with six formulas.
  out.push_back({*ov::parse_json(R"j(["g", [["i", "m"], ["o", ">"], ["n", "0"]]])j").value,
                 MathStyle{15.5f, 15.5f, false}});
  return out;
}

void run(benchmark::State& state, const std::vector<Formula>& formulas) {
  // Made before the loop, so building the font atlas on first use is not timed.
  const MathFonts f{fonts().shaper(), 0xFFFFFFFFu, 0xFFFFFFFFu};
  for (auto _ : state) {
    for (const Formula& formula : formulas) {
      MathBox box = layout_math(formula.tree, f, formula.style);
      benchmark::DoNotOptimize(box.width);
    }
  }
  // One iteration lays out the whole list, so times compare only between runs with the same count;
  // the items rate below is per formula.
  state.counters["formulas"] = static_cast<double>(formulas.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas.size()));
}

void BM_LayoutDescription(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; the
  // static list is parsed only once.
  static const std::vector<Formula> formulas = description_formulas();
  run(state, formulas);
}
BENCHMARK(BM_LayoutDescription)->Unit(benchmark::kMicrosecond);

void BM_LayoutSample(benchmark::State& state) {
  static const std::vector<Formula> formulas = sample_formulas();
  run(state, formulas);
}
BENCHMARK(BM_LayoutSample)->Unit(benchmark::kMicrosecond);

}  // namespace
