// format(value, format_text).
#include "engine/script/format.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/script/arith.h"

namespace ov {

namespace {

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_align(char32_t c) { return c == U'<' || c == U'=' || c == U'>' || c == U'^'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Accumulates one decimal digit; false when the value leaves 64 bits.
bool push_digit(std::uint64_t& v, char32_t d) {
  const std::uint64_t digit = d - U'0';
  // Tested before multiplying so nothing wraps: at v = 1844674407370955161 the digit 5 still fits,
  // while 6 is refused and v keeps its old value.
  if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
  v = v * 10 + digit;
  return true;
}

std::string utf8(char32_t c) {
  std::string s;
  uni::append_utf8(s, c);
  return s;
}

PyError precision_too_large(std::uint64_t p) {
  return err_value("format precision " + std::to_string(p) + " is too large");
}

// The 4300-digit refusal of format() for decimal integers.
constexpr const char* kDecimalLimitMessage =
    "Exceeds the limit (4300 digits) for integer string conversion; use                          "
    "sys.set_int_max_str_digits() to increase the limit";

// Inserts sep between digits every `every` digits from the right.
std::string group_digits(std::string_view digits, char sep, std::size_t every) {
  // The distance to the right end decides where sep goes: with every = 3, "1234567" gets one with
  // 6 digits left and one with 3 left, giving "1,234,567". The i > 0 test keeps "123456" from
  // starting with a separator.
  std::string out;
  out.reserve(digits.size() + digits.size() / every);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % every == 0) out.push_back(sep);
    out.push_back(digits[i]);
  }
  return out;
}

std::string scientific_text(double x, std::uint64_t precision) {
  // The 32 spare bytes hold the sign, the first digit, the point and the exponent, so to_chars has
  // room for any finite x. The precision must fit an int, which the caller's kMaxFixedPrecision
  // check ensures.
  std::string buf(static_cast<std::size_t>(precision) + 32, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific,
                         static_cast<int>(precision));
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

// The precision of the core reader's precision part: "." then one optional
// "+" then ASCII digits, the value within 64 bits.
std::optional<std::uint64_t> core_precision(std::string_view part) {
  if (part.empty() || part[0] != '.') return std::nullopt;
  part.remove_prefix(1);
  if (!part.empty() && part[0] == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : part) {
    if (c < '0' || c > '9' || !push_digit(v, static_cast<char32_t>(c))) return std::nullopt;
  }
  return v;
}

// The core reader of a float format (no width, alignment or space sign).
PyResultOf<std::string> format_float_core(double x, std::string_view fmt) {
  bool plus = false;
  bool grouping = false;
  if (!fmt.empty() && fmt[0] == '+') {
    plus = true;
    fmt.remove_prefix(1);
    if (!fmt.empty() && fmt[0] == ',') {
      grouping = true;
      fmt.remove_prefix(1);
    }
  } else if (!fmt.empty() && fmt[0] == ',') {
    grouping = true;
    fmt.remove_prefix(1);
  }
  // Text before the first '%' or ASCII letter is the precision part and the rest is the type:
  // ".2f" splits into ".2" and "f".
  std::size_t split = 0;
  while (split < fmt.size() && fmt[split] != '%' && !is_ascii_letter(fmt[split])) ++split;
  std::optional<std::uint64_t> precision = core_precision(fmt.substr(0, split));
  std::string_view type = fmt.substr(split);
  std::string text;
  if (type.empty()) {
    std::uint64_t p = precision.value_or(12);
    if (p > kMaxGeneralPrecision) return precision_too_large(p);
    text = format_number(x, static_cast<unsigned>(p));
    if (grouping) text = group_thousands(text);
  } else if (type.size() == 1) {
    const std::uint64_t p = precision.value_or(6);
    switch (type[0]) {
      case '%':
        if (p > kMaxFixedPrecision) return precision_too_large(p);
        text = format_fixed(x * 100.0, p, grouping) + "%";
        break;
      case 'e':
      case 'E':
        if (p > kMaxFixedPrecision) return precision_too_large(p);
        text = std::isfinite(x) ? scientific_text(x, p) : format_number(x, 6);
        break;
      case 'f':
      case 'F':
        if (p > kMaxFixedPrecision) return precision_too_large(p);
        text = format_fixed(x, p, grouping);
        break;
      case 'g':
      case 'G':
        if (p > kMaxGeneralPrecision) return precision_too_large(p);
        text = format_number(x, static_cast<unsigned>(p));
        if (grouping) text = group_thousands(text);
        break;
      default: text = float_repr(x); break;
    }
  } else {
    text = float_repr(x);
  }
  // The plus goes on last because group_thousands steps over a leading '-' only. A NaN under "+f"
  // becomes "+nan", while -0.0 stays "-0.000000".
  if (plus && (text.empty() || text[0] != '-')) return '+' + text;
  return text;
}

// The precision of a Fraction format of the exact form ".Nf", or none.
std::optional<std::uint64_t> exact_fraction_precision(std::string_view fmt) {
  // The three-character minimum leaves something between '.' and 'f', so mid[0] can be read. Other
  // forms, such as "10.2f", give none and format_value then goes through a double.
  if (fmt.size() < 3 || fmt.front() != '.' || fmt.back() != 'f') return std::nullopt;
  std::string_view mid = fmt.substr(1, fmt.size() - 2);
  if (mid.size() >= 17) return std::nullopt;
  if (mid[0] == '+') mid.remove_prefix(1);
  if (mid.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : mid) {
    if (c < '0' || c > '9') return std::nullopt;
    push_digit(v, static_cast<char32_t>(c));  // at most 16 digits: never leaves 64 bits
  }
  return v;
}

// Works on big integers, so no binary rounding creeps in: q is scaled by 10^precision, rounded
// once, and the point is set back into the digits. 1/16 with precision 2 gives 6.25, then 6, then
// "006" after padding, and finally "0.06".
PyResultOf<std::string> format_fraction_exact(const mpq_class& q, std::uint64_t precision) {
  if (precision > kMaxFixedPrecision) return precision_too_large(precision);
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(precision));
  mpz_class n = ratio_round_half_even(q * mpq_class(scale));
  std::string digits = mpz_class(abs(n)).get_str(10);
  const std::size_t N = static_cast<std::size_t>(precision);
  if (digits.size() < N + 1) digits.insert(0, N + 1 - digits.size(), '0');
  std::string out;
  // The sign comes from q because n may have rounded to zero: -1/1000 with precision 2 gives
  // "-0.00".
  if (sgn(q) < 0) out.push_back('-');
  out.append(digits, 0, digits.size() - N);
  if (N > 0) {
    out.push_back('.');
    out.append(digits, digits.size() - N, N);
  }
  return out;
}

PyResult str_result(PyResultOf<std::string> r) {
  if (!r.ok()) return std::move(r).error();
  return value_from_string(std::move(r).value());
}

// format_int has three outcomes: text, an error to pass on, or none for a format it does not
// handle. Only none leads to the double, so an integer under ".2f" is formatted as a float.
PyResult format_integer_value(const mpz_class& n, std::string_view fmt) {
  if (auto r = format_int(n, fmt)) {
    if (!r->ok()) return std::move(*r).error();
    return value_from_string(std::move(*r).value());
  }
  double d = nearest_double(n);
  // Without this test an integer too large for a double would print as an infinity.
  if (std::isinf(d)) return err_overflow();
  return str_result(format_float(d, fmt));
}

}  // namespace

// Works on code points, not bytes, so the fill can be a non-ASCII character. Each step consumes
// its part only if present, which fixes the order of the parts. Whatever is left over is the type,
// and more than one character there makes the format invalid.
std::optional<FormatSpec> parse_format_spec(std::string_view text) {
  const std::u32string s = uni::to_u32(text);
  FormatSpec fmt;
  std::size_t i = 0;
  // The second character is tested first so that an alignment sign can itself be a fill: "=^9"
  // centres with '=' as fill, while "^9" names no fill.
  if (s.size() >= 2 && is_align(s[1])) {
    fmt.fill = s[0];
    fmt.align = s[1];
    i = 2;
  } else if (!s.empty() && is_align(s[0])) {
    fmt.align = s[0];
    i = 1;
  }
  if (i < s.size() && (s[i] == U'+' || s[i] == U'-' || s[i] == U' ')) fmt.sign = s[i++];
  if (i < s.size() && s[i] == U'z') ++i;
  if (i < s.size() && s[i] == U'#') {
    fmt.alternate = true;
    ++i;
  }
  if (i < s.size() && s[i] == U'0') {
    fmt.zero = true;
    ++i;
  }
  std::uint64_t width = 0;
  for (; i < s.size() && is_ascii_digit(s[i]); ++i) {
    if (!push_digit(width, s[i]) || width > kMaxFormatWidth) return std::nullopt;
  }
  fmt.width = width;
  if (i < s.size() && (s[i] == U',' || s[i] == U'_')) fmt.grouping = s[i++];
  if (i < s.size() && s[i] == U'.') {
    ++i;
    // A point needs a digit after it, so ".f" is invalid rather than precision 0.
    if (i >= s.size() || !is_ascii_digit(s[i])) return std::nullopt;
    std::uint64_t p = 0;
    for (; i < s.size() && is_ascii_digit(s[i]); ++i)
      if (!push_digit(p, s[i])) return std::nullopt;
    fmt.has_precision = true;
    fmt.precision = p;
  }
  if (s.size() - i > 1) return std::nullopt;
  fmt.type = s.substr(i);
  // A '0' flag without an alignment turns into an ordinary fill and alignment for pad_formatted:
  // -42 under "05" gives "-0042", the zeros falling between sign and digits.
  if (fmt.zero && fmt.align == 0) {
    fmt.fill = U'0';
    fmt.align = U'=';
  }
  return fmt;
}

std::string repeat_char(char32_t c, std::uint64_t count) {
  const std::string one = utf8(c);
  std::string out;
  out.reserve(one.size() * static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) out += one;
  return out;
}

std::string pad_formatted(const FormatSpec& fmt, std::string_view sign, std::string_view prefix,
                          std::string_view body, char32_t default_align) {
  // The width counts characters, not bytes, so multi-byte text lines up. A sign is taken as one
  // character, and callers must pass no more than that.
  const std::uint64_t content = uni::count_chars(body) + uni::count_chars(prefix) + (sign.empty() ? 0 : 1);
  std::string out;
  if (content >= fmt.width) {
    out.append(sign).append(prefix).append(body);
    return out;
  }
  const std::uint64_t pad = fmt.width - content;
  switch (fmt.align ? fmt.align : default_align) {
    case U'<': out.append(sign).append(prefix).append(body).append(repeat_char(fmt.fill, pad)); break;
    case U'=': out.append(sign).append(prefix).append(repeat_char(fmt.fill, pad)).append(body); break;
    // An odd pad puts the extra fill on the right: "ab" in width 5 gets one before and two after.
    case U'^':
      out.append(repeat_char(fmt.fill, pad / 2)).append(sign).append(prefix).append(body);
      out.append(repeat_char(fmt.fill, pad - pad / 2));
      break;
    default: out.append(repeat_char(fmt.fill, pad)).append(sign).append(prefix).append(body); break;
  }
  return out;
}

// Only the first run of digits is grouped and the rest is copied: "-1234567.891" becomes
// "-1,234,567.891". Text such as "nan" has an empty run and comes back unchanged.
std::string group_thousands(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') {
    out.push_back('-');
    i = 1;
  }
  std::size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  out += group_digits(text.substr(i, end - i), ',', 3);
  out.append(text.substr(end));
  return out;
}

std::string bigint_decimal_text(const mpz_class& n) { return n.get_str(10); }

std::string format_fixed(double x, std::uint64_t precision, bool grouping) {
  if (!std::isfinite(x)) return format_number(x, 6);
  // Sign, up to 309 integer digits, the point and the fraction digits.
  std::string buf(static_cast<std::size_t>(precision) + 330, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed,
                         static_cast<int>(precision));
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  if (grouping) return group_thousands(buf);
  return buf;
}

// Sign, prefix and digits are built apart and joined in pad_formatted, so that zero fill can go
// between prefix and digits: 255 under "#06x" gives "0x00ff". None is returned both for a text
// that does not parse and for a type outside the switch, such as 'f'.
std::optional<PyResultOf<std::string>> format_int(const mpz_class& n, std::string_view text) {
  std::optional<FormatSpec> parsed = parse_format_spec(text);
  if (!parsed) return std::nullopt;
  const FormatSpec& fmt = *parsed;
  const char32_t type = fmt.type.empty() ? 0 : fmt.type[0];
  int radix = 10;
  switch (type) {
    case 0:
    case U'd':
    case U'n': radix = 10; break;
    case U'b': radix = 2; break;
    case U'o': radix = 8; break;
    case U'x':
    case U'X': radix = 16; break;
    case U'c': {
      // The range test has to come before get_ui, which keeps only the low bits of a large number.
      // 0xD800 to 0xDFFF are surrogates, which UTF-8 cannot encode.
      if (sgn(n) < 0 || n >= 0x110000 || (n >= 0xD800 && n <= 0xDFFF))
        return PyResultOf<std::string>(err_value("%c arg not in range(0x110000)"));
      return PyResultOf<std::string>(pad_formatted(fmt, "", "", utf8(static_cast<char32_t>(n.get_ui())), U'<'));
    }
    default: return std::nullopt;
  }
  // Placed after the switch so that ".2f" has already returned none and can go to the double.
  if (fmt.has_precision)
    return PyResultOf<std::string>(err_value("Precision not allowed in integer format specifier"));
  if (fmt.grouping == U',' && radix != 10)
    return PyResultOf<std::string>(err_value("Cannot specify ',' with '" + utf8(type) + "'."));
  const mpz_class magnitude = abs(n);
  std::string digits;
  if (radix == 10) {
    // 2^14284 is about 10^4299.9, so up to 14284 bits stay within 4300 digits, while 14289 bits or
    // more are past it and are refused before the costly conversion. Only the few sizes between
    // need the real digit count.
    const std::size_t bits = bit_length(magnitude);
    if (bits >= 14289) return PyResultOf<std::string>(err_value(kDecimalLimitMessage));
    digits = magnitude.get_str(10);
    if (bits > 14284 && digits.size() > 4300) return PyResultOf<std::string>(err_value(kDecimalLimitMessage));
  } else {
    digits = magnitude.get_str(radix);
    if (type == U'X')
      for (char& c : digits)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  if (fmt.grouping) digits = group_digits(digits, static_cast<char>(fmt.grouping), radix == 10 ? 3 : 4);
  std::string sign;
  if (sgn(n) < 0) sign = "-";
  else if (fmt.sign == U'+') sign = "+";
  else if (fmt.sign == U' ') sign = " ";
  std::string prefix;
  if (fmt.alternate && radix != 10) {
    prefix = "0";
    prefix += static_cast<char>(type);
  }
  return PyResultOf<std::string>(pad_formatted(fmt, sign, prefix, digits, U'>'));
}

PyResultOf<std::string> format_float(double x, std::string_view text) {
  // This gives the repr, not the 12-digit default that format_float_core would use for an empty
  // text.
  if (text.empty()) return float_repr(x);
  std::optional<FormatSpec> fmt = parse_format_spec(text);
  // The core reader knows no width, alignment or space sign, so the remaining parts are rebuilt as
  // a plain format, run through this function again, and the result is padded. -3.14159 under
  // "08.2f" runs ".2f" to get "-3.14", then pads to "-0003.14".
  if (fmt && (fmt->width != 0 || fmt->align != 0 || fmt->sign == U' ')) {
    std::string inner;
    if (fmt->sign == U'+') inner += '+';
    if (fmt->grouping) inner += static_cast<char>(fmt->grouping);
    if (fmt->has_precision) {
      inner += '.';
      inner += std::to_string(fmt->precision);
    }
    inner += uni::to_utf8(fmt->type);
    std::string body;
    if (inner.empty()) {
      body = float_repr(x);
    } else {
      OV_TRY(body, format_float(x, inner));
    }
    std::string sign;
    // The sign is split off so that '=' alignment can put the fill after it.
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
      sign = body.substr(0, 1);
      body.erase(0, 1);
    } else if (fmt->sign == U' ') {
      sign = " ";
    }
    return pad_formatted(*fmt, sign, "", body, U'>');
  }
  // Texts that parse_format_spec rejects also arrive here, since the core reader accepts forms
  // such as ".+2f".
  return format_float_core(x, text);
}

// Whether the format writes a width beyond kMaxFormatWidth: such a format is
// refused rather than read as one without a width.
bool width_beyond_bound(std::string_view text) {
  // parse_format_spec gives none for a too wide format and a malformed one alike, so the start of
  // the text is scanned again to tell them apart. The steps up to the width must match that
  // function, or the two would disagree on where the width begins.
  const std::u32string s = uni::to_u32(text);
  std::size_t i = 0;
  if (s.size() >= 2 && is_align(s[1])) i = 2;
  else if (!s.empty() && is_align(s[0])) i = 1;
  if (i < s.size() && (s[i] == U'+' || s[i] == U'-' || s[i] == U' ')) ++i;
  if (i < s.size() && s[i] == U'z') ++i;
  if (i < s.size() && s[i] == U'#') ++i;
  if (i < s.size() && s[i] == U'0') ++i;
  std::uint64_t width = 0;
  for (; i < s.size() && is_ascii_digit(s[i]); ++i)
    if (!push_digit(width, s[i]) || width > kMaxFormatWidth) return true;
  return false;
}

PyResult format_value(const Value& v, std::string_view fmt) {
  // Has to come first: the number paths pass a format that did not parse on to the core reader,
  // which would drop the width silently.
  if (width_beyond_bound(fmt)) return err_unsupported("a width beyond 1048576");
  switch (v.kind()) {
    case ValueKind::Bool:
      // A bool prints as a word only with an empty format; True under "d" gives "1".
      if (fmt.empty()) return value_from_str(v.as_bool() ? "True" : "False");
      return format_integer_value(mpz_class(v.as_bool() ? 1 : 0), fmt);
    case ValueKind::Int: return format_integer_value(mpz_class(static_cast<long>(v.as_int())), fmt);
    case ValueKind::BigInt: {
      if (fmt.empty() || fmt == "d") return str_result(bigint_to_decimal(v.as_bigint()));
      if (fmt == "," || fmt == ",d") {
        OV_TRY(std::string text, bigint_to_decimal(v.as_bigint()));
        return value_from_string(group_thousands(text));
      }
      return format_integer_value(v.as_bigint(), fmt);
    }
    case ValueKind::Float: return str_result(format_float(v.as_float(), fmt));
    case ValueKind::Complex: {
      if (fmt.empty()) return value_from_string(value_str(v));
      OV_TRY(std::string re, format_float(v.complex_re(), fmt));
      OV_TRY(std::string im, format_float(v.complex_im(), fmt));
      if (im.empty() || im[0] != '-') re += '+';
      re += im;
      re += 'j';
      return value_from_string(std::move(re));
    }
    case ValueKind::Fraction: {
      if (fmt.empty()) return value_from_string(value_str(v));
      // The ".Nf" form stays exact; other non-empty formats round the fraction to a double first.
      if (auto p = exact_fraction_precision(fmt)) return str_result(format_fraction_exact(v.as_fraction(), *p));
      return str_result(format_float(nearest_double(v.as_fraction()), fmt));
    }
    case ValueKind::Str:
      if (fmt.empty()) return v;
      break;
    default:
      if (fmt.empty()) return value_from_string(value_str(v));
      break;
  }
  return err_unsupported("format spec " + std::string(fmt) + " for this value");
}

}  // namespace ov
