// Procedures for the tests of the figure kinds that re-solve at sample
// inputs beyond a numeric range: choices, letter texts, assignment lists and
// formulas, genotypes, complex outputs and a short-text answer over two
// numbers. They are served by the figure fixture's dispatcher, so its
// controls (recording, charging, refusing, the clock) apply.
//
//   choices, choices_flat   b boolean, c1 (1 choice), c13 (13), c4 (4), c2 (2)
//                           -> y; the flat variant answers 5 for every choice
//   letters, letters_flat   t, u texts -> y = vowels of t + 10 x vowels of u;
//                           the flat variant answers 7
//   assign                  x assignment list, t text -> y "conjunction"
//   formula                 f, g, h texts -> ok = the conjunction of the
//                           formulas, each a constant formula (0, 1, true,
//                           false, !, &, |, parentheses; a variable
//                           counts as true)
//   formula_words           as formula, refusing the constants 1 and 0
//   formula_ignores         as formula, ignoring g
//   formula_row             as formula, with row = {"a": true, "b": 0}
//   genotypes               p1, p2, p3 texts, q choice -> y (capitals of p1,
//                           10 x those of p2, 100 x those of p3)
//   roots                   x number -> what set_roots gives
//   regions                 a, b numbers -> kind, what set_regions gives
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/core/answer.h"
#include "engine/core/pack.h"
#include "engine/core/solve.h"
#include "engine/figures/context.h"
#include "engine/figures/sampler.h"

namespace ov::figfix {

// The package of these procedures; they run on the figure fixture's dispatcher.
const Package& kinds_package();

using Outputs = std::vector<std::pair<std::string, Json>>;
// What "roots" answers for x on this thread; none refuses.
void set_roots(std::function<std::optional<Outputs>(double x)> body);
// The short text "regions" answers for (a, b) on this thread; none refuses.
void set_regions(std::function<std::optional<std::string>(double a, double b)> body);

// The value of a formula of constants, variables counting as true; none
// when it is not one.
std::optional<bool> evaluate_constant_formula(std::string_view text);

// The request's own answer solved on this thread, the calls record cleared
// afterwards, and its figure context as make_figures fills it.
struct KindsRequest {
  std::string key;
  RequestInputs inputs;
  Answer answer;
  fig::FigureContext context;
};
KindsRequest solve_kinds(std::string key, RequestInputs inputs);
// A sampler with the request's own answer at hand (work 10: estimate 2000).
fig::SamplerState kinds_sampler(const KindsRequest& request, const fig::FigureClock& clock,
                                std::optional<std::uint64_t> budget = std::nullopt);
// make_figures of the request with its own answer at hand.
std::vector<fig::SvgFigure> kinds_figures(const KindsRequest& request, const fig::FigureClock& clock,
                                          std::optional<std::uint64_t> budget = std::nullopt);

// The texts of input `symbol` in the recorded calls, in call order.
std::vector<std::string> recorded_inputs(const std::string& symbol);

// A text input value.
inline std::pair<std::string, EngineValue> text_input(std::string symbol, std::string text) {
  return {std::move(symbol), EngineValue::text(std::move(text))};
}

// A declared input with only its symbol and type.
inline fig::InputDescriptor descriptor(std::string symbol, std::string type) {
  fig::InputDescriptor d;
  d.symbol = std::move(symbol);
  d.type = std::move(type);
  return d;
}

}  // namespace ov::figfix
