/*
 * Reads expression trees from JSON and evaluates them over complex numbers, either as a plain
 * value or as a value with an estimate of its rounding error. The reader checks list lengths
 * before it builds a node, and the evaluators rely on that when they index a power's two children.
 * Symbols stay as names until evaluation, when they are looked up in the Bindings. Both evaluators
 * recurse and hand the first failure straight up. The error evaluator combines its children's
 * errors for sums, products and powers, and takes function values from the plain evaluator.
 */
#include "engine/core/formula.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace ov {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEps = 2.220446049250313e-16;        // 2^-52
constexpr double kHalfUlp = 4.440892098500626e-16;    // 2^-51
// Serves as the floor for divisors in propagated_error: with an argument error of 0 at a singular
// point, 0 / kMinNormal is 0 where 0 / 0 would be NaN.
constexpr double kMinNormal = 2.2250738585072014e-308;  // 2^-1022
constexpr double kPi = std::numbers::pi;

struct FuncName {
  std::string_view name;
  NodeFunc func;
};
const FuncName kFuncNames[] = {
    {"sin", NodeFunc::Sin},     {"cos", NodeFunc::Cos},     {"tan", NodeFunc::Tan},
    {"asin", NodeFunc::Asin},   {"acos", NodeFunc::Acos},   {"atan", NodeFunc::Atan},
    {"exp", NodeFunc::Exp},     {"expm1", NodeFunc::Expm1}, {"log", NodeFunc::Log},
    {"log1p", NodeFunc::Log1p}, {"Abs", NodeFunc::Abs},     {"sinh", NodeFunc::Sinh},
    {"cosh", NodeFunc::Cosh},   {"tanh", NodeFunc::Tanh},   {"LambertW", NodeFunc::LambertW0},
};

// A ratio or complex part: the number when it reads as a finite double.
double part_or(const Json& v, double fallback) {
  if (v.is_number()) {
    auto d = v.to_double();
    if (d && std::isfinite(*d)) return *d;
  }
  return fallback;
}

// Shortest round-trip digits without an exponent: "2", "-0.5".
std::string plain_decimal(double x) {
  // Fixed notation of a double stays under 330 characters, sign included, so 400 always suffice.
  // to_chars writes no terminating null, hence the string is built from r.ptr.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

double modulus(Cplx z) { return std::hypot(z.re, z.im); }

Cplx mul_step(Cplx x, Cplx y) {
  // Real factors skip the cross terms, which would spoil an infinite value: infinity times 2 would
  // get the imaginary part infinity * 0, a NaN.
  if (x.im == 0 && y.im == 0) return {x.re * y.re, 0.0};
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

Cplx c_div(Cplx x, Cplx y) {
  if (y.im == 0) return {x.re / y.re, x.im / y.re};
  double d = y.re * y.re + y.im * y.im;
  return {(x.re * y.re + x.im * y.im) / d, (x.im * y.re - x.re * y.im) / d};
}

// The square root of 1 - z^2, shared by asin and acos.
Cplx asin_root(Cplx z) {
  Cplx w;
  if (z.im == 0) {
    w = {1 - z.re * z.re, 0.0};
  } else {
    Cplx sq{z.re * z.re - z.im * z.im, z.re * z.im + z.im * z.re};
    w = {1 - sq.re, 0 - sq.im};
  }
  return c_pow(w, {0.5, 0.0});
}

// Evaluates only the first argument and dispatches on the function; LambertW's second child, the
// branch, is already encoded in func. Log of a power is handled before the argument is evaluated
// as a whole.
Fallible<Cplx> eval_func(const ExprNode& node, const Bindings& b) {
  if (node.children.empty()) return fail("a function without an argument");
  const ExprNode& arg = node.children.front();
  if (node.func == NodeFunc::Log && arg.kind == ExprNode::Kind::Pow) {
    auto base = eval_complex(arg.children[0], b);
    if (!base) return base;
    auto ex = eval_complex(arg.children[1], b);
    if (!ex) return ex;
    // log(x^y) is computed as y * log(x), so log(10^400) gives about 921.03 though the power
    // overflows. The identity needs a positive base: log((-1)^2) is 0, while 2 * log(-1) would be
    // 2 pi i.
    if (base->im == 0 && base->re > 0 && ex->im == 0) return Cplx{ex->re * std::log(base->re), 0.0};
    return c_log(c_pow(*base, *ex));
  }
  auto zr = eval_complex(arg, b);
  if (!zr) return zr;
  Cplx z = *zr;
  switch (node.func) {
    case NodeFunc::Sin: return c_sin(z);
    case NodeFunc::Cos: return c_cos(z);
    case NodeFunc::Tan: return c_div(c_sin(z), c_cos(z));
    case NodeFunc::Asin: return c_asin(z);
    case NodeFunc::Acos: return c_acos(z);
    case NodeFunc::Atan:
      if (z.im == 0) return Cplx{std::atan(z.re), 0.0};
      return fail("complex atan");
    case NodeFunc::Exp: return c_exp(z);
    case NodeFunc::Expm1:
      // expm1 keeps small arguments that exp(x) - 1 loses: at 1e-20 it returns 1e-20 instead of 0.
      // Log1p below does the same for 1 + x.
      if (z.im == 0) return Cplx{std::expm1(z.re), 0.0};
      {
        Cplx e = c_exp(z);
        return Cplx{e.re - 1, e.im};
      }
    case NodeFunc::Log: return c_log(z);
    case NodeFunc::Log1p:
      if (z.re > -1 && z.im == 0) return Cplx{std::log1p(z.re), 0.0};
      return c_log({1 + z.re, z.im});
    case NodeFunc::Abs: return Cplx{std::hypot(z.re, z.im), 0.0};
    case NodeFunc::Sinh: return Cplx{std::sinh(z.re), 0.0};
    case NodeFunc::Cosh: return Cplx{std::cosh(z.re), 0.0};
    case NodeFunc::Tanh: return Cplx{std::tanh(z.re), 0.0};
    case NodeFunc::LambertW0:
    case NodeFunc::LambertWm1: {
      // A small imaginary part is taken as rounding residue and dropped. The limit scales with the
      // real part: at 200 it is 2e-10, and for sizes below 1 it is 1e-12.
      if (std::fabs(z.im) > std::fmax(std::fabs(z.re), 1.0) * 1e-12)
        return fail("LambertW of a complex number");
      auto w = lambert_w(z.re, node.func == NodeFunc::LambertWm1);
      if (!w) return w.failure();
      return Cplx{*w, 0.0};
    }
  }
  return fail("unknown function");
}

}  // namespace

ExprNode ExprNode::num(double x) {
  ExprNode n;
  n.kind = Kind::Num;
  n.a = x;
  return n;
}
ExprNode ExprNode::ratio(double num, double den) {
  ExprNode n;
  n.kind = Kind::Ratio;
  n.a = num;
  n.b = den;
  return n;
}
ExprNode ExprNode::complex(double re, double im) {
  ExprNode n;
  n.kind = Kind::Complex;
  n.a = re;
  n.b = im;
  return n;
}
ExprNode ExprNode::sym(std::string name) {
  ExprNode n;
  n.kind = Kind::Sym;
  n.name = std::move(name);
  return n;
}
ExprNode ExprNode::add(std::vector<ExprNode> terms) {
  ExprNode n;
  n.kind = Kind::Add;
  n.children = std::move(terms);
  return n;
}
ExprNode ExprNode::mul(std::vector<ExprNode> factors) {
  ExprNode n;
  n.kind = Kind::Mul;
  n.children = std::move(factors);
  return n;
}
// Builds exactly two children, base then exponent. The evaluators index children[0] and
// children[1] unchecked, so a Pow node made another way must keep this shape.
ExprNode ExprNode::pow(ExprNode base, ExprNode exponent) {
  ExprNode n;
  n.kind = Kind::Pow;
  n.children.reserve(2);
  n.children.push_back(std::move(base));
  n.children.push_back(std::move(exponent));
  return n;
}
ExprNode ExprNode::call(NodeFunc f, std::vector<ExprNode> args) {
  ExprNode n;
  n.kind = Kind::Func;
  n.func = f;
  n.children = std::move(args);
  return n;
}

// ---------------------------------------------------------------------------
// Reading

Fallible<std::vector<ExprNode>> read_node_list(const Json& v) {
  // An empty array is a valid list: an empty sum evaluates to 0 and an empty product to 1. One bad
  // element fails the whole list.
  if (!v.is_array()) return fail("bad list");
  std::vector<ExprNode> out;
  out.reserve(v.items().size());
  for (const Json& item : v.items()) {
    auto n = read_expression_node(item);
    if (!n) return n.failure();
    out.push_back(std::move(n).value());
  }
  return out;
}

// Tests the members in a fixed order and the first match decides, so {"n": 2, "s": "x"} reads as
// the number 2. A "k" that is not a string or a "q" that is not an array falls through to the
// later tests instead of failing.
Fallible<ExprNode> read_expression_node(const Json& v) {
  if (!v.is_object()) return fail("an expression node must be an object");
  if (const Json* n = v.find_last("n")) {
    std::optional<double> d = n->is_number() ? n->to_double() : std::nullopt;
    if (!d || !std::isfinite(*d)) return fail("bad number");
    return ExprNode::num(*d);
  }
  if (const Json* k = v.find_last("k"); k && k->is_string()) {
    const std::string& name = k->as_string();
    if (name == "e") return ExprNode::num(2.718281828459045);
    if (name == "pi") return ExprNode::num(kPi);
    return fail("unknown constant " + name);
  }
  if (const Json* q = v.find_last("q"); q && q->is_array()) {
    const auto& items = q->items();
    if (items.size() < 2) return fail("a ratio needs two elements");
    return ExprNode::ratio(part_or(items[0], 0.0), part_or(items[1], 1.0));
  }
  if (const Json* c = v.find_last("c")) {
    if (!c->is_array()) return fail("bad complex");
    const auto& items = c->items();
    if (items.size() < 2) return fail("a complex constant needs two elements");
    return ExprNode::complex(part_or(items[0], 0.0), part_or(items[1], 0.0));
  }
  if (const Json* s = v.find_last("s")) {
    if (!s->is_string()) return fail("bad symbol");
    return ExprNode::sym(s->as_string());
  }
  if (const Json* terms = v.find_last("+")) {
    auto list = read_node_list(*terms);
    if (!list) return list.failure();
    return ExprNode::add(std::move(list).value());
  }
  if (const Json* factors = v.find_last("*")) {
    auto list = read_node_list(*factors);
    if (!list) return list.failure();
    return ExprNode::mul(std::move(list).value());
  }
  if (const Json* power = v.find_last("^")) {
    auto list = read_node_list(*power);
    if (!list) return list.failure();
    auto& nodes = *list;
    if (nodes.size() < 2) return fail("bad power");
    ExprNode exponent = std::move(nodes.back());
    nodes.pop_back();
    return ExprNode::pow(std::move(nodes.back()), std::move(exponent));
  }
  const Json* f = v.find_last("f");
  const Json* a = v.find_last("a");
  if (f && a) {
    std::string name = f->is_string() ? f->as_string() : std::string();
    if (name == "LambertW") {
      if (!a->is_array() || a->items().empty() || a->items().size() > 2)
        return fail("bad LambertW arguments");
      NodeFunc kind = NodeFunc::LambertW0;
      if (a->items().size() == 2) {
        // The branch must be a literal number node, because it selects the NodeFunc while reading:
        // [x] and [x, {"n": 0}] give LambertW0, [x, {"n": -1}] gives LambertWm1.
        const Json* branch = a->items()[1].find_last("n");
        if (!branch || !branch->is_number()) return fail("bad LambertW branch");
        // NaN stands for an unreadable number; it equals neither -1 nor 0 and so ends in the
        // unsupported-branch failure.
        double d = branch->to_double().value_or(kNaN);
        if (d == -1.0)
          kind = NodeFunc::LambertWm1;
        else if (d != 0.0)
          return fail("unsupported LambertW branch " + plain_decimal(d));
      }
      auto args = read_node_list(*a);
      if (!args) return args.failure();
      return ExprNode::call(kind, std::move(args).value());
    }
    for (const FuncName& fn : kFuncNames) {
      if (fn.name != name) continue;
      auto args = read_node_list(*a);
      if (!args) return args.failure();
      if (args->empty()) return fail("function " + name + " needs an argument");
      return ExprNode::call(fn.func, std::move(args).value());
    }
    return fail("unsupported function " + name);
  }
  return fail("unknown expression node");
}

// ---------------------------------------------------------------------------
// Complex functions

Cplx c_log(Cplx z) {
  if (z.re > 0 && z.im == 0) return {std::log(z.re), 0.0};
  return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

Cplx c_exp(Cplx z) {
  if (z.im == 0) return {std::exp(z.re), 0.0};
  double e = std::exp(z.re);
  return {e * std::cos(z.im), e * std::sin(z.im)};
}

Cplx c_sin(Cplx z) {
  if (z.im == 0) return {std::sin(z.re), 0.0};
  return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

Cplx c_cos(Cplx z) {
  if (z.im == 0) return {std::cos(z.re), 0.0};
  return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
}

// Returns the principal value of z^w. The cases run from real to general, and their order matters:
// integer exponents go to std::pow first, so (-2)^3 is exactly real and 0^0 is 1. What remains
// goes through exp(w * log z).
Cplx c_pow(Cplx z, Cplx w) {
  const double a = z.re, b = z.im, c = w.re, d = w.im;
  if (b == 0 && d == 0 && (a > 0 || c == std::trunc(c))) return {std::pow(a, c), 0.0};
  // With integers already handled, this covers fractional powers of zero: 0^0.5 is 0 and 0^-0.5 is
  // infinity.
  if (b == 0 && d == 0 && a == 0) return {c > 0 ? 0.0 : kInf, 0.0};
  if (b == 0 && a == 0 && d != 0) return {c > 0 ? 0.0 : kNaN, 0.0};
  Cplx lt = c_log(z);
  const double L = lt.re, T = lt.im;
  if (d == 0 && T == 0) return {std::exp(c * L), 0.0};
  // With log z = L + iT, the modulus is exp(cL - dT) and the angle dL + cT. For (-8)^0.5, T is pi,
  // so r is about 2.828 and theta pi/2: the result is about 2.828i.
  double r = std::exp(c * L - d * T);
  double theta = L * d + c * T;
  // An infinite r times sin(0) would make the imaginary part NaN.
  if (theta == 0) return {r, 0.0};
  return {r * std::cos(theta), r * std::sin(theta)};
}

Cplx c_asin(Cplx z) {
  if (z.im == 0 && std::fabs(z.re) <= 1) return {std::asin(z.re), 0.0};
  Cplx s = asin_root(z);
  // Adds iz to the root and takes the logarithm; asin z is -i times that. For z = 2 the root is
  // about 1.732i, the sum 3.732i and its log 1.317 + i pi/2, so the result is about pi/2 - 1.317i.
  // c_acos uses the same logarithm and subtracts from pi/2.
  Cplx lt = c_log({s.re - z.im, s.im + z.re});
  return {lt.im, -lt.re};
}

Cplx c_acos(Cplx z) {
  if (z.im == 0 && std::fabs(z.re) <= 1) return {std::acos(z.re), 0.0};
  Cplx s = asin_root(z);
  Cplx lt = c_log({s.re - z.im, s.im + z.re});
  return {kPi / 2 - lt.im, lt.re};
}

// ---------------------------------------------------------------------------
// Evaluation

Fallible<Cplx> eval_complex(const ExprNode& node, const Bindings& b) {
  using K = ExprNode::Kind;
  // Failures come from a missing symbol or from a function that cannot take its argument. Overflow
  // and division by zero are not failures: infinities and NaN come back as values, and callers
  // must test for them as estimate.cpp does.
  switch (node.kind) {
    case K::Num: return Cplx{node.a, 0.0};
    case K::Ratio: return Cplx{node.a / node.b, 0.0};
    case K::Complex: return Cplx{node.a, node.b};
    case K::Sym: {
      auto it = b.find(std::string_view(node.name));
      if (it == b.end()) return fail("no value for " + node.name);
      return Cplx{it->second, 0.0};
    }
    case K::Add: {
      Cplx sum{0.0, 0.0};
      for (const ExprNode& t : node.children) {
        auto v = eval_complex(t, b);
        if (!v) return v;
        sum.re += v->re;
        sum.im += v->im;
      }
      return sum;
    }
    case K::Mul: {
      Cplx p{1.0, 0.0};
      for (const ExprNode& f : node.children) {
        auto v = eval_complex(f, b);
        if (!v) return v;
        p = mul_step(p, *v);
      }
      return p;
    }
    case K::Pow: {
      const ExprNode& base = node.children[0];
      const ExprNode& ex = node.children[1];
      // A third has no exact double, so pow(64, 1.0 / 3) can miss 4 while cbrt gives it. Only a
      // Ratio node of exactly 1/3 or -1/3 takes this path.
      if (ex.kind == K::Ratio && ex.b == 3 && (ex.a == 1 || ex.a == -1)) {
        auto bv = eval_complex(base, b);
        if (!bv) return bv;
        if (bv->im == 0 && bv->re >= 0) {
          double r = std::cbrt(bv->re);
          return Cplx{ex.a == 1 ? r : 1 / r, 0.0};
        }
        // A negative base gets the principal root, not the real one: (-8)^(1/3) is about 1 +
        // 1.732i, not -2.
        return c_pow(*bv, {ex.a / 3, 0.0});
      }
      auto bv = eval_complex(base, b);
      if (!bv) return bv;
      auto ev = eval_complex(ex, b);
      if (!ev) return ev;
      return c_pow(*bv, *ev);
    }
    case K::Func:
      return eval_func(node, b);
  }
  return fail("unknown expression node");
}

namespace {

Fallible<Approx> sum_with_error(const ExprNode& node, const Bindings& b) {
  // mods sums the sizes before cancellation, which sets the rounding error of the additions. For
  // 1e16 - 1e16 the terms carry about 4.4 and the additions add 4.4, so the result is 0 with an
  // error near 8.9.
  double re = 0, im = 0, errs = 0, mods = 0;
  for (const ExprNode& t : node.children) {
    auto v = eval_with_error(t, b);
    if (!v) return v;
    re += v->re;
    im += v->im;
    errs += v->err;
    mods += std::hypot(v->re, v->im);
  }
  return Approx{re, im, errs + kEps * mods};
}

// The relative errors of the factors add up; a factor of modulus zero (or
// NaN) adds its absolute error times the other factors' moduli.
Fallible<Approx> product_with_error(const ExprNode& node, const Bindings& b) {
  if (node.children.empty()) return Approx{1.0, 0.0, kEps};
  std::vector<Approx> fs;
  fs.reserve(node.children.size());
  for (const ExprNode& f : node.children) {
    auto v = eval_with_error(f, b);
    if (!v) return v;
    fs.push_back(*v);
  }
  Cplx p{1.0, 0.0};
  for (const Approx& f : fs) p = mul_step(p, {f.re, f.im});
  double pm = modulus(p);
  // Starts at one rounding error for the multiplication itself. Factors 2 with error 0.02 and 5
  // with error 0.1 add 0.01 + 0.02, an error of about 0.3 on 10.
  double rel = kEps;
  double absolute = 0;
  for (std::size_t i = 0; i < fs.size(); ++i) {
    double m = std::hypot(fs[i].re, fs[i].im);
    if (m > 0) {
      rel += fs[i].err / m;
    } else {  // zero or NaN
      // A relative error would divide by zero here. A factor 0 with error 0.1 beside a factor 5
      // contributes 0.5.
      double others = 1;
      for (std::size_t j = 0; j < fs.size(); ++j)
        if (j != i) others *= std::hypot(fs[j].re, fs[j].im);
      absolute += fs[i].err * others;
    }
  }
  return Approx{p.re, p.im, pm * rel + absolute};
}

Fallible<Approx> power_with_error(const ExprNode& node, const Bindings& b) {
  auto bv = eval_with_error(node.children[0], b);
  if (!bv) return bv;
  auto ev = eval_with_error(node.children[1], b);
  if (!ev) return ev;
  Cplx z1{bv->re, bv->im};
  Cplx t{ev->re, ev->im};
  double h = bv->err, H = ev->err;
  Cplx p = c_pow(z1, t);
  double zm = modulus(z1);
  // If the base's error reaches zero, a negative power has no bound, so the error is infinite.
  if (t.re < 0 && zm <= h) return Approx{p.re, p.im, kInf};
  double pm = modulus(p);
  double err = pm * kEps;
  // The relative error is the exponent's error times |ln z| plus the base's relative error times
  // |t|. For 10 with error 0.1, squared, that part is 100 * 0.1 * 2 / 10 = 2. A zero base has no
  // logarithm, so its own error is raised to the power instead.
  if (zm > 0)
    err += pm * (H * std::fabs(std::log(zm)) + h * modulus(t) / zm);
  else if (zm == 0 && h > 0)
    err += std::pow(h, std::fmax(t.re, 0.0));
  return Approx{p.re, p.im, err};
}

// The error that a function passes on from an argument error d, given the
// argument m and the function's value f.
double propagated_error(NodeFunc func, const Approx& m, Cplx f) {
  const double d = m.err;
  const double fm = modulus(f);
  const double mre = m.re;
  // The cases scale d by the size of the derivative or a bound on it, to first order. Some use the
  // value already at hand: tan' is f^2 + 1, exp' is f.
  switch (func) {
    case NodeFunc::Tan: return d * (fm * fm + 1);
    case NodeFunc::Atan: return d / (mre * mre + 1);
    case NodeFunc::Exp: return d * fm;
    case NodeFunc::Expm1: return d * std::fmax(fm + 1, std::exp(mre));
    case NodeFunc::Log: return d / std::hypot(m.re, m.im);
    case NodeFunc::Log1p: return d / std::fmax(std::fabs(mre + 1), kMinNormal);
    case NodeFunc::Asin:
    case NodeFunc::Acos: {
      // The derivative grows without limit near 1 and -1, but the actual change does not: acos(1 -
      // d) is about sqrt(2d), so an error of 1e-16 costs at most about 1.4e-8.
      double r = d / std::fmax(std::sqrt(std::fabs(1 - mre * mre)), kMinNormal);
      return std::fmin(r, std::sqrt(2 * d));
    }
    case NodeFunc::LambertW0:
    case NodeFunc::LambertWm1: {
      // W' is 1 / ((W + 1) e^W), which blows up where the branches meet at W = -1. There W moves
      // like sqrt(2 e d), and the constant is 2e. f.re already carries the branch, so one formula
      // serves both.
      double r = d / std::fmax(std::fabs((f.re + 1) * std::exp(f.re)), kMinNormal);
      return std::fmin(r, std::sqrt(5.43656365691809 * d));
    }
    case NodeFunc::Sinh:
    case NodeFunc::Cosh: return d * std::cosh(mre);
    case NodeFunc::Sin:
    case NodeFunc::Cos:
    case NodeFunc::Abs:
    case NodeFunc::Tanh: return d;
  }
  return d;
}

Fallible<Approx> function_with_error(const ExprNode& node, const Bindings& b) {
  if (node.children.empty()) return fail("a function without an argument");
  auto mv = eval_with_error(node.children.front(), b);
  if (!mv) return mv;
  auto fv = eval_complex(node, b);
  if (!fv) return fv.failure();
  const Cplx f = *fv;
  const double s = propagated_error(node.func, *mv, f);
  return Approx{f.re, f.im, s + modulus(f) * kHalfUlp};
}

}  // namespace

// Leaves, bound symbols included, are charged one relative rounding error of kEps, so 3 starts
// with about 6.7e-16 and 0 with none. The error covers arithmetic only, not any uncertainty of the
// inputs.
Fallible<Approx> eval_with_error(const ExprNode& node, const Bindings& b) {
  using K = ExprNode::Kind;
  switch (node.kind) {
    case K::Num: return Approx{node.a, 0.0, std::fabs(node.a) * kEps};
    case K::Ratio: {
      double v = node.a / node.b;
      return Approx{v, 0.0, std::fabs(v) * kEps};
    }
    case K::Complex: return Approx{node.a, node.b, std::hypot(node.a, node.b) * kEps};
    case K::Sym: {
      auto it = b.find(std::string_view(node.name));
      if (it == b.end()) return fail("no value for " + node.name);
      return Approx{it->second, 0.0, std::fabs(it->second) * kEps};
    }
    case K::Add: return sum_with_error(node, b);
    case K::Mul: return product_with_error(node, b);
    case K::Pow: return power_with_error(node, b);
    case K::Func: return function_with_error(node, b);
  }
  return fail("unknown expression node");
}

// ---------------------------------------------------------------------------
// Lambert W

Fallible<double> lambert_w(double x, bool lower) {
  // Solves w * e^w = x for w, on the branch with w <= -1 when lower is set and on the one with w
  // >= -1 otherwise. A starting guess chosen by region is refined by iteration and accepted only
  // after a convergence or residual test.
  if (std::isnan(x)) return fail("LambertW of NaN");
  constexpr double e_hi = 2.718281828459045;
  constexpr double e_lo = 1.4456468917292502e-16;
  // b is e * x + 1, zero where the branches meet. The product nearly cancels the 1 there, so e is
  // split in two parts to keep digits that one double would lose.
  double b = e_hi * x + 1 + e_lo * x;
  if (b < 0) {
    if (b >= -1.7763568394002505e-15) return -1.0;
    return fail("LambertW below -1/e has no real value");
  }
  // Must come before the x == 0 test, which would otherwise return the upper branch's 0.
  if (lower && x >= 0) return fail("the lower branch of LambertW is real only for -1/e <= x < 0");
  if (x == 0) return 0.0;
  if (x == kInf) return kInf;
  // The series runs in powers of sqrt(2b), and the sign of q picks the branch. For x = -0.36, p is
  // about 0.207, giving about -0.806 on the upper branch and -1.223 on the lower.
  const double p = std::sqrt(2 * b);
  const double q = lower ? -p : p;
  const double series = -1 + q - q * q / 3 + (11.0 / 72.0) * q * q * q - (43.0 / 540.0) * q * q * q * q;
  // The omitted terms are of order p^5, below 1e-15 here, while the iteration would divide by a w
  // + 1 close to 0.
  if (p < 0.001) return series;
  double w;
  if (p < 0.5) {
    w = series;
  } else if (!lower) {
    if (x < 3) {
      w = std::log(1 + x);
    } else {
      double l1 = std::log(x), l2 = std::log(l1);
      w = l1 - l2 + l2 / l1;
    }
  } else {
    // p >= 0.5 keeps x above about -0.322, so l1 is negative and log(-l1) is defined. For x = -0.1
    // the guess is about -3.50, near the root -3.577.
    double l1 = std::log(-x), l2 = std::log(-l1);
    w = l1 - l2 + l2 / l1;
  }
  for (int step = 0; step < 64; ++step) {
    double ew = std::exp(w);
    double f = w * ew - x;
    // Halley's step: the slope of w * e^w - x, corrected by its curvature. A zero or non-finite D
    // leaves the loop for the residual test below instead of failing at once.
    double D = ew * (w + 1) - (w + 2) * f / (2 * (w + 1));
    if (D == 0 || !std::isfinite(D)) break;
    double delta = f / D;
    w = w - delta;
    if ((std::fabs(w) + 1) * 8.881784197001252e-16 >= std::fabs(delta)) return w;  // 2^-50
  }
  // Accepts a w that never met the step limit if w * e^w still matches x to 1e-13 relative; the
  // 1e-300 floor keeps the tolerance above zero for tiny x.
  if (std::isfinite(w) && std::fabs(w * std::exp(w) - x) <= std::fmax(std::fabs(x), 1e-300) * 1e-13)
    return w;
  return fail("LambertW did not converge");
}

}  // namespace ov
