// Request values read as quantities: a number with a unit of the input's
// kind, converted to SI, or a plain number without a unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/core/answer.h"
#include "engine/core/pack.h"
#include "engine/core/request_value.h"
#include "engine/core/typed_number.h"

namespace ov {

// A quantity value split into its number and unit text (the default unit
// when the value has none); none when it does not read. The unit is a view of
// the value's text or of default_unit.
std::optional<std::pair<double, std::string_view>> split_quantity(const EngineValue& value,
                                                                  std::string_view default_unit);

// A quantity as given (its number and unit text) and in SI.
struct SiQuantity {
  double number = 0;
  std::string unit;
  double si = 0;
};

// A number input as read: its double in SI, and the number as typed where
// the request typed one (a text, or a JSON number that no double holds).
struct NumberInput {
  double si = 0;
  std::optional<TypedNumber> typed;
  // si is within error * 2^-53 * |si| of the number (CoercedInput::error).
  double error = 0;
};

// The value of `symbol` read as a quantity of `kind` and converted to SI
// (the unit's factor, and its offset unless the kind holds differences), or
// the INVALID_INPUT answer that refuses it. A number beyond the doubles
// ("1e400 K", a JSON 1e400) keeps its typed number, its double the infinity
// of its sign; one beyond even the multiprecision numbers is refused.
std::variant<NumberInput, Answer> quantity_input(std::string_view symbol, const EngineValue& value,
                                                 const Kind& kind);

// As quantity_input, the quantity as given and in SI, for a reader that
// computes on the double alone: a value that the double does not hold (see
// holds_typed_digits) is refused.
std::variant<SiQuantity, Answer> quantity_to_si(std::string_view symbol, const EngineValue& value,
                                               const Kind& kind);

// As quantity_input, only the SI value.
std::variant<double, Answer> quantity_si_value(std::string_view symbol, const EngineValue& value,
                                               const Kind& kind);

// INVALID_INPUT "cannot read {}={}: give a number and a unit of {} (e.g. '3 {}')."
Answer unreadable_quantity_answer(std::string_view symbol, const EngineValue& value, const Kind& kind);

// INVALID_INPUT "{}: {} is not a finite number." with the value as written.
Answer not_finite_answer(std::string_view symbol, const EngineValue& value);

// Whether the double of a number input keeps its typed digits: it is a
// normal double, or the number typed is the double itself (or zero). A
// subnormal typed as "5e-324" is held as 4.94e-324, "1e-400" as 0.
bool holds_typed_digits(const NumberInput& input);

// INVALID_INPUT "{}: {} is too close to zero for this program's numbers to
// hold it to 12 significant digits." with the value as written: the refusal
// of a reader that computes on doubles alone.
Answer lost_digits_answer(std::string_view symbol, const EngineValue& value);

// INVALID_INPUT "{}: {} is beyond the range of numbers this program computes
// with." for a typed number that even the multiprecision numbers cannot hold.
Answer input_beyond_range_answer(std::string_view symbol, const EngineValue& value);

// The input itself when its double is finite; else as quantity_input takes a
// number beyond the doubles.
std::variant<NumberInput, Answer> finite_number_input(std::string_view symbol, const EngineValue& value,
                                                      NumberInput input);

// A number given without a unit ("3/4", " 1 2 ", true); none when it does not
// read. A quotient whose parts lie beyond the doubles or below the subnormals
// is that of the parts as typed: "1e-400/1e-400" is 1.
std::optional<NumberInput> read_plain_input(const EngineValue& value);
std::optional<double> read_plain_number(const EngineValue& value);

// A plain number, or a number followed by a unit of the kind of the unit
// that the input's label names as "in <unit>" or in brackets, converted to
// the label's unit: "1 GeV/c" is 1 and "1000 MeV/c" is 1 for "momentum in
// GeV/c", "938.272 MeV/c^2" is 0.938272 for "beam particle mass (GeV/c^2)",
// and a percentage is its fraction ("25 %" is 0.25) for a label ending "(or
// in %)". The typed number of a converted input carries the factor of the
// unit typed to the label's unit.
std::optional<NumberInput> read_labelled_input(const EngineValue& value, std::string_view meaning);
std::optional<double> read_labelled_number(const EngineValue& value, std::string_view meaning);

// INVALID_INPUT "{} is a plain number or a number in {}: its unit must be like
// {}, not '{}'." for a number typed with a unit that the label's unit does not
// take ("7 GeV" for "(GeV/c^2)"); none when the value is no such number, or
// the label names no unit that reads.
std::optional<Answer> labelled_unit_answer(std::string_view symbol, const EngineValue& value,
                                           std::string_view meaning);

}  // namespace ov
