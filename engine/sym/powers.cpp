// Powers, exact rational powers and roots.
#include "engine/sym/powers.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/sym/builders.h"
#include "engine/sym/functions.h"

namespace ov {

namespace {

// Simplifies powers and keeps a plain Pow node where no rule applies. expr_pow settles the special
// exponents and bases first, then pow_by_number handles number exponents and calls back into
// expr_pow for inner powers. Rational bases go through expr_rational_pow to integer_power or
// fractional_power, which compute exact values within kExactPowerBits or return nothing. The order
// of the tests matters, since later rules assume that NaN, the exponents 0 and 1 and the base 1
// are gone.
bool is_number(const Expr& e, long v) { return e.is(ExprKind::Number) && e.number() == v; }

bool is_integer(const mpq_class& q) { return q.get_den() == 1; }

bool is_even_integer(const Expr& e) {
  return e.is(ExprKind::Number) && is_integer(e.number()) && mpz_even_p(e.number().get_num_mpz_t()) != 0;
}

bool fits_i64(const mpz_class& z) {
  static const mpz_class lo(std::to_string(std::numeric_limits<std::int64_t>::min()));
  static const mpz_class hi(std::to_string(std::numeric_limits<std::int64_t>::max()));
  return z >= lo && z <= hi;
}

// |z| as an unsigned 64-bit integer (z fits a signed 64-bit integer).
std::uint64_t magnitude_u64(const mpz_class& z) {
  // The lowest value, -2^63, has magnitude 2^63, which still fits the unsigned type.
  mpz_class m = abs(z);
  std::uint64_t lo = mpz_get_ui(m.get_mpz_t());  // unsigned long is 64 bits here
  return lo;
}

// Whether a^|k| stays within the exact-power bound: |k| times the bit length
// of the larger of |numerator| and denominator, less one.
bool within_power_bound(const mpq_class& a, std::uint64_t k) {
  std::size_t bits = std::max(mpz_sizeinbase(a.get_num_mpz_t(), 2), mpz_sizeinbase(a.get_den_mpz_t(), 2));
  // The product is formed in 128 bits since k may reach 2^63. Base 10 has 4 bits and so costs 3k,
  // which admits exponents up to 1398101; the bases 1 and -1 cost 0 and admit every k.
  unsigned __int128 cost = static_cast<unsigned __int128>(k) * static_cast<unsigned __int128>(bits - 1);
  return cost <= kExactPowerBits;
}

// a^(sign * magnitude) exactly, for a != 0 when sign < 0 (repeated squaring,
// by GMP).
mpq_class exact_power(const mpq_class& a, int sign, std::uint64_t magnitude) {
  // The bound lets 1 and -1 through with a huge magnitude, so they are answered from its parity
  // alone.
  if (a == 1 || a == -1) return (sgn(a) < 0 && magnitude % 2 == 1) ? mpq_class(-1) : mpq_class(1);
  mpq_class base = a;
  if (sign < 0) base = 1 / a;
  mpq_class r;
  mpz_pow_ui(r.get_num_mpz_t(), base.get_num_mpz_t(), magnitude);
  mpz_pow_ui(r.get_den_mpz_t(), base.get_den_mpz_t(), magnitude);
  r.canonicalize();
  return r;
}

std::optional<Expr> integer_power(const mpq_class& a, const mpz_class& n) {
  if (!fits_i64(n)) return std::nullopt;
  // Zero must leave here, before exact_power could divide by it for a negative n.
  if (sgn(a) == 0) return sgn(n) >= 1 ? Expr::integer(0) : Expr::complex_infinity();
  std::uint64_t k = magnitude_u64(n);
  if (!within_power_bound(a, k)) return std::nullopt;
  return Expr::number(exact_power(a, sgn(n) < 0 ? -1 : 1, k));
}

// The two root factors of (p/q)**(r/d) left after the exact parts are
// taken out: p_in**(r/d) and q_in**(-r/d), each only when not 1.
std::vector<Expr> root_factors(const mpz_class& p_in, const mpz_class& q_in, const mpq_class& rd) {
  std::vector<Expr> roots;
  // make_pow keeps the factor as it is; expr_pow would lead back to fractional_power with the same
  // base and exponent, without end.
  if (p_in != 1) roots.push_back(Expr::make_pow(Expr::number(mpq_class(p_in)), Expr::number(rd)));
  if (q_in != 1) roots.push_back(Expr::make_pow(Expr::number(mpq_class(q_in)), Expr::number(-rd)));
  return roots;
}

std::optional<Expr> fractional_power(const mpq_class& a, const mpq_class& c) {
  if (sgn(a) == 0) return sgn(c) < 0 ? Expr::complex_infinity() : Expr::integer(0);
  if (sgn(a) < 0) return std::nullopt;
  const mpz_class& n = c.get_num();
  const mpz_class& d = c.get_den();
  // Keeps the degree within the 32 bits that perfect_power_split takes.
  if (mpz_sizeinbase(d.get_mpz_t(), 2) > 32) return std::nullopt;
  mpz_class k, r;
  // Floor division keeps 0 < r < d for negative exponents too: 8**(-1/3) has k = -1 and r = 2, so
  // the result is 1/8 * 2^2 = 1/2.
  mpz_fdiv_qr(k.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
  if (!fits_i64(k)) return std::nullopt;
  std::uint64_t k_mag = magnitude_u64(k);
  if (!within_power_bound(a, k_mag)) return std::nullopt;
  mpq_class coeff = exact_power(a, sgn(k) < 0 ? -1 : 1, k_mag);
  auto degree = static_cast<std::uint32_t>(mpz_get_ui(d.get_mpz_t()));
  // 12**(3/2) has k = 1 and r = 1: coeff starts at 12, 12 splits into 2^2 * 3, outside is 2, and
  // the result is 24 * 3**(1/2).
  auto [p_out, p_in] = perfect_power_split(a.get_num(), degree);
  auto [q_out, q_in] = perfect_power_split(a.get_den(), degree);
  unsigned long r_ui = mpz_get_ui(r.get_mpz_t());
  mpq_class outside;
  mpz_pow_ui(outside.get_num_mpz_t(), p_out.get_mpz_t(), r_ui);
  mpz_pow_ui(outside.get_den_mpz_t(), q_out.get_mpz_t(), r_ui);
  outside.canonicalize();
  coeff *= outside;
  // c is in lowest terms, so r/d is as well and needs no canonicalize.
  std::vector<Expr> roots = root_factors(p_in, q_in, mpq_class(r, d));
  if (roots.empty()) return Expr::number(coeff);
  if (roots.size() == 1) return expr_scale(coeff, roots[0]);
  return expr_scale(coeff, Expr::make_mul(std::move(roots)));
}

// The primes below 100000, the only divisors whose d-th power can divide
// what is left once the smaller primes are taken out.
const std::vector<unsigned long>& small_primes() {
  static const std::vector<unsigned long> primes = [] {
    constexpr unsigned long limit = 100000;
    std::vector<bool> composite(limit, false);
    std::vector<unsigned long> out;
    for (unsigned long i = 2; i < limit; ++i) {
      if (composite[i]) continue;
      out.push_back(i);
      for (unsigned long j = i * i; j < limit; j += i) composite[j] = true;
    }
    return out;
  }();
  return primes;
}

// -- Rules of expr_pow ------------------------------------------------------------

// Rules for a number exponent once the plain cases are out of the way.
std::optional<Expr> pow_by_number(const Expr& b, const Expr& c) {
  const mpq_class& e = c.number();
  if (b.is(ExprKind::Func) && b.func() == FuncKind::Abs && is_even_integer(c)) return expr_pow(b.arg(), c);
  // Gives (x**6)**(1/2) = Abs(x)**3; plain x**3 would have the wrong sign for negative x. Only
  // positive even exponents over a non-constant base qualify.
  if (b.is(ExprKind::Pow) && e == mpq_class(1, 2) && is_even_integer(b.exponent()) &&
      sgn(b.exponent().number()) > 0 && !expr_is_constant(b.base())) {
    Expr half = Expr::number(b.exponent().number() / 2);
    return expr_pow(expr_apply_function(FuncKind::Abs, b.base()), half);
  }
  if (b.is(ExprKind::Number)) {
    if (auto exact = expr_rational_pow(b.number(), e)) return exact;
    // integer_power declines exponents beyond 64 bits before it looks at the base, so a zero base
    // still has to be settled here.
    if (sgn(b.number()) == 0) return sgn(e) > 0 ? Expr::integer(0) : Expr::complex_infinity();
  }
  // Merging exponents or spreading them over a product holds in general for integer exponents
  // only: ((-1)**2)**(1/2) is 1, not -1.
  if (!is_integer(e)) return std::nullopt;
  switch (b.kind()) {
    case ExprKind::Pow: return expr_pow(b.base(), expr_mul(b.exponent(), c));
    case ExprKind::Mul: {
      std::vector<Expr> powers;
      powers.reserve(b.args().size());
      for (const Expr& f : b.args()) powers.push_back(expr_pow(f, c));
      return expr_product(std::move(powers));
    }
    case ExprKind::Func:
      if (b.func() == FuncKind::exp) return expr_apply_function(FuncKind::exp, expr_mul(b.arg(), c));
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

Expr expr_pow(const Expr& b, const Expr& c) {
  // Tested before the exponent so that nan**0 gives nan; the next test then makes 0**0 equal 1.
  if (b.is(ExprKind::NaN) || c.is(ExprKind::NaN)) return Expr::nan();
  if (is_number(c, 0)) return Expr::integer(1);
  if (is_number(c, 1)) return b;
  if (b.is(ExprKind::E)) return expr_apply_function(FuncKind::exp, c);
  if (b.is(ExprKind::ComplexInfinity)) {
    if (!c.is(ExprKind::Number)) return Expr::nan();
    return sgn(c.number()) > 0 ? Expr::complex_infinity() : Expr::integer(0);
  }
  if (is_number(b, 1)) return Expr::integer(1);
  if (!c.is(ExprKind::Number)) return Expr::make_pow(b, c);
  if (auto p = pow_by_number(b, c)) return *p;
  return Expr::make_pow(b, c);
}

std::optional<Expr> expr_rational_pow(const mpq_class& a, const mpq_class& c) {
  if (is_integer(c)) return integer_power(a, c.get_num());
  return fractional_power(a, c);
}

std::pair<mpz_class, mpz_class> perfect_power_split(const mpz_class& n, std::uint32_t d) {
  mpz_class outside = 1, m = n, p;
  for (unsigned long i : small_primes()) {
    // Since d is at least 2, i^d is larger than m here, so no further prime can give a d-th power.
    if (mpz_cmp_ui(m.get_mpz_t(), i * i) < 0) break;
    // i^d > m once (bits of i - 1) * d reaches the bits of m: stop before
    // forming a power much larger than what is left.
    std::size_t i_bits = mpz_sizeinbase(mpz_class(i).get_mpz_t(), 2);
    if (static_cast<unsigned __int128>(i_bits - 1) * d >= mpz_sizeinbase(m.get_mpz_t(), 2)) break;
    if (!mpz_divisible_ui_p(m.get_mpz_t(), i)) continue;
    mpz_ui_pow_ui(p.get_mpz_t(), i, d);
    while (mpz_divisible_p(m.get_mpz_t(), p.get_mpz_t())) {
      mpz_divexact(m.get_mpz_t(), m.get_mpz_t(), p.get_mpz_t());
      outside *= i;
    }
  }
  mpz_class t;
  // Catches what lies past the prime table: for 4 * 100003^2 and d = 2 the loop takes out 2, and
  // the exact root 100003 gives (200006, 1). A remaining m of 1 also ends here.
  if (mpz_root(t.get_mpz_t(), m.get_mpz_t(), d) != 0) return {outside * t, mpz_class(1)};
  return {outside, m};
}

// Going through expr_pow brings in the rule for even powers, so the root of x**2 comes out as
// Abs(x).
Expr expr_sqrt(const Expr& x) { return expr_pow(x, Expr::number(mpq_class(1, 2))); }

}  // namespace ov
