// bench-deps: ov_runtime
// Cost of the canonical builders and of structural equality: a sum of 1,000
// distinct terms, a product of 1,000 factors, and expr_eq of two equal
// 10,000-node trees that share no node (the comparison visits every node).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/sym/builders.h"
#include "engine/sym/powers.h"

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

}  // namespace

BENCHMARK(BM_SumOfDistinctTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductOfFactors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EqualTreesSharingNothing)->Unit(benchmark::kNanosecond);
