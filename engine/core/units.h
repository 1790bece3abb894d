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

// A unit's factor to SI as the numbers that define it, so that it can be
// read at any precision: a product of decimal literals of the unit table,
// each to a rational power, times a power of ten (the prefixes) and a power
// of pi (degrees, turns, revolutions a minute). One with more literals than
// it has room for keeps its double alone (`decimals` false).
struct ExactFactor {
  // A rational power within sixteen bits either way.
  struct Power {
    std::int16_t num = 0;
    std::int16_t den = 1;
    Rational rational() const { return Rational{num, den}; }
    // r as a power, none where it does not fit.
    static std::optional<Power> of(Rational r);
    friend bool operator==(const Power&, const Power&) = default;
  };
  struct Part {
    const char* decimal = nullptr;  // a literal of the unit table: "3600", "1.602176634e-19"
    Power power;
    friend bool operator==(const Part&, const Part&) = default;
  };
  static constexpr std::size_t kParts = 4;
  std::array<Part, kParts> parts{};
  Power ten;
  Power pi;
  std::uint8_t count = 0;
  bool decimals = true;

  // The factor times other^sign (sign 1 or -1); other to the power r.
  void multiply(const ExactFactor& other, int sign);
  void raise(Rational r);
  // Whether the factor is exactly one.
  bool one() const { return decimals && count == 0 && ten.num == 0 && pi.num == 0; }
  friend bool operator==(const ExactFactor&, const ExactFactor&) = default;
};

struct Unit {
  Dimension dim;
  double factor = 1.0;  // SI value = number * factor + offset
  double offset = 0.0;
  ExactFactor exact;            // the factor as the numbers that define it
  double factor_error = 0.0;    // |factor - exact| <= factor_error * 2^-53 * factor
  const char* offset_decimal = nullptr;  // the offset as its decimal ("273.15"), null without one
  // Units of this unit in two whole turns (720 for degrees, 2 for turns), 0 for
  // any other: a number of them may drop whole multiples of it where it is read
  // exactly.
  std::uint16_t two_turns = 0;
};

// One entry of the unit symbol table.
struct UnitSymbol {
  std::array<std::int8_t, kBaseDims> exps{};
  double factor = 1.0;
  // The factor as the table defines it: decimal^decimal_power * pi^pi.
  const char* decimal = "1";
  bool prefix = false;  // takes an SI prefix
  std::int8_t decimal_power = 1;
  std::int8_t pi = 0;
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
