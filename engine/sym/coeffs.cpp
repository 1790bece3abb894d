// Coefficient lists of polynomial expressions.
#include "engine/sym/coeffs.h"

#include <algorithm>
#include <string>

#include "engine/sym/builders.h"
#include "engine/sym/poly.h"

namespace ov {

namespace {

// a + b; two numbers are added directly (the canonical sum of two numbers).
Expr add2(const Expr& a, const Expr& b) {
  if (a.is(ExprKind::Number) && b.is(ExprKind::Number)) return Expr::number(a.number() + b.number());
  return expr_sum({a, b});
}

// a * b; two numbers are multiplied directly.
Expr mul2(const Expr& a, const Expr& b) {
  if (a.is(ExprKind::Number) && b.is(ExprKind::Number)) return Expr::number(a.number() * b.number());
  return expr_product({a, b});
}

using Coeffs = std::vector<Expr>;

std::optional<Coeffs> sum_coeffs(const Expr& e, std::string_view gen) {
  // A sum starts from the zero polynomial [0], so the result has an entry even when there is
  // nothing to add.
  Coeffs acc{Expr::integer(0)};
  for (const Expr& t : e.args()) {
    auto c = expr_poly_coeffs(t, gen);
    if (!c) return std::nullopt;
    // Terms come with lists of different lengths, and the shorter side counts as padded with
    // zeros. The list never shrinks, so cancelled leading terms stay: (x + 1)**2 - x**2 adds [1,
    // 2, 1] and [0, 0, -1] to [1, 2, 0].
    if (c->size() > acc.size()) acc.resize(c->size(), Expr::integer(0));
    for (std::size_t k = 0; k < c->size(); ++k) acc[k] = add2(acc[k], (*c)[k]);
  }
  return acc;
}

std::optional<Coeffs> product_coeffs(const Expr& e, std::string_view gen) {
  Coeffs acc{Expr::integer(1)};
  for (const Expr& f : e.args()) {
    auto c = expr_poly_coeffs(f, gen);
    if (!c) return std::nullopt;
    acc = coeff_list_mul(acc, *c);
  }
  return acc;
}

// The exponent of a power that is multiplied out: an integer in
// 0..kMaxPolyPower.
std::optional<unsigned> small_power(const Expr& exponent) {
  if (!exponent.is(ExprKind::Number)) return std::nullopt;
  const mpq_class& q = exponent.number();
  // The range is tested on the exact rational before the conversion, since get_ui would keep only
  // the low bits of a larger integer.
  if (q.get_den() != 1 || sgn(q) < 0 || q > kMaxPolyPower) return std::nullopt;
  return static_cast<unsigned>(q.get_num().get_ui());
}

std::optional<Coeffs> power_coeffs(const Expr& e, std::string_view gen) {
  // An exponent that contains the symbol, as in 2**x, is no Number and is refused here before the
  // base is expanded.
  auto n = small_power(e.exponent());
  if (!n) return std::nullopt;
  auto base = expr_poly_coeffs(e.base(), gen);
  if (!base) return std::nullopt;
  Coeffs acc{Expr::integer(1)};
  // Exponent 0 leaves [1]. For (x + 1)**2 the list goes from [1] to [1, 1] to [1, 2, 1].
  for (unsigned i = 0; i < *n; ++i) acc = coeff_list_mul(acc, *base);
  return acc;
}

}  // namespace

bool expr_has_symbol(const Expr& e, std::string_view name) {
  switch (e.kind()) {
    case ExprKind::Symbol: return e.name() == name;
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Func:
      return std::any_of(e.args().begin(), e.args().end(),
                         [name](const Expr& c) { return expr_has_symbol(c, name); });
    default: return false;
  }
}

std::optional<std::vector<Expr>> expr_poly_coeffs(const Expr& e, std::string_view gen) {
  // This test comes first so that sin(y), pi or y**(1/2) becomes a degree-0 coefficient in x. The
  // switch then sees only expressions that contain the symbol, and a function among them is not
  // polynomial.
  if (!expr_has_symbol(e, gen)) return Coeffs{e};
  switch (e.kind()) {
    case ExprKind::Symbol: return Coeffs{Expr::integer(0), Expr::integer(1)};
    case ExprKind::Add: return sum_coeffs(e, gen);
    case ExprKind::Mul: return product_coeffs(e, gen);
    case ExprKind::Pow: return power_coeffs(e, gen);
    default: return std::nullopt;
  }
}

std::vector<Expr> coeff_list_mul(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  // Both lists need at least one entry, because the unsigned size wraps for two empty ones. The
  // highest index reached is (a.size() - 1) + (b.size() - 1).
  std::vector<Expr> c(a.size() + b.size() - 1, Expr::integer(0));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) c[i + j] = add2(c[i + j], mul2(a[i], b[j]));
  return c;
}

std::variant<Poly, CoeffFailure> expr_rational_coeffs(const Expr& e, std::string_view gen) {
  auto c = expr_poly_coeffs(e, gen);
  if (!c) return CoeffFailure::NotPolynomial;
  std::vector<mpq_class> q;
  q.reserve(c->size());
  for (const Expr& k : *c) {
    // Coefficients such as pi or y stop here. The whole list already exists by then, so
    // NotPolynomial takes precedence over NotRational.
    if (!k.is(ExprKind::Number)) return CoeffFailure::NotRational;
    q.push_back(k.number());
  }
  return poly_from_coeffs(std::move(q), std::string(gen));
}

}  // namespace ov
