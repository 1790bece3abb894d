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

// The value of `symbol` read as a quantity of `kind` and converted to SI
// (the unit's factor, and its offset unless the kind holds differences), or
// the INVALID_INPUT answer that refuses it (an SI value that is NaN or
// infinite included: "1e400 K" reads as infinite).
std::variant<SiQuantity, Answer> quantity_to_si(std::string_view symbol, const EngineValue& value,
                                               const Kind& kind);

// As quantity_to_si, only the SI value.
std::variant<double, Answer> quantity_si_value(std::string_view symbol, const EngineValue& value,
                                               const Kind& kind);

// INVALID_INPUT "cannot read {}={}: give a number and a unit of {} (e.g. '3 {}')."
Answer unreadable_quantity_answer(std::string_view symbol, const EngineValue& value, const Kind& kind);

// INVALID_INPUT "{}: {} is not a finite number." with the value as written.
Answer not_finite_answer(std::string_view symbol, const EngineValue& value);

// Whether `held`, the double of a value (its number times factor, plus
// offset), keeps the value's typed digits to the 12 significant digits an
// answer shows. Only a value that leaves the normal doubles (zero, or a
// subnormal) can lose them: "5e-324" is held as 4.94e-324 and "1e-400" as 0.
// A value not given as text was a double already, and is held as it is.
bool holds_typed_digits(const EngineValue& value, double number, double held, double factor = 1.0,
                        double offset = 0.0);

// INVALID_INPUT "{}: {} is too close to zero for this program's numbers to
// hold it to 12 significant digits." with the value as written.
Answer lost_digits_answer(std::string_view symbol, const EngineValue& value);

// A number given without a unit ("3/4", " 1 2 ", true); none when it does not read.
std::optional<double> read_plain_number(const EngineValue& value);

// A plain number, or a number followed by the unit that the input's label
// names as "in <unit>" or in brackets: "1 GeV/c" is 1 for "momentum in GeV/c",
// "0.938 GeV/c^2" is 0.938 for "beam particle mass (GeV/c^2)", and a
// percentage is its fraction ("25 %" is 0.25) for a label ending "(or in %)".
std::optional<double> read_labelled_number(const EngineValue& value, std::string_view meaning);

}  // namespace ov
