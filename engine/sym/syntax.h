// The parser of the expression reader: Python's expression grammar over the
// tokens of tokenize, into a small syntax tree. Numbers, names, the four
// arithmetic operators, powers, signs and calls of a named function get nodes
// of their own; every other construct the grammar accepts becomes an Other
// node that keeps only its size, so that the reader can enforce its size
// limit first and then refuse the construct.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/sym/tokens.h"

namespace ov {

enum class SyntaxKind : std::uint8_t { Int, Float, Constant, Name, BinOp, Unary, Call, Other };

struct SyntaxNode {
  SyntaxKind kind = SyntaxKind::Other;
  mpz_class integer;                // Int
  double real = 0.0;                // Float
  std::string name;                 // Name; the function of a Call
  char op = 0;                      // BinOp: + - * / or ^ (the power); Unary: + or -
  std::vector<SyntaxNode> children; // BinOp: left, right; Unary: operand; Call: positional arguments
  std::size_t size = 0;             // Call: the keyword size; Other: its size
};

// The tree of a token list, or none when the tokens are outside the grammar
// (a keyword as a name, a missing bracket, a positional argument after a
// keyword one, tokens left over, ...).
std::optional<SyntaxNode> parse_tokens(const std::vector<Token>& tokens);

// Int, Float, Constant 1; Name 2; BinOp 2 + both operands; Unary 2 + the
// operand; Call 3 + the arguments + the keyword size; Other its size.
std::size_t node_size(const SyntaxNode& n);

}  // namespace ov
