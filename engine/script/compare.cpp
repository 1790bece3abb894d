// Equality, the three-way order behind < and <=, membership and the building
// of a Set's items.
#include <cmath>
#include <optional>

#include "engine/script/value.h"

namespace ov {

namespace {

// Takes only the sign of c, since string and GMP or MPFR comparisons may return any positive or
// negative number.
Cmp cmp_of(int c) { return c < 0 ? Cmp::Less : (c > 0 ? Cmp::Greater : Cmp::Equal); }

// Uses < alone, so a NaN would come out as Equal; callers with doubles must rule it out first.
template <class T>
Cmp cmp_values(const T& a, const T& b) {
  return a < b ? Cmp::Less : (b < a ? Cmp::Greater : Cmp::Equal);
}

bool is_real_kind(ValueKind k) {
  return k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::BigInt || k == ValueKind::Float;
}

bool seq_eq(const std::vector<Value>& a, const std::vector<Value>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!value_eq(a[i], b[i])) return false;
  return true;
}

bool poly_eq(const Poly& a, const Poly& b) {
  if (a.gen != b.gen || a.coeffs.size() != b.coeffs.size()) return false;
  for (std::size_t i = 0; i < a.coeffs.size(); ++i)
    if (a.coeffs[i] != b.coeffs[i]) return false;
  // Polynomials with and without expression coefficients are unequal even if their other
  // coefficients match.
  if (!a.expr_coeffs || !b.expr_coeffs) return !a.expr_coeffs && !b.expr_coeffs;
  if (a.expr_coeffs == b.expr_coeffs) return true;
  const auto& x = a.expr_coeffs->items;
  const auto& y = b.expr_coeffs->items;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!expr_eq(x[i], y[i])) return false;
  return true;
}

// Sizes are equal, so with distinct keys a search from a into b is enough. Each pair may scan all
// of b, which makes the cost quadratic.
bool dict_eq(const std::vector<DictPair>& a, const std::vector<DictPair>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [k, v] : a) {
    bool found = false;
    for (const auto& [k2, v2] : b) {
      if (value_eq(k2, k) && value_eq(v2, v)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The rules run in order and the first that applies decides, so moving one changes results. The
// Complex rule alone passes on to the later ones, when an operand does not convert.
bool general_eq(const Value& a, const Value& b) {
  // 1. An Mpf on the right.
  if (b.is_mpf()) return mpf_compare(a, b) == Cmp::Equal;
  // 2. Polynomials equal only polynomials (handled before).
  if (a.is_poly() || b.is_poly()) return false;
  // 3. Expressions: structural equality of both conversions.
  if (a.is_expr() || b.is_expr()) {
    auto x = value_to_expr(a);
    auto y = value_to_expr(b);
    return x && y && expr_eq(*x, *y);
  }
  // 4. Dicts, without regard to order.
  if (a.is_dict() && b.is_dict()) return dict_eq(a.dict_items(), b.dict_items());
  // 5. Complex numbers, part by part.
  if (a.is_complex() || b.is_complex()) {
    auto x = value_to_complex(a);
    auto y = value_to_complex(b);
    if (x && y) return x->real() == y->real() && x->imag() == y->imag();
  }
  // 6. Exact numbers.
  if (a.is_bigint() || a.is_fraction() || b.is_bigint() || b.is_fraction()) {
    // A Float is taken at its exact binary value here, so Fraction 1/10 does not equal Float 0.1.
    // An operand that cannot be ordered, or NaN, makes the values unequal instead of failing.
    auto r = exact_numeric_order(a, b);
    return r.ok() && *r == Cmp::Equal;
  }
  // 7. Machine numbers.
  if ((is_real_kind(a.kind()) || a.is_mpf()) && is_real_kind(b.kind())) {
    // Must not go through doubles: 9007199254740993 and 9007199254740992 would round to the same
    // one.
    if (a.is_small_int() && b.is_small_int()) return a.small_int() == b.small_int();
    auto x = value_to_f64(a);
    auto y = value_to_f64(b);
    // A failed conversion becomes NaN, which equals nothing, so the comparison gives false and no
    // error.
    double dx = x.ok() ? *x : NAN;
    double dy = y.ok() ? *y : NAN;
    return dx == dy;
  }
  return false;
}

}  // namespace

// Equality behind membership, dict keys and set building. Plain numbers and pairs of one kind are
// settled here; a kind that meets a different one on the right leaves the switch for general_eq,
// because an expression or Mpf there may still be equal. A Float NaN is not equal to itself.
bool value_eq(const Value& a, const Value& b) {
  // Plain numbers as the machine-number rule compares them: two Ints
  // exactly, an Int with a Float as doubles.
  if (a.is_float() && b.is_float()) return a.as_float() == b.as_float();
  if (a.is_int() && b.is_int()) return a.as_int() == b.as_int();
  // The Int may round: 9007199254740993 equals the Float 9007199254740992.0.
  if (a.is_int() && b.is_float()) return static_cast<double>(a.as_int()) == b.as_float();
  if (a.is_float() && b.is_int()) return a.as_float() == static_cast<double>(b.as_int());
  switch (a.kind()) {
    case ValueKind::None:
      if (b.is_none()) return true;
      break;
    case ValueKind::Str:
      if (b.is_str()) return a.same_payload(b) || a.as_str() == b.as_str();
      break;
    case ValueKind::List:
      if (b.is_list()) return seq_eq(a.list_items(), b.list_items());
      break;
    case ValueKind::Tuple:
      if (b.is_tuple()) return seq_eq(a.tuple_items(), b.tuple_items());
      break;
    case ValueKind::Set:
      if (b.is_set()) {
        const auto& x = a.set_items();
        const auto& y = b.set_items();
        // Equal sizes and distinct items make a one-way search enough, whatever the order of the
        // items.
        if (x.size() != y.size()) return false;
        for (const Value& item : x) {
          bool found = false;
          for (const Value& other : y) {
            if (value_eq(item, other)) {
              found = true;
              break;
            }
          }
          if (!found) return false;
        }
        return true;
      }
      break;
    case ValueKind::Poly:
      if (b.is_poly()) return poly_eq(a.poly(), b.poly());
      break;
    case ValueKind::Mpf: return mpf_compare(a, b) == Cmp::Equal;
    default: break;
  }
  return general_eq(a, b);
}

namespace {

// An Mpf against an Mpf, a Float, an Int or a Bool, each read in place:
// value_to_mpf reads every one of them exactly. None for another kind.
std::optional<Cmp> mpf_compare_in_place(const MpFloat& x, const Value& b) {
  // NaN has to be caught before the mpfr calls, which return 0 for it and would read as Equal.
  if (x.is_nan()) return Cmp::Unordered;
  switch (b.kind()) {
    case ValueKind::Mpf:
      return b.mpf().is_nan() ? Cmp::Unordered : cmp_of(mpfr_cmp(x.raw(), b.mpf().raw()));
    case ValueKind::Float:
      return std::isnan(b.as_float()) ? Cmp::Unordered : cmp_of(mpfr_cmp_d(x.raw(), b.as_float()));
    case ValueKind::Int:
    case ValueKind::Bool: return cmp_of(mpfr_cmp_si(x.raw(), b.small_int()));
    default: return std::nullopt;
  }
}

// Turns the result of a comparison made with swapped operands; Equal and Unordered stay as they
// are.
Cmp reversed(Cmp c) { return c == Cmp::Less ? Cmp::Greater : (c == Cmp::Greater ? Cmp::Less : c); }

}  // namespace

// Tries to read the other operand in place, first with the Mpf on the left, then mirrored: 2
// against Mpf 3 is computed as 3 against 2, Greater, and returned as Less. Other kinds are
// converted to Mpf, and one that does not convert gives Unordered.
Cmp mpf_compare(const Value& a, const Value& b) {
  if (a.is_mpf())
    if (const std::optional<Cmp> c = mpf_compare_in_place(a.mpf(), b)) return *c;
  if (b.is_mpf())
    if (const std::optional<Cmp> c = mpf_compare_in_place(b.mpf(), a)) return reversed(*c);
  auto x = value_to_mpf(a);
  if (!x) return Cmp::Unordered;
  auto y = value_to_mpf(b);
  if (!y) return Cmp::Unordered;
  if (x->is_nan() || y->is_nan()) return Cmp::Unordered;
  return cmp_of(mpfr_cmp(x->raw(), y->raw()));
}

namespace {

// A Bool, Int or Fraction whose numerator and denominator each fit a signed
// word: those two (the denominator positive).
bool word_parts(const Value& v, std::int64_t& num, std::int64_t& den) {
  if (v.is_small_int()) {
    num = v.small_int();
    den = 1;
    return true;
  }
  if (!v.is_fraction()) return false;
  const std::optional<std::int64_t> n = mpz_word(v.as_fraction().get_num_mpz_t());
  // The denominator is tried only after the numerator fitted, so testing d alone covers both.
  const std::optional<std::int64_t> d = n ? mpz_word(v.as_fraction().get_den_mpz_t()) : std::nullopt;
  if (!d) return false;
  num = *n;
  den = *d;
  return true;
}

}  // namespace

// Compares without rounding. For 1/3 and 2/5 the short path compares 1·5 with 2·3 and gives Less;
// cross-multiplying keeps the direction because denominators are positive.
PyResultOf<Cmp> exact_numeric_order(const Value& a, const Value& b) {
  // Two ratios of words: a/b against c/d as a d against c b, exact in 128 bits.
  if (std::int64_t n1, d1, n2, d2; word_parts(a, n1, d1) && word_parts(b, n2, d2))
    return cmp_values(static_cast<__int128>(n1) * d2, static_cast<__int128>(n2) * d1);
  // An infinity has no ratio, so its sign decides before the conversion. The callers in this file
  // pass at least one BigInt or Fraction, so at most one operand is infinite.
  if (b.is_float() && std::isinf(b.as_float())) return b.as_float() > 0 ? Cmp::Less : Cmp::Greater;
  if (a.is_float() && std::isinf(a.as_float())) return a.as_float() > 0 ? Cmp::Greater : Cmp::Less;
  bool unordered = false;
  // These two arrays own the numbers that r points into and must live until mpq_cmp has run.
  std::optional<mpq_class> from_float[2];
  std::optional<RatioView> exact[2];
  mpq_srcptr r[2] = {nullptr, nullptr};
  const Value* ops[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const Value& v = *ops[i];
    if (v.is_float()) {
      if (std::isnan(v.as_float())) {
        // Only noted, not returned, so that the other operand's kind is still checked and a Type
        // error wins over Unordered.
        unordered = true;
      } else {
        from_float[i] = std::move(float_to_ratio(v.as_float())).value();  // finite: converts
        r[i] = from_float[i]->get_mpq_t();
      }
    } else {
      if (!is_ratio_kind(v)) return err_type("unsupported operand for <");
      r[i] = exact[i].emplace(v).get();
    }
  }
  if (unordered) return Cmp::Unordered;
  return cmp_of(mpq_cmp(r[0], r[1]));
}

// Unordered does not leave this function: each path turns NaN into an Unsupported error. An
// expression skips the exact and the text rules and is compared as a double.
PyResultOf<Cmp> value_order(const Value& a, const Value& b) {
  // 1. Machine integers.
  if (a.is_small_int() && b.is_small_int()) return cmp_values(a.small_int(), b.small_int());
  // 2. Multiprecision numbers.
  if (a.is_mpf() || b.is_mpf()) {
    Cmp c = mpf_compare(a, b);
    if (c == Cmp::Unordered) return err_unsupported("nan or not a number");
    return c;
  }
  bool has_expr = a.is_expr() || b.is_expr();
  // 3. Exact numbers.
  if (!has_expr && (a.is_bigint() || a.is_fraction() || b.is_bigint() || b.is_fraction())) {
    OV_TRY(Cmp c, exact_numeric_order(a, b));
    if (c == Cmp::Unordered) return err_unsupported("nan");
    return c;
  }
  // 4. Texts and sequences.
  if (!has_expr && !(is_real_kind(a.kind()) && is_real_kind(b.kind()))) {
    if (a.is_str() && b.is_str()) {
      int c = a.as_str().compare(b.as_str());  // unsigned bytes; a proper prefix first
      return cmp_of(c);
    }
    if ((a.is_list() && b.is_list()) || (a.is_tuple() && b.is_tuple())) {
      std::vector<Value> x = a.seq_items();
      std::vector<Value> y = b.seq_items();
      std::size_t n = std::min(x.size(), y.size());
      for (std::size_t i = 0; i < n; ++i) {
        // The first unequal pair decides, including its error: (1, 5, 9) against (1, 7) compares 5
        // with 7 and gives Less. Items before it need only equality, so (None, 1) and (None, 2)
        // can be ordered although None itself cannot.
        if (!value_eq(x[i], y[i])) return value_order(x[i], y[i]);
      }
      return cmp_values(x.size(), y.size());
    }
    return err_type("'<' not supported");
  }
  // 5. Doubles (symbolic expressions through their numeric value).
  OV_TRY(double x, value_to_f64(a));
  OV_TRY(double y, value_to_f64(b));
  // Needed before cmp_values, which would call a NaN Equal.
  if (std::isnan(x) || std::isnan(y)) return err_unsupported("nan");
  return cmp_values(x, y);
}

// A Str is searched for a substring, a Dict among its keys only, and anything else item by item,
// with value_iter's error for a value that cannot be iterated. As value_eq decides, a Float NaN is
// not found even in a List that holds it.
PyResultOf<bool> contains(const Value& c, const Value& x) {
  if (c.is_str()) {
    if (!x.is_str()) return err_type("a str is required");
    return c.as_str().find(x.as_str()) != std::string::npos;
  }
  if (c.is_dict()) {
    for (const auto& kv : c.dict_items())
      if (value_eq(kv.first, x)) return true;
    return false;
  }
  OV_TRY(std::vector<Value> items, value_iter(c));
  for (const Value& item : items)
    if (value_eq(item, x)) return true;
  return false;
}

// Keeps the first of equal items in their order of appearance: 1, 1.0, 2 becomes 1, 2. Each item
// is compared with all kept ones, so the cost grows with the square of the count.
std::vector<Value> set_from_items(std::vector<Value> items) {
  std::vector<Value> out;
  out.reserve(items.size());
  for (Value& v : items) {
    bool dup = false;
    for (const Value& kept : out) {
      if (value_eq(kept, v)) {
        dup = true;
        break;
      }
    }
    if (!dup) out.push_back(std::move(v));
  }
  return out;
}

}  // namespace ov
