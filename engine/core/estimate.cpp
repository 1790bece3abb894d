/*
 * Judges the size and sign of an expression tree's value even when that value does not fit in a
 * double. The functions recurse over the tree and work in log10, so a product becomes a sum and a
 * power a multiplication. Direct evaluation serves leaves and ordinary functions and is tried
 * first for sums. sign_of relies on estimate_log10 to find which term of an overflowing sum
 * dominates. An empty optional means undetermined, not zero.
 */
#include "engine/core/estimate.h"

#include <cmath>
#include <limits>

namespace ov {
namespace {

constexpr double kLn10 = 2.302585092994046;

using K = ExprNode::Kind;

bool is_exp(const ExprNode& n) { return n.kind == K::Func && n.func == NodeFunc::Exp; }

// The sign of a value that evaluates to a finite, non-zero real number.
std::optional<double> sign_of_value(const ExprNode& node, const Bindings& b) {
  auto v = eval_complex(node, b);
  // Zero is refused as well as complex and non-finite values: it may be an underflow that hides a
  // sign.
  if (!v || v->im != 0 || !std::isfinite(v->re) || v->re == 0) return std::nullopt;
  return v->re > 0 ? 1.0 : -1.0;
}

// The first argument evaluated to a finite real value, for exp and powers.
std::optional<double> real_value(const ExprNode& node, const Bindings& b) {
  auto v = eval_complex(node, b);
  if (!v || !std::isfinite(v->re) || v->im != 0) return std::nullopt;
  return v->re;
}

}  // namespace

std::optional<double> log10_magnitude(const ExprNode& node, const Bindings& b) {
  auto v = eval_complex(node, b);
  if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return std::nullopt;
  double m = std::hypot(v->re, v->im);
  if (m == 0) return std::nullopt;
  return std::log10(m);
}

// Accepts an error of up to half the modulus: 10 with an error of 5 passes, with 6 it does not. A
// computed zero passes only if its error is zero too.
bool is_significant(const ExprNode& node, const Bindings& b) {
  auto v = eval_with_error(node, b);
  if (!v || !std::isfinite(v->re) || !std::isfinite(v->im) || !std::isfinite(v->err)) return false;
  double m = std::hypot(v->re, v->im);
  if (v->err <= 0.5 * m) return true;
  if (m == 0) return v->err == 0;
  return false;
}

std::optional<double> estimate_log10(const ExprNode& node, const Bindings& b) {
  switch (node.kind) {
    case K::Add: {
      if (auto m = log10_magnitude(node, b)) return m;
      std::vector<double> est;
      est.reserve(node.children.size());
      for (const ExprNode& t : node.children) {
        auto e = estimate_log10(t, b);
        if (!e) return std::nullopt;
        est.push_back(*e);
      }
      if (est.empty()) return std::nullopt;
      double top = -std::numeric_limits<double>::infinity();
      for (double e : est) top = std::fmax(top, e);
      double second = -std::numeric_limits<double>::infinity();
      int at_top = 0;
      for (double e : est) {
        if (e == top)
          ++at_top;
        else if (e < top && e > second)
          second = e;
      }
      // One term must lead by more than 17 decades, beyond a double's precision, for the rest to
      // be ignored. Estimates 400 and 380 give 400; 400 and 390, or 400 twice, give none. A lone
      // term passes because second stays at minus infinity.
      if (at_top == 1 && top - second > 17) return top;
      return std::nullopt;
    }
    case K::Mul: {
      double sum = 0;
      for (const ExprNode& f : node.children) {
        auto e = estimate_log10(f, b);
        if (!e) return std::nullopt;
        sum += *e;
      }
      return sum;
    }
    case K::Pow: {
      auto ex = real_value(node.children[1], b);
      if (!ex) return std::nullopt;
      auto base = estimate_log10(node.children[0], b);
      if (!base) return std::nullopt;
      return *ex * *base;
    }
    default:
      if (is_exp(node) && !node.children.empty()) {
        auto x = real_value(node.children.front(), b);
        if (!x) return std::nullopt;
        // log10(e^x) is x / ln 10, so exp(1000) gives about 434.29 although the value itself
        // overflows.
        return *x / kLn10;
      }
      return log10_magnitude(node, b);
  }
}

bool magnitude_is_reliable(const ExprNode& node, const Bindings& b) {
  switch (node.kind) {
    case K::Add: {
      if (is_significant(node, b)) return true;
      if (!estimate_log10(node, b)) return false;
      for (const ExprNode& t : node.children)
        if (!magnitude_is_reliable(t, b)) return false;
      return true;
    }
    case K::Mul:
      for (const ExprNode& f : node.children)
        if (!magnitude_is_reliable(f, b)) return false;
      return true;
    case K::Pow: {
      auto ex = eval_with_error(node.children[1], b);
      if (!ex || !std::isfinite(ex->re) || ex->im != 0 || !std::isfinite(ex->err)) return false;
      if (!magnitude_is_reliable(node.children[0], b)) return false;
      // The exponent's error times the base's decades is the error in decades. It may reach 0.5,
      // or 1e-9 of the estimate once that passes 5e8. A base without an estimate, such as an exact
      // zero, counts as 0 decades.
      double h = estimate_log10(node.children[0], b).value_or(0.0);
      return std::fmax(std::fabs(ex->re * h) * 1e-9, 0.5) >= ex->err * std::fabs(h);
    }
    default:
      if (is_exp(node) && !node.children.empty()) {
        auto x = eval_with_error(node.children.front(), b);
        if (!x || !std::isfinite(x->re) || !std::isfinite(x->err) || x->im != 0) return false;
        return std::fmax(std::fabs(x->re / kLn10) * 1e-9, 0.5) >= x->err / kLn10;
      }
      return is_significant(node, b);
  }
}

std::optional<double> sign_of(const ExprNode& node, const Bindings& b) {
  switch (node.kind) {
    case K::Add: {
      if (auto s = sign_of_value(node, b)) return s;
      auto e = estimate_log10(node, b);
      if (!e) return std::nullopt;
      for (const ExprNode& t : node.children) {
        auto te = estimate_log10(t, b);
        // Exact equality is enough: when the sum cannot be evaluated directly, estimate_log10
        // returns the dominant term's own estimate unchanged.
        if (te && *te == *e) return sign_of(t, b);
      }
      return std::nullopt;
    }
    case K::Mul: {
      double s = 1.0;
      for (const ExprNode& f : node.children) {
        auto fs = sign_of(f, b);
        if (!fs) return std::nullopt;
        s *= *fs;
      }
      return s;
    }
    case K::Pow: {
      auto s = sign_of(node.children[0], b);
      if (!s) return std::nullopt;
      if (*s > 0) return 1.0;
      auto ex = eval_complex(node.children[1], b);
      if (!ex || ex->im != 0 || !std::isfinite(ex->re) || ex->re != std::trunc(ex->re))
        return std::nullopt;
      // Parity decides for a negative base: (-2)^3 leaves remainder 1 and gives -1, (-2)^4 gives
      // +1.
      return std::fmod(ex->re, 2.0) == 0 ? 1.0 : -1.0;
    }
    default:
      // The argument is not evaluated, so exp(-1000), which underflows to 0, still has a sign.
      if (is_exp(node)) return 1.0;
      return sign_of_value(node, b);
  }
}

bool contains_log1p(const ExprNode& node) {
  if (node.kind == K::Func && node.func == NodeFunc::Log1p) return true;
  for (const ExprNode& c : node.children)
    if (contains_log1p(c)) return true;
  return false;
}

}  // namespace ov
