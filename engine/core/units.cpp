/*
 * Turns the text of a unit, such as "km/h" or "kg*m^(1/2)", into a Unit: its dimension exponents,
 * its factor to SI as a double with a bound of that double's error, and the same factor as exact
 * powers of decimals, ten and pi. read_unit looks in a cache of the thread first, then hands the
 * text to parse_unit, which normalises it, splits it into tokens and runs UnitParser over them.
 * The parser looks its words up in the tables below and combines the units found, carrying the
 * double and the exact factor side by side. Exponents are rationals in lowest terms, and one that
 * leaves its range makes the unit fail instead of wrapping round. The exact factor may give up
 * alone: its `decimals` flag then goes false while the unit still reads.
 */
#include "engine/core/units.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/base/names.h"
#include "engine/base/unicode.h"

namespace ov {
namespace {

constexpr double kPi = std::numbers::pi;

struct SymbolRow {
  std::string_view word;
  // The flag after the decimal says whether a prefix may stand before the word: it is true for "g"
  // and false for "kg", so "mg" reads and "mkg" does not.
  UnitSymbol entry;
};

// Exponents in Dimension order: mass, length, time, current, temperature,
// amount, luminous intensity, angle; then the factor's double and the
// factor as the table defines it (see UnitSymbol).
const SymbolRow kSymbols[] = {
    {"m", {{0, 1}, 1, "1", true}},
    {"g", {{1}, 0.001, "0.001", true}},
    {"kg", {{1}, 1, "1", false}},
    {"t", {{1}, 1000, "1000", false}},
    {"s", {{0, 0, 1}, 1, "1", true}},
    {"h", {{0, 0, 1}, 3600, "3600", false}},
    {"hr", {{0, 0, 1}, 3600, "3600", false}},
    {"min", {{0, 0, 1}, 60, "60", false}},
    {"day", {{0, 0, 1}, 86400, "86400", false}},
    {"yr", {{0, 0, 1}, 31557600, "31557600", false}},
    {"A", {{0, 0, 0, 1}, 1, "1", true}},
    {"K", {{0, 0, 0, 0, 1}, 1, "1", true}},
    {"mol", {{0, 0, 0, 0, 0, 1}, 1, "1", true}},
    {"cd", {{0, 0, 0, 0, 0, 0, 1}, 1, "1", false}},
    {"rad", {{0, 0, 0, 0, 0, 0, 0, 1}, 1, "1", true}},
    {"L", {{0, 3}, 0.001, "0.001", true}},
    {"Hz", {{0, 0, -1}, 1, "1", true}},
    {"N", {{1, 1, -2}, 1, "1", true}},
    {"Pa", {{1, -1, -2}, 1, "1", true}},
    {"bar", {{1, -1, -2}, 100000, "100000", true}},
    {"atm", {{1, -1, -2}, 101325, "101325", false}},
    {"mmHg", {{1, -1, -2}, 133.322387415, "133.322387415", false}},
    {"J", {{1, 2, -2}, 1, "1", true}},
    {"Nm", {{1, 2, -2}, 1, "1", false}},
    {"eV", {{1, 2, -2}, 1.602176634e-19, "1.602176634e-19", true}},
    {"Wh", {{1, 2, -2}, 3600, "3600", true}},
    {"cal", {{1, 2, -2}, 4.184, "4.184", true}},
    {"Cal", {{1, 2, -2}, 4184, "4184", false}},
    {"W", {{1, 2, -3}, 1, "1", true}},
    {"VA", {{1, 2, -3}, 1, "1", true}},
    {"var", {{1, 2, -3}, 1, "1", true}},
    {"VAr", {{1, 2, -3}, 1, "1", true}},
    {"hp", {{1, 2, -3}, 745.6998715822702, "745.6998715822702", false}},
    {"C", {{0, 0, 1, 1}, 1, "1", true}},
    {"V", {{1, 2, -3, -1}, 1, "1", true}},
    {"ohm", {{1, 2, -3, -2}, 1, "1", true}},
    {"\u03A9", {{1, 2, -3, -2}, 1, "1", true}},
    {"S", {{-1, -2, 3, 2}, 1, "1", true}},
    {"mho", {{-1, -2, 3, 2}, 1, "1", false}},
    {"F", {{-1, -2, 4, 2}, 1, "1", true}},
    {"H", {{1, 2, -2, -2}, 1, "1", true}},
    {"T", {{1, 0, -2, -1}, 1, "1", true}},
    {"Wb", {{1, 2, -2, -1}, 1, "1", true}},
    {"ft", {{0, 1}, 0.3048, "0.3048", false}},
    {"yd", {{0, 1}, 0.9144, "0.9144", false}},
    {"mi", {{0, 1}, 1609.344, "1609.344", false}},
    {"mph", {{0, 1, -1}, 0.44704, "0.44704", false}},
    {"c", {{0, 1, -1}, 299792458, "299792458", false}},  // the speed of light: "0.8 c"
    {"rpm", {{0, 0, -1, 0, 0, 0, 0, 1}, 2 * kPi / 60, "30", false, -1, 1}},  // pi/30 rad/s
    {"%", {{}, 0.01, "0.01", false}},
};

// Words outside the table, tried in this order; none takes a prefix.
// An angle's factor is pi times a decimal's power, and two turns are
// `two_turns` of it; a temperature's offset is its decimal.
struct SpecialName {
  std::string_view word;
  BaseDim dim;
  double factor;
  double offset;
  const char* decimal;
  // With `pi`, this gives the exact factor decimal^decimal_power * pi^pi: "180", -1, 1 is pi/180
  // for a degree, and "2", 1, 1 is 2 pi for a revolution.
  std::int8_t decimal_power;
  std::int8_t pi;
  std::uint16_t two_turns;
  const char* offset_decimal;
};
const SpecialName kSpecialNames[] = {
    {"\u00B0", BaseDim::Angle, kPi / 180, 0, "180", -1, 1, 720, nullptr},
    {"\u00B0C", BaseDim::Temperature, 1, 273.15, "1", 1, 0, 0, "273.15"},
    {"deg", BaseDim::Angle, kPi / 180, 0, "180", -1, 1, 720, nullptr},
    {"rev", BaseDim::Angle, 2 * kPi, 0, "2", 1, 1, 2, nullptr},
    {"degC", BaseDim::Temperature, 1, 273.15, "1", 1, 0, 0, "273.15"},
};

struct Prefix {
  char32_t c;
  double factor;
  std::int8_t ten;  // the factor's power of ten
};
// A character may stand here once only, since the lookup stops at the first row that matches it.
// Micro has three spellings: "u", the micro sign and the Greek mu.
const Prefix kPrefixes[] = {
    {U'G', 1e9, 9},     {U'M', 1e6, 6},        {U'k', 1e3, 3},        {U'c', 0.01, -2},
    {U'm', 0.001, -3},  {U'u', 1e-6, -6},      {U'\u00B5', 1e-6, -6}, {U'\u03BC', 1e-6, -6},
    {U'n', 1e-9, -9},   {U'p', 1e-12, -12},    {U'f', 1e-15, -15},
};

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
// Digits are not word characters, so "m2" is refused, not read as a square; "%" is left out
// because tokenize makes it a word by itself.
bool is_word_char(char32_t c) {
  return is_ascii_letter(c) || c == U'\u00B0' || c == U'\u00B5' || c == U'\u03A9' || c == U'\u03BC';
}

// Euclid's algorithm on the absolute values, so the result is never negative. It is zero only when
// both are zero, which make_rational rules out before it divides by the result.
__int128 gcd128(__int128 a, __int128 b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    __int128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Optional "+" or "-" followed by ASCII digits only, in the signed 64-bit range.
std::optional<std::int64_t> read_i64(std::string_view s) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  if (i == s.size()) return std::nullopt;
  __int128 v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    // Stopping at the first digit that passes 2^63 keeps v far from overflowing 128 bits however
    // long the text is. 2^63 itself must pass here, because with a minus it is INT64_MIN; without
    // one the range check below refuses it.
    if (v > (static_cast<__int128>(1) << 63)) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > INT64_MAX || v < INT64_MIN) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

// Cross-multiplies in 128 bits: with 64-bit parts each product stays under 2^126 in size, so the
// sum cannot overflow. With sign -1, 1/2 and 1/3 give (3 - 2)/6 = 1/6.
std::optional<Rational> add_rational(Rational a, Rational b, int sign) {
  __int128 n = static_cast<__int128>(a.num) * b.den + sign * static_cast<__int128>(b.num) * a.den;
  return make_rational(n, static_cast<__int128>(a.den) * b.den);
}

Dimension dimension_of(const UnitSymbol& s) {
  Dimension d;
  for (int i = 0; i < kBaseDims; ++i) d.exp[i] = Rational{s.exps[i], 1};
  return d;
}

// ---------------------------------------------------------------------------
// Tokens

enum class Tok { LParen, RParen, Star, Slash, Word, One, Exponent };

struct Token {
  Tok type;
  // An exponent's text keeps its "^" and any brackets, as in "^(1/2)"; the parser strips them.
  std::string text;
};

// Replaces the typographic characters and "**"; trims white space.
std::string normalise(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    char32_t c = uni::next_char(text, pos);
    switch (c) {
      case U'\u00B2': out += "^2"; break;
      case U'\u00B3': out += "^3"; break;
      case U'\u00B7':
      case U'\u22C5': out += '*'; break;
      case U'\u2212': out += '-'; break;
      default: out.append(text.substr(start, pos - start));
    }
  }
  // A second pass, after the dots have become "*", so that "**" is found however its stars were
  // written: "m**2" becomes "m^2", which the tokenizer then sees as one exponent.
  std::string replaced;
  replaced.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '*' && i + 1 < out.size() && out[i + 1] == '*') {
      replaced += '^';
      ++i;
    } else {
      replaced += out[i];
    }
  }
  return std::string(uni::trim(replaced));
}

// Splits the normalised text into tokens; false when the text is not a unit.
bool tokenize(std::string_view s, std::vector<Token>& out) {
  std::size_t pos = 0;
  // Gives the length in bytes of the character at `at` without moving any position, and 0 at the
  // end of the text, which is what ends the loops that call it.
  auto peek = [&](std::size_t at, char32_t& c) -> std::size_t {
    if (at >= s.size()) return 0;
    std::size_t p = at;
    c = uni::next_char(s, p);
    return p - at;
  };
  auto skip_ws = [&](std::size_t& p) {
    char32_t c;
    while (std::size_t n = peek(p, c)) {
      if (!uni::is_white_space(c)) break;
      p += n;
    }
  };
  auto digits = [&](std::size_t& p) {
    std::size_t start = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
    return p > start;
  };
  // White space separates tokens but does not multiply: "N m" gives two words in a row, the parser
  // stops after the first, and parse_unit refuses the rest.
  while (true) {
    skip_ws(pos);
    if (pos >= s.size()) return true;
    char32_t c;
    std::size_t len = peek(pos, c);
    switch (c) {
      case U'(': out.push_back({Tok::LParen, "("}); pos += 1; continue;
      case U')': out.push_back({Tok::RParen, ")"}); pos += 1; continue;
      case U'*': out.push_back({Tok::Star, "*"}); pos += 1; continue;
      case U'/': out.push_back({Tok::Slash, "/"}); pos += 1; continue;
      case U'%': out.push_back({Tok::Word, "%"}); pos += 1; continue;
      // The only number allowed as a factor is a lone 1, as in "1/s". Looking one character ahead
      // refuses "10", "1.5" and "1m" here.
      case U'1': {
        char32_t next;
        if (peek(pos + 1, next)) {
          if (is_ascii_letter(next) || is_ascii_digit(next) || next == U'.' || next == U'_' ||
              uni::is_alphabetic(next) || uni::is_numeric(next))
            return false;
        }
        out.push_back({Tok::One, "1"});
        pos += 1;
        continue;
      }
      // Takes one of three forms whole: "^-2", "^0.5" or "^(1/2)". In brackets the slash is
      // required, so "^(2)" is refused, and a minus may stand only before the numerator.
      case U'^': {
        std::size_t p = pos + 1;
        if (p < s.size() && (s[p] == '-' || (s[p] >= '0' && s[p] <= '9'))) {
          if (s[p] == '-') ++p;
          if (!digits(p)) return false;
          // The point is taken only with a digit after it. In "m^2." it stays behind, and the next
          // round refuses it as no word character.
          if (p + 1 < s.size() && s[p] == '.' && s[p + 1] >= '0' && s[p + 1] <= '9') {
            ++p;
            digits(p);
          }
        } else if (p < s.size() && s[p] == '(') {
          ++p;
          skip_ws(p);
          if (p < s.size() && s[p] == '-') ++p;
          if (!digits(p)) return false;
          skip_ws(p);
          if (p >= s.size() || s[p] != '/') return false;
          ++p;
          skip_ws(p);
          if (!digits(p)) return false;
          skip_ws(p);
          if (p >= s.size() || s[p] != ')') return false;
          ++p;
        } else {
          return false;
        }
        out.push_back({Tok::Exponent, std::string(s.substr(pos, p - pos))});
        pos = p;
        continue;
      }
      default:
        break;
    }
    if (!is_word_char(c)) return false;
    std::size_t p = pos + len;
    char32_t d;
    while (std::size_t n = peek(p, d)) {
      if (!is_word_char(d)) break;
      p += n;
    }
    out.push_back({Tok::Word, std::string(s.substr(pos, p - pos))});
    pos = p;
  }
}

// ---------------------------------------------------------------------------
// Units of one word

// Whether a decimal of the table is a whole number its double holds.
bool whole_decimal(const char* decimal) {
  for (const char* c = decimal; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

// decimal^power * pi^pi as an exact factor, and the error of its double
// `factor` in units of 2^-53: a decimal that is not whole is read to its
// nearest double (one unit), and each operation of a factor with pi rounds.
void set_factor(Unit& u, double factor, const char* decimal, std::int8_t power, std::int8_t pi) {
  u.factor = factor;
  // A decimal of "1" takes no part, which leaves the limited slots of the exact factor to decimals
  // that change its value.
  if (std::string_view(decimal) != "1") {
    u.exact.parts[0] = {decimal, ExactFactor::Power{power, 1}};
    u.exact.count = 1;
  }
  u.exact.pi = ExactFactor::Power{pi, 1};
  // For example 0 for "3600", 1 for "133.322387415" and 3 for a degree, whose "180" is whole but
  // whose factor has pi.
  u.factor_error = (whole_decimal(decimal) ? 0 : 1) + (pi != 0 ? 3 : 0);
}

Unit symbol_unit(const UnitSymbol& s) {
  Unit u;
  u.dim = dimension_of(s);
  set_factor(u, s.factor, s.decimal, s.decimal_power, s.pi);
  return u;
}

Unit special_unit(const SpecialName& n) {
  Unit u;
  u.dim[n.dim] = Rational{1, 1};
  set_factor(u, n.factor, n.decimal, n.decimal_power, n.pi);
  u.offset = n.offset;
  u.offset_decimal = n.offset_decimal;
  u.two_turns = n.two_turns;
  return u;
}

// The prefix goes into the exact factor as a power of ten, not as a decimal part: "km" is 10^3
// with no parts. For "mL" the error is 1 for the litre's 0.001, 1 for the prefix's 0.001 and 1 for
// their product, 3 in all.
Unit prefixed_unit(const Prefix& pre, const UnitSymbol& s) {
  Unit u = symbol_unit(s);
  u.factor = pre.factor * s.factor;
  u.factor_error += (pre.ten < 0 ? 1 : 0) + 1;  // 1e-3 and the like are no doubles
  // Assigned and not added, since set_factor leaves the power of ten untouched and a word has one
  // prefix at most.
  u.exact.ten = ExactFactor::Power{pre.ten, 1};
  return u;
}

// ---------------------------------------------------------------------------
// The expression reader

class UnitParser {
 public:
  UnitParser(std::vector<Token> tokens, std::string_view given)
      : tokens_(std::move(tokens)), given_(given) {}

  // Reads factors joined by "*" and "/" from left to right with equal rank, so "J/kg*K" is
  // (J/kg)*K. It stops at the first token that cannot continue the product; the caller must check
  // what is left, a closing bracket in factor() or the end in parse_unit.
  Fallible<Unit> product() {
    Fallible<Unit> acc = factor();
    if (!acc) return acc;
    Unit u = *acc;
    while (pos_ < tokens_.size() &&
           (tokens_[pos_].type == Tok::Star || tokens_[pos_].type == Tok::Slash)) {
      bool divide = tokens_[pos_].type == Tok::Slash;
      ++pos_;
      Fallible<Unit> next = factor();
      if (!next) return next;
      // An offset has a meaning only for a unit standing alone: "degC" reads, "J/degC" fails. Both
      // sides are tested because the offset unit may come first or second.
      if (u.offset != 0 || next->offset != 0)
        return fail("an offset unit cannot be combined with another unit");
      for (int i = 0; i < kBaseDims; ++i) {
        auto e = add_rational(u.dim.exp[i], next->dim.exp[i], divide ? -1 : 1);
        if (!e) return not_a_unit();
        u.dim.exp[i] = *e;
      }
      u.factor = divide ? u.factor / next->factor : u.factor * next->factor;
      // Relative errors add up in a product or quotient, and the operation itself rounds once
      // more. For "km/h", 1 for "km" plus 0 for "h" plus 1 gives 2.
      u.factor_error += next->factor_error + 1;
      u.exact.multiply(next->exact, divide ? -1 : 1);
      u.offset = 0;
      // A product is no longer the plain angle the count was given for: "rev/s" is a rate, and
      // dropping whole turns from it would change its value.
      u.two_turns = 0;
    }
    return u;
  }

  bool at_end() const { return pos_ == tokens_.size(); }
  Failure not_a_unit() const { return fail("not a unit: " + std::string(given_)); }

 private:
  // Reads a 1, a word or a bracketed product, then at most one exponent. Brackets call product()
  // again, a recursion kept shallow by the limit on the text's length in parse_unit. A second
  // exponent, as in "m^2^3", is left unread and makes the unit fail.
  Fallible<Unit> factor() {
    if (pos_ >= tokens_.size()) return not_a_unit();
    const Token& t = tokens_[pos_++];
    Unit u;
    switch (t.type) {
      case Tok::One:
        break;
      case Tok::LParen: {
        Fallible<Unit> inner = product();
        if (!inner) return inner;
        if (pos_ >= tokens_.size() || tokens_[pos_].type != Tok::RParen)
          return fail("unbalanced parenthesis");
        ++pos_;
        u = *inner;
        break;
      }
      case Tok::RParen:
      case Tok::Star:
      case Tok::Slash:
      case Tok::Exponent:
        return not_a_unit();
      case Tok::Word: {
        Fallible<Unit> w = word(t.text);
        if (!w) return w;
        u = *w;
        break;
      }
    }
    if (pos_ < tokens_.size() && tokens_[pos_].type == Tok::Exponent) {
      const std::string& text = tokens_[pos_++].text;
      // Strips "^", white space and brackets, so that "^( 1 / 2 )" reaches read_dimension as
      // "1/2". The view `e` points into this string, which must outlive it.
      std::string compact;
      std::size_t p = 1;  // past "^"
      while (p < text.size()) {
        std::size_t start = p;
        char32_t c = uni::next_char(text, p);
        if (!uni::is_white_space(c)) compact.append(text, start, p - start);
      }
      std::string_view e = compact;
      while (!e.empty() && (e.front() == '(' || e.front() == ')')) e.remove_prefix(1);
      while (!e.empty() && (e.back() == '(' || e.back() == ')')) e.remove_suffix(1);
      std::optional<Rational> r = read_dimension(e);
      if (!r) return not_a_unit();
      if (u.offset != 0) return fail("an offset unit cannot be raised to a power");
      // Scales the dimension before the factor is touched, so an exponent out of range ends the
      // reading here. For "(m^2)^(1/2)" the length's 2 times 1/2 is 1.
      std::optional<Dimension> d = scale_dimension(u.dim, *r);
      if (!d) return not_a_unit();
      u.dim = *d;
      const double power = static_cast<double>(r->num) / static_cast<double>(r->den);
      u.factor = std::pow(u.factor, power);
      // pow is within an ulp (two units of 2^-53) of the power of its double.
      u.factor_error = std::fabs(power) * u.factor_error + 2;
      u.exact.raise(*r);
      u.two_turns = 0;
    }
    return u;
  }

  // Whole words go before prefixes, so "kg" comes from its own row with factor 1 and no error, not
  // as 1e3 times the gram's 0.001.
  static Fallible<Unit> word(const std::string& w) {
    if (auto s = unit_symbol(w)) return symbol_unit(*s);
    for (const SpecialName& n : kSpecialNames) {
      if (w == n.word) return special_unit(n);
    }
    std::size_t p = 0;
    char32_t first = uni::next_char(w, p);
    if (p < w.size()) {  // at least two characters
      for (const Prefix& pre : kPrefixes) {
        if (pre.c != first) continue;
        // The rest after the prefix must be a symbol of the table that allows one. "kkm" fails
        // because "km" is no row there, and "kdeg" fails because special names are not searched.
        auto s = unit_symbol(std::string_view(w).substr(p));
        if (s && s->prefix) return prefixed_unit(pre, *s);
        break;
      }
    }
    return fail("unknown unit: " + w);
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  // A view of the caller's text, used only to quote the unit in a failure; that text must outlive
  // the parser.
  std::string_view given_;
};

}  // namespace

// Angle is a base dimension here, so "rad" is not dimensionless, while "%" and "m/m" are.
bool Dimension::dimensionless() const {
  for (const Rational& r : exp)
    if (r.num != 0) return false;
  return true;
}

// Gives each value a single form: positive denominator, lowest terms, and 0/1 for zero, so 2/-4
// becomes -1/2. The range is checked after reducing, so large products that cancel still fit; none
// is returned for a zero denominator or a result beyond 64 bits.
std::optional<Rational> make_rational(__int128 n, __int128 d) {
  if (d == 0) return std::nullopt;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  if (n == 0) return Rational{0, 1};
  __int128 g = gcd128(n, d);
  n /= g;
  d /= g;
  if (n > INT64_MAX || n < INT64_MIN || d > INT64_MAX) return std::nullopt;
  return Rational{static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)};
}

namespace {

// a + sign * b of two powers, or none beyond them.
std::optional<ExactFactor::Power> added(ExactFactor::Power a, ExactFactor::Power b, int sign) {
  const std::optional<Rational> r = add_rational(a.rational(), b.rational(), sign);
  if (!r) return std::nullopt;
  return ExactFactor::Power::of(*r);
}

std::optional<ExactFactor::Power> scaled(ExactFactor::Power a, Rational r) {
  const std::optional<Rational> q =
      make_rational(static_cast<__int128>(a.num) * r.num, static_cast<__int128>(a.den) * r.den);
  if (!q) return std::nullopt;
  return ExactFactor::Power::of(*q);
}

}  // namespace

// Powers are kept in 16 bits, so a rational that a dimension can still hold may be refused here;
// multiply and raise then give up the exact factor.
std::optional<ExactFactor::Power> ExactFactor::Power::of(Rational r) {
  constexpr std::int64_t kMost = 32767;
  if (r.num > kMost || r.num < -kMost || r.den > kMost) return std::nullopt;
  return Power{static_cast<std::int16_t>(r.num), static_cast<std::int16_t>(r.den)};
}

// Multiplies by `other`, or divides with sign -1, by adding powers: "km/h" becomes 10^3 times
// "3600" to the -1. Once `decimals` is false it stays false through later steps, and the powers
// may then be half updated, so they must not be read.
void ExactFactor::multiply(const ExactFactor& other, int sign) {
  if (!other.decimals) decimals = false;
  const auto ten_sum = added(ten, other.ten, sign);
  const auto pi_sum = added(pi, other.pi, sign);
  if (!ten_sum || !pi_sum) decimals = false;
  if (!decimals) return;
  ten = *ten_sum;
  pi = *pi_sum;
  for (std::size_t i = 0; i < other.count; ++i) {
    const Part& p = other.parts[i];
    Part* same = nullptr;
    // Parts are matched by their text, not their value, so "ft*ft" keeps one part "0.3048" with
    // power 2. A part whose power falls to zero, as in "ft/ft", still holds its slot.
    for (std::size_t j = 0; j < count; ++j)
      if (std::string_view(parts[j].decimal) == p.decimal) same = &parts[j];
    if (!same) {
      if (count == kParts) {
        decimals = false;
        return;
      }
      same = &parts[count++];
      *same = {p.decimal, Power{}};
    }
    const auto power = added(same->power, p.power, sign);
    if (!power) {
      decimals = false;
      return;
    }
    same->power = *power;
  }
}

// Raises to r by multiplying the powers of ten, of pi and of each part by it: "km^2" turns 10^3
// into 10^6. As in multiply, a power that does not fit clears `decimals` for good.
void ExactFactor::raise(Rational r) {
  if (!decimals) return;
  auto t = scaled(ten, r);
  auto q = scaled(pi, r);
  if (!t || !q) {
    decimals = false;
    return;
  }
  ten = *t;
  pi = *q;
  for (std::size_t i = 0; i < count; ++i) {
    auto power = scaled(parts[i].power, r);
    if (!power) {
      decimals = false;
      return;
    }
    parts[i].power = *power;
  }
}

// The match is exact, including case, which the table relies on: "cal" is 4.184 J and "Cal" 4184
// J, "s" is the second and "S" the siemens.
std::optional<UnitSymbol> unit_symbol(std::string_view word) {
  for (const SymbolRow& row : kSymbols)
    if (row.word == word) return row.entry;
  return std::nullopt;
}

// Reads an exponent as a fraction, a decimal or a whole number, without going through a double, so
// "0.1" is exactly 1/10. The slash is looked for first and its two sides must be whole numbers, so
// "1.5/2" gives none.
std::optional<Rational> read_dimension(std::string_view text) {
  std::string_view t = uni::trim(text);
  if (std::size_t slash = t.find('/'); slash != std::string_view::npos) {
    auto n = read_i64(uni::trim(t.substr(0, slash)));
    auto d = read_i64(uni::trim(t.substr(slash + 1)));
    if (!n || !d || *d == 0) return std::nullopt;
    return make_rational(*n, *d);
  }
  if (std::size_t dot = t.find('.'); dot != std::string_view::npos) {
    bool negative = !t.empty() && t.front() == '-';
    std::string_view whole = t.substr(0, dot);
    while (!whole.empty() && (whole.front() == '+' || whole.front() == '-')) whole.remove_prefix(1);
    std::string_view fraction = t.substr(dot + 1);
    if (fraction.size() > 18) return std::nullopt;  // 10^19 leaves the 64-bit range
    // The digits on both sides of the point are joined and put over a power of ten, and the sign
    // is applied last: "-1.25" gives 125, then -125/100, then -5/4. Either side may be empty, as
    // in ".5" or "2.", but not both.
    std::string digits(whole);
    digits += fraction;
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
      if (c < '0' || c > '9') return std::nullopt;
    auto v = read_i64(digits);
    if (!v) return std::nullopt;
    __int128 den = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) den *= 10;
    return make_rational(negative ? -static_cast<__int128>(*v) : *v, den);
  }
  auto n = read_i64(t);
  if (!n) return std::nullopt;
  return Rational{*n, 1};
}

// Multiplies every exponent by r, as raising a unit to the power r does. One exponent out of the
// 64-bit range gives none for the whole dimension.
std::optional<Dimension> scale_dimension(const Dimension& d, Rational r) {
  Dimension out;
  for (int i = 0; i < kBaseDims; ++i) {
    auto e = make_rational(static_cast<__int128>(d.exp[i].num) * r.num,
                           static_cast<__int128>(d.exp[i].den) * r.den);
    if (!e) return std::nullopt;
    out.exp[i] = *e;
  }
  return out;
}

namespace {

Fallible<Unit> parse_unit(std::string_view text) {
  std::string s = normalise(text);
  // Characters are counted after normalising, so a superscript two counts as the two characters
  // "^2". The limit also bounds how deep brackets can nest, and so the parser's recursion.
  if (s.empty() || uni::count_chars(s) > 60) return fail("empty or oversized unit");
  std::vector<Token> tokens;
  if (!tokenize(s, tokens)) return fail("not a unit: " + std::string(text));
  UnitParser parser(std::move(tokens), text);
  Fallible<Unit> u = parser.product();
  if (!u) return u;
  if (!parser.at_end()) return parser.not_a_unit();
  // A factor that overflowed or underflowed on the way ("km^200/km^199")
  // would turn every value into NaN, infinity or zero.
  if (!std::isfinite(u->factor) || u->factor == 0) return parser.not_a_unit();
  return u;
}

// The units this thread has read, by their exact text: a request names the
// same few units again and again. Bounded: the cache starts afresh when full.
constexpr std::size_t kUnitCacheSize = 256;
// Counted in bytes of the text as given, unlike the limit of 60 characters in parse_unit. A longer
// text can still be a valid unit, for instance with spaces around it; it is then read afresh on
// each call.
constexpr std::size_t kLongestCachedUnit = 64;

}  // namespace

Fallible<Unit> read_unit(std::string_view text) {
  // One cache per thread, so no lock is needed. The key is the text before normalising: "m" and "
  // m" are two entries with equal units.
  thread_local NameMap<Unit> cache;
  if (text.size() > kLongestCachedUnit) return parse_unit(text);
  if (auto hit = cache.find(text); hit != cache.end()) return hit->second;
  Fallible<Unit> u = parse_unit(text);
  // Only units that were read are kept, so failing texts cannot push good ones out; they are
  // parsed again each time. Clearing before the insertion keeps the cache at 256 entries at most.
  if (u) {
    if (cache.size() >= kUnitCacheSize) cache.clear();
    cache.emplace(std::string(text), *u);
  }
  return u;
}

}  // namespace ov
