#include "engine/script/arith.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/unicode.h"
#include "engine/sym/builders.h"
#include "engine/sym/operators.h"

namespace ov {

// ---- Hooks --------------------------------------------------------------------

std::optional<PyResult> mp_binary_hook(const Value& a, const Value& b, std::string_view op) {
  return mpf_binary_op(a, b, op);  // engine/mp/mpfloat.h
}

std::optional<PyResult> sym_neg_hook(const Value& v) {
  if (v.is_expr()) return PyResult(expr_to_value(expr_neg(v.expr())));
  if (v.is_poly()) return PyResult(poly_to_value(poly_value_neg(v.poly())));
  return std::nullopt;
}

namespace {

// ---- Operand families ------------------------------------------------------------

bool is_integer_kind(const Value& v) { return v.is_small_int() || v.is_bigint(); }

// Bool, Int, BigInt, Float or Mpf.
bool is_number(const Value& v) { return is_integer_kind(v) || v.is_float() || v.is_mpf(); }

// An integer operand as a GMP integer without copying a BigInt.
class BigOperand {
 public:
  explicit BigOperand(const Value& v) {
    if (v.is_bigint()) {
      p_ = v.as_bigint().get_mpz_t();
    } else {
      tmp_ = mpz_class(static_cast<long>(v.small_int()));
      p_ = tmp_.get_mpz_t();
    }
  }
  mpz_srcptr get() const { return p_; }

 private:
  mpz_class tmp_;
  mpz_srcptr p_ = nullptr;
};

// One operand a BigInt and the other a Bool, Int or BigInt.
bool big_pair(const Value& a, const Value& b) {
  return (a.is_bigint() && is_integer_kind(b)) || (b.is_bigint() && is_integer_kind(a));
}

// One operand a Complex and both convertible.
std::optional<std::pair<CPair, CPair>> complex_pair(const Value& a, const Value& b) {
  if (!a.is_complex() && !b.is_complex()) return std::nullopt;
  auto x = value_to_complex(a);
  if (!x) return std::nullopt;
  auto y = value_to_complex(b);
  if (!y) return std::nullopt;
  return std::pair{CPair{x->real(), x->imag()}, CPair{y->real(), y->imag()}};
}

// One operand a Fraction and the other a Bool, Int, BigInt or Fraction.
bool ratio_pair(const Value& a, const Value& b) {
  return (a.is_fraction() || b.is_fraction()) && is_ratio_kind(a) && is_ratio_kind(b);
}

// ---- Exact numbers of one word -------------------------------------------------------
//
// When both operands' numerators and denominators fit 64 bits (the usual
// case of half-integer quantum numbers and their sums), + - * / are done in
// 128-bit integers, where no product of two such words overflows, and the
// result is reduced to lowest terms: the same rational GMP's functions give.

using i128 = __int128;
using u128 = unsigned __int128;

struct WordRatio {
  i128 num;
  u128 den;  // > 0
};

std::optional<WordRatio> word_ratio(const Value& v) {
  if (v.is_small_int()) return WordRatio{v.small_int(), 1};
  if (!v.is_fraction()) return std::nullopt;
  mpz_srcptr num = v.as_fraction().get_num_mpz_t();
  mpz_srcptr den = v.as_fraction().get_den_mpz_t();
  const std::optional<std::int64_t> n = mpz_word(num);
  if (!n) return std::nullopt;
  const std::optional<std::int64_t> d = mpz_word(den);
  if (!d) return std::nullopt;
  return WordRatio{*n, static_cast<u128>(*d)};
}

u128 magnitude(i128 x) { return x < 0 ? -static_cast<u128>(x) : static_cast<u128>(x); }

int trailing_zeros(std::uint64_t x) { return __builtin_ctzll(x); }  // x != 0
int trailing_zeros(u128 x) {  // x != 0
  const auto low = static_cast<std::uint64_t>(x);
  return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(x >> 64));
}

// Binary gcd; gcd(0, b) = b.
template <class Word>
Word binary_gcd(Word a, Word b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = trailing_zeros(static_cast<Word>(a | b));
  a >>= trailing_zeros(a);
  do {
    b >>= trailing_zeros(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  return a << shift;
}

// The gcd in 128 bits, in one word when both fit one.
u128 gcd_words(u128 a, u128 b) {
  if ((a >> 64) == 0 && (b >> 64) == 0)
    return binary_gcd(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
  return binary_gcd(a, b);
}

// Writes the limbs of v in place (|v| < 2^127: at most two).
void set_word_integer(mpz_ptr z, i128 v) {
  const u128 m = magnitude(v);
  const auto low = static_cast<mp_limb_t>(m);
  const auto high = static_cast<mp_limb_t>(m >> 64);
  const int limbs = high ? 2 : (low ? 1 : 0);
  mp_limb_t* d = mpz_limbs_write(z, limbs ? limbs : 1);
  d[0] = low;
  if (limbs == 2) d[1] = high;
  mpz_limbs_finish(z, v < 0 ? -limbs : limbs);
}

// num / den (den > 0, |num| and den below 2^127) in lowest terms.
Value word_fraction(i128 num, u128 den) {
  const u128 g = gcd_words(magnitude(num), den);
  if (g != 1) {
    num /= static_cast<i128>(g);
    den /= g;
  }
  auto* box = new FractionBox();
  set_word_integer(box->q.get_num_mpz_t(), num);
  set_word_integer(box->q.get_den_mpz_t(), static_cast<i128>(den));
  return Value::adopt(ValueKind::Fraction, box);
}

// x op y for op one of + - * /, when both operands are word ratios (a
// divisor is not zero); none otherwise.
std::optional<Value> word_ratio_op(char op, const Value& a, const Value& b) {
  const std::optional<WordRatio> x = word_ratio(a);
  if (!x) return std::nullopt;
  const std::optional<WordRatio> y = word_ratio(b);
  if (!y) return std::nullopt;
  const i128 xd = static_cast<i128>(x->den), yd = static_cast<i128>(y->den);
  switch (op) {
    case '+': return word_fraction(x->num * yd + y->num * xd, x->den * y->den);
    case '-': return word_fraction(x->num * yd - y->num * xd, x->den * y->den);
    case '*': return word_fraction(x->num * y->num, x->den * y->den);
    default: {  // '/': (a/b) / (c/d) = (a d) / (b c), the sign moved to the numerator
      if (y->num == 0) return std::nullopt;
      const i128 num = x->num * yd;
      return word_fraction(y->num < 0 ? -num : num, x->den * magnitude(y->num));
    }
  }
}

// Whether the product of x and y stays within the integer bound, judged
// before multiplying as the BigInt product is.
bool product_fits(mpz_srcptr x, mpz_srcptr y) {
  // Limb counts bound the bits from above: count bits only near the bound.
  if ((mpz_size(x) + mpz_size(y)) * GMP_NUMB_BITS <= kMaxIntBits) return true;
  const std::size_t bx = mpz_sgn(x) ? mpz_sizeinbase(x, 2) : 0;
  const std::size_t by = mpz_sgn(y) ? mpz_sizeinbase(y, 2) : 0;
  return !bx || !by || bx + by - 1 <= kMaxIntBits;
}

// a/b + c/d is (a d + c b) / (b d) before reduction: every product must fit.
bool fraction_sum_fits(mpq_srcptr x, mpq_srcptr y) {
  return product_fits(mpq_numref(x), mpq_denref(y)) && product_fits(mpq_numref(y), mpq_denref(x)) &&
         product_fits(mpq_denref(x), mpq_denref(y));
}

// a/b * c/d is (a c) / (b d); a/b / (c/d) is (a d) / (b c).
bool fraction_product_fits(mpq_srcptr x, mpq_srcptr y, bool divide) {
  if (divide)
    return product_fits(mpq_numref(x), mpq_denref(y)) && product_fits(mpq_denref(x), mpq_numref(y));
  return product_fits(mpq_numref(x), mpq_numref(y)) && product_fits(mpq_denref(x), mpq_denref(y));
}

// One operand a Fraction and the other a Float, in either order.
bool fraction_float_pair(const Value& a, const Value& b) {
  return (a.is_fraction() && b.is_float()) || (a.is_float() && b.is_fraction());
}

// Both operands as Floats, for the "again" rule (a Fraction always converts).
std::pair<Value, Value> as_float_pair(const Value& a, const Value& b) {
  auto x = value_to_f64(a);
  auto y = value_to_f64(b);
  return {Value::from_float(x.ok() ? *x : NAN), Value::from_float(y.ok() ? *y : NAN)};
}

Value big_result(mpz_class z) { return bigint_to_value(std::move(z)); }

// ---- Sequences ----------------------------------------------------------------------

// Whether n copies of `size` items stay within the result bound.
bool repetition_fits(std::uint64_t size, std::int64_t count) {
  std::uint64_t total;
  return !__builtin_mul_overflow(size, static_cast<std::uint64_t>(count), &total) && total <= kMaxResultItems;
}

PyResult repeat_text(const std::string& s, std::int64_t count) {
  if (count < 1 || s.empty()) return value_from_str("");
  if (!repetition_fits(uni::count_chars(s), count)) return err_result_too_large();
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) out += s;
  return value_from_string(std::move(out));
}

PyResult repeat_list(const std::vector<Value>& items, std::int64_t count) {
  std::vector<Value> out;
  if (count >= 1 && !items.empty()) {
    if (!repetition_fits(items.size(), count)) return err_result_too_large();
    const std::size_t total = items.size() * static_cast<std::size_t>(count);
    out.reserve(total);
    for (std::int64_t i = 0; i < count; ++i) out.insert(out.end(), items.begin(), items.end());
  }
  return list_from_vec(std::move(out));
}

template <class Op>
PyResult concat_items(const std::vector<Value>& x, const std::vector<Value>& y, Op make) {
  if (x.size() + y.size() > kMaxResultItems) return err_result_too_large();
  std::vector<Value> out;
  out.reserve(x.size() + y.size());
  out.insert(out.end(), x.begin(), x.end());
  out.insert(out.end(), y.begin(), y.end());
  return make(std::move(out));
}

// ---- The four charged operators after their charge and fast paths -------------------

PyResult add_rules(const Value& a, const Value& b) {
  if (mp_hook_operands(a, b))
    if (auto r = mp_binary_hook(a, b, "+")) return std::move(*r);
  if (sym_hook_operands(a, b))
    if (auto r = expr_binary_op(a, b, "+")) return std::move(*r);
  if (a.is_small_int() && b.is_small_int()) {
    std::int64_t x = a.small_int(), y = b.small_int(), s;
    if (!__builtin_add_overflow(x, y, &s)) return Value::from_int(s);
    return big_result(mpz_class(static_cast<long>(x)) + static_cast<long>(y));
  }
  if (big_pair(a, b)) {
    mpz_class z;
    mpz_add(z.get_mpz_t(), BigOperand(a).get(), BigOperand(b).get());
    return big_result(std::move(z));
  }
  if (auto c = complex_pair(a, b)) return Value::from_complex(c->first.re + c->second.re, c->first.im + c->second.im);
  if (ratio_pair(a, b)) {
    if (auto r = word_ratio_op('+', a, b)) return std::move(*r);
    RatioView x(a), y(b);
    if (!fraction_sum_fits(x.get(), y.get())) return err_unsupported("an integer beyond 64 bits");
    return fraction_of(mpq_add, x.get(), y.get());
  }
  if (fraction_float_pair(a, b)) {
    auto [x, y] = as_float_pair(a, b);
    return value_add(x, y);
  }
  if (is_number(a) && is_number(b)) {
    OV_TRY(double x, value_to_f64(a));
    OV_TRY(double y, value_to_f64(b));
    return Value::from_float(x + y);
  }
  if (a.is_str() && b.is_str()) {
    // Bytes bound characters from above: count them only for a long result.
    const std::string& x = a.as_str();
    const std::string& y = b.as_str();
    if (x.size() + y.size() > kMaxResultItems && uni::count_chars(x) + uni::count_chars(y) > kMaxResultItems)
      return err_result_too_large();
    return value_from_string(x + y);
  }
  if (a.is_list() && b.is_list()) return concat_items(a.list_items(), b.list_items(), list_from_vec);
  if (a.is_tuple() && b.is_tuple()) return concat_items(a.tuple_items(), b.tuple_items(), tuple_from_vec);
  return unsupported_operand("+");
}

PyResult sub_rules(const Value& a, const Value& b) {
  if (mp_hook_operands(a, b))
    if (auto r = mp_binary_hook(a, b, "-")) return std::move(*r);
  if (sym_hook_operands(a, b))
    if (auto r = expr_binary_op(a, b, "-")) return std::move(*r);
  if (auto s = set_binary_op(a, b, '-')) return std::move(*s);
  if (a.is_small_int() && b.is_small_int()) {
    std::int64_t x = a.small_int(), y = b.small_int(), d;
    if (!__builtin_sub_overflow(x, y, &d)) return Value::from_int(d);
    return big_result(mpz_class(static_cast<long>(x)) - static_cast<long>(y));
  }
  if (big_pair(a, b)) {
    mpz_class z;
    mpz_sub(z.get_mpz_t(), BigOperand(a).get(), BigOperand(b).get());
    return big_result(std::move(z));
  }
  if (auto c = complex_pair(a, b)) return Value::from_complex(c->first.re - c->second.re, c->first.im - c->second.im);
  if (ratio_pair(a, b)) {
    if (auto r = word_ratio_op('-', a, b)) return std::move(*r);
    RatioView x(a), y(b);
    if (!fraction_sum_fits(x.get(), y.get())) return err_unsupported("an integer beyond 64 bits");
    return fraction_of(mpq_sub, x.get(), y.get());
  }
  if (fraction_float_pair(a, b)) {
    auto [x, y] = as_float_pair(a, b);
    return value_sub(x, y);
  }
  if (is_number(a) && is_number(b)) {
    OV_TRY(double x, value_to_f64(a));
    OV_TRY(double y, value_to_f64(b));
    return Value::from_float(x - y);
  }
  return unsupported_operand("-");
}

PyResult mul_rules(const Value& a, const Value& b) {
  if (mp_hook_operands(a, b))
    if (auto r = mp_binary_hook(a, b, "*")) return std::move(*r);
  if (sym_hook_operands(a, b))
    if (auto r = expr_binary_op(a, b, "*")) return std::move(*r);
  if (a.is_small_int() && b.is_small_int()) {
    std::int64_t x = a.small_int(), y = b.small_int(), p;
    if (!__builtin_mul_overflow(x, y, &p)) return Value::from_int(p);
    return big_result(mpz_class(static_cast<long>(x)) * static_cast<long>(y));
  }
  if (big_pair(a, b)) {
    BigOperand x(a), y(b);
    // The product has at most bits(x) + bits(y) bits: refuse before multiplying
    // when even the smallest possible product is too large.
    std::size_t bx = mpz_sgn(x.get()) ? mpz_sizeinbase(x.get(), 2) : 0;
    std::size_t by = mpz_sgn(y.get()) ? mpz_sizeinbase(y.get(), 2) : 0;
    if (bx && by && bx + by - 1 > kMaxIntBits) return err_unsupported("an integer beyond 64 bits");
    mpz_class z;
    mpz_mul(z.get_mpz_t(), x.get(), y.get());
    return bigint_to_value_checked(std::move(z));
  }
  if (auto c = complex_pair(a, b)) {
    CPair p = complex_mul(c->first, c->second);
    return Value::from_complex(p.re, p.im);
  }
  if (ratio_pair(a, b)) {
    if (auto r = word_ratio_op('*', a, b)) return std::move(*r);
    RatioView x(a), y(b);
    if (!fraction_product_fits(x.get(), y.get(), false)) return err_unsupported("an integer beyond 64 bits");
    return fraction_of(mpq_mul, x.get(), y.get());
  }
  if (fraction_float_pair(a, b)) {
    auto [x, y] = as_float_pair(a, b);
    return value_mul(x, y);
  }
  // Repetition takes an Int count only (not a Bool).
  if (a.is_str() && b.is_int()) return repeat_text(a.as_str(), b.as_int());
  if (a.is_int() && b.is_str()) return repeat_text(b.as_str(), a.as_int());
  if (a.is_list() && b.is_int()) return repeat_list(a.list_items(), b.as_int());
  if (a.is_int() && b.is_list()) return repeat_list(b.list_items(), a.as_int());
  if (is_number(a) && is_number(b)) {
    OV_TRY(double x, value_to_f64(a));
    OV_TRY(double y, value_to_f64(b));
    return Value::from_float(x * y);
  }
  return unsupported_operand("*");
}

PyResult div_rules(const Value& a, const Value& b) {
  if (mp_hook_operands(a, b))
    if (auto r = mp_binary_hook(a, b, "/")) return std::move(*r);
  if (sym_hook_operands(a, b))
    if (auto r = expr_binary_op(a, b, "/")) return std::move(*r);
  if (auto c = complex_pair(a, b)) {
    OV_TRY(CPair q, complex_div(c->first, c->second));
    return Value::from_complex(q.re, q.im);
  }
  if (ratio_pair(a, b)) {
    if (auto r = word_ratio_op('/', a, b)) return std::move(*r);
    RatioView x(a), y(b);
    if (mpq_sgn(y.get()) == 0) return err_zero_division();
    if (!fraction_product_fits(x.get(), y.get(), true)) return err_unsupported("an integer beyond 64 bits");
    return fraction_of(mpq_div, x.get(), y.get());
  }
  if (fraction_float_pair(a, b)) {
    auto [x, y] = as_float_pair(a, b);
    return value_truediv(x, y);
  }
  if (big_pair(a, b)) {
    BigOperand x(a), y(b);
    if (mpz_sgn(y.get()) == 0) return err_zero_division();
    double d;
    if (mpz_sgn(x.get()) == 0) {
      d = mpz_sgn(y.get()) < 0 ? -0.0 : 0.0;
    } else {
      mpq_class q;
      mpz_set(q.get_num_mpz_t(), x.get());
      mpz_set(q.get_den_mpz_t(), y.get());
      q.canonicalize();
      d = nearest_double(q);
    }
    if (std::isinf(d)) return err_overflow();
    return Value::from_float(d);
  }
  if (is_number(a) && is_number(b)) {
    OV_TRY(double y, value_to_f64(b));
    if (y == 0.0) return err_zero_division();
    OV_TRY(double x, value_to_f64(a));
    return Value::from_float(x / y);
  }
  return unsupported_operand("/");
}

}  // namespace

// ---- The charged operators -------------------------------------------------------------
//
// Each operator charges its unit, then takes the common pairs of plain
// numbers (two Floats, two Ints, an Int and a Float) in a few instructions
// without a call; every other pair goes to an out-of-line general step, so
// that the common path needs no stack frame.

namespace {

// An Int and a Float in either order, as the doubles the general rules reach
// for them (no hook, container or exact kind takes such a pair first).
bool int_float_pair(const Value& a, const Value& b, double& x, double& y) {
  if (a.is_int() && b.is_float()) {
    x = static_cast<double>(a.as_int());
    y = b.as_float();
    return true;
  }
  if (a.is_float() && b.is_int()) {
    x = a.as_float();
    y = static_cast<double>(b.as_int());
    return true;
  }
  return false;
}

[[gnu::cold, gnu::noinline]] PyResult work_limit_result() { return work_limit_error(); }
[[gnu::cold, gnu::noinline]] PyResult zero_division_result() { return err_zero_division(); }

// The operators' rules for every pair their fast paths leave (an Int pair
// that overflows included); the unit is already charged.
[[gnu::noinline]] PyResult add_general(const Value& a, const Value& b) { return add_rules(a, b); }
[[gnu::noinline]] PyResult sub_general(const Value& a, const Value& b) { return sub_rules(a, b); }
[[gnu::noinline]] PyResult mul_general(const Value& a, const Value& b) { return mul_rules(a, b); }
[[gnu::noinline]] PyResult div_general(const Value& a, const Value& b) { return div_rules(a, b); }

}  // namespace

PyResult value_add(const Value& a, const Value& b) {
  if (!charge_work()) [[unlikely]]
    return work_limit_result();
  if (a.is_float() && b.is_float()) return Value::from_float(a.as_float() + b.as_float());
  if (a.is_int() && b.is_int()) {
    std::int64_t s;
    if (!__builtin_add_overflow(a.as_int(), b.as_int(), &s)) [[likely]]
      return Value::from_int(s);
  } else if (double x, y; int_float_pair(a, b, x, y)) {
    return Value::from_float(x + y);
  }
  return add_general(a, b);
}

PyResult value_sub(const Value& a, const Value& b) {
  if (!charge_work()) [[unlikely]]
    return work_limit_result();
  if (a.is_float() && b.is_float()) return Value::from_float(a.as_float() - b.as_float());
  if (a.is_int() && b.is_int()) {
    std::int64_t d;
    if (!__builtin_sub_overflow(a.as_int(), b.as_int(), &d)) [[likely]]
      return Value::from_int(d);
  } else if (double x, y; int_float_pair(a, b, x, y)) {
    return Value::from_float(x - y);
  }
  return sub_general(a, b);
}

PyResult value_mul(const Value& a, const Value& b) {
  if (!charge_work()) [[unlikely]]
    return work_limit_result();
  if (a.is_float() && b.is_float()) return Value::from_float(a.as_float() * b.as_float());
  if (a.is_int() && b.is_int()) {
    std::int64_t p;
    if (!__builtin_mul_overflow(a.as_int(), b.as_int(), &p)) [[likely]]
      return Value::from_int(p);
  } else if (double x, y; int_float_pair(a, b, x, y)) {
    return Value::from_float(x * y);
  }
  return mul_general(a, b);
}

PyResult value_truediv(const Value& a, const Value& b) {
  if (!charge_work()) [[unlikely]]
    return work_limit_result();
  double x, y;
  if (a.is_float() && b.is_float()) {
    x = a.as_float();
    y = b.as_float();
    if (y == 0.0) [[unlikely]]
      return zero_division_result();
    return Value::from_float(x / y);
  }
  if (int_float_pair(a, b, x, y) && y != 0.0) return Value::from_float(x / y);
  // Two Ints as the general rules take them: each read as its double.
  if (a.is_int() && b.is_int() && b.as_int() != 0)
    return Value::from_float(static_cast<double>(a.as_int()) / static_cast<double>(b.as_int()));
  return div_general(a, b);
}

// ---- % ------------------------------------------------------------------------------------

PyResultOf<FloatDivMod> float_divmod(double x, double y) {
  if (y == 0.0) return err_zero_division();
  double m = std::fmod(x, y);
  double q = (x - m) / y;
  if (m != 0.0) {
    if ((m < 0.0) != (y < 0.0)) {
      m += y;
      q -= 1.0;
    }
  } else {
    m = std::copysign(0.0, y);
  }
  double fq;
  if (q != 0.0 || std::isnan(q)) {
    fq = std::floor(q);
    if (q - fq > 0.5) fq += 1.0;
  } else {
    fq = std::copysign(0.0, x / y);
  }
  return FloatDivMod{fq, m};
}

PyResult value_mod(const Value& a, const Value& b) {
  if (a.is_small_int() && b.is_small_int()) {
    std::int64_t x = a.small_int(), y = b.small_int();
    if (y == 0) return err_zero_division();
    if (y == -1) return Value::from_int(0);  // also INT64_MIN % -1, without a machine overflow
    std::int64_t r = x % y;
    if (r != 0 && ((r < 0) != (y < 0))) r += y;
    return Value::from_int(r);
  }
  if (big_pair(a, b)) {
    BigOperand x(a), y(b);
    if (mpz_sgn(y.get()) == 0) return err_zero_division();
    mpz_class r;
    mpz_fdiv_r(r.get_mpz_t(), x.get(), y.get());
    return big_result(std::move(r));
  }
  if (ratio_pair(a, b)) {
    RatioView x(a), y(b);
    if (mpq_sgn(y.get()) == 0) return err_zero_division();
    // x - y * floor(x / y)
    mpq_class t;
    mpq_div(t.get_mpq_t(), x.get(), y.get());
    mpz_class fl;
    mpz_fdiv_q(fl.get_mpz_t(), t.get_num_mpz_t(), t.get_den_mpz_t());
    mpq_set_z(t.get_mpq_t(), fl.get_mpz_t());
    mpq_mul(t.get_mpq_t(), y.get(), t.get_mpq_t());
    return fraction_of(mpq_sub, x.get(), t.get_mpq_t());
  }
  if (fraction_float_pair(a, b)) {
    auto [x, y] = as_float_pair(a, b);
    return value_mod(x, y);
  }
  if (is_number(a) && is_number(b)) {
    OV_TRY(double x, value_to_f64(a));
    OV_TRY(double y, value_to_f64(b));
    OV_TRY(FloatDivMod dm, float_divmod(x, y));
    return Value::from_float(dm.rem);
  }
  return unsupported_operand("%");
}

// ---- Sets and bits ---------------------------------------------------------------------------

std::optional<Value> set_binary_op(const Value& a, const Value& b, char op) {
  if (!(a.is_set() || a.is_list()) || !(b.is_set() || b.is_list())) return std::nullopt;
  std::vector<Value> xs = a.is_set() ? a.set_items() : a.list_items();
  std::vector<Value> ys = b.is_set() ? b.set_items() : b.list_items();
  auto in = [](const Value& v, const std::vector<Value>& items) {
    for (const Value& w : items)
      if (value_eq(v, w)) return true;
    return false;
  };
  std::vector<Value> out;
  if (op == '&') {
    for (const Value& x : xs)
      if (in(x, ys)) out.push_back(x);
  } else {
    for (const Value& x : xs)
      if (!in(x, ys)) out.push_back(x);
    if (op == '^')
      for (const Value& y : ys)
        if (!in(y, xs)) out.push_back(y);
  }
  return set_from_vec(set_from_items(std::move(out)));
}

namespace {

template <class BigFn, class SmallFn>
PyResult bit_op(const Value& a, const Value& b, char op, const char* word, BigFn big, SmallFn small) {
  if (auto s = set_binary_op(a, b, op)) return std::move(*s);
  if (big_pair(a, b)) {
    mpz_class z;
    big(z.get_mpz_t(), BigOperand(a).get(), BigOperand(b).get());
    return big_result(std::move(z));
  }
  if (a.is_small_int() && b.is_small_int()) return Value::from_int(small(a.small_int(), b.small_int()));
  return unsupported_operand(word);
}

}  // namespace

PyResult value_bitand(const Value& a, const Value& b) {
  return bit_op(a, b, '&', "&", mpz_and, [](std::int64_t x, std::int64_t y) { return x & y; });
}

PyResult value_bitxor(const Value& a, const Value& b) {
  return bit_op(a, b, '^', "^", mpz_xor, [](std::int64_t x, std::int64_t y) { return x ^ y; });
}

PyResult value_rshift(const Value& a, const Value& n) {
  if (!is_integer_kind(a) || !is_integer_kind(n)) return unsupported_operand(">>");
  bool negative_count = n.is_bigint() ? sgn(n.as_bigint()) < 0 : n.small_int() < 0;
  if (negative_count) return err_value("negative shift count");
  bool negative = a.is_bigint() ? sgn(a.as_bigint()) < 0 : a.small_int() < 0;
  // Every shift by at least the operand's width leaves only the sign.
  if (n.is_bigint()) return Value::from_int(negative ? -1 : 0);
  std::int64_t k = n.small_int();
  if (a.is_small_int()) {
    std::int64_t x = a.small_int();
    return Value::from_int(k >= 63 ? (x < 0 ? -1 : 0) : (x >> k));
  }
  mpz_class z;
  mpz_fdiv_q_2exp(z.get_mpz_t(), a.as_bigint().get_mpz_t(), static_cast<mp_bitcnt_t>(k));
  return big_result(std::move(z));
}

// ---- Unary minus and round ------------------------------------------------------------------

namespace {

[[gnu::noinline]] PyResult negate_general(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool:
      return Value::from_int(v.as_bool() ? -1 : 0);
    case ValueKind::Int:
      if (v.as_int() == INT64_MIN) return big_result(-mpz_class(static_cast<long>(INT64_MIN)));
      return Value::from_int(-v.as_int());
    case ValueKind::BigInt:
      return big_result(-v.as_bigint());
    case ValueKind::Float:
      return Value::from_float(-v.as_float());
    case ValueKind::Complex:
      return Value::from_complex(-v.complex_re(), -v.complex_im());
    case ValueKind::Fraction:
      return fraction_value(-v.as_fraction());
    case ValueKind::Mpf: {
      MpFloat x = v.mpf();
      mpfr_neg(x.raw(), x.raw(), MPFR_RNDN);
      return mpf_to_value(std::move(x));
    }
    default:
      if (auto r = sym_neg_hook(v)) return std::move(*r);
      return unsupported_operand("unary -");
  }
}

}  // namespace

PyResult unary_minus(const Value& v) {
  if (v.is_float()) return Value::from_float(-v.as_float());
  if (v.is_int() && v.as_int() != INT64_MIN) return Value::from_int(-v.as_int());
  return negate_general(v);
}

mpz_class ratio_round_half_even(const mpq_class& x) {
  mpz_class q, r;
  mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
  // x - q = r / den, compared with 1/2 as 2r against den.
  r *= 2;
  int c = mpz_cmp(r.get_mpz_t(), x.get_den_mpz_t());
  if (c > 0 || (c == 0 && mpz_odd_p(q.get_mpz_t()))) q += 1;
  return q;
}

PyResult builtin_round(const Value& v) {
  if (v.is_int() || v.is_bigint()) return v;
  if (v.is_fraction()) return big_result(ratio_round_half_even(v.as_fraction()));
  OV_TRY(double x, value_to_f64(v));
  if (std::isnan(x)) return err_value("cannot convert float NaN to integer");
  if (std::isinf(x)) return err_overflow();
  double r = std::round(x);  // halves away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return float_to_int(r);
}

// ---- Complex kernels -------------------------------------------------------------------------

CPair complex_mul(CPair a, CPair b) {
  return CPair{b.re * a.re - b.im * a.im, b.re * a.im + b.im * a.re};
}

PyResultOf<CPair> complex_div(CPair a, CPair b) {
  double abs_re = std::fabs(b.re), abs_im = std::fabs(b.im);
  if (abs_re >= abs_im) {
    if (b.re == 0.0) return err_zero_division();
    double r = b.im / b.re;
    double d = b.im * r + b.re;
    return CPair{(a.re + a.im * r) / d, (a.im - a.re * r) / d};
  }
  if (abs_re <= abs_im) {
    double r = b.re / b.im;
    double d = b.re * r + b.im;
    return CPair{(a.im + a.re * r) / d, (a.im * r - a.re) / d};
  }
  return CPair{NAN, NAN};
}

}  // namespace ov
