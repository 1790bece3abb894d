// Symbolic expressions and polynomials over the rationals.
//
// An Expr is an immutable tree shared by non-atomic reference counts: copying
// an Expr is one count update, children are shared, never copied. Every
// expression is kept in canonical form by its builders; the raw constructors
// below (make_add, make_mul, make_pow, make_func) trust the caller to hand
// over parts that are already canonical.
//
// This header holds the types, the total order, structural equality, free
// symbols, the text form (display.cpp) and the expression of a polynomial.
// The canonical builders are in builders.h (sums and products), powers.h
// (powers and roots) and functions.h (elementary functions).
#pragma once

#include <gmpxx.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/value/error.h"
#include "engine/value/rc.h"
#include "engine/value/value.h"

namespace ov {

enum class ExprKind : std::uint8_t { Number, Pi, E, Symbol, Add, Mul, Pow, Func, ComplexInfinity, NaN };

enum class FuncKind : std::uint8_t {
  sin, cos, tan, sec, csc, cot, asin, acos, atan, sinh, cosh, tanh, exp, log, Abs
};
// "sin", "cos", ..., "Abs".
const char* func_kind_name(FuncKind k);

struct SymNode;

class Expr {
 public:
  using Node = SymNode;

  // --- Leaves -------------------------------------------------------------
  static Expr number(mpq_class q);  // q is normalised here
  static Expr integer(long n);
  static Expr pi();
  static Expr e();
  static Expr symbol(std::string name);
  static Expr complex_infinity();
  static Expr nan();
  // --- Raw composites: the caller guarantees canonical form ---------------
  static Expr make_add(std::vector<Expr> terms);
  static Expr make_mul(std::vector<Expr> factors);
  static Expr make_pow(Expr base, Expr exponent);
  static Expr make_func(FuncKind kind, Expr arg);

  // Shares a node held elsewhere (one more reference).
  static Expr share(const Node* n);

  ExprKind kind() const;
  bool is(ExprKind k) const { return kind() == k; }
  const mpq_class& number() const;         // Number
  const std::string& name() const;         // Symbol
  const std::vector<Expr>& args() const;   // Add terms, Mul factors, Pow {base, exponent}, Func {argument}
  const Expr& base() const;                // Pow
  const Expr& exponent() const;            // Pow
  FuncKind func() const;                   // Func
  const Expr& arg() const;                 // Func

  const Node* node() const { return node_.get(); }
  // The same shared node (identity, not equality).
  bool same(const Expr& o) const { return node_.get() == o.node_.get(); }

 private:
  explicit Expr(Rc<Node> n) : node_(std::move(n)) {}
  Rc<Node> node_;
};

struct SymNode : RcBox {
  ExprKind kind = ExprKind::Number;
  FuncKind func = FuncKind::sin;
  mpq_class num;            // Number
  std::string name;         // Symbol
  std::vector<Expr> args;   // Add, Mul, Pow (base, exponent), Func (argument)
};

inline ExprKind Expr::kind() const { return node_->kind; }
inline const mpq_class& Expr::number() const { return node_->num; }
inline const std::string& Expr::name() const { return node_->name; }
inline const std::vector<Expr>& Expr::args() const { return node_->args; }
inline const Expr& Expr::base() const { return node_->args[0]; }
inline const Expr& Expr::exponent() const { return node_->args[1]; }
inline FuncKind Expr::func() const { return node_->func; }
inline const Expr& Expr::arg() const { return node_->args[0]; }

// A shared, immutable list of expressions (a Poly's coefficient expressions).
struct ExprList : RcBox {
  std::vector<Expr> items;
  explicit ExprList(std::vector<Expr> v) : items(std::move(v)) {}
};

// The univariate polynomial with exact rational coefficients.
struct Poly {
  std::vector<mpq_class> coeffs;  // degree k at index k, no trailing zero; empty = zero polynomial
  std::string gen;                // generator name
  Rc<ExprList> expr_coeffs;       // set only for coefficients that are not all rational
};

// --- The payloads of Expr and Poly values -----------------------------------

struct PolyBox : RcBox { Poly poly; explicit PolyBox(Poly p) : poly(std::move(p)) {} };

inline Expr Value::expr() const noexcept { return Expr::share(static_cast<const SymNode*>(u_.p)); }
inline const SymNode& Value::expr_node() const noexcept { return *static_cast<const SymNode*>(u_.p); }
inline const Poly& Value::poly() const noexcept { return static_cast<const PolyBox*>(u_.p)->poly; }

// --- Shared operations ------------------------------------------------------

inline Expr expr_clone(const Expr& e) { return e; }
// Total order: variant number first, then by content.
std::strong_ordering expr_cmp(const Expr& a, const Expr& b);
// Structural equality (NaN equals NaN); shared children count as equal.
bool expr_eq(const Expr& a, const Expr& b);
// e = c * rest.
std::pair<mpq_class, Expr> expr_split_coefficient(const Expr& e);
bool expr_is_one(const Expr& e);
// Appends the symbol names not yet in `names`, depth first, first appearance.
void expr_free_symbols(const Expr& e, std::vector<std::string>& names);
bool expr_is_constant(const Expr& e);
// "ComplexInfinity", "NaN" or nullptr at the first undefined value met.
const char* expr_undefined_name(const Expr& e);

// The display text ("x**2 - 3*x - 1", "sqrt(2)/2", "zoo"); never fails.
std::string expr_display(const Expr& e);
// Degree used to order the terms of a sum in the display text.
mpq_class term_degree(const Expr& e);

// The polynomial as its canonical sum of c_k * gen**k (zero gives 0). For a
// polynomial with coefficient expressions, their sum of products.
Expr poly_as_expr(const Poly& p);

// An expression as a double with no symbol bound (expr_eval_f64 with
// EmptyEnv, eval.h), for the runtime's conversion to float: Type "Cannot
// convert expression to float" when the evaluation fails (a free symbol, an
// undefined value, a value that is not real or not finite).
PyResultOf<double> expr_value_f64(const Expr& e);

}  // namespace ov
