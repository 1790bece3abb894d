// Derivatives at a point.
#include "engine/sym/derivative.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/sym/eval.h"
#include "engine/sym/series.h"

namespace ov {

namespace {

using Matrix = std::vector<std::vector<double>>;

// 1 for 0 and 1, else 2 * 3 * ... * n in doubles.
double factorial(std::uint64_t n) {
  double f = 1.0;
  for (std::uint64_t i = 2; i <= n; ++i) f *= static_cast<double>(i);
  return f;
}

// The position of the first name equal to `name`.
std::optional<std::size_t> name_index(std::span<const std::string> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

// The value environment: every variable at its coordinate, with slope 0.
PyResultOf<double> value_at(const Expr& e, std::span<const std::string> names, std::span<const double> point) {
  auto env = [&](std::string_view name) -> std::optional<ValueSlope> {
    std::optional<std::size_t> i = name_index(names, name);
    if (!i) return std::nullopt;
    return ValueSlope{point[*i], 0.0};
  };
  // An order-0 series has the value itself as its coefficient 0, so values and derivatives share
  // one evaluator and one set of failures.
  SeriesResult r = series_eval(e, env, 0);
  if (!r.ok()) return eval_failure_to_error(r.failure());
  return r.value()[0];
}

// The 2 * 5^(k-1) directions with entries in -2..2 and a positive first one,
// the first entry varying fastest.
std::vector<std::vector<double>> fit_directions(std::size_t k) {
  std::uint64_t count = 1;
  for (std::size_t m = 0; m < k; ++m) count *= 5;
  std::vector<std::vector<double>> out;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::vector<double> d(k);
    // The counter is read as k base-5 digits, lowest first, each shifted by -2. For k = 2, i = 3
    // has digits 3 and 0 and gives (1, -2); i = 0 gives (-2, -2).
    std::uint64_t rest = i;
    for (std::size_t m = 0; m < k; ++m) {
      d[m] = static_cast<double>(static_cast<std::int64_t>(rest % 5) - 2);
      rest /= 5;
    }
    // The direction -d would only repeat the equation of d, with both sides multiplied by (-1)^U,
    // so half of each opposite pair is enough. For k = 2 this keeps 10 of the 25 tuples.
    if (d[0] > 0) out.push_back(std::move(d));
  }
  return out;
}

// U! / (a1! ... ak!) * d1^a1 * ... * dk^ak for each multi-index.
std::vector<double> fit_row(const std::vector<std::vector<std::uint64_t>>& alphas, const std::vector<double>& d,
                            std::uint64_t U) {
  const double fu = factorial(U);
  std::vector<double> row;
  row.reserve(alphas.size());
  for (const auto& alpha : alphas) {
    double denom = 1.0;
    for (std::uint64_t a : alpha) denom *= factorial(a);
    // Each entry is the weight of one partial derivative in the directional one. With U = 2, d =
    // (1, 2) and multi-indices (0,2), (1,1), (2,0), the row is [4, 4, 1].
    double v = fu / denom;
    // A zero entry raised to the power 0 gives 1 in std::pow, so a variable absent from the
    // multi-index leaves the weight alone.
    for (std::size_t m = 0; m < alpha.size(); ++m) v *= std::pow(d[m], static_cast<double>(alpha[m]));
    row.push_back(v);
  }
  return row;
}

// Gaussian elimination with partial pivoting (the last row of largest
// magnitude wins), then back substitution.
std::vector<double> solve_normal(Matrix A, std::vector<double> b) {
  const std::size_t s = b.size();
  for (std::size_t m = 0; m < s; ++m) {
    std::size_t r = m;
    for (std::size_t i = m + 1; i < s; ++i) {
      if (std::fabs(A[i][m]) >= std::fabs(A[r][m])) r = i;
    }
    std::swap(A[m], A[r]);
    // The right-hand side has to follow the row exchange, or the equations would be paired with
    // the wrong values.
    std::swap(b[m], b[r]);
    for (std::size_t i = m + 1; i < s; ++i) {
      // The pivot must not be 0. The callers' bound kMaxMixedOrder keeps out the orders for which
      // the normal matrix is singular.
      const double f = A[i][m] / A[m][m];
      for (std::size_t c = m; c < s; ++c) A[i][c] -= A[m][c] * f;
      b[i] -= f * b[m];
    }
  }
  std::vector<double> x(s);
  // Rows are solved from the last upwards, since row i needs the unknowns after it. The decrement
  // inside the condition lets the unsigned index stop after row 0.
  for (std::size_t i = s; i-- > 0;) {
    double acc = 0.0;
    bool first = true;
    for (std::size_t c = i + 1; c < s; ++c) {
      const double t = A[i][c] * x[c];
      // The sum starts from its first product instead of 0.0 + t, which differs only when t is
      // -0.0. The last row has no products and subtracts 0.0.
      acc = first ? t : acc + t;
      first = false;
    }
    x[i] = (b[i] - acc) / A[i][i];
  }
  return x;
}

// The mixed derivative of total order U in the active variables from a
// least-squares fit of directional derivatives.
PyResultOf<double> mixed_derivative(const Expr& e, std::span<const std::string> names, std::span<const double> point,
                                    std::span<const std::uint64_t> orders, const std::vector<std::size_t>& active,
                                    std::uint64_t U) {
  // The unknowns are all partial derivatives of total order U in the active variables, one per
  // multi-index. This order of the multi-indices fixes the columns of A, the entries of b and the
  // entries of x alike.
  const std::vector<std::vector<std::uint64_t>> alphas = compositions(active.size(), U);
  std::vector<std::uint64_t> wanted;
  for (std::size_t j : active) wanted.push_back(orders[j]);
  const std::size_t s = alphas.size();
  Matrix A(s, std::vector<double>(s, 0.0));
  std::vector<double> b(s, 0.0);
  for (const std::vector<double>& d : fit_directions(active.size())) {
    std::vector<double> full(names.size(), 0.0);
    // Inactive variables keep slope 0, so they are held constant at their coordinates.
    for (std::size_t m = 0; m < active.size(); ++m) full[active[m]] = d[m];
    OV_TRY(double y, directional_derivative(e, names, point, full, U));
    const std::vector<double> row = fit_row(alphas, d, U);
    for (std::size_t a = 0; a < s; ++a) {
      // The normal equations are accumulated one direction at a time: b gains y * row and A gains
      // row * row^T, so the rows need not be stored. Two active variables with U = 2 give 10
      // equations for 3 unknowns.
      b[a] += y * row[a];
      for (std::size_t c = 0; c < s; ++c) A[a][c] += row[a] * row[c];
    }
  }
  const std::vector<double> x = solve_normal(std::move(A), std::move(b));
  for (std::size_t a = 0; a < s; ++a) {
    if (alphas[a] == wanted) return x[a];
  }
  return x[0];  // unreachable: the orders of the active variables are one of the multi-indices
}

// Appends the completions of `prefix` by k entries with sum U. Each push is matched by a pop, so
// the caller gets its prefix back unchanged. k must be at least 1, which compositions ensures.
// With k = 2 and U = 2 the output is (0,2), (1,1), (2,0).
void compose(std::size_t k, std::uint64_t U, std::vector<std::uint64_t>& prefix,
             std::vector<std::vector<std::uint64_t>>& out) {
  if (k == 1) {
    prefix.push_back(U);
    out.push_back(prefix);
    prefix.pop_back();
    return;
  }
  for (std::uint64_t first = 0; first <= U; ++first) {
    prefix.push_back(first);
    compose(k - 1, U - first, prefix, out);
    prefix.pop_back();
  }
}

// One central difference of f at x with step h.
PyResultOf<double> central_difference(const F64Function& f, double x, double h) {
  // The point above x is evaluated first; f may be a script function, so the order of the calls
  // can be visible, and it decides which failure is reported.
  OV_TRY(double fp, f(x + h));
  OV_TRY(double fm, f(x - h));
  return (fp - fm) / (h + h);
}

}  // namespace

std::optional<PyError> check_diff_orders(std::span<const std::uint64_t> orders) {
  // Each order is checked by itself, not the sum; the total of a mixed derivative has its own,
  // much lower bound in diff_at_point.
  for (std::uint64_t o : orders) {
    if (o > kMaxDiffOrder) return err_unsupported("mpmath.diff of an order above 10000");
  }
  return std::nullopt;
}

PyResultOf<double> directional_derivative(const Expr& e, std::span<const std::string> names,
                                          std::span<const double> point, std::span<const double> direction,
                                          std::uint64_t U) {
  auto env = [&](std::string_view name) -> std::optional<ValueSlope> {
    std::optional<std::size_t> i = name_index(names, name);
    if (!i) return std::nullopt;
    return ValueSlope{point[*i], direction[*i]};
  };
  SeriesResult r = series_eval(e, env, U);
  if (!r.ok()) return eval_failure_to_error(r.failure());
  // The series is that of e at point + t * direction, whose coefficient of t^U is the derivative
  // divided by U!. For x**3 at 2 along 1 with U = 2, (2 + t)^3 has 6 at t^2, and 6 * 2! = 12.
  return r.value()[static_cast<std::size_t>(U)] * factorial(U);
}

PyResultOf<double> diff_at_point(const Expr& e, std::span<const std::string> names, std::span<const double> point,
                                 std::span<const std::uint64_t> orders) {
  // The bound is checked before anything is evaluated, so an excessive order is reported ahead of
  // any failure of the expression.
  if (std::optional<PyError> bad = check_diff_orders(orders)) return std::move(*bad);
  std::uint64_t U = 0;
  std::vector<std::size_t> active;
  for (std::size_t j = 0; j < orders.size(); ++j) {
    U += orders[j];
    if (orders[j] != 0) active.push_back(j);
  }
  if (U == 0) return value_at(e, names, point);
  if (active.size() == 1) {
    std::vector<double> axis(names.size(), 0.0);
    // With unit slope on one variable and 0 on the others, the directional derivative is the plain
    // partial derivative, and no fit is needed.
    axis[active[0]] = 1.0;
    return directional_derivative(e, names, point, axis, U);
  }
  if (U > kMaxMixedOrder) return err_unsupported("mpmath.diff of a mixed derivative of order above 6");
  return mixed_derivative(e, names, point, orders, active, U);
}

std::vector<std::vector<std::uint64_t>> compositions(std::size_t k, std::uint64_t U) {
  std::vector<std::vector<std::uint64_t>> out;
  // Without this case, k - 1 in compose would wrap around. There are no tuples for k = 0, even
  // when U is 0.
  if (k == 0) return out;
  std::vector<std::uint64_t> prefix;
  compose(k, U, prefix, out);
  return out;
}

PyResultOf<double> diff_ridders(const F64Function& f, double x) {
  constexpr std::size_t kTableau = 12;
  constexpr double kShrink = 1.4;
  constexpr double kShrink2 = 1.96;  // the square of the step ratio
  // The NaN test keeps the step finite: std::max with NaN as its first argument returns that NaN.
  double h = 0.1 * (std::isnan(x) ? 1.0 : std::max(std::fabs(x), 1.0));
  double T[kTableau][kTableau] = {};
  OV_TRY(T[0][0], central_difference(f, x, h));
  double answer = T[0][0];
  double err = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < kTableau; ++i) {
    h = h / kShrink;
    OV_TRY(T[0][i], central_difference(f, x, h));
    double fac = kShrink2;
    for (std::size_t j = 1; j <= i; ++j) {
      // T[j][i] combines step i with step i - 1 to cancel the next even power of h in the error,
      // with fac = 1.96^j. For x**3 at 1, steps 0.1 and 0.1/1.4 give 3.01 and about 3.0051;
      // (3.0051 * 1.96 - 3.01) / 0.96 is 3 up to rounding.
      T[j][i] = (T[j - 1][i] * fac - T[j - 1][i - 1]) / (fac - 1);
      fac = fac * kShrink2;
      // The error estimate is the larger distance to the two entries this one was built from.
      const double errt = std::max(std::fabs(T[j][i] - T[j - 1][i]), std::fabs(T[j][i] - T[j - 1][i - 1]));
      if (errt <= err) {
        err = errt;
        answer = T[j][i];
      }
    }
    // Once the diagonal moves by twice the best error or more, smaller steps are adding rounding
    // noise rather than accuracy. The best entry so far stays the answer.
    if (std::fabs(T[i][i] - T[i - 1][i - 1]) >= 2 * err) break;
  }
  return answer;
}

}  // namespace ov
