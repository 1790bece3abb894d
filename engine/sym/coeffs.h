// Coefficient lists of expressions that are polynomials in one symbol: the
// bridge from Expr to Poly, shared by the polynomial values and by
// integration, which uses it to recognise the polynomial part of an
// integrand.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/sym/expr.h"

namespace ov {

// The largest exponent of a power of a polynomial that is multiplied out.
inline constexpr unsigned kMaxPolyPower = 512;

// Whether `name` is among the free symbols of e.
bool expr_has_symbol(const Expr& e, std::string_view name);

// The coefficient expressions of e by degree in `gen` (never empty, not
// trimmed), or none when e is no polynomial in `gen`: a function of it, a
// negative, fractional or symbolic exponent over it, or an exponent above
// kMaxPolyPower. Anything free of `gen` is a constant coefficient.
std::optional<std::vector<Expr>> expr_poly_coeffs(const Expr& e, std::string_view gen);

// The product of two coefficient lists (schoolbook, canonical sums).
std::vector<Expr> coeff_list_mul(const std::vector<Expr>& a, const std::vector<Expr>& b);

// Why an expression has no rational coefficient list.
enum class CoeffFailure : std::uint8_t { NotPolynomial, NotRational };

// The rational Poly of e in `gen`, or why there is none.
std::variant<Poly, CoeffFailure> expr_rational_coeffs(const Expr& e, std::string_view gen);

}  // namespace ov
