// Built-in functions, subscripts, attributes, += and keyword unpacking.
#include "engine/script/builtins.h"

#include <array>
#include <cmath>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/script/arith.h"
#include "engine/script/math.h"
#include "engine/script/re.h"

namespace ov {

namespace {

// A Bool or Int index; Unsupported for a BigInt, Type for anything else.
PyResultOf<std::int64_t> read_index(const Value& k) { return value_to_i64(k); }

// i counted from the end when negative; none when outside 0..n-1.
std::optional<std::size_t> normalize_index(std::int64_t i, std::size_t n) {
  // The length is made signed so that it compares correctly with a negative i. With n = 5, -2
  // becomes 3 and -5 becomes 0, while -6 and 5 give nothing.
  auto len = static_cast<std::int64_t>(n);
  if (i < 0) {
    if (i < -len) return std::nullopt;
    i += len;
  }
  if (i >= len) return std::nullopt;
  return static_cast<std::size_t>(i);
}

// The value of an ASCII digit or letter in bases up to 36, or 99.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base up to 36, so the caller's "digit_value(c) >= base" test rejects any
  // other character without a separate check.
  return 99;
}

// Digits of the base with single underscores between them.
bool valid_digit_run(std::string_view s, int base) {
  // An empty run fails too, so a blank text or a lone sign is no number. "1_000" passes; "_1",
  // "1_" and "1__0" do not. A run that passes holds at least one digit.
  if (s.empty() || s.front() == '_' || s.back() == '_') return false;
  char prev = 0;
  for (char c : s) {
    if (c == '_') {
      if (prev == '_') return false;
    } else if (digit_value(c) >= base) {
      return false;
    }
    prev = c;
  }
  return true;
}

// NaN and the infinities have no integer value and are turned away before the conversion. The cut
// is toward zero, so -2.7 gives -2.
PyResult int_from_float(double d) {
  if (std::isnan(d)) return err_value("cannot convert float NaN to integer");
  if (std::isinf(d)) return err_overflow();
  return float_to_int(std::trunc(d));
}

// Numerator divided by denominator, rounding toward zero.
Value truncate_ratio(const mpq_class& q) {
  // The tdiv form of the division drops the fraction whatever the sign: -7/2 gives -3, where a
  // floor division would give -4.
  mpz_class z;
  mpz_tdiv_q(z.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  return bigint_to_value(std::move(z));
}

// The text is trimmed, one sign is taken off, and the rest must be a valid decimal run. Errors
// quote x itself, so the message shows the text before trimming.
PyResult int_from_text(const Value& x) {
  std::string_view t = uni::trim(x.as_str());
  std::string_view digits = t;
  bool negative = false;
  // Only one sign is removed. "--5" leaves "-5", and the second sign then fails as a digit.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (!valid_digit_run(digits, 10)) return int_literal_error(x, 10);
  std::string clean = remove_underscores(digits);
  // The limit counts digits alone, without sign or underscores but with leading zeros. It is
  // tested before the text is parsed, so an overlong number costs no conversion.
  if (clean.size() > kMaxIntTextDigits) {
    return err_value("Exceeds the limit (4300 digits) for integer string conversion: value has " +
                     std::to_string(clean.size()) +
                     " digits; use sys.set_int_max_str_digits() to increase the limit");
  }
  // The mpz_class constructor throws on malformed text. The run check above leaves only ASCII
  // digits, at least one, so it cannot throw for that reason here.
  mpz_class z(clean, 10);
  if (negative) z = -z;
  return bigint_to_value_checked(std::move(z));
}

}  // namespace

// --- Subscripts ---------------------------------------------------------------------

PyResult value_getitem(const Value& x, const Value& k) {
  switch (x.kind()) {
    case ValueKind::Str: {
      // The index counts characters, not bytes. It is checked against the character count and then
      // turned into a byte offset, and the result is the one whole character that starts there,
      // however many bytes it takes.
      OV_TRY(std::int64_t i, read_index(k));
      std::string_view s = x.as_str();
      auto at = normalize_index(i, uni::count_chars(s));
      if (!at) return err_index();
      std::size_t start = uni::byte_offset(s, *at);
      std::size_t end = start;
      uni::next_char(s, end);
      return value_from_str(s.substr(start, end - start));
    }
    case ValueKind::List:
    case ValueKind::Tuple: {
      std::int64_t i;
      // An Int index is read in place as the common case. Other kinds go through read_index, which
      // takes a Bool and supplies the error for the rest.
      if (k.is_int()) {
        i = k.as_int();
      } else {
        OV_TRY(i, read_index(k));
      }
      const auto& items = x.seq_items();
      auto at = normalize_index(i, items.size());
      if (!at) return err_index();
      return items[*at];
    }
    case ValueKind::Dict: {
      if (const Value* v = dict_get(x, k)) return *v;
      return err_key(value_repr(k));
    }
    case ValueKind::Match: return match_group(x.match(), k);
    default: return err_type("object is not subscriptable");
  }
}

// The container is changed in place although c is a const reference. A list index must already
// exist, since assignment never extends a list: index 3 of a three-item list is an index error.
// Tuples and strings fall through to the type error.
std::optional<PyError> value_setitem(const Value& c, const Value& k, Value v) {
  if (c.is_list()) {
    auto i = read_index(k);
    if (!i.ok()) return std::move(i).error();
    auto& items = c.list_items();
    auto at = normalize_index(*i, items.size());
    if (!at) return err_index();
    items[*at] = std::move(v);
    return std::nullopt;
  }
  if (c.is_dict()) {
    dict_set(c, k, std::move(v));
    return std::nullopt;
  }
  return err_type("object does not support item assignment");
}

// --- len, abs, int, float -------------------------------------------------------------

PyResult builtin_len(const Value& x) {
  // A string's length is its number of characters, not bytes, which agrees with the range
  // value_getitem accepts. A dict counts its pairs.
  std::size_t n = 0;
  switch (x.kind()) {
    case ValueKind::Str: n = uni::count_chars(x.as_str()); break;
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Set: n = x.seq_items().size(); break;
    case ValueKind::Dict: n = x.dict_items().size(); break;
    default: return err_type("object has no len()");
  }
  return Value::from_int(static_cast<std::int64_t>(n));
}

namespace {

// The full set of kinds behind builtin_abs. It is kept out of line so that the short Float and Int
// path there stays small.
[[gnu::noinline]] PyResult abs_general(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool: return Value::from_int(x.as_bool() ? 1 : 0);
    case ValueKind::Int: {
      std::int64_t i = x.as_int();
      // 9223372036854775808 does not fit in a signed 64-bit integer, and negating INT64_MIN
      // directly would be undefined, so the negation is done on a big integer.
      if (i == INT64_MIN) return bigint_to_value(-mpz_class(static_cast<long>(i)));
      return Value::from_int(i < 0 ? -i : i);
    }
    case ValueKind::BigInt: return bigint_to_value(abs(x.as_bigint()));
    case ValueKind::Float: return Value::from_float(std::fabs(x.as_float()));
    case ValueKind::Complex: {
      // The absolute value is the length of the vector (re, im): 3-4j gives parts 3 and 4, max 4
      // and a result of 5. NaN parts are left out of max and reported through found_nan instead.
      const std::array<double, 2> parts{std::fabs(x.complex_re()), std::fabs(x.complex_im())};
      bool found_nan = std::isnan(parts[0]) || std::isnan(parts[1]);
      double max = 0.0;
      for (double p : parts)
        if (!std::isnan(p) && p > max) max = p;
      double r = vector_norm(parts, max, found_nan);
      // An infinite result is right when a part is infinite. From two finite parts it means the
      // length went past the double range, which is an overflow error.
      if (std::isinf(r) && std::isfinite(parts[0]) && std::isfinite(parts[1])) return err_overflow();
      return Value::from_float(r);
    }
    case ValueKind::Fraction: return fraction_value(abs(x.as_fraction()));
    case ValueKind::Mpf: {
      MpFloat m = x.mpf();
      // Source and destination are the same number and so have the same precision; the rounding
      // mode has nothing to round.
      mpfr_abs(m.raw(), m.raw(), MPFR_RNDN);
      return mpf_to_value(std::move(m));
    }
    default: return unsupported_operand("abs");
  }
}

}  // namespace

// Handles the two common kinds directly. INT64_MIN is left to abs_general because its negation
// does not fit in an Int.
PyResult builtin_abs(const Value& x) {
  if (x.is_float()) return Value::from_float(std::fabs(x.as_float()));
  if (x.is_int() && x.as_int() != INT64_MIN) return Value::from_int(x.as_int() < 0 ? -x.as_int() : x.as_int());
  return abs_general(x);
}

PyResult builtin_int(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool: return Value::from_int(x.as_bool() ? 1 : 0);
    case ValueKind::Int:
    case ValueKind::BigInt: return x;
    case ValueKind::Float: return int_from_float(x.as_float());
    case ValueKind::Fraction: return truncate_ratio(x.as_fraction());
    case ValueKind::Expr:
      // A symbolic number is cut from its exact ratio, without passing through a double. Any other
      // Expr shares the Mpf path below, where value_to_f64 either yields a double or supplies the
      // error.
      if (x.expr_node().kind == ExprKind::Number) return truncate_ratio(x.expr_node().num);
      [[fallthrough]];
    case ValueKind::Mpf: {
      OV_TRY(double d, value_to_f64(x));
      return int_from_float(d);
    }
    case ValueKind::Str: return int_from_text(x);
    default: return unsupported_operand("int");
  }
}

PyResult builtin_int(const Value& x, const Value& base_value) {
  // The base is checked before the text, so a bad base is reported even when x is not a string.
  OV_TRY(std::int64_t base, value_to_i64(base_value));
  if (base < 2 || base > 36) return err_value("int() base must be >= 2 and <= 36");
  if (!x.is_str()) return err_type("int() can't convert non-string with explicit base");
  std::string_view t = uni::trim(x.as_str());
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // The sign is already gone, so "-0b101" with base 2 leaves "101" and gives -5. A bare "0b"
  // leaves an empty run, which the next check rejects.
  if (base == 2 && t.size() >= 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) t.remove_prefix(2);
  const int b = static_cast<int>(base);
  if (!valid_digit_run(t, b)) return int_literal_error(x, base);
  mpz_class z(remove_underscores(t), b);
  if (negative) z = -z;
  return bigint_to_value_checked(std::move(z));
}

PyResult builtin_float(const Value& x) {
  if (x.is_str()) {
    auto d = parse_float_text(x.as_str());
    if (!d) return err_value("could not convert string to float: " + value_repr(x));
    return Value::from_float(*d);
  }
  OV_TRY(double d, value_to_f64(x));
  return Value::from_float(d);
}

// --- sum, zip, reversed, enumerate, dict ---------------------------------------------------

namespace {

// value_to_f64, with a Float or an Int (the common items) read in place.
inline PyResultOf<double> real_of(const Value& v) {
  // x is set only when plain_double returns true, so it must not be read on the other path.
  if (double x; plain_double(v, x)) return x;
  return value_to_f64(v);
}

// A running float sum that carries the rounding error of each addition
// apart, and adds it back at the end when it is finite and not zero.
struct CompensatedSum {
  double s;
  double c = 0.0;
  void add(double x) {
    double t = s + x;
    // The smaller operand loses its low bits, so the error is recovered by starting from the
    // larger one. From s = 1e16, adding 1 leaves s at 1e16 and puts 1 in c; adding -1e16 then
    // makes s 0, and total() returns 1. Compiler options that reorder float arithmetic would
    // cancel the correction.
    if (std::fabs(x) <= std::fabs(s)) c += (s - t) + x;
    else c += (x - t) + s;
    s = t;
  }
  Value total() const {
    // Once s is infinite, c can become NaN, and adding it would spoil the infinity. Skipping a
    // zero c also keeps a sum of -0.0 from turning into 0.0.
    if (std::isfinite(c) && c != 0.0) return Value::from_float(s + c);
    return Value::from_float(s);
  }
};

// Whether every item is a Float.
bool all_floats(std::span<const Value> items) {
  // An empty span also gives true, so the caller tests for emptiness itself.
  for (const Value& x : items)
    if (!x.is_float()) return false;
  return true;
}

// Adds in stages: integers exactly, then real numbers as compensated doubles, and anything else
// through value_add. The index i and the running total carry over from one stage to the next, so
// no item is added twice.
PyResult sum_items(std::span<const Value> items, Value start) {
  // An empty sequence must not come this way: its sum is the start value itself, an Int 0 and not
  // 0.0.
  if (start.is_int() && !items.empty() && all_floats(items)) {
    // Floats from an Int (sum of a list of Floats): the float sum below, the
    // items read in place.
    CompensatedSum sum{static_cast<double>(start.as_int())};
    for (const Value& x : items) sum.add(x.as_float());
    return sum.total();
  }
  Value total = std::move(start);
  std::size_t i = 0;
  auto is_integer = [](const Value& v) { return v.is_small_int() || v.is_bigint(); };
  // Leading integers are added exactly until the first item of another kind. For [1, 2, 0.5] from
  // 0, this stops with total 3 and i = 2, and the float stage gives 3.5.
  while (i < items.size() && (total.is_int() || total.is_bigint()) && is_integer(items[i])) {
    OV_TRY(total, value_add(total, items[i]));
    ++i;
  }
  if (i == items.size()) return total;
  auto is_real = [](const Value& v) {
    return v.is_small_int() || v.is_bigint() || v.is_float() || v.is_mpf();
  };
  // One item of another kind, such as a Fraction or a Complex, rules out the float stage for all
  // the remaining items.
  bool all_real = is_real(total);
  for (std::size_t j = i; all_real && j < items.size(); ++j) all_real = is_real(items[j]);
  if (all_real) {
    OV_TRY(double s, real_of(total));
    CompensatedSum sum{s};
    for (; i < items.size(); ++i) {
      OV_TRY(double x, real_of(items[i]));
      sum.add(x);
    }
    return sum.total();
  }
  // The general case adds from left to right with the script's own +, and the first error ends the
  // sum.
  for (; i < items.size(); ++i) {
    OV_TRY(total, value_add(total, items[i]));
  }
  return total;
}

}  // namespace

PyResult builtin_sum(const Value& iterable, Value start) {
  // A sequence's items are read where they are: adding runs no script code,
  // so nothing can change them meanwhile.
  if (iterable.is_list() || iterable.is_tuple() || iterable.is_set())
    return sum_items(iterable.seq_items(), std::move(start));
  // The vector has to outlive the call below, because sum_items only borrows its items through a
  // span.
  OV_TRY(std::vector<Value> items, value_iter(iterable));
  return sum_items(items, std::move(start));
}

// Both arguments are read in full before any pairing, so an error in either gives no partial
// result. The longer one is cut: three items with two give two tuples. The result is a List, not a
// lazy iterator.
PyResult builtin_zip(const Value& a, const Value& b) {
  OV_TRY(std::vector<Value> xs, value_iter(a));
  OV_TRY(std::vector<Value> ys, value_iter(b));
  std::size_t n = std::min(xs.size(), ys.size());
  std::vector<Value> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(tuple_from_vec({std::move(xs[i]), std::move(ys[i])}));
  return list_from_vec(std::move(out));
}

PyResult builtin_reversed(const Value& x) {
  // The items are in a vector owned by this call, so they can be moved out from back to front into
  // a new list.
  OV_TRY(std::vector<Value> items, value_iter(x));
  return list_from_vec(std::vector<Value>(std::make_move_iterator(items.rbegin()),
                                          std::make_move_iterator(items.rend())));
}

PyResult builtin_enumerate(const Value& x) {
  OV_TRY(std::vector<Value> items, value_iter(x));
  std::vector<Value> out;
  out.reserve(items.size());
  // Counting starts at 0, and the result is a finished List of (index, item) tuples.
  for (std::size_t i = 0; i < items.size(); ++i)
    out.push_back(tuple_from_vec({Value::from_int(static_cast<std::int64_t>(i)), std::move(items[i])}));
  return list_from_vec(std::move(out));
}

PyResult builtin_dict(const Value& x, std::vector<DictPair> keyword_pairs) {
  Value d = dict_from_pairs({});
  if (x.is_dict()) {
    // The loop moves keys and values out of this separate vector, which leaves the source dict
    // intact.
    std::vector<DictPair> pairs = x.dict_items();
    for (auto& [k, v] : pairs) dict_set(d, std::move(k), std::move(v));
  } else {
    OV_TRY(std::vector<Value> items, value_iter(x));
    for (const Value& item : items) {
      // Each element is itself iterated and must give exactly two items, a key and a value. A
      // failure part way drops the new dict, which nobody else has seen yet.
      OV_TRY(std::vector<Value> kv, value_iter(item));
      if (kv.size() != 2) return err_value("dictionary update sequence element has the wrong length");
      dict_set(d, std::move(kv[0]), std::move(kv[1]));
    }
  }
  // Keyword pairs go in last, so for a key that is also in x the keyword's value is the one that
  // stays.
  for (auto& [k, v] : keyword_pairs) dict_set(d, std::move(k), std::move(v));
  return d;
}

// --- Attributes ----------------------------------------------------------------------------

PyResult attr_real(const Value& x) {
  switch (x.kind()) {
    // A Bool reads as the Int 0 or 1, not as a Bool.
    case ValueKind::Bool: return Value::from_int(x.as_bool() ? 1 : 0);
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float: return x;
    case ValueKind::Complex: return Value::from_float(x.complex_re());
    default: return err_type("object has no attribute 'real'");
  }
}

PyResult attr_imag(const Value& x) {
  switch (x.kind()) {
    // The zero follows the kind of the operand: an Int 0 for whole numbers, a Float 0.0 for a
    // Float.
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt: return Value::from_int(0);
    case ValueKind::Float: return Value::from_float(0.0);
    case ValueKind::Complex: return Value::from_float(x.complex_im());
    default: return err_type("object has no attribute 'imag'");
  }
}

PyResult attr_numerator(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool: return Value::from_int(x.as_bool() ? 1 : 0);
    case ValueKind::Int:
    case ValueKind::BigInt: return x;
    case ValueKind::Fraction: return bigint_to_value(x.as_fraction().get_num());
    default: return err_type("object has no attribute 'numerator'");
  }
}

PyResult attr_denominator(const Value& x) {
  switch (x.kind()) {
    // A whole number n reads as n/1, which matches attr_numerator returning n itself. A Float has
    // neither attribute here.
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt: return Value::from_int(1);
    case ValueKind::Fraction: return bigint_to_value(x.as_fraction().get_den());
    default: return err_type("object has no attribute 'denominator'");
  }
}

// --- +=, keyword unpacking -----------------------------------------------------------------

PyResult value_iadd(const Value& a, const Value& b) {
  // A list on the left is extended in place and returned itself, so other references to the same
  // list see the new items. Every other pair, a tuple on the left included, goes to value_add.
  if (a.is_list() && (b.is_list() || b.is_tuple())) {
    std::vector<Value> extra = b.seq_items();  // copied first: a += a doubles a
    auto& items = a.list_items();
    items.insert(items.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return a;
  }
  return value_add(a, b);
}

// Appends the mapping's pairs after those already collected and leaves m unchanged. Repeated keys
// are kept side by side, so whoever applies the pairs in order, as builtin_dict does, settles on
// the last. On an error pairs is untouched.
std::optional<PyError> unpack_kwargs(std::vector<DictPair>& pairs, const Value& m) {
  if (!m.is_dict()) return err_type("argument after ** must be a mapping");
  const auto& items = m.dict_items();
  pairs.insert(pairs.end(), items.begin(), items.end());
  return std::nullopt;
}

// --- Integer texts in other bases ----------------------------------------------------------

std::string remove_underscores(std::string_view text) {
  // Drops every underscore without judging its place; the int() conversions run valid_digit_run
  // first.
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '_') out.push_back(c);
  return out;
}

// Takes the script value rather than the stripped digits, so that the message quotes the whole
// original text in its repr form.
PyError int_literal_error(const Value& s, std::int64_t base) {
  return err_value("invalid literal for int() with base " + std::to_string(base) + ": " + value_repr(s));
}

}  // namespace ov
