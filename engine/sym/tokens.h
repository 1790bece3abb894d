// The tokenizer of the expression reader: the rewritten text cut into
// Python's tokens (numbers, names, string literals, operators and brackets),
// and the reading of a number token's text.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ov {

enum class TokenKind : std::uint8_t { Number, Name, Str, Op, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // Number: as typed; Name: the identifier; Op: the operator; else empty
};

// The list ends with exactly one End token and holds no other; none when the
// text is no sequence of tokens (a stray character, an unterminated string,
// unbalanced brackets, a second line that is neither blank nor a comment).
std::optional<std::vector<Token>> tokenize(std::string_view text);

// An imaginary literal («2j»), read without its value.
struct Imaginary {};
using NumberLiteral = std::variant<mpz_class, double, Imaginary>;

// The value of a Number token's text: an integer in radix 10, 16, 8 or 2, a
// double (±inf beyond the range), an imaginary literal; none when the text
// is no number («007», «1__0», «1.2.3»).
std::optional<NumberLiteral> read_number(std::string_view text);

// The text without the underscores between its digits; none when an
// underscore starts or ends it or lacks a hexadecimal digit on either side.
std::optional<std::string> strip_digit_underscores(std::string_view text);

}  // namespace ov
