// Arithmetic of polynomials over the rationals.
#include "engine/sym/poly.h"

#include <algorithm>
#include <cassert>

namespace ov {

namespace {

// Computes sums, products, quotients, greatest common divisors, derivatives and square-free
// factors of polynomials held as vectors of GMP rationals, the index being the degree. New
// coefficient vectors pass through poly_from_coeffs, whose trim drops zero top coefficients, so an
// empty vector means zero and back() is the leading coefficient. Division, gcd and factoring rest
// on both facts. Inputs stay untouched, and a result takes its generator from the first operand.
void trim(std::vector<mpq_class>& c) {
  while (!c.empty() && sgn(c.back()) == 0) c.pop_back();
}


Poly with_coeffs(const Poly& like, std::vector<mpq_class> c) { return poly_from_coeffs(std::move(c), like.gen); }

Poly sub(const Poly& a, const Poly& b) { return poly_add(a, poly_neg(b)); }

Poly quotient(const Poly& a, const Poly& b) { return poly_divmod(a, b).first; }

}  // namespace

Poly poly_from_coeffs(std::vector<mpq_class> coeffs, std::string gen) {
  trim(coeffs);
  Poly p;
  p.coeffs = std::move(coeffs);
  p.gen = std::move(gen);
  return p;
}

Poly poly_add(const Poly& a, const Poly& b) {
  // The new rationals start at 0, so the shorter operand needs no padding; x + 1 and -x + 2 give
  // {3, 0}, trimmed to {3}.
  std::vector<mpq_class> c(std::max(a.coeffs.size(), b.coeffs.size()));
  for (std::size_t k = 0; k < a.coeffs.size(); ++k) c[k] = a.coeffs[k];
  for (std::size_t k = 0; k < b.coeffs.size(); ++k) c[k] += b.coeffs[k];
  return with_coeffs(a, std::move(c));
}

Poly poly_neg(const Poly& p) {
  std::vector<mpq_class> c;
  c.reserve(p.coeffs.size());
  for (const mpq_class& x : p.coeffs) c.emplace_back(-x);
  return with_coeffs(p, std::move(c));
}

Poly poly_mul(const Poly& a, const Poly& b) {
  // Without this return the size below would wrap around for two empty operands, 0 + 0 - 1 in
  // unsigned arithmetic.
  if (a.coeffs.empty() || b.coeffs.empty()) return with_coeffs(a, {});
  std::vector<mpq_class> c(a.coeffs.size() + b.coeffs.size() - 1);
  for (std::size_t i = 0; i < a.coeffs.size(); ++i)
    for (std::size_t j = 0; j < b.coeffs.size(); ++j) c[i + j] += a.coeffs[i] * b.coeffs[j];
  return with_coeffs(a, std::move(c));
}

Poly poly_pow(const Poly& p, unsigned n) {
  Poly r = with_coeffs(p, {mpq_class(1)});
  for (unsigned i = 0; i < n; ++i) r = poly_mul(r, p);
  return r;
}

std::pair<Poly, Poly> poly_divmod(const Poly& a, const Poly& b) {
  assert(!b.coeffs.empty());
  std::vector<mpq_class> r = a.coeffs;
  const std::size_t m = b.coeffs.size();
  if (r.size() < m) return {with_coeffs(a, {}), with_coeffs(a, std::move(r))};
  const mpq_class& lc = b.coeffs.back();
  std::vector<mpq_class> q(r.size() - m + 1);
  // Works from the top degree down: q[k] cancels r[k + m - 1] exactly. For x^2 + 3x + 5 by x + 1,
  // r goes {5, 3, 1}, {5, 2, 0}, {3, 0, 0}, which gives quotient x + 2 and remainder 3.
  for (std::size_t k = q.size(); k-- > 0;) {
    q[k] = r[k + m - 1] / lc;
    for (std::size_t j = 0; j < m; ++j) r[k + j] -= q[k] * b.coeffs[j];
  }
  return {with_coeffs(a, std::move(q)), with_coeffs(a, std::move(r))};
}

Poly poly_monic(const Poly& p) {
  if (p.coeffs.empty()) return p;
  const mpq_class inverse = 1 / p.coeffs.back();
  std::vector<mpq_class> c;
  c.reserve(p.coeffs.size());
  for (const mpq_class& x : p.coeffs) c.emplace_back(x * inverse);
  return with_coeffs(p, std::move(c));
}

Poly poly_gcd(const Poly& a, const Poly& b) {
  Poly x = a, y = b;
  // The remainder is shorter than y at every turn, so the loop ends; a zero b skips it and returns
  // a made monic.
  while (!y.coeffs.empty()) {
    Poly r = poly_divmod(x, y).second;
    x = std::move(y);
    y = std::move(r);
  }
  return poly_monic(x);
}

Poly poly_diff(const Poly& p) {
  std::vector<mpq_class> c;
  for (std::size_t k = 1; k < p.coeffs.size(); ++k) c.emplace_back(p.coeffs[k] * static_cast<unsigned long>(k));
  return with_coeffs(p, std::move(c));
}

Poly poly_integrate(const Poly& p) {
  std::vector<mpq_class> c;
  c.reserve(p.coeffs.size() + 1);
  c.emplace_back(0);
  for (std::size_t k = 0; k < p.coeffs.size(); ++k) c.emplace_back(p.coeffs[k] / static_cast<unsigned long>(k + 1));
  return with_coeffs(p, std::move(c));
}

mpq_class poly_horner(const std::vector<mpq_class>& coeffs, const mpq_class& x) {
  mpq_class r = 0;
  for (std::size_t k = coeffs.size(); k-- > 0;) r = r * x + coeffs[k];
  return r;
}

SqfList poly_sqf_list(const Poly& p) {
  if (p.coeffs.size() < 2) return {p.coeffs.empty() ? mpq_class(0) : p.coeffs[0], {}};
  SqfList out{p.coeffs.back(), {}};
  Poly f = poly_monic(p);
  Poly df = poly_diff(f);
  Poly g = poly_gcd(f, df);
  Poly b = quotient(f, g);
  Poly d = sub(quotient(df, g), poly_diff(b));
  // With f = (x - 1)^2 (x + 2): g = x - 1, b = x^2 + x - 2, d = x + 2. Round 1 takes out x + 2,
  // leaving b = x - 1 and d = 0; round 2 takes gcd(b, 0) = x - 1 with multiplicity 2, and b = 1
  // ends the loop.
  for (unsigned long i = 1; b.coeffs.size() >= 2; ++i) {
    Poly a = poly_gcd(b, d);
    if (a.coeffs.size() >= 2) out.factors.push_back({a, i});
    b = quotient(b, a);
    d = sub(quotient(d, a), poly_diff(b));
  }
  return out;
}

Poly poly_sqf_part(const Poly& p) {
  if (p.coeffs.size() < 2) return poly_monic(p);
  Poly g = poly_gcd(p, poly_diff(p));
  return poly_monic(quotient(p, g));
}

}  // namespace ov
