// The engine's figure entry: the request text that solve_json has just
// answered on this thread in, the figure list as JSON text out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/core/solve_json.h"
#include "engine/core/pack.h"
#include "engine/figures/sampler.h"

namespace ov::fig {

// The most request inputs a figure request reads.
inline constexpr std::size_t kMaxFigureInputs = 64;

// What a figure request asks for, read from its JSON object.
struct FigureRequest {
  Request request;                     // key, the first 64 inputs, target
  std::optional<std::uint64_t> budget;  // a number whose text is an unsigned 64-bit integer
  std::optional<double> ms;            // a number above 0 and finite
};

FigureRequest read_figure_request(const Json& request);

// The figure list of the request, as a JSON array of objects with the keys
// "slug", "title", "svg", "caption"; "[]" when there is no figure or the
// text is not a JSON object. The answer comes from this thread's last solve
// when that was the same request.
std::string figures_request(const Package& package, std::string_view text,
                            const FigureClock& clock = steady_figure_clock());

}  // namespace ov::fig
