// bench-deps: ov_script
// Cost of the canonical builders and of structural equality: a sum of 1,000
// distinct terms, a product of 1,000 factors, and expr_eq of two equal
// 10,000-node trees that share no node (the comparison visits every node).
// Then the algebra built on them: expand((x + y + 1)**20), the antiderivative
// of (x + 1)**64, the square-free factors of (x + 1)**50 * (x - 2)**30, and
// the numeric evaluation of a 10,000-node tree (time per node). Then the
// power series behind "taylor" of exp(sin(x)) to order 100, a 50-node
// expression at 136 bits against the same in double precision, and a mixed
// derivative of order 6 in two variables at a point. Then the reader on a
// 300-character text near its size limit, and Expr + Expr through the
// runtime's addition.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/unicode.h"
#include "engine/mp/expr_eval.h"
#include "engine/script/arith.h"
#include "engine/sym/builders.h"
#include "engine/sym/derivative.h"
#include "engine/sym/eval.h"
#include "engine/sym/expand.h"
#include "engine/sym/functions.h"
#include "engine/sym/integrate.h"
#include "engine/sym/poly.h"
#include "engine/sym/powers.h"
#include "engine/script/reader.h"
#include "engine/sym/series.h"

using namespace ov;

namespace {

Expr indexed_symbol(int i) { return Expr::symbol("x" + std::to_string(i)); }

// (i + 2) * x_i for i < n: n distinct terms, each a two-factor product.
std::vector<Expr> distinct_terms(int n) {
  std::vector<Expr> terms;
  for (int i = 0; i < n; ++i) terms.push_back(Expr::make_mul({Expr::integer(i + 2), indexed_symbol(i)}));
  return terms;
}

// x_i**2 for i < n: n factors with distinct bases.
std::vector<Expr> distinct_factors(int n) {
  std::vector<Expr> factors;
  for (int i = 0; i < n; ++i) factors.push_back(Expr::make_pow(indexed_symbol(i), Expr::integer(2)));
  return factors;
}

std::size_t node_count(const Expr& e) {
  std::size_t n = 1;
  if (e.kind() == ExprKind::Add || e.kind() == ExprKind::Mul || e.kind() == ExprKind::Pow ||
      e.kind() == ExprKind::Func)
    for (const Expr& c : e.args()) n += node_count(c);
  return n;
}

// The sum of (i + 2) * x_i**2 for i < 2000: 5 nodes a term and the sum,
// 10,001 nodes, built afresh on each call.
Expr ten_thousand_nodes() {
  std::vector<Expr> terms;
  for (int i = 0; i < 2000; ++i)
    terms.push_back(expr_product({Expr::integer(i + 2), expr_pow(indexed_symbol(i), Expr::integer(2))}));
  return expr_sum(std::move(terms));
}

void BM_SumOfDistinctTerms(benchmark::State& state) {
  std::vector<Expr> terms = distinct_terms(1000);
  for (auto _ : state) benchmark::DoNotOptimize(expr_sum(terms));
}

void BM_ProductOfFactors(benchmark::State& state) {
  std::vector<Expr> factors = distinct_factors(1000);
  for (auto _ : state) benchmark::DoNotOptimize(expr_product(factors));
}

void BM_EqualTreesSharingNothing(benchmark::State& state) {
  Expr a = ten_thousand_nodes(), b = ten_thousand_nodes();
  state.counters["nodes"] = static_cast<double>(node_count(a));
  for (auto _ : state) benchmark::DoNotOptimize(expr_eq(a, b));
}

Expr x_plus(long c) { return expr_sum({Expr::symbol("x"), Expr::integer(c)}); }

void BM_ExpandTrinomialPower(benchmark::State& state) {
  Expr e = expr_pow(expr_sum({Expr::symbol("x"), Expr::symbol("y"), Expr::integer(1)}), Expr::integer(20));
  for (auto _ : state) benchmark::DoNotOptimize(expr_expand(e));
}

void BM_AntiderivativeOfPower(benchmark::State& state) {
  Expr e = expr_pow(x_plus(1), Expr::integer(64));
  for (auto _ : state) benchmark::DoNotOptimize(antiderivative(e, "x"));
}

void BM_SquareFreeList(benchmark::State& state) {
  Poly a = poly_from_coeffs({1, 1}, "x"), b = poly_from_coeffs({-2, 1}, "x");
  Poly p = poly_mul(poly_pow(a, 50), poly_pow(b, 30));
  for (auto _ : state) benchmark::DoNotOptimize(poly_sqf_list(p));
}

// The sum of (i + 2) * x_i**2 with every x_i bound to 0.5.
void BM_EvalPerNode(benchmark::State& state) {
  Expr e = ten_thousand_nodes();
  auto env = [](std::string_view) -> std::optional<double> { return 0.5; };
  const double nodes = static_cast<double>(node_count(e));
  for (auto _ : state) benchmark::DoNotOptimize(expr_eval_f64(e, env).value());
  state.counters["ns_per_node"] =
      benchmark::Counter(nodes * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The series of exp(sin(x)) at 0 to order 100, as "taylor" evaluates it.
void BM_TaylorExpSin(benchmark::State& state) {
  const Expr e = expr_apply_function(FuncKind::exp, expr_apply_function(FuncKind::sin, Expr::symbol("x")));
  auto line = [](std::string_view) -> std::optional<ValueSlope> { return ValueSlope{0.0, 1.0}; };
  for (auto _ : state) benchmark::DoNotOptimize(series_eval(e, line, 100).ok());
}

// x + the sum of (i + 2) * f_i(x)**2 over eight functions: 50 nodes.
Expr fifty_nodes() {
  const FuncKind kinds[] = {FuncKind::sin,  FuncKind::cos,  FuncKind::tan,  FuncKind::atan,
                            FuncKind::exp,  FuncKind::sinh, FuncKind::cosh, FuncKind::tanh};
  const Expr x = Expr::symbol("x");
  std::vector<Expr> terms = {x};
  for (int i = 0; i < 8; ++i) {
    terms.push_back(
        expr_product({Expr::integer(i + 2), expr_pow(expr_apply_function(kinds[i], x), Expr::integer(2))}));
  }
  return expr_sum(std::move(terms));
}

void BM_EvalMpf136(benchmark::State& state) {
  const Expr e = fifty_nodes();
  const std::vector<std::string> names = {"x"};
  const std::vector<MpFloat> values = {MpFloat::from_double(0.5, 136)};
  const std::uint64_t saved = get_precision();
  set_precision(136);
  for (auto _ : state) benchmark::DoNotOptimize(expr_eval_mpf(e, MpBinding{names, values}, 136).ok());
  set_precision(saved);
  state.counters["nodes"] = static_cast<double>(node_count(e));
}

void BM_EvalF64SameExpression(benchmark::State& state) {
  const Expr e = fifty_nodes();
  auto env = [](std::string_view) -> std::optional<double> { return 0.5; };
  for (auto _ : state) benchmark::DoNotOptimize(expr_eval_f64_ieee(e, env).value());
  state.counters["nodes"] = static_cast<double>(node_count(e));
}

// d^6 / dx^3 dy^3 of exp(x*y) * sin(x + y) at (0.5, 0.25): 10 directional
// series of order 6 and a 7 x 7 fit.
void BM_MixedDerivativeOrder6(benchmark::State& state) {
  const Expr x = Expr::symbol("x"), y = Expr::symbol("y");
  const Expr e = expr_mul(expr_apply_function(FuncKind::exp, expr_mul(x, y)),
                          expr_apply_function(FuncKind::sin, expr_add(x, y)));
  const std::vector<std::string> names = {"x", "y"};
  const std::vector<double> point = {0.5, 0.25};
  const std::vector<std::uint64_t> orders = {3, 3};
  for (auto _ : state) benchmark::DoNotOptimize(diff_at_point(e, names, point, orders).ok());
}

// Three terms of everyday notation (three function powers, juxtaposed
// factors, Unicode signs) widely spaced, then blanks up to 300 characters.
std::string long_expression_text() {
  const std::string gap(11, ' ');
  std::string s;
  for (int i = 0; i < 3; ++i)
    s += "sin\u00B2(x)\u00B7e^(\u2212t)" + gap + "+" + gap + "3x\u00B2y" + gap + "\u2212" + gap + "z/(1 + t\u00B2)" +
         gap + "+" + gap;
  s += "1";
  while (uni::count_chars(s) < kMaxExpressionChars) s += ' ';
  return s;
}

void BM_ParseExpression300(benchmark::State& state) {
  const std::string text = long_expression_text();
  for (auto _ : state) benchmark::DoNotOptimize(parse_expression(text).index());
}

void BM_ValueAddExprs(benchmark::State& state) {
  const Value a = expr_to_value(expr_sum({Expr::symbol("x"), Expr::integer(1)}));
  const Value b = expr_to_value(Expr::symbol("y"));
  for (auto _ : state) benchmark::DoNotOptimize(value_add(a, b).ok());
}

}  // namespace

BENCHMARK(BM_ExpandTrinomialPower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AntiderivativeOfPower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquareFreeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvalPerNode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumOfDistinctTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductOfFactors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EqualTreesSharingNothing)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TaylorExpSin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvalMpf136)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvalF64SameExpression)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixedDerivativeOrder6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseExpression300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueAddExprs)->Unit(benchmark::kNanosecond);
