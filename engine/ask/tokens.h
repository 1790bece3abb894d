// Word tokens: the one tokenizer of the question reader and the capability
// search. Typographic characters are first rewritten to their plain forms,
// then the text is cut into words, numbers, bracketed groups and
// single-character symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov::ask {

enum class TokenKind : std::uint8_t { Word = 0, Number = 1, Group = 2, Symbol = 3 };

struct WordToken {
  // `text` lower-cased (full mapping, final sigma); for a parenthesised
  // number list an unchanged copy of `text`.
  std::string lower;
  // The characters as they stand after the typographic rewriting.
  std::string text;
  // The decimal value of a Number token; NaN for every other kind.
  double value = 0.0;
  // The token begins the text or follows white space.
  bool spaced = false;
  TokenKind kind = TokenKind::Symbol;

  bool is_word() const { return kind == TokenKind::Word; }
  bool is_number() const { return kind == TokenKind::Number; }
  bool is_group() const { return kind == TokenKind::Group; }
  bool is_symbol() const { return kind == TokenKind::Symbol; }
};

// Only this many characters of a text are read ...
inline constexpr std::size_t kMaxTokenChars = 2000;
// ... and at most this many tokens are made.
inline constexpr std::size_t kMaxTokens = 400;

// The tokens of a text in order of appearance. Never fails.
std::vector<WordToken> tokenize_words(std::string_view text);

}  // namespace ov::ask
