// str() and repr() of values, the quoted form of a text, and the decimal
// text of a big integer with the 4300-digit limit.
#include <cmath>
#include <cstring>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/script/value.h"

namespace ov {

namespace {

// Renders values as Python-style text. value_repr chooses by kind and calls itself for the items
// of containers; value_str differs from it only for a Str or Fraction at the top level, so a Str
// inside a list is still quoted. An integer too long for the digit limit is an error from
// bigint_to_decimal, but value_repr replaces it with a note of its bit count and so still returns
// text. The numbers inside a Fraction are written without that limit.
constexpr std::size_t kMaxIntDigits = 4300;

std::string int_text(std::int64_t i) {
  // The longest text, "-9223372036854775808", takes 20 characters. Digits are written from the end
  // of the buffer backwards, as the lowest one comes out first.
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  // Work on the magnitude as unsigned so INT64_MIN has one.
  std::uint64_t m = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
  // The body runs once even for zero, which gives "0" instead of an empty text.
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m);
  if (i < 0) *--p = '-';
  return std::string(p, end);
}

std::string mpz_text(const mpz_class& z) { return z.get_str(10); }

std::string complex_repr(double re, double im) {
  std::string imag = complex_part_repr(im);
  // Negative zero also compares equal to 0.0, so the sign bit is tested too; a real part of -0.0
  // stays in the text.
  if (re == 0.0 && !std::signbit(re)) return imag + "j";
  std::string out = "(";
  out += complex_part_repr(re);
  // A minus sign already separates the two parts; without one a plus has to be added.
  if (imag.empty() || imag[0] != '-') out += '+';
  out += imag;
  out += "j)";
  return out;
}

void join_reprs(std::string& out, const std::vector<Value>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += value_repr(items[i]);
  }
}

std::string match_repr(const MatchRecord& m) {
  const std::string& text = m.text.as_str();
  const GroupSpan& g = m.spans.at(0);
  std::string_view sv(text);
  // The spans hold byte offsets, while Python shows character positions. For "a" found in "éa",
  // bytes 2 to 3 become span=(1, 2).
  std::size_t start = uni::count_chars(sv.substr(0, g.start));
  std::size_t end = uni::count_chars(sv.substr(0, g.end));
  std::string out = "<re.Match object; span=(";
  out += int_text(static_cast<std::int64_t>(start));
  out += ", ";
  out += int_text(static_cast<std::int64_t>(end));
  out += "), match=";
  out += str_repr(sv.substr(g.start, g.end - g.start));
  out += '>';
  return out;
}

}  // namespace

PyResultOf<std::string> bigint_to_decimal(const mpz_class& z) {
  std::size_t bits = bit_length(z);
  // 10^4300 lies between 2^14284 and 2^14285, so a number of at most 14284 bits has at most 4300
  // digits and needs no count.
  if (bits <= 14284) return mpz_text(z);
  auto refuse = [] {
    return err_value("Exceeds the limit (4300 digits) for integer string conversion; "
                     "use sys.set_int_max_str_digits() to increase the limit");
  };
  // A number this long is at least 2^14288, above 10^4300, so it is refused without the costly
  // conversion. Only lengths from 14285 to 14288 bits are converted first and then counted.
  if (bits > 14288) return refuse();
  std::string s = mpz_text(z);
  std::size_t digits = s.size() - (s[0] == '-' ? 1 : 0);
  if (digits > kMaxIntDigits) return refuse();
  return s;
}

std::string str_repr(std::string_view t) {
  bool has_apos = t.find('\'') != std::string_view::npos;
  bool has_quote = t.find('"') != std::string_view::npos;
  // Double quotes are used only when they save escaping: it's becomes "it's". When both kinds of
  // quote occur, single quotes enclose the text and each apostrophe gets a backslash.
  char q = (has_apos && !has_quote) ? '"' : '\'';
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(t.size() + 2);
  out += q;
  for (unsigned char c : t) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c == static_cast<unsigned char>(q)) {
          out += '\\';
          out += static_cast<char>(c);
        } else if (c < 32 || c == 127) {
          // The high four bits give the first hex digit and the low four the second: byte 27
          // becomes \x1b.
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);  // bytes of non-ASCII characters pass unchanged
        }
    }
  }
  out += q;
  return out;
}

std::string value_str(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Str: return v.as_str();
    case ValueKind::Fraction: {
      const mpq_class& q = v.as_fraction();
      // A whole value drops its denominator here, so 5/1 reads "5", while value_repr gives
      // "Fraction(5, 1)".
      if (q.get_den() == 1) return mpz_text(q.get_num());
      return mpz_text(q.get_num()) + "/" + mpz_text(q.get_den());
    }
    default: return value_repr(v);
  }
}

std::string value_repr(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None: return "None";
    case ValueKind::Bool: return v.as_bool() ? "True" : "False";
    case ValueKind::Int: return int_text(v.as_int());
    case ValueKind::BigInt: {
      auto r = bigint_to_decimal(v.as_bigint());
      if (r.ok()) return std::move(r).value();
      return "<int of " + int_text(static_cast<std::int64_t>(bit_length(v.as_bigint()))) + " bits>";
    }
    case ValueKind::Float: return float_repr(v.as_float());
    case ValueKind::Complex: return complex_repr(v.complex_re(), v.complex_im());
    case ValueKind::Fraction: {
      const mpq_class& q = v.as_fraction();
      return "Fraction(" + mpz_text(q.get_num()) + ", " + mpz_text(q.get_den()) + ")";
    }
    case ValueKind::Str: return str_repr(v.as_str());
    case ValueKind::List: {
      std::string out = "[";
      join_reprs(out, v.list_items());
      out += ']';
      return out;
    }
    case ValueKind::Tuple: {
      const auto& items = v.tuple_items();
      std::string out = "(";
      join_reprs(out, items);
      // Without the comma, a tuple of one item would read as a plain value in parentheses.
      if (items.size() == 1) out += ',';
      out += ')';
      return out;
    }
    case ValueKind::Dict: {
      std::string out = "{";
      const auto& items = v.dict_items();
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += value_repr(items[i].first);
        out += ": ";
        out += value_repr(items[i].second);
      }
      out += '}';
      return out;
    }
    case ValueKind::Set: {
      const auto& items = v.set_items();
      // Braces with nothing between them would read as an empty dict.
      if (items.empty()) return "set()";
      std::string out = "{";
      join_reprs(out, items);
      out += '}';
      return out;
    }
    case ValueKind::Function: return "<function>";
    case ValueKind::Pattern: return "re.compile(" + str_repr(v.pattern().source) + ")";
    case ValueKind::Match: return match_repr(v.match());
    case ValueKind::Expr: return expr_display(v.expr());
    case ValueKind::Poly: {
      const Poly& p = v.poly();
      return "Poly(" + expr_display(poly_as_expr(p)) + ", " + p.gen + ", domain='QQ')";
    }
    case ValueKind::Mpf: return "mpf('" + float_repr(mpf_to_f64(v.mpf())) + "')";
  }
  return "None";
}

std::vector<std::string> value_reprs(std::span<const Value> vs) {
  std::vector<std::string> out;
  out.reserve(vs.size());
  for (const Value& v : vs) out.push_back(value_repr(v));
  return out;
}

}  // namespace ov
