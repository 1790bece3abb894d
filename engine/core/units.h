// Units and quantities: unit expressions such as "kJ/(mol*K)" or "25 degC"'s
// "degC" read into a dimension, a factor to SI and an offset to SI.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/fallible.h"

namespace ov {

// A reduced rational: denominator positive, no common factor, zero as 0/1.
struct Rational {
  std::int64_t num = 0;
  std::int64_t den = 1;
  friend bool operator==(const Rational&, const Rational&) = default;
};

// Exponents over the eight base dimensions, in this order.
enum class BaseDim : int { Mass, Length, Time, Current, Temperature, Amount, Luminous, Angle };
inline constexpr int kBaseDims = 8;

struct Dimension {
  std::array<Rational, kBaseDims> exp{};
  Rational& operator[](BaseDim d) { return exp[static_cast<int>(d)]; }
  const Rational& operator[](BaseDim d) const { return exp[static_cast<int>(d)]; }
  bool dimensionless() const;
  friend bool operator==(const Dimension&, const Dimension&) = default;
};

struct Unit {
  Dimension dim;
  double factor = 1.0;  // SI value = number * factor + offset
  double offset = 0.0;
};

// One entry of the unit symbol table.
struct UnitSymbol {
  std::array<std::int8_t, kBaseDims> exps{};
  double factor = 1.0;
  bool prefix = false;  // takes an SI prefix
};

// The table entry of a word (matched exactly, letter case included).
std::optional<UnitSymbol> unit_symbol(std::string_view word);

// A unit expression; the error is one of the texts "empty or oversized unit",
// "not a unit: {}", "unknown unit: {}", "unbalanced parenthesis", "an offset
// unit cannot be combined with another unit", "an offset unit cannot be
// raised to a power".
Fallible<Unit> read_unit(std::string_view text);

// "2", "-1/2", "0.5", ".5", " 3 / -6 " as a reduced rational; none otherwise.
std::optional<Rational> read_dimension(std::string_view text);

// Every exponent multiplied by r; none when an exponent leaves the 64-bit range.
std::optional<Dimension> scale_dimension(const Dimension& d, Rational r);

// The reduced form of n/d (d != 0); none when it does not fit in 64 bits.
std::optional<Rational> make_rational(__int128 n, __int128 d);

}  // namespace ov
