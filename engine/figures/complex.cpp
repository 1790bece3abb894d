/*
 * Reads complex numbers out of JSON, writes them as text and orders sample indices from coarse to
 * fine. The three functions share no state, and unusable JSON yields an empty optional rather than
 * an error.
 */
#include "engine/figures/complex.h"

#include <cmath>
#include <deque>
#include <utility>

#include "engine/base/num.h"

namespace ov::fig {

namespace {

std::optional<double> finite_number(const Json* v) {
  // A null pointer is accepted here, so the result of find() can be passed in unchecked.
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const std::optional<double> x = v->to_double();
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

}  // namespace

std::optional<std::complex<double>> read_complex(const Json& value) {
  if (value.is_number()) {
    const std::optional<double> x = finite_number(&value);
    if (!x) return std::nullopt;
    return std::complex<double>(*x, 0.0);
  }
  if (value.is_object()) {
    const std::optional<double> re = finite_number(value.find("re"));
    const std::optional<double> im = finite_number(value.find("im"));
    if (!re || !im) return std::nullopt;
    return std::complex<double>(*re, *im);
  }
  return std::nullopt;
}

std::string complex_text(double re, double im) {
  if (im == 0) return format_number(re, 4);
  std::string out = format_number(re, 4);
  out += im < 0 ? " - " : " + ";
  out += format_number(std::fabs(im), 4);
  out += 'i';
  return out;
}

std::vector<std::size_t> bisection_order(std::size_t n) {
  std::vector<std::size_t> order;
  // Returning early for zero also keeps n - 1 below from wrapping around.
  if (n == 0) return order;
  order.reserve(n);
  order.push_back(0);
  if (n > 1) order.push_back(n - 1);
  std::deque<std::pair<std::size_t, std::size_t>> queue;
  queue.emplace_back(0, n - 1);
  while (!queue.empty()) {
    const auto [lo, hi] = queue.front();
    queue.pop_front();
    const std::size_t mid = lo + (hi - lo) / 2;
    // Neighbouring indices give mid == lo, which ends that branch. For n = 5 the order is 0, 4, 2,
    // 1, 3.
    if (mid != lo && mid != hi) {
      order.push_back(mid);
      queue.emplace_back(lo, mid);
      queue.emplace_back(mid, hi);
    }
  }
  return order;
}

}  // namespace ov::fig
