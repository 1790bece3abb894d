#include "engine/core/quantity.h"

#include <cmath>
#include <string>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/core/units.h"
#include "engine/mp/mpfloat.h"

namespace ov {
namespace {

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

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

// The length of the decimal number at the start of t (sign, digits, an
// optional fraction and exponent); 0 when t does not start with one.
std::size_t number_length(std::string_view t) {
  std::size_t i = 0;
  auto digit_at = [&](std::size_t p) { return p < t.size() && is_ascii_digit(static_cast<unsigned char>(t[p])); };
  if (t[i] == '+' || t[i] == '-') ++i;
  if (!(digit_at(i) || (i < t.size() && t[i] == '.' && digit_at(i + 1)))) return 0;
  while (digit_at(i)) ++i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (digit_at(i)) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (digit_at(j)) {
      while (digit_at(j)) ++j;
      i = j;
    }
  }
  return i;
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

std::optional<std::pair<double, std::string_view>> split_quantity(const EngineValue& value,
                                                                  std::string_view default_unit) {
  switch (value.kind()) {
    case EngineValue::Kind::Int:
      return std::pair{static_cast<double>(value.as_int()), default_unit};
    case EngineValue::Kind::Float:
      return std::pair{value.as_float(), default_unit};
    case EngineValue::Kind::Json:
      return std::nullopt;
    case EngineValue::Kind::Text:
      break;
  }
  std::string_view t = trimmed_start(value.as_text());
  if (t.empty()) return std::nullopt;
  const std::size_t length = number_length(t);
  if (length == 0) return std::nullopt;
  auto number = parse_decimal(t.substr(0, length));
  if (!number) return std::nullopt;
  std::string_view unit = trimmed(t.substr(length));
  return std::pair{*number, unit.empty() ? default_unit : unit};
}

namespace {

// The relative difference between a typed number and its double beyond
// which the 12 significant digits an answer shows could be wrong.
constexpr double kTypedDigits = 1e-13;

// Whether x lies outside the normal doubles: zero or subnormal.
bool below_normal(double x) { return x == 0.0 || std::fpclassify(x) == FP_SUBNORMAL; }

// The decimal number at the start of a text value; empty for another value.
std::string_view typed_number(const EngineValue& value) {
  if (value.kind() != EngineValue::Kind::Text) return {};
  std::string_view t = trimmed_start(value.as_text());
  return t.empty() ? t : t.substr(0, number_length(t));
}

// |held - exact| <= kTypedDigits |exact|, exact = text * factor + offset
// computed with 160 bits (a decimal's error there is far below the bound).
bool close_to_typed(std::string_view text, double held, double factor, double offset) {
  const std::string digits(text);
  MpFloat exact(160), error(160);
  mpfr_strtofr(exact.raw(), digits.c_str(), nullptr, 10, MPFR_RNDN);
  mpfr_mul_d(exact.raw(), exact.raw(), factor, MPFR_RNDN);
  mpfr_add_d(exact.raw(), exact.raw(), offset, MPFR_RNDN);
  mpfr_sub_d(error.raw(), exact.raw(), held, MPFR_RNDN);
  mpfr_abs(error.raw(), error.raw(), MPFR_RNDN);
  mpfr_abs(exact.raw(), exact.raw(), MPFR_RNDN);
  mpfr_mul_d(exact.raw(), exact.raw(), kTypedDigits, MPFR_RNDN);
  return mpfr_lessequal_p(error.raw(), exact.raw()) != 0;
}

// Whether a decimal number's digits before its exponent are all zero.
bool typed_zero(std::string_view text) {
  for (const char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

}  // namespace

bool holds_typed_digits(const EngineValue& value, double number, double held, double factor, double offset) {
  if (!below_normal(held) && !below_normal(number)) return true;  // the common case: a normal double
  const std::string_view text = typed_number(value);
  // A zero typed as one, and a unit with an offset (a temperature in degrees
  // whose zero is a decimal the double of the offset only approaches).
  if (text.empty() || (held == 0.0 && typed_zero(text)) || offset != 0.0) return true;
  return close_to_typed(text, held, factor, offset);
}

Answer lost_digits_answer(std::string_view symbol, const EngineValue& value) {
  return make_answer(Outcome::InvalidInput, std::string(symbol) + ": " + engine_value_text(value) +
                                                " is too close to zero for this program's numbers to hold it to 12 "
                                                "significant digits.");
}

namespace {

// A quantity as given and in SI, its unit a view as split_quantity gives it.
struct QuantityView {
  double number = 0;
  std::string_view unit;
  double si = 0;
};

std::variant<QuantityView, Answer> read_quantity(std::string_view symbol, const EngineValue& value,
                                                 const Kind& kind) {
  auto quantity = split_quantity(value, kind.unit);
  if (!quantity) return unreadable_quantity_answer(symbol, value, kind);
  auto unit = read_unit(quantity->second);
  if (!unit) return unreadable_quantity_answer(symbol, value, kind);
  if (!(unit->dim == kind.dim))
    return make_answer(Outcome::InvalidInput, std::string(symbol) + " is a " + underscores_to_spaces(kind.name) +
                                                  ": its unit must be like " + kind.unit + ", not '" +
                                                  std::string(quantity->second) + "'.");
  const double offset = kind.difference ? 0.0 : unit->offset;
  const double si = quantity->first * unit->factor + offset;
  if (!std::isfinite(si)) return not_finite_answer(symbol, value);
  if (!holds_typed_digits(value, quantity->first, si, unit->factor, offset)) return lost_digits_answer(symbol, value);
  return QuantityView{quantity->first, quantity->second, si};
}

}  // namespace

std::variant<SiQuantity, Answer> quantity_to_si(std::string_view symbol, const EngineValue& value,
                                               const Kind& kind) {
  auto read = read_quantity(symbol, value, kind);
  if (auto* refusal = std::get_if<Answer>(&read)) return std::move(*refusal);
  const QuantityView& q = std::get<QuantityView>(read);
  return SiQuantity{q.number, std::string(q.unit), q.si};
}

std::variant<double, Answer> quantity_si_value(std::string_view symbol, const EngineValue& value,
                                               const Kind& kind) {
  auto read = read_quantity(symbol, value, kind);
  if (auto* refusal = std::get_if<Answer>(&read)) return std::move(*refusal);
  return std::get<QuantityView>(read).si;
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

std::optional<double> read_plain_number(const EngineValue& value) {
  switch (value.kind()) {
    case EngineValue::Kind::Float: return value.as_float();
    case EngineValue::Kind::Int: return static_cast<double>(value.as_int());
    case EngineValue::Kind::Json:
      if (value.as_json().is_bool()) return value.as_json().as_bool() ? 1.0 : 0.0;
      return std::nullopt;
    case EngineValue::Kind::Text: break;
  }
  const auto [text, alphabetic] = without_white_space(value.as_text());
  if (std::size_t slash = text.find('/'); slash != std::string::npos) {
    auto n = read_float_literal(std::string_view(text).substr(0, slash));
    auto d = read_float_literal(std::string_view(text).substr(slash + 1));
    if (!n || !d || *d == 0) return std::nullopt;
    return *n / *d;
  }
  if (text.empty() || alphabetic) return std::nullopt;
  return read_float_literal(text);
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

}  // namespace

std::optional<double> read_labelled_number(const EngineValue& value, std::string_view meaning) {
  if (std::optional<double> x = read_plain_number(value)) return x;
  const auto split = split_quantity(value, {});
  if (!split || split->second.empty() || !label_names_unit(meaning, split->second)) return std::nullopt;
  // A unit of no dimension scales the number ("25 %" is 0.25); any other is
  // the unit the plain number is read in.
  const Fallible<Unit> unit = read_unit(split->second);
  if (unit.ok() && unit->dim.dimensionless()) return split->first * unit->factor;
  return split->first;
}

}  // namespace ov
