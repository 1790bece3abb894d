// The tokenizer and the number reader of the expression reader.
#include "engine/sym/tokens.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/base/num.h"
#include "engine/base/unicode.h"

namespace ov {

namespace {

// Cuts UTF-8 text into tokens in one forward scan over its code points, and separately turns the
// text of a number token into a value. The scan picks a method by the next character; that method
// moves the shared position past what it consumed and appends a token if it found one. A shared
// bracket depth decides whether a line break is blank space or the end of the expression. Number
// scanning is greedy and judges nothing: a malformed number is refused only when read_number gets
// its text.
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_quote(char32_t c) { return c == U'\'' || c == U'"'; }

// op tries this table before kOps2 and kOps1, so the longest operator wins: "**=" is one token,
// not "**" and "=".
constexpr std::array<std::u32string_view, 5> kOps3{U"**=", U"//=", U">>=", U"<<=", U"..."};
constexpr std::array<std::u32string_view, 19> kOps2{U"**", U"//", U"<<", U">>", U"<=", U">=", U"==",
                                                    U"!=", U"->", U":=", U"+=", U"-=", U"*=", U"/=",
                                                    U"%=", U"&=", U"|=", U"^=", U"@="};
// A lone '!' is absent, so "a != b" is cut into tokens while "a ! b" is refused.
constexpr std::u32string_view kOps1 = U"+-*/%@&|^~<>()[]{},:.;=";

// One left-to-right scan over the code points of a text.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : s_(uni::to_u32(text)) {}

  std::optional<std::vector<Token>> run() {
    while (i_ < s_.size()) {
      const char32_t c = s_[i_];
      bool ok = true;
      // The branch order matters: ".5" must reach number before op can take its '.' as an
      // operator.
      if (c == U' ' || c == U'\t' || c == U'\f') ++i_;
      else if (c == U'\n' || c == U'\r') {
        if (depth_ == 0) return finish_at_line_break();
        ++i_;
      } else if (c == U'#') skip_comment();
      else if (c == U'\\') ok = line_continuation();
      else if (is_digit(c) || (c == U'.' && is_digit(at(i_ + 1)))) number();
      else if (is_ascii_letter(c) || c == U'_' || (c >= 0x80 && uni::is_alphabetic(c))) ok = identifier();
      else if (is_quote(c)) ok = string_literal();
      else ok = op();
      if (!ok) return std::nullopt;
    }
    if (depth_ != 0) return std::nullopt;
    return end();
  }

 private:
  // Past the end this gives NUL, which is no digit, quote or line break, so lookahead needs no
  // bounds check.
  char32_t at(std::size_t k) const { return k < s_.size() ? s_[k] : U'\0'; }
  std::string text(std::size_t from, std::size_t to) const { return uni::to_utf8(s_.substr(from, to - from)); }
  void push(TokenKind kind, std::string t = {}) { out_.push_back(Token{kind, std::move(t)}); }

  // Moves the list out, so one Tokenizer serves for a single run.
  std::vector<Token> end() {
    push(TokenKind::End);
    return std::move(out_);
  }

  // The expression ends at a line break at depth 0: every further line must
  // be blank or a comment.
  std::optional<std::vector<Token>> finish_at_line_break() {
    // The rest begins with the line break itself, so for "\n# note" the pieces are "" and "#
    // note"; the last step sets pos beyond the size and ends the loop.
    const std::string rest = text(i_, s_.size());
    std::size_t pos = 0;
    while (pos <= rest.size()) {
      std::size_t nl = rest.find('\n', pos);
      if (nl == std::string::npos) nl = rest.size();
      std::string_view line = uni::trim(std::string_view(rest).substr(pos, nl - pos));
      if (!line.empty() && line.front() != '#') return std::nullopt;
      pos = nl + 1;
    }
    return end();
  }

  // Leaves the line feed in place, so that run applies its depth rule to it.
  void skip_comment() {
    while (i_ < s_.size() && s_[i_] != U'\n') ++i_;
  }

  bool line_continuation() {
    const char32_t next = at(i_ + 1);
    if (next != U'\r' && next != U'\n') return false;
    i_ += 2;
    return true;
  }

  // Takes a whole run of letters, digits, dots and underscores, so "1.2.3" or "12abc" becomes one
  // token that read_number refuses.
  void number() {
    const std::size_t start = i_;
    for (; i_ < s_.size(); ++i_) {
      const char32_t c = s_[i_];
      if (is_ascii_letter(c) || is_digit(c) || c == U'.' || c == U'_') continue;
      // A sign stays in the number only right after an 'e': "1e-5" is one token, "1-5" is three.
      // The previous character exists because run enters here on a digit or a dot.
      const bool sign_of_exponent = (c == U'+' || c == U'-') && (s_[i_ - 1] == U'e' || s_[i_ - 1] == U'E');
      // In hexadecimal 'e' is a digit, so "0xe+1" must split into "0xe", "+" and "1".
      const bool hex = i_ - start >= 2 && s_[start] == U'0' && (s_[start + 1] == U'x' || s_[start + 1] == U'X');
      if (!sign_of_exponent || hex) break;
    }
    push(TokenKind::Number, text(start, i_));
  }

  static bool is_string_prefix(std::u32string_view id) {
    return id.size() <= 2 && std::all_of(id.begin(), id.end(), [](char32_t c) {
             return std::u32string_view(U"rRbBuUfF").find(c) != std::u32string_view::npos;
           });
  }

  bool identifier() {
    const std::size_t start = i_;
    for (++i_; i_ < s_.size(); ++i_) {
      const char32_t c = s_[i_];
      const bool ascii = is_ascii_letter(c) || is_digit(c) || c == U'_';
      if (!ascii && !(c >= 0x80 && (uni::is_alphabetic(c) || uni::is_numeric(c)))) break;
    }
    // A prefix joins its literal: rb'x' gives one Str token, but ab'x' gives a Name and then a
    // Str.
    if (is_quote(at(i_)) && is_string_prefix(std::u32string_view(s_).substr(start, i_ - start)))
      return string_literal();
    push(TokenKind::Name, text(start, i_));
    return true;
  }

  bool string_literal() {
    const char32_t q = s_[i_];
    // An empty literal also starts with two quotes in a row; only a third one makes it triple.
    const bool triple = at(i_ + 1) == q && at(i_ + 2) == q;
    std::size_t j = i_ + (triple ? 3 : 1);
    for (;;) {
      if (j >= s_.size()) return false;
      const char32_t c = s_[j];
      if (c == U'\\') {
        // Steps over the escaped character too, so an escaped quote does not close the literal.
        // The jump may pass the end, which the size test above catches.
        j += 2;
      } else if (triple && c == q && at(j + 1) == q && at(j + 2) == q) {
        j += 3;
        break;
      } else if (!triple && c == q) {
        ++j;
        break;
      } else if (!triple && c == U'\n') {
        return false;
      } else {
        ++j;
      }
    }
    i_ = j;
    push(TokenKind::Str);
    return true;
  }

  bool op() {
    const std::u32string_view rest = std::u32string_view(s_).substr(i_);
    std::size_t len = 0;
    if (std::any_of(kOps3.begin(), kOps3.end(), [&](auto o) { return rest.starts_with(o); })) len = 3;
    else if (std::any_of(kOps2.begin(), kOps2.end(), [&](auto o) { return rest.starts_with(o); })) len = 2;
    else if (kOps1.find(rest.front()) != std::u32string_view::npos) len = 1;
    else return false;
    if (len == 1) {
      const char32_t c = rest.front();
      if (c == U'(' || c == U'[' || c == U'{') ++depth_;
      // One counter serves all three bracket kinds: a closing bracket with none open fails here,
      // while the kinds are not compared.
      if ((c == U')' || c == U']' || c == U'}') && --depth_ < 0) return false;
    }
    push(TokenKind::Op, text(i_, i_ + len));
    i_ += len;
    return true;
  }

  std::u32string s_;
  std::size_t i_ = 0;
  // Brackets now open; above 0, run skips line breaks as blank space.
  int depth_ = 0;
  std::vector<Token> out_;
};

// A character that is no digit maps to the radix itself and so fails. Uppercase letters fail too,
// hence the lowercased input; an empty text passes, so callers test for it.
bool all_digits(std::string_view s, int radix) {
  return std::all_of(s.begin(), s.end(), [radix](char c) {
    const int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'z' ? c - 'a' + 10 : radix);
    return d < radix;
  });
}

// A literal with a radix prefix ("0x", "0o", "0b"), lowercased.
std::optional<NumberLiteral> read_radix(std::string_view t) {
  const int radix = t[1] == 'x' ? 16 : (t[1] == 'o' ? 8 : 2);
  std::string_view rest = t.substr(2);
  // One underscore may follow the prefix: "0x_ff" is 255, while "0x__ff" still starts with one and
  // is refused below.
  if (rest.starts_with('_')) rest.remove_prefix(1);
  std::optional<std::string> digits = strip_digit_underscores(rest);
  // Checked first because the mpz_class constructor throws on a text that is no number in the
  // radix.
  if (!digits || digits->empty() || !all_digits(*digits, radix)) return std::nullopt;
  return NumberLiteral(mpz_class(*digits, radix));
}

// A decimal literal without underscores, lowercased, not all digits.
std::optional<NumberLiteral> read_decimal(std::string_view s) {
  const std::size_t e = s.find('e');
  if (e != std::string_view::npos) {
    std::string_view exp = s.substr(e + 1);
    if (exp.starts_with('+') || exp.starts_with('-')) exp.remove_prefix(1);
    if (exp.empty() || !all_digits(exp, 10)) return std::nullopt;
  }
  // Without an exponent e is npos, and the mantissa is the whole text.
  const std::string_view mantissa = s.substr(0, e);
  const auto points = std::count(mantissa.begin(), mantissa.end(), '.');
  // "1." and ".5" pass, but a mantissa needs a digit, so ".e5" is refused.
  if (points > 1 || mantissa.empty() || mantissa == ".") return std::nullopt;
  if (!std::all_of(mantissa.begin(), mantissa.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
    return std::nullopt;
  if (points == 0 && e == std::string_view::npos) return std::nullopt;
  std::optional<double> v = parse_decimal(s);
  if (!v) return std::nullopt;
  return NumberLiteral(*v);
}

}  // namespace

std::optional<std::vector<Token>> tokenize(std::string_view text) { return Tokenizer(text).run(); }

std::optional<std::string> strip_digit_underscores(std::string_view text) {
  if (text.starts_with('_') || text.ends_with('_')) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') {
      out += text[i];
      continue;
    }
    // Both neighbours exist, since the text neither starts nor ends with an underscore. In "1__0"
    // the first underscore has another as its neighbour, so the text is refused.
    if (!is_hex_digit(text[i - 1]) || !is_hex_digit(text[i + 1])) return std::nullopt;
  }
  return out;
}

std::optional<NumberLiteral> read_number(std::string_view raw) {
  std::string t(raw);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o' || t[1] == 'b')) return read_radix(t);
  if (t.ends_with('j')) {
    // The recursion checks the part before the 'j'; "2jj" is refused because that part is itself
    // imaginary.
    std::optional<NumberLiteral> n = read_number(std::string_view(t).substr(0, t.size() - 1));
    if (!n || std::holds_alternative<Imaginary>(*n)) return std::nullopt;
    return NumberLiteral(Imaginary{});
  }
  std::optional<std::string> s = strip_digit_underscores(t);
  if (!s || s->empty()) return std::nullopt;
  if (all_digits(*s, 10)) {
    // Leading zeros are refused unless the digits are all zeros: "007" is no number, "000" is 0.
    if (s->size() >= 2 && (*s)[0] == '0' && s->find_first_not_of('0') != std::string::npos) return std::nullopt;
    return NumberLiteral(mpz_class(*s, 10));
  }
  return read_decimal(*s);
}

}  // namespace ov
