#include "engine/core/quantity.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/core/coerce.h"
#include "engine/core/units.h"
#include "engine/mp/mpfloat.h"

namespace ov {
namespace {

// A printable ASCII character other than the space: never white space.
bool is_graphic_ascii(char c) { return c > 0x20 && c < 0x7F; }

// uni::trim_start and uni::trim with the usual texts first: plain spaces
// go at once, and a text that then begins (and ends) with a printable
// ASCII character is already trimmed.
std::string_view trimmed_start(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (t.empty() || is_graphic_ascii(t.front())) return t;
  return uni::trim_start(t);
}

std::string_view trimmed(std::string_view t) {
  t = trimmed_start(t);
  if (t.empty() || is_graphic_ascii(t.back())) return t;
  return uni::trim_end(t);
}

std::string underscores_to_spaces(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

// The text with its white space removed, and whether it holds a letter
// other than e or E.
std::pair<std::string, bool> without_white_space(const std::string& given) {
  std::string text;
  bool alphabetic = false;
  for (std::size_t pos = 0; pos < given.size();) {
    std::size_t at = pos;
    char32_t c = uni::next_char(given, pos);
    if (uni::is_white_space(c)) continue;
    if (c != U'e' && c != U'E' &&
        ((c < 0x80 && ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))) ||
         (c >= 0x80 && uni::is_alphabetic(c))))
      alphabetic = true;
    text.append(given, at, pos - at);
  }
  return {std::move(text), alphabetic};
}

}  // namespace

namespace {

// A quantity value's number, the decimal it was typed as (empty for a number
// not typed as text), and its unit text.
struct SplitNumber {
  double number = 0;
  std::string_view typed;
  std::string_view unit;
  bool typed_is_double = true;  // the number is its typed decimal exactly
};

std::optional<SplitNumber> split_number(const EngineValue& value, std::string_view default_unit) {
  switch (value.kind()) {
    case EngineValue::Kind::Int:
      return SplitNumber{static_cast<double>(value.as_int()), {}, default_unit};
    case EngineValue::Kind::Float:
      return SplitNumber{value.as_float(), value.written, default_unit,
                         value.written.empty() || decimal_is_double(value.written)};
    case EngineValue::Kind::Json:
      return std::nullopt;
    case EngineValue::Kind::Text:
      break;
  }
  std::string_view t = trimmed_start(value.as_text());
  if (t.empty()) return std::nullopt;
  const std::size_t length = decimal_length(t);
  if (length == 0) return std::nullopt;
  bool exact = false;
  auto number = parse_decimal(t.substr(0, length), exact);
  if (!number) return std::nullopt;
  std::string_view unit = trimmed(t.substr(length));
  return SplitNumber{*number, t.substr(0, length), unit.empty() ? default_unit : unit, exact};
}

}  // namespace

std::optional<std::pair<double, std::string_view>> split_quantity(const EngineValue& value,
                                                                  std::string_view default_unit) {
  auto split = split_number(value, default_unit);
  if (!split) return std::nullopt;
  return std::pair{split->number, split->unit};
}

bool holds_typed_digits(const NumberInput& input) {
  if (!input.typed || !outside_normal_doubles(input.si) || input.typed->zero()) return true;
  if (!std::isfinite(input.si)) return false;
  // A subnormal typed with its own digits is held exactly.
  return mpfr_cmp_d(input.typed->exact().raw(), input.si) == 0;
}

Answer lost_digits_answer(std::string_view symbol, const EngineValue& value) {
  return make_answer(Outcome::InvalidInput, std::string(symbol) + ": " + engine_value_text(value) +
                                                " is too close to zero for this program's numbers to hold it to 12 "
                                                "significant digits.");
}

Answer input_beyond_range_answer(std::string_view symbol, const EngineValue& value) {
  return make_answer(Outcome::InvalidInput, std::string(symbol) + ": " + engine_value_text(value) +
                                                " is beyond the range of numbers this program computes with.");
}

namespace {

// The number input of a double `si` that did not come out finite: the typed
// number where the request typed a finite one, its double the infinity of
// its sign; the refusal otherwise.
std::variant<NumberInput, Answer> beyond_the_doubles(std::string_view symbol, const EngineValue& value,
                                                     std::optional<TypedNumber> typed) {
  if (!typed) return not_finite_answer(symbol, value);
  if (beyond_multiprecision(*typed)) return input_beyond_range_answer(symbol, value);
  const MpFloat x = typed->exact(64);
  const double inf = std::numeric_limits<double>::infinity();
  return NumberInput{x.is_negative() ? -inf : inf, std::move(typed), inf};
}

// The typed number of a quantity read in `unit`, its offset added where
// `offset` says so; none for a number not typed as text, or a unit whose
// factor only its double holds.
std::optional<TypedNumber> typed_of(const SplitNumber& split, const Unit& unit, bool offset) {
  if (split.typed.empty() || !unit.exact.decimals) return std::nullopt;
  return TypedNumber{split.typed, {}, unit.exact, offset ? unit.offset_decimal : nullptr, unit.two_turns};
}

// The error of the double of a typed decimal: none where it is the decimal.
double decimal_error(std::string_view typed) { return typed.empty() || decimal_is_double(typed) ? 0.0 : 1.0; }

// The error of number * factor + offset formed in doubles from a number of
// error `number_error` (see CoercedInput::error): each operation rounds once.
double si_error(double number, double number_error, const Unit& unit, double offset, double si) {
  double error = number_error;
  if (unit.factor != 1.0) error += unit.factor_error + 1;
  if (offset == 0.0) return error;
  // The offset's decimal is within a unit of its double.
  return (std::fabs(number * unit.factor) * error + std::fabs(offset)) / std::fabs(si) + 1;
}

// A quantity as given and in SI, its unit a view as split_quantity gives it.
struct QuantityView {
  double number = 0;
  std::string_view unit;
  NumberInput input;
};

std::variant<QuantityView, Answer> read_quantity(std::string_view symbol, const EngineValue& value,
                                                 const Kind& kind) {
  auto quantity = split_number(value, kind.unit);
  if (!quantity) return unreadable_quantity_answer(symbol, value, kind);
  auto unit = read_unit(quantity->unit);
  if (!unit) return unreadable_quantity_answer(symbol, value, kind);
  if (!(unit->dim == kind.dim))
    return make_answer(Outcome::InvalidInput, std::string(symbol) + " is a " + underscores_to_spaces(kind.name) +
                                                  ": its unit must be like " + kind.unit + ", not '" +
                                                  std::string(quantity->unit) + "'.");
  const double offset = kind.difference ? 0.0 : unit->offset;
  double si = quantity->number * unit->factor + offset;
  std::optional<TypedNumber> typed = typed_of(*quantity, *unit, offset != 0.0);
  double error = si_error(quantity->number, quantity->typed_is_double ? 0.0 : 1.0, *unit, offset, si);
  if (typed && outside_normal_doubles(si) && beyond_multiprecision(*typed))
    return input_beyond_range_answer(symbol, value);
  // A number whose own double left the normal doubles ("5e-314 Gg", "1e310
  // fm"), or whose SI value in doubles did ("-273.1499999999999999 degC",
  // whose double is -273.15), gives an SI value that the doubles' steps do
  // not: the typed number's, rounded once.
  if (typed && (outside_normal_doubles(quantity->number) || (std::isfinite(si) && outside_normal_doubles(si))) &&
      !typed->zero()) [[unlikely]] {
    si = rounded_once(*typed);
    error = 1;
  }
  // A double outside the normal range holds its number only where nothing
  // was rounded on the way: a typed number's digits it holds (a zero,
  // "5e-324", "-273.15 degC", which is exactly 0 K), a JSON number in its SI
  // unit.
  if (outside_normal_doubles(si)) {
    if (!(typed ? holds_typed_digits(NumberInput{si, typed, 0}) : error == 0)) error = kNotHeldError;
    else if (si == 0) error = 0;
  }
  if (std::isfinite(si))
    return QuantityView{quantity->number, quantity->unit, NumberInput{si, std::move(typed), error}};
  auto beyond = beyond_the_doubles(symbol, value, std::move(typed));
  if (auto* refusal = std::get_if<Answer>(&beyond)) return std::move(*refusal);
  return QuantityView{quantity->number, quantity->unit, std::move(std::get<NumberInput>(beyond))};
}

}  // namespace

std::variant<SiQuantity, Answer> quantity_to_si(std::string_view symbol, const EngineValue& value,
                                               const Kind& kind) {
  auto read = read_quantity(symbol, value, kind);
  if (auto* refusal = std::get_if<Answer>(&read)) return std::move(*refusal);
  const QuantityView& q = std::get<QuantityView>(read);
  // Its readers compute on the double alone.
  if (!std::isfinite(q.input.si)) return not_finite_answer(symbol, value);
  if (!holds_typed_digits(q.input)) return lost_digits_answer(symbol, value);
  return SiQuantity{q.number, std::string(q.unit), q.input.si};
}

std::variant<NumberInput, Answer> quantity_input(std::string_view symbol, const EngineValue& value,
                                                 const Kind& kind) {
  auto read = read_quantity(symbol, value, kind);
  if (auto* refusal = std::get_if<Answer>(&read)) return std::move(*refusal);
  return std::move(std::get<QuantityView>(read).input);
}

std::variant<double, Answer> quantity_si_value(std::string_view symbol, const EngineValue& value,
                                               const Kind& kind) {
  auto read = quantity_input(symbol, value, kind);
  if (auto* refusal = std::get_if<Answer>(&read)) return std::move(*refusal);
  return std::get<NumberInput>(read).si;
}

Answer unreadable_quantity_answer(std::string_view symbol, const EngineValue& value, const Kind& kind) {
  return make_answer(Outcome::InvalidInput, "cannot read " + std::string(symbol) + "=" + engine_value_text(value) +
                                                ": give a number and a unit of " + underscores_to_spaces(kind.name) +
                                                " (e.g. '3 " + kind.unit + "').");
}

Answer not_finite_answer(std::string_view symbol, const EngineValue& value) {
  return make_answer(Outcome::InvalidInput,
                     std::string(symbol) + ": " + engine_value_text(value) + " is not a finite number.");
}

namespace {

// Whether a text is one plain decimal ("inf" and "1_000" are not).
bool whole_decimal(std::string_view text) { return !text.empty() && decimal_length(text) == text.size(); }

// The number a plain text was typed as: one plain decimal, or a quotient
// "a/b" of two; none for anything else, and for a text with white space
// inside it (the number read is then not a view of the text).
std::optional<TypedNumber> typed_plain(std::string_view typed) {
  const std::size_t slash = typed.find('/');
  if (slash == std::string_view::npos) {
    if (!whole_decimal(typed)) return std::nullopt;
    return TypedNumber::plain(typed);
  }
  const std::string_view n = typed.substr(0, slash), d = typed.substr(slash + 1);
  if (!whole_decimal(n) || !whole_decimal(d)) return std::nullopt;
  return TypedNumber::plain(n, d);
}

// The error of a plain number read from its text: its double, or the
// quotient of two.
double plain_error(const std::optional<TypedNumber>& typed, double x) {
  if (!typed) return 1;
  if (!outside_normal_doubles(x) || x == 0) {
    const double number = decimal_error(typed->number);
    if (typed->divisor.empty()) return number;
    return number + decimal_error(typed->divisor) + 1;
  }
  return kNotHeldError;
}

}  // namespace

std::optional<NumberInput> read_plain_input(const EngineValue& value) {
  switch (value.kind()) {
    case EngineValue::Kind::Float: {
      // A JSON number is its double; one no double holds keeps its text.
      std::optional<TypedNumber> typed = typed_of(*split_number(value, {}), Unit{}, false);
      const double error = typed ? kNotHeldError : 0.0;
      return NumberInput{value.as_float(), std::move(typed), error};
    }
    case EngineValue::Kind::Int: {
      // Its double, which holds it exactly where it converts back to it
      // (every integer up to 2^53, and 10000000000000002 beyond).
      const std::int64_t i = value.as_int();
      const double n = static_cast<double>(i);
      const bool exact = std::fabs(n) <= 0x1p53 || (std::fabs(n) < 0x1p63 && static_cast<std::int64_t>(n) == i);
      return NumberInput{n, std::nullopt, exact ? 0.0 : 1.0};
    }
    case EngineValue::Kind::Json:
      if (value.as_json().is_bool()) return NumberInput{value.as_json().as_bool() ? 1.0 : 0.0, std::nullopt};
      return std::nullopt;
    case EngineValue::Kind::Text: break;
  }
  const auto [text, alphabetic] = without_white_space(value.as_text());
  const std::string_view original = uni::trim(value.as_text());
  std::optional<TypedNumber> typed = original == text ? typed_plain(original) : std::nullopt;
  if (std::size_t slash = text.find('/'); slash != std::string::npos) {
    auto n = read_float_literal(std::string_view(text).substr(0, slash));
    auto d = read_float_literal(std::string_view(text).substr(slash + 1));
    if (!n || !d) return std::nullopt;
    // A part whose double left the normal doubles ("1e-400/1e-400", whose
    // doubles are 0/0; "1e400/1e400", inf/inf): the quotient of the typed
    // decimals, rounded once; a divisor typed as zero gives none, as 0 does.
    if (typed && (outside_normal_doubles(*n) || outside_normal_doubles(*d))) [[unlikely]] {
      if (TypedNumber::plain(typed->divisor).zero()) return std::nullopt;
      const double si = rounded_once(*typed);
      const bool held = !outside_normal_doubles(si) || (si == 0 && typed->zero());
      return NumberInput{si, std::move(typed), held ? (si == 0 ? 0.0 : 1.0) : kNotHeldError};
    }
    if (*d == 0) return std::nullopt;
    const double error = plain_error(typed, *n / *d);
    return NumberInput{*n / *d, std::move(typed), error};
  }
  if (text.empty() || alphabetic) return std::nullopt;
  auto x = read_float_literal(text);
  if (!x) return std::nullopt;
  const double error = plain_error(typed, *x);
  return NumberInput{*x, std::move(typed), error};
}

std::optional<double> read_plain_number(const EngineValue& value) {
  auto x = read_plain_input(value);
  if (!x) return std::nullopt;
  return x->si;
}

namespace {

// Whether `named` stands in the label as a phrase of its own: after the
// label's start, a blank or an opening bracket, and before its end, a blank,
// a comma or a closing bracket.
bool label_holds(std::string_view meaning, std::string_view named) {
  for (std::size_t at = meaning.find(named); at != std::string_view::npos; at = meaning.find(named, at + 1)) {
    const std::size_t end = at + named.size();
    const bool starts = at == 0 || meaning[at - 1] == ' ' || meaning[at - 1] == '(';
    if (starts && (end == meaning.size() || std::string_view(" ,)").find(meaning[end]) != std::string_view::npos))
      return true;
  }
  return false;
}

// Whether a label names the unit as "in <unit>" ("momentum in GeV/c", "(or in
// %)") or as the whole of a bracket ("beam particle mass (GeV/c^2)").
bool label_names_unit(std::string_view meaning, std::string_view unit) {
  std::string in = "in ";
  in.append(unit);
  std::string bracketed = "(";
  bracketed.append(unit);
  bracketed.push_back(')');
  return label_holds(meaning, in) || label_holds(meaning, bracketed);
}

// The phrases a label may name a unit with: the word after each "in " and
// the whole of each bracket, in the label's order.
std::vector<std::string_view> label_unit_phrases(std::string_view meaning) {
  std::vector<std::string_view> phrases;
  for (std::size_t at = 0; at < meaning.size(); ++at) {
    const bool starts = at == 0 || meaning[at - 1] == ' ' || meaning[at - 1] == '(';
    if (starts && meaning.substr(at).starts_with("in ")) {
      const std::string_view rest = meaning.substr(at + 3);
      phrases.push_back(rest.substr(0, rest.find_first_of(" ,)")));
    } else if (starts && meaning[at] == '(') {
      const std::size_t close = meaning.find(')', at);
      if (close != std::string_view::npos) phrases.push_back(meaning.substr(at + 1, close - at - 1));
    }
  }
  return phrases;
}

// The unit a label names: the first phrase of it that reads as a unit and
// that the label holds as a phrase of its own.
struct LabelUnit {
  std::string_view text;
  Unit unit;
};

std::optional<LabelUnit> label_unit(std::string_view meaning) {
  for (std::string_view phrase : label_unit_phrases(meaning)) {
    if (phrase.empty() || !label_names_unit(meaning, phrase)) continue;
    Fallible<Unit> unit = read_unit(phrase);
    if (unit.ok() && unit->offset == 0) return LabelUnit{phrase, std::move(*unit)};
  }
  return std::nullopt;
}

// The unit that takes a number typed in `typed` to the number the label
// asks for: relative to the label's unit, in which the plain number is; but
// one of no dimension (the fraction that "(or in %)" asks for) is taken to
// ones. None for a unit of another kind, or one the label does not name when
// it names none that reads ("1.5 u" for "(u)" is 1.5 all the same).
std::optional<Unit> labelled_scale(std::string_view meaning, std::string_view typed) {
  const std::optional<LabelUnit> label = label_unit(meaning);
  if (!label) return label_names_unit(meaning, typed) ? std::optional<Unit>(Unit{}) : std::nullopt;
  Fallible<Unit> unit = read_unit(typed);
  if (!unit.ok() || unit->offset != 0 || !(unit->dim == label->unit.dim)) return std::nullopt;
  if (label->unit.dim.dimensionless()) return std::move(*unit);
  Unit relative;
  relative.exact = unit->exact;
  relative.exact.multiply(label->unit.exact, -1);
  // The exact quotient of the two factors rounded once where both are held
  // exactly ("MeV/c^2" is 0.001 of "GeV/c^2", which the quotient of their
  // doubles only comes near); the quotient of the doubles otherwise.
  relative.factor = relative.exact.decimals ? rounded_once(TypedNumber{"1", {}, relative.exact, nullptr, 0})
                                            : unit->factor / label->unit.factor;
  relative.factor_error = unit->factor_error + label->unit.factor_error + 1;
  return relative;
}

}  // namespace

std::optional<NumberInput> read_labelled_input(const EngineValue& value, std::string_view meaning) {
  if (std::optional<NumberInput> x = read_plain_input(value)) return x;
  const auto split = split_number(value, {});
  if (!split || split->unit.empty()) return std::nullopt;
  const std::optional<Unit> scale = labelled_scale(meaning, split->unit);
  if (!scale) return std::nullopt;
  std::optional<TypedNumber> typed = typed_of(*split, *scale, false);
  double si = split->number * scale->factor;
  double error = si_error(split->number, split->typed_is_double ? 0.0 : 1.0, *scale, 0.0, si);
  // Converted, the double the plain number would be: the typed number
  // rounded once ("938 MeV/c^2" is 0.938, not 938 times 0.001).
  if (scale->factor != 1.0 && typed && !typed->zero()) {
    si = rounded_once(*typed);
    error = outside_normal_doubles(si) ? kNotHeldError : 1;
  }
  return NumberInput{si, std::move(typed), error};
}

namespace {

// Whether a text is a quotient of two numbers as a plain number is written
// ("3/0", "1e400 / 2"), white space aside: one that does not read as a
// number is no number, not a number with a unit.
bool plain_quotient(const EngineValue& value) {
  if (value.kind() != EngineValue::Kind::Text) return false;
  const std::string text = without_white_space(value.as_text()).first;
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  const std::string_view t(text);
  return read_float_literal(t.substr(0, slash)) && read_float_literal(t.substr(slash + 1));
}

}  // namespace

std::optional<Answer> labelled_unit_answer(std::string_view symbol, const EngineValue& value,
                                           std::string_view meaning) {
  const auto split = split_number(value, {});
  if (!split || split->unit.empty() || plain_quotient(value) || labelled_scale(meaning, split->unit))
    return std::nullopt;
  const std::optional<LabelUnit> label = label_unit(meaning);
  if (!label) return std::nullopt;
  const std::string wanted(label->text);
  return make_answer(Outcome::InvalidInput, std::string(symbol) + " is a plain number or a number in " + wanted +
                                                ": its unit must be like " + wanted + ", not '" +
                                                cut_quoted(std::string(split->unit)) + "'.");
}

std::optional<double> read_labelled_number(const EngineValue& value, std::string_view meaning) {
  auto x = read_labelled_input(value, meaning);
  if (!x) return std::nullopt;
  return x->si;
}

std::variant<NumberInput, Answer> finite_number_input(std::string_view symbol, const EngineValue& value,
                                                      NumberInput input) {
  if (std::isfinite(input.si)) {
    if (input.typed && outside_normal_doubles(input.si) && beyond_multiprecision(*input.typed))
      return input_beyond_range_answer(symbol, value);
    return input;
  }
  return beyond_the_doubles(symbol, value, std::move(input.typed));
}

}  // namespace ov
