// The expression reader: a short text in everyday notation («2x^2 + 3x»,
// «sin²(x)», «e^(−x)») read into an expression in x, y, z and t, or a
// message for the user. It runs the pre-pass (notation.h), the tokenizer
// (tokens.h) and the parser (syntax.h), then converts the tree with the
// canonical builders.
//
// Its limits come before the work they bound: at most 300 characters, a
// tree of size at most 159, exponents of known magnitude at most 64, so no
// reading builds a large power.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/sym/expr.h"
#include "engine/sym/syntax.h"

namespace ov {

inline constexpr std::size_t kMaxExpressionChars = 300;
inline constexpr std::size_t kMaxExpressionSize = 159;
inline constexpr double kMaxReaderExponent = 64.0;

// An expression, or the message that says why there is none.
using ReadResult = std::variant<Expr, std::string>;

// The reader's entry.
ReadResult parse_expression(std::string_view text);

// The tree as an expression; `text` is the untrimmed input, quoted in
// messages. The leftmost offending part decides the message.
ReadResult names_to_expr(const SyntaxNode& node, std::string_view text);

// |e| in doubles when e has no free symbol and evaluates; else none.
std::optional<double> exponent_magnitude(const Expr& e);

// ComplexInfinity or NaN somewhere in e.
bool expr_is_undefined(const Expr& e);

}  // namespace ov
