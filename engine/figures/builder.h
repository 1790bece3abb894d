// The figure builder: turns a solved answer into at most four finished
// figures. It reads the answer's outputs into the figure context, asks for
// the ranked sweep candidates and offers the answer to the figure kinds in a
// fixed order; every sample solve goes through one sampler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/answer.h"
#include "engine/core/solve.h"
#include "engine/core/pack.h"
#include "engine/figures/context.h"
#include "engine/figures/records.h"
#include "engine/figures/sampler.h"
#include "engine/figures/values.h"

namespace ov::fig {

// The request's own answer with the work units its solve used.
struct SolvedRequest {
  Answer answer;
  std::uint64_t work_units = 0;
};

// The figures of the request's answer, 0 to 4, in the order made. Without a
// solved `last_solve` the request is solved once through the sampler. Never
// fails: every reason not to draw gives fewer figures.
std::vector<SvgFigure> make_figures(const Package& package, std::string_view key, const RequestInputs& inputs,
                                    const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                    std::optional<double> ms, std::optional<SolvedRequest> last_solve,
                                    const FigureClock& clock = steady_figure_clock());

// --- The parts of the figure context ------------------------------------------

// The procedure's primary output; for a relation the answer's solved-for symbol.
std::string primary_symbol(const Package& package, std::string_view key, const Answer& answer);
// The main numeric output and its companions of one unit within a factor of
// 30, or the first entries of one short list of numbers.
std::vector<OutputSelector> plot_selectors(const std::vector<OutputEntry>& outputs, std::string_view primary);
// The first output with a short text, except "_exact" and "form" outputs.
std::optional<std::string> text_output(const std::vector<OutputEntry>& outputs);
// The line above every plot, at most 64 characters.
std::string figure_headline(const std::vector<OutputEntry>& outputs, std::string_view primary,
                            const std::vector<OutputSelector>& selectors);
// One descriptor per declared input, or per symbol of the capability's relation.
std::vector<InputDescriptor> input_descriptors(const Package& package, std::string_view key);
// " Your inputs: a = 1, b = 2." for the first 8 inputs; empty without inputs.
std::string caption_tail(InputsView inputs);
// The capability key with "_" written "-".
std::string slug_base(std::string_view key);

}  // namespace ov::fig
