// Small operations that the figure builder and the figure kinds share:
// reading numbers and short texts out of an answer and out of the request,
// the line that shows one output, the altered requests that samples solve,
// spreading positions, filtering and ordering sweep candidates, and the
// labels of plotted values. None reports an error: a value that does not fit
// gives none and the caller leaves it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/core/request_value.h"
#include "engine/core/solve.h"
#include "engine/figures/context.h"
#include "engine/figures/records.h"

namespace ov::fig {

// The request's inputs as the figure code borrows them.
using InputsView = std::span<const std::pair<std::string, EngineValue>>;

// --- Reading the answer --------------------------------------------------------

// A JSON number whose decimal text reads as a finite double.
std::optional<double> finite_number(const Json& value);
// Every item a finite number, in order; an empty list gives an empty list.
std::optional<std::vector<double>> json_number_list(const std::vector<Json>& items);
// The number a selector picks out of the entries.
std::optional<double> output_number(const std::vector<OutputEntry>& entries, const OutputSelector& selector);
// The decimal text that number was written as ("5e-400" where the double
// is 0); a view of the entries.
std::optional<std::string_view> output_number_text(const std::vector<OutputEntry>& entries,
                                                   const OutputSelector& selector);
// "yes"/"no" for a boolean, a string of 1 to 48 characters; none otherwise.
std::optional<std::string> json_short_text(const Json& value);
// "E = 2.5e-07 eV", "v = [1, 2, 3, 4, ...] m", "Z = 1 - 2i", "b = yes".
std::optional<std::string> output_entry_text(const OutputEntry& entry);

// --- Reading the request -------------------------------------------------------

// A Text unchanged, an Int in decimal, a Float by float_repr, a JSON boolean
// or string; none for any other JSON value.
std::optional<std::string> input_value_text(const EngineValue& value);
// "−2.5e3 eV" -> (-2500, "eV"); none when the text is not a number followed
// by a unit (an expression such as "2 /s" is not).
std::optional<std::pair<double, std::string>> read_quantity(std::string_view text);
// The number of such a text as it was written ("1e-400" of "1e-400 m/s",
// whose double is 0), a minus sign U+2212 as "-"; none where read_quantity
// reads none.
std::optional<std::string> quantity_number_text(std::string_view text);

// --- The requests that samples solve -------------------------------------------

// Rounds half away from zero to a signed 64-bit integer, saturating; NaN
// gives 0.
std::int64_t round_to_int64(double x);
// A copy of the inputs with the candidate's input set to the sample value x.
RequestInputs inputs_with_sample(InputsView inputs, const SweepCandidate& candidate, double x);
// A copy of the inputs with the input `symbol` set to `text`.
RequestInputs inputs_with_text(InputsView inputs, std::string_view symbol, std::string_view text);

// --- Rationing, filtering and ordering -----------------------------------------

// Up to `count` whole numbers spread evenly over 1..n (n >= 1), ascending,
// always ending with n.
std::vector<std::size_t> spread_positions(std::size_t n, std::size_t count);
// False exactly for a whole-number candidate whose decimal text is one of
// the node names, when its input is declared a number or vector.
bool keep_sweep_candidate(const std::vector<std::string>& node_names,
                          const std::vector<InputDescriptor>& descriptors, const SweepCandidate& candidate);
// A sweep candidate held with its score while candidates are ranked.
using ScoredCandidate = std::pair<SweepCandidate, double>;
// Stable, highest score first; NaN scores go after every number.
void order_by_score(std::vector<ScoredCandidate>& candidates);

// --- Labels -----------------------------------------------------------------------

// "E" for a whole output, "E[3]" for the entry at index 2.
std::string selector_label(const OutputSelector& selector);
// The first n characters of the text for each position n, cut from the left
// to 6 characters.
std::vector<std::string> prefix_labels(const std::vector<std::size_t>& positions, std::string_view text);

}  // namespace ov::fig
